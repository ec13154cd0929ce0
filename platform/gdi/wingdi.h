// Win32 GDI as the game uses it: bitmaps and DIB sections, device contexts, blits, palettes,
// pens, brushes, shapes, regions, fonts and text. Everything is drawn in software into memory laid
// out as a DIB (rows bottom-up unless the height is negative, padded to 4 bytes, BGR order).
// Handles are pointers to objects of this library; a handle that is not a live object of the right
// kind makes a call fail the way Windows fails it (0, null, FALSE, CLR_INVALID or GDI_ERROR).
// All calls may be made from any thread; one DC is used by one thread at a time.
#pragma once

#include "platform/base/windef.h"

typedef int* LPINT;

// ---- Bitmaps and DIBs ------------------------------------------------------------------------

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;          // 40
  LONG biWidth;
  LONG biHeight;         // positive: bottom-up rows; negative: top-down
  WORD biPlanes;         // 1
  WORD biBitCount;       // 1, 4, 8, 16, 24 or 32
  DWORD biCompression;   // BI_RGB or BI_BITFIELDS (16 and 32 bits)
  DWORD biSizeImage;     // bytes of pixel data; may be 0 for BI_RGB
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;       // colour table entries; 0 means 2^biBitCount below 16 bits
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // the colour table, or the three DWORD masks of BI_BITFIELDS
};
typedef BITMAPINFO* LPBITMAPINFO;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;           // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAP {          // what GetObject reports for a bitmap
  LONG bmType;           // 0
  LONG bmWidth;
  LONG bmHeight;         // always positive
  LONG bmWidthBytes;     // bytes per row: 4-byte rows for DIB sections, 2-byte rows for CreateBitmap
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;         // pixel memory of a DIB section; null for device-dependent bitmaps
};
typedef BITMAP* LPBITMAP;

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

// Bitmap with pixel memory the caller can reach (`*bits`); null on unsupported descriptions.
// `section` and `offset` (file mappings) are not supported and must be null / 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Device-dependent bitmap of the header's size: a 24-bit image callers cannot reach (GetObject
// reports bmBits null), filled from `bits` described by `info` when `init` has CBM_INIT.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Device-dependent bitmap like the one selected in `dc` (24 bits; 1 bit when the DC holds a
// 1-bit bitmap, as Windows does for a fresh memory DC), cleared to black.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Device-dependent bitmap with 1 or 24 bits per pixel; 1-bit bitmaps are the monochrome masks whose
// pixels arrive in a colour DC as its text colour (0) and background colour (1).
// `bits` (optional) holds rows top-down, padded to 2 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
// Reads `lines` rows starting at bottom row `start` into `bits` in the format of `info`
// (converting depths). With null `bits`, only fills in the header (biSizeImage and, for
// BI_BITFIELDS, the masks) and the colour table. Answers the number of rows (or TRUE).
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Writes rows from `bits` described by `info` into the bitmap, converting depths.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Draws a DIB held in memory into `dc`, stretched like StretchBlt; answers the rows drawn.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);
// Colour table of the DIB section selected in `dc`; answer the entries read or written.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
// A DIB section made from a packed DIB (header, colour table or masks, pixels) of `size` bytes,
// every size and offset checked against `size`; null when the description is malformed. The
// pixels start at `pixelOffset` from the header (0: right after the colour table or masks; a .bmp
// file gives bfOffBits - 14). For LoadImage over bitmap resources and .bmp files.
HBITMAP CreateDIBSectionFromPackedDib(const void* packed, size_t size, size_t pixelOffset = 0);

// ---- Objects ---------------------------------------------------------------------------------

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)

// Stock objects live for the whole program; DeleteObject on them succeeds and does nothing.
HGDIOBJ GetStockObject(int which);
// Copies the object's description (BITMAP or DIBSECTION, LOGPEN, LOGBRUSH, LOGFONT, a WORD count
// of palette entries) into `buffer`; with a null buffer answers the size needed. Answers 0 for
// anything that is not a live object of this library (a global memory block, for instance).
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
#define GetObjectA GetObject
// OBJ_* of a live object, 0 for anything else.
DWORD GetObjectType(HGDIOBJ object);
// Frees the object. Fails (FALSE) for a bitmap selected into a DC and for anything not an object;
// a pen, brush, font or palette selected into a DC is freed when the DC lets go of it.
BOOL DeleteObject(HGDIOBJ object);

