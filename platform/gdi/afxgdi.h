// MFC's GDI classes over our GDI: CObject, CGdiObject and its kinds, and CDC.
// A class object owns the handle it holds (its destructor deletes it) unless it was only attached
// through FromHandle. FromHandle answers a wrapper kept per thread for the thread's life, as MFC's
// temporary objects, so the pointers SelectObject answers stay usable.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/windef.h"
#include "platform/gdi/wingdi.h"

// Root of the MFC class tree.
class CObject {
 public:
  virtual ~CObject() = default;
  // Kept for the slot order of derived classes; nothing is serialised.
  virtual void Serialize(void* archive) { (void)archive; }

 protected:
  CObject() = default;
};

class CGdiObject : public CObject {
 public:
  HGDIOBJ m_hObject = nullptr;

  CGdiObject() = default;
  ~CGdiObject() override;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Differs from MFC: must not be called through a null pointer.
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator HGDIOBJ() const { return m_hObject; }
  // Takes the handle without owning more than this object does; FALSE if one is held already.
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  // Deletes the held handle and clears it.
  BOOL DeleteObject();
  int GetObject(int size, LPVOID buffer) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int which);
  // The per-thread wrapper for a handle (null for a null handle).
  static CGdiObject* FromHandle(HGDIOBJ object);
};

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
  static CBitmap* FromHandle(HBITMAP bitmap);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateBitmapIndirect(const BITMAP* bitmap);
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* bitmap) const;
  DWORD GetBitmapBits(DWORD size, LPVOID bits) const;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color);
  operator HPEN() const { return (HPEN)m_hObject; }
  static CPen* FromHandle(HPEN pen);
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* pen);
  int GetLogPen(LOGPEN* pen) const;
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color);
  CBrush(int hatch, COLORREF color);
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
  static CBrush* FromHandle(HBRUSH brush);
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
  BOOL CreatePatternBrush(CBitmap* bitmap);
  BOOL CreateSysColorBrush(int index);
  int GetLogBrush(LOGBRUSH* brush) const;
};

class CFont : public CGdiObject {
 public:
  operator HFONT() const { return (HFONT)m_hObject; }
  static CFont* FromHandle(HFONT font);
  BOOL CreateFontIndirect(const LOGFONT* font);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR face);
  // Height in tenths of a point at 96 pixels per inch (dc, when given, supplies LOGPIXELSY):
  // lfHeight = -(pointSize x 96 / 720), rounded, as an em height.
  BOOL CreatePointFont(int pointSize, LPCSTR face, class CDC* dc = nullptr);
  // The same with lfHeight of `font` read as tenths of a point.
  BOOL CreatePointFontIndirect(const LOGFONT* font, class CDC* dc = nullptr);
  int GetLogFont(LOGFONT* font) const;
};

class CPalette : public CGdiObject {
 public:
  operator HPALETTE() const { return (HPALETTE)m_hObject; }
  static CPalette* FromHandle(HPALETTE palette);
  BOOL CreatePalette(const LOGPALETTE* palette);
  BOOL CreateHalftonePalette(class CDC* dc);
  UINT GetNearestPaletteIndex(COLORREF color) const;
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
  UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
  int GetEntryCount() const;
};

class CRgn : public CGdiObject {
 public:
  operator HRGN() const { return (HRGN)m_hObject; }
  static CRgn* FromHandle(HRGN region);
  BOOL CreateRectRgn(int left, int top, int right, int bottom);
  BOOL CreateRectRgnIndirect(const RECT* rect);
  BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
  BOOL CreatePolygonRgn(const POINT* points, int count, int mode);
  BOOL CreateFromData(const XFORM* xform, int size, const RGNDATA* data);
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* source);
  void SetRectRgn(int left, int top, int right, int bottom);
  int OffsetRgn(int dx, int dy);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(const RECT* rect) const;
  int GetRgnBox(LPRECT box) const;
  BOOL EqualRgn(const CRgn* other) const;
};

// A device context. m_hDC receives the output, m_hAttribDC answers the Get... queries; both are
// the same handle here unless a derived class sets them apart. The text calls are virtual as in MFC,
// so a derived DC can route them.
class CDC : public CObject {
 public:
  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  CDC() = default;
  ~CDC() override;  // deletes the DC it still holds, as MFC does (derived DCs release theirs first)
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Differs from MFC: must not be called through a null pointer.
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();
  virtual void SetAttribDC(HDC dc) { m_hAttribDC = dc; }
  virtual void SetOutputDC(HDC dc) { m_hDC = dc; }
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  int SaveDC();
  BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const;

