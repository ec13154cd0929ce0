// CSurface: an off-screen DIB-section picture with its palette, transparency mask and re-entrant lock.
// Every drawing into or out of a surface goes through these operations; each takes the surface's lock
// and works through a CGuardedDC, so the game, reader and window threads can share surfaces.
#pragma once

#include "platform/base/kernel.h"
#include "platform/gdi/afxgdi.h"

#include <atomic>
#include <memory>

class CGuardedDC;

// The screen-independent description of a new image: header plus room for 256 colour entries
// (1064 bytes), with the default colour table of the depth. Null for a depth other than 0 (the
// screen's), 1, 4, 8, 16, 24 and 32. The caller frees it with FreeBitmapInfo.
BITMAPINFO* BuildBitmapInfo(int bitsPerPixel, int width, int height);
void FreeBitmapInfo(BITMAPINFO* info);

// A packed DIB (header, colour table, pixels) in a fixed global block made from a bitmap handle, or a
// copy of a global block handed in; pixels (when not null) receives where the pixels start. Null on
// failure; the caller frees the block with GlobalFree.
HGLOBAL PackDib(HANDLE image, void** pixels);
// A device-dependent bitmap from a packed DIB in global memory (a bitmap handle is packed first).
HBITMAP CreateBitmapFromPackedDib(HANDLE packed);

class CSurface : public CBitmap {
 public:
  CSurface();
  CSurface(int bitsPerPixel, int width, int height, COLORREF key);
  CSurface(HINSTANCE module, UINT id, COLORREF key);
  CSurface(HANDLE image, COLORREF key);
  ~CSurface() override;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  // Masks and transparency. A key of -1 means none; building a mask turns key pixels black.
  virtual int FillMonoWhite();
  virtual void ClearMonoPixel(int x, int y);
  virtual void SetKeyColor(COLORREF key);
  virtual void BuildMask32(COLORREF key);
  virtual void BuildMask24(COLORREF key);
  virtual void BuildMask16(COLORREF key);
  virtual void BuildMask8(COLORREF key);
  virtual void BuildMask4(COLORREF key);
  virtual void SetTransparentColor(COLORREF key);
  virtual CBitmap* GetMask();

  // Sources. Each destroys the current image first and ends with SetKeyColor(key).
  virtual BOOL Attach(HANDLE image, COLORREF key);
  virtual BOOL CreateFromPackedDib(const BITMAPINFO* packed, COLORREF key);
  virtual BOOL CreateFromInfo(const BITMAPINFO* info, const void* pixels, COLORREF key);
  virtual BOOL LoadFile(LPCSTR path, COLORREF key);
  virtual BOOL LoadFile(const CString& path, COLORREF key);
  virtual BOOL LoadBitmap(HINSTANCE module, UINT id, COLORREF key);
  virtual BOOL LoadBitmap(HINSTANCE module, LPCSTR name, COLORREF key);
  virtual BOOL LoadBitmap(HINSTANCE module, int id, COLORREF key);
  virtual BOOL LoadBitmapResource(HINSTANCE module, LPCSTR name, COLORREF key);
  virtual BOOL Create(int bitsPerPixel, int width, int height, COLORREF key);

  // Queries: 0 or null without an image.
  virtual BOOL IsValid();
  virtual CBitmap* GetBitmap();
  using CBitmap::GetBitmap;   // GetBitmap(BITMAP*) as MFC has it
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetImageSize();
  virtual void* GetBits(int* size);
  virtual BITMAPINFO* GetInfo();
  virtual BYTE* GetPixelAddress(int x, int y);   // y from the top of the picture