// ---- Device contexts --------------------------------------------------------------------------

// Memory DC with a 1x1 monochrome bitmap selected, the default pen, brush, font and palette.
// A null `dc` means the screen.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap, pen, brush, font or region (a region is copied: answers the region type).
// A bitmap can be selected into one DC at a time, and only into memory DCs. Answers the object
// that was selected before, or null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Pushes the DC's state (objects, colours, modes, clip region, position); answers the new depth.
int SaveDC(HDC dc);
// Pops back to the state saved at depth `saved`, or the last one for a negative value.
BOOL RestoreDC(HDC dc, int saved);

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RC_BITBLT 1
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000
// BITSPIXEL 24, PLANES 1, LOGPIXELSX/Y 96, RASTERCAPS without RC_PALETTE, HORZRES/VERTRES the
// display size given to SetScreenSize (1920 x 1080 until then).
int GetDeviceCaps(HDC dc, int index);
// The display size the window layer found; GetDeviceCaps reports it.
void SetScreenSize(int width, int height);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
#define TRANSPARENT 1
#define OPAQUE 2
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
#define MM_TEXT 1
// Only MM_TEXT is drawn; the mode is remembered.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
#define ALTERNATE 1
#define WINDING 2
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16
// Mix mode of pens and brushes: R2_COPYPEN (default), R2_XORPEN, R2_NOT, R2_BLACK, R2_WHITE, R2_NOP.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT org);
// Moves logical (0, 0) of the DC; drawing adds the origin to every coordinate.
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
#define TA_LEFT 0
#define TA_TOP 0
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);

// ---- Raster operations and blits --------------------------------------------------------------

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u
#define CAPTUREBLT 0x40000000u

// Any ternary raster operation (the high word's index 0..255) works: source, destination and
// the DC's brush (pattern) are combined bit by bit. Sources and destinations of any depth:
// - a 1-bit DIB section source arrives through its colour table; a 1-bit CreateBitmap source
//   arrives as the destination DC's text colour (0) and background colour (1);
// - into a 1-bit destination, source pixels equal to the source DC's background colour become 1
//   and all others 0;
// - clipped to the destination bitmap, the DC's clip region and (target DCs) the window.
BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Negative sizes mirror. HALFTONE averages the covered area when shrinking and interpolates
// bilinearly when growing; the other modes pick the nearest source pixel.
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Fills the rectangle with the selected brush combined by `rop` (PATCOPY, PATINVERT, DSTINVERT,
// BLACKNESS, WHITENESS).
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

// ---- Palettes ---------------------------------------------------------------------------------

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
  WORD palVersion;              // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];  // palNumEntries entries
};
typedef LOGPALETTE* LPLOGPALETTE;

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

HPALETTE CreatePalette(const LOGPALETTE* palette);
// 256 entries: the twenty static colours of Windows at 0..9 and 246..255 and between them a
// 6 x 6 x 6 colour cube (levels 0, 51, ..., 255) and greys.
HPALETTE CreateHalftonePalette(HDC dc);
// Index of the entry nearest in RGB distance (first of equals); CLR_INVALID for a bad handle.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Answers the previous palette of the DC.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// The display is true colour: answers 0 and changes nothing.
UINT RealizePalette(HDC dc);
// The colour itself for a 24-bit DC; for a DC holding a palettised DIB section, the nearest colour
// of its colour table.
COLORREF GetNearestColor(HDC dc, COLORREF color);
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// ---- Pixels, pens, brushes and shapes ---------------------------------------------------------

// CLR_INVALID outside the bitmap or the clip region.
COLORREF GetPixel(HDC dc, int x, int y);
// Answers the colour actually set (nearest in a palettised bitmap), or -1 when clipped.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0F

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;   // x is the width
  COLORREF lopnColor;
};

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