  // Selection; each answers the wrapper of the previously selected object (null when none).
  CGdiObject* SelectStockObject(int which);
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  virtual CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);  // answers the region type
  CGdiObject* SelectObject(CGdiObject* object);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CPalette* SelectPalette(CPalette* palette, BOOL background);
  UINT RealizePalette();
  CGdiObject* GetCurrentObject(UINT type) const;
  CBitmap* GetCurrentBitmap() const;
  CFont* GetCurrentFont() const;
  COLORREF GetNearestColor(COLORREF color) const;

  // Colours and modes.
  virtual COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  virtual COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  virtual int SetMapMode(int mode);
  int GetMapMode() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  POINT SetBrushOrg(int x, int y);
  POINT SetBrushOrg(POINT point);
  POINT GetBrushOrg() const;
  virtual POINT SetViewportOrg(int x, int y);
  POINT SetViewportOrg(POINT point);
  POINT GetViewportOrg() const;
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const;

  // Clipping.
  virtual int GetClipBox(LPRECT rect) const;
  int SelectClipRgn(CRgn* region);
  int SelectClipRgn(CRgn* region, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(const RECT* rect);
  virtual BOOL PtVisible(int x, int y) const;
  BOOL PtVisible(POINT point) const;
  virtual BOOL RectVisible(const RECT* rect) const;

  // Blits.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop);
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop);
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop);

  // Pixels, lines and shapes.
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const;
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT point, COLORREF color);
  BOOL SetPixelV(int x, int y, COLORREF color);
  BOOL SetPixelV(POINT point, COLORREF color);
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT point);
  POINT GetCurrentPosition() const;
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point);
  BOOL Polyline(const POINT* points, int count);
  BOOL Polygon(const POINT* points, int count);
  BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(LPCRECT rect);
  BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  BOOL RoundRect(LPCRECT rect, POINT corner);
  BOOL RoundRect(LPCRECT rect, int width, int height);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(LPCRECT rect);
  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Chord(LPCRECT rect, POINT start, POINT end);
  BOOL Chord(LPCRECT rect, int x3, int y3, int x4, int y4);
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(LPCRECT rect, POINT start, POINT end);
  BOOL Pie(LPCRECT rect, int x3, int y3, int x4, int y4);
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void FillRect(LPCRECT rect, CBrush* brush);
  void FrameRect(LPCRECT rect, CBrush* brush);
  void InvertRect(LPCRECT rect);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  // Fills with a colour through ExtTextOut ETO_OPAQUE, as MFC does: the background colour is
  // set to `color` and stays so afterwards.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  // A 3-D frame: top and left in `topLeft`, bottom and right in `bottomRight`, one pixel wide.
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIcon(POINT point, HICON icon);
  BOOL DrawIconEx(int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);

  // DrawState in MFC's forms.
  BOOL DrawState(POINT pt, SIZE size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);
  BOOL DrawState(POINT pt, SIZE size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
  BOOL DrawState(POINT pt, SIZE size, HICON icon, UINT flags, HBRUSH brush = nullptr);
  BOOL DrawState(POINT pt, SIZE size, HICON icon, UINT flags, CBrush* brush);
  BOOL DrawState(POINT pt, SIZE size, LPCSTR text, UINT flags, BOOL prefixText = TRUE, int length = 0,
                 HBRUSH brush = nullptr);
  BOOL DrawState(POINT pt, SIZE size, LPCSTR text, UINT flags, BOOL prefixText, int length, CBrush* brush);
  BOOL DrawState(POINT pt, SIZE size, DRAWSTATEPROC proc, LPARAM data, UINT flags, HBRUSH brush = nullptr);
  BOOL DrawState(POINT pt, SIZE size, DRAWSTATEPROC proc, LPARAM data, UINT flags, CBrush* brush);

  // Text.
  virtual BOOL TextOut(int x, int y, LPCSTR text, int count);
  BOOL TextOut(int x, int y, const CString& text);
  virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, LPINT dx);
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
  virtual SIZE TabbedTextOut(int x, int y, LPCSTR text, int count, int tabs, LPINT tabStops, int tabOrigin);
  SIZE TabbedTextOut(int x, int y, const CString& text, int tabs, LPINT tabStops, int tabOrigin);
  virtual int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  virtual int DrawTextEx(LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
  int DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
  virtual BOOL GrayString(CBrush* brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int cx, int cy);
  // No escapes are supported: answers 0.
  virtual int Escape(int escape, int count, LPCSTR input, LPVOID output);
  SIZE GetTextExtent(LPCSTR text, int count) const;
  SIZE GetTextExtent(const CString& text) const;
  SIZE GetOutputTextExtent(LPCSTR text, int count) const;
  SIZE GetOutputTextExtent(const CString& text) const;
  BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
  BOOL GetOutputTextMetrics(LPTEXTMETRIC metrics) const;
  int GetTextFace(int size, LPSTR face) const;
  int GetTextFace(CString& face) const;
  DWORD GetGlyphOutline(UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                        const MAT2* matrix) const;
};