  // Blits out of this surface.
  virtual void StretchInBands(CDC* dest, int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                              DWORD rop);
  virtual void DrawTo(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop, UINT flags);
  virtual void* ToBmpImage(int* length);         // free with FreeBmpImage
  virtual BOOL SaveFile(LPCSTR path);
  virtual void Draw(CDC* dest, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual void DrawStretch(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop);
  virtual void DrawTile(CDC* dest, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual BOOL DrawState(int x, int y, int cx, int cy, DRAWSTATEPROC proc, LPARAM data, UINT flags, CBrush* brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, DRAWSTATEPROC proc, LPARAM data, UINT flags, HBRUSH brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, LPCSTR text, UINT flags, BOOL prefix, int length,
                         CBrush* brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, LPCSTR text, UINT flags, BOOL prefix, int length,
                         HBRUSH brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, HICON icon, UINT flags, CBrush* brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, HICON icon, UINT flags, HBRUSH brush);
  virtual BOOL DrawState(int x, int y, CSurface* image, UINT flags, CBrush* brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, CBitmap* bitmap, UINT flags, CBrush* brush);
  virtual BOOL DrawState(int x, int y, int cx, int cy, HBITMAP bitmap, UINT flags, HBRUSH brush);
  virtual BOOL DrawState(CDC* dest, int x, int y, UINT flags, CBrush* brush);
  virtual void SelectPaletteInto(CDC* dc);
  virtual COLORREF GetNearestColor(COLORREF color);
  virtual BOOL DrawDib(BOOL stretch, CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                       int extra);
  virtual BOOL DrawDib(CDC* dest, int x, int y, int w, int h, int sx, int sy, int extra);
  virtual BOOL DrawDibStretch(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int extra);
  virtual BOOL GrabScreen(int x, int y, int w, int h, int sx, int sy);

  // A bracket that keeps the surface, its DC, font and modes for several calls on one thread.
  virtual void BeginDraw();
  virtual void EndDraw();

  // Colours, modes and text.
  virtual COLORREF SetTextColor(COLORREF color);
  virtual COLORREF GetTextColor();
  virtual COLORREF SetBkColor(COLORREF color);
  virtual COLORREF GetBkColor();
  virtual int SetBkMode(int mode);
  virtual int GetBkMode();
  virtual int SetMapMode(int mode);
  virtual int GetMapMode();
  virtual BOOL TextOut(int x, int y, const CString& text);
  virtual BOOL TextOut(int x, int y, LPCSTR text, int length);
  virtual void TextOutFont(int x, int y, const CString& text, COLORREF color, int pointSize, const CString& face);
  virtual void TextOutFont(int x, int y, LPCSTR text, int length, COLORREF color, int pointSize, LPCSTR face);
  virtual int DrawText(const CString& text, LPRECT rect, UINT format);
  virtual int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
  virtual int DrawTextFont(const CString& text, LPRECT rect, UINT format, COLORREF color, int pointSize,
                           const CString& face);
  virtual int DrawTextFont(LPCSTR text, int length, LPRECT rect, UINT format, COLORREF color, int pointSize,
                           LPCSTR face);
  virtual void CalcTextRect(const CString& text, LPRECT rect, int pointSize, const CString& face);

  // Anti-aliased glyph text centred in a box, with an optional one-pixel shadow to the lower right.
  virtual void DrawGlyphText(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, int weight,
                             COLORREF color, COLORREF shadow);
  virtual void DrawGlyphTextBottom(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, COLORREF color,
                                   COLORREF shadow);
  virtual void DrawGlyphTextByAdvance(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height,
                                      COLORREF color, COLORREF shadow);

  // Pixels and fills.
  virtual COLORREF GetPixel(int x, int y);
  virtual COLORREF GetPixel(POINT point);
  virtual COLORREF SetPixel(int x, int y, COLORREF color);
  virtual COLORREF SetPixel(POINT point, COLORREF color);
  virtual BOOL SetPixelV(int x, int y, COLORREF color);
  virtual BOOL SetPixelV(POINT point, COLORREF color);
  virtual void FillSolidRect(LPCRECT rect, COLORREF color);
  virtual void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);

  // Drawing into this surface from other images.
  virtual void DrawHandle(HANDLE image, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual void BltFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual BOOL BitBltFrom(CDC* src, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual void RotateFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, int angle, LPRECT bounds);
  virtual void MultiplyFrom(CSurface* shade, int x, int y, int w, int h, int sx, int sy);
  virtual void DrawHandleStretch(HANDLE image, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                                 DWORD rop);
  virtual void StretchFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop);
  virtual void FitFrom(CSurface* src, int x, int y, int w, int h, DWORD rop);
  virtual void DrawHandleTile(HANDLE image, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  virtual void TileFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, DWORD rop);

  // Icons, shapes, selections and lines.
  virtual BOOL DrawIcon(int x, int y, HICON icon);
  virtual BOOL DrawIcon(POINT point, HICON icon);
  virtual BOOL DrawIconEx(int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
  virtual int GetPolyFillMode();
  virtual int SetPolyFillMode(int mode);
  virtual BOOL Polygon(const POINT* points, int count);
  virtual BOOL Polyline(const POINT* points, int count);
  virtual BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
  virtual BOOL Ellipse(LPCRECT rect);
  virtual BOOL Ellipse(int left, int top, int right, int bottom);
  virtual BOOL Chord(LPCRECT rect, int x3, int y3, int x4, int y4);
  virtual BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual BOOL Pie(LPCRECT rect, int x3, int y3, int x4, int y4);
  virtual BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual BOOL Rectangle(LPCRECT rect);
  virtual BOOL Rectangle(int left, int top, int right, int bottom);
  virtual BOOL RoundRect(LPCRECT rect, int width, int height);
  virtual BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
  virtual int SelectRegion(CRgn* region);
  virtual CGdiObject* SelectBitmap(CBitmap* bitmap);
  virtual CFont* SelectFont(CFont* font);
  virtual CBrush* SelectBrush(CBrush* brush);
  virtual CPen* SelectPen(CPen* pen);
  virtual POINT MoveTo(POINT point);
  virtual POINT MoveTo(int x, int y);
  virtual BOOL LineTo(int x, int y);
  virtual BOOL LineTo(POINT point);

  // Region of every pixel whose colour differs from key (-1: the default key, which no pixel has).
  virtual HRGN CreateKeyRegion(COLORREF key);
  virtual BOOL Destroy();
  virtual HBITMAP Detach();   // the caller owns the image afterwards

  // The surface lock: re-entrant for its owner thread; other threads wait in 100 ms steps.
  void Lock();
  void Unlock();
  // The thread (GetCurrentThreadId) that holds the lock, 0 when free, and its nesting depth.
  DWORD LockOwner() const { return m_ownerThread.load(std::memory_order_acquire); }
  int LockCount() const { return m_lockCount; }
  const CString& OriginTag() const { return m_originTag; }
  int ColorCount() const { return m_colorCount; }
  CPalette* GetPalette() { return m_palette.GetSafeHandle() ? &m_palette : nullptr; }
  CGuardedDC* BoundDC() const { return m_boundDC; }

 private:
  void RebuildPalette();
  void AdoptHandle(HBITMAP image);
  template <class R, class Call> R Guarded(R fallback, Call call);
  template <class Call> void Guarded(Call call);
  template <class R, class Call> R Selecting(R fallback, Call call);
  template <class Call> void DrawingOut(Call call);
  void TilingLoop(CDC* dest, CDC* src, CDC* maskDC, int x, int y, int w, int h, int sx, int sy, DWORD rop);
  template <int Bytes> void BuildDirectMask(COLORREF key);
  bool ProbeKeyForm(COLORREF key, int bytes, BYTE form[4]);
  BOOL AdoptLayout(const struct BmpLayout& layout, const BYTE* data, BITMAPINFO* info, const CString& tag,
                   COLORREF key);
  bool DirectPixels(CGuardedDC& dc, struct GlyphPixels* pixels);

  int m_colorCount = 0;
  int m_height = 0;
  int m_width = 0;
  // On the heap so that a thread checker sees it die with the surface: surfaces on the stack reuse
  // addresses, and a reused lock would carry the lock order of an earlier surface.
  std::unique_ptr<CRITICAL_SECTION> m_lock;
  std::atomic<DWORD> m_ownerThread{0};
  int m_lockCount = 0;
  BITMAPINFO* m_info = nullptr;
  void* m_bits = nullptr;
  CPalette m_palette;
  BITMAP m_bitmapDesc{};
  CString m_originTag;
  HGLOBAL m_resourceData = nullptr;
  COLORREF m_defaultKey = CLR_INVALID;
  CBitmap m_mask;
  CGuardedDC* m_boundDC = nullptr;
};

void FreeBmpImage(void* image);