// Pens: PS_SOLID of any width (wide pens are round), the dash styles drawn solid when wider than 1,
// PS_NULL draws nothing.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
// 8 x 8 hatches in the colour over the background (OPAQUE) or over nothing (TRANSPARENT).
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// An 8 x 8 pattern brush from the top-left 8 x 8 pixels of a bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);

// Fills with the brush; right and bottom are exclusive.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// Text at (x, y) by the text alignment; ETO_OPAQUE first fills `rect` with the background colour,
// ETO_CLIPPED clips the text to `rect`. `dx` (optional) gives each character's advance.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
#define ExtTextOutA ExtTextOut
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
#define TextOutA TextOut
LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabs, const INT* tabStops, int tabOrigin);

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos);
// Bresenham line with the pen from the current position; the end point is not drawn and becomes
// the current position.
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
// Shapes are filled with the brush and outlined with the pen; the bounding boxes exclude the right
// and bottom edges, as in Windows.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Ellipse segments from the radial through (x3, y3) counter-clockwise to the one through (x4, y4).
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
// Filled by the poly-fill mode (ALTERNATE: even-odd; WINDING: non-zero) and outlined, closed.
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);

// ---- Regions ----------------------------------------------------------------------------------

#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

struct RGNDATAHEADER {
  DWORD dwSize;    // 32
  DWORD iType;     // RDH_RECTANGLES
  DWORD nCount;    // rectangles in Buffer
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];  // nCount RECTs
};
#define RDH_RECTANGLES 1

struct XFORM {
  FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int mode);
// The union of the rectangles of `data` (`size` bytes); only a null or identity transform.
HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data);
// dest = a op b (b unused for RGN_COPY); answers the region type of the result or ERROR.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
int GetRgnBox(HRGN region, LPRECT box);
// The rectangles of the region, top to bottom and left to right; the size needed for a null buffer.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
// A copy of the region becomes the DC's clip region (null: no clipping beyond the bitmap).
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip box in logical coordinates: the clip region within the bitmap (or target window).
int GetClipBox(HDC dc, LPRECT box);
// 1 when the DC has a clip region, copied into `region`; 0 when it has none.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Fonts and text ---------------------------------------------------------------------------

#define LF_FACESIZE 32

struct LOGFONT {
  LONG lfHeight;          // > 0 cell height, < 0 em height, 0 the default (12 px em)
  LONG lfWidth;           // average character width; 0 the font's natural width
  LONG lfEscapement;      // not drawn
  LONG lfOrientation;
  LONG lfWeight;          // FW_*; 0 is FW_NORMAL; 600 and above are drawn bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];  // Shift_JIS
};
typedef LOGFONT LOGFONTA;
typedef LOGFONT* LPLOGFONT;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct TEXTMETRIC {
  LONG tmHeight;            // ascent + descent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;   // tmHeight - em height
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;    // TMPF_* bits: TMPF_FIXED_PITCH set means variable pitch, as in Windows
  BYTE tmCharSet;
};
typedef TEXTMETRIC TEXTMETRICA;
typedef TEXTMETRIC* LPTEXTMETRIC;
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// Faces are found through fontconfig; the Windows Japanese faces are substituted:
// "ＭＳ ゴシック" -> IPAGothic, "ＭＳ Ｐゴシック" -> IPAPGothic, "ＭＳ 明朝" -> IPAMincho,
// "ＭＳ Ｐ明朝" -> IPAPMincho, "MS Shell Dlg", "MS UI Gothic" and an empty name -> IPAPGothic.
// A name fontconfig does not know also falls back to IPAPGothic.
HFONT CreateFontIndirect(const LOGFONT* font);
#define CreateFontIndirectA CreateFontIndirect
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define CreateFontA CreateFont
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
#define GetTextMetricsA GetTextMetrics
// Advance width of the text (sum of the glyph advances) and the font's cell height.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
#define GetTextExtentPoint32A GetTextExtentPoint32
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size);
DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabs, const INT* tabStops);
// Copies the face name the DC's font was asked for (Shift_JIS) and answers its length + 1.
int GetTextFace(HDC dc, int size, LPSTR face);
#define GetTextFaceA GetTextFace
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths);

struct FIXED {
  WORD fract;
  SHORT value;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;       // ink width (1 for a glyph without ink)
  UINT gmBlackBoxY;       // ink height (1 for a glyph without ink)
  POINT gmptGlyphOrigin;  // x: left bearing from the pen; y: ink top above the baseline
  SHORT gmCellIncX;       // advance
  SHORT gmCellIncY;
};
typedef GLYPHMETRICS* LPGLYPHMETRICS;

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GGO_GLYPH_INDEX 0x0080

// The glyph of character `ch` (a Shift_JIS code: a single byte, or lead byte << 8 | trail byte).
// GGO_METRICS fills `metrics` and answers 1 (any non-error). GGO_GRAY8_BITMAP (and GRAY2/GRAY4,
// BITMAP) fill `metrics`; with a null buffer or size 0 they answer the bytes needed, otherwise write
// gmBlackBoxY rows of gmBlackBoxX levels 0..64 (0..16, 0..4, bits), each row padded to 4 bytes,
// top row first. A glyph without ink needs 0 bytes. GDI_ERROR when the font has no glyph for `ch`,
// for a buffer too small, and for any matrix other than the identity.
DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                      const MAT2* matrix);
#define GetGlyphOutlineA GetGlyphOutline

// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// Draws (or with DT_CALCRECT measures, setting rect's right and bottom) formatted text and answers
// its height. Lines break at "\n", "\r\n" and "\r" (unless DT_SINGLELINE); DT_WORDBREAK breaks
// lines that do not fit: after spaces in Latin text and between any two full-width characters.
// Without DT_NOPREFIX "&x" underlines x and "&&" is '&'. Tabs stop every 8 average widths with
// DT_EXPANDTABS. DT_VCENTER and DT_BOTTOM place a single line. `count` -1 means up to the NUL.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
#define DrawTextA DrawText
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;
int DrawTextEx(HDC dc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
#define DrawTextExA DrawTextEx

// ---- DrawState, icons, GrayString -------------------------------------------------------------

typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC dc, LPARAM data, WPARAM wData, int cx, int cy);
typedef BOOL(CALLBACK* GRAYSTRINGPROC)(HDC dc, LPARAM data, int count);

#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
#define DSS_HIDEPREFIX 0x0200
#define DSS_PREFIXONLY 0x0400
#define DSS_RIGHT 0x8000

// Draws a bitmap (data is the HBITMAP), text (data is the text, wData its length or 0), an icon
// (data is the HICON) or the callback's drawing at (x, y), size cx x cy (0: natural size).
// DSS_NORMAL draws as is (text in the DC's font and text colour, transparently); DSS_DISABLED
// embosses: the item's ink (a bitmap's or icon's pixels that are not white, the text's glyphs) in
// COLOR_3DHILIGHT one pixel to the lower right, then in COLOR_3DSHADOW in place; DSS_MONO draws the
// ink in the brush's colour. For the grey states the item is first drawn into a memory DC of
// cx x cy, black on white.
BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags);
#define DrawStateA DrawState
// Draws the text (or the callback's drawing) greyed with the brush's colour (grey when null).
BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int cx, int cy);

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;   // 1-bit: 1 where the image is transparent (AND mask)
  HBITMAP hbmColor;  // the colour image (XOR image), same size
};
typedef ICONINFO* PICONINFO;

// An icon (or cursor) made of copies of the two bitmaps; DestroyIcon frees it.
HICON CreateIconIndirect(const ICONINFO* info);
// Copies of the icon's bitmaps, which the caller deletes.
BOOL GetIconInfo(HICON icon, PICONINFO info);
BOOL DestroyIcon(HICON icon);
// Size of an icon's image, for the window layer.
BOOL GetIconSize(HICON icon, SIZE* size);

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
// The icon's mask ANDed into the DC, then its image XORed (DI_NORMAL), stretched to cx x cy
// (0: natural size). `step` and `flickerFree` are ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- System colours used by the drawing --------------------------------------------------------

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
// The classic Windows scheme (button face 192,192,192 grey, window white, highlight navy, ...).
DWORD GetSysColor(int index);
// Stock solid brushes of the system colours; never deleted.
HBRUSH GetSysColorBrush(int index);
