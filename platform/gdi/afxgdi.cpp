// MFC's GDI classes: thin owners of our GDI handles, and per-thread wrappers for FromHandle.
#include "platform/gdi/afxgdi.h"

#include "platform/base/kernel.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Wrappers handed out by FromHandle: they never delete the handle they show.
struct TemporaryGdi {
  // The handle is cleared first because ~CGdiObject deletes whatever the wrapper still holds, and
  // this handle belongs to someone else.
  void operator()(CGdiObject* o) const {
    o->m_hObject = nullptr;
    delete o;
  }
};
struct TemporaryDc {
  // Clearing m_hDC makes ~CDC skip ::DeleteDC, so dropping a wrapper leaves the borrowed DC alive.
  void operator()(CDC* o) const {
    o->m_hDC = o->m_hAttribDC = nullptr;
    delete o;
  }
};

// The type is the one the handle had when it was wrapped. Comparing it with the handle's present
// type shows whether the value now names another kind of object, which would need a different
// wrapper class.
struct GdiEntry {
  DWORD type;
  std::unique_ptr<CGdiObject, TemporaryGdi> object;
};

// Keyed by handle, one map per thread, so no lock is needed; a wrapper must not be kept by another
// thread, since it goes when its own thread ends. Only FromHandle adds entries: objects that own
// their handle through Attach are not listed.
thread_local std::unordered_map<HGDIOBJ, GdiEntry> tempObjects;
// No type is kept here, because each DC gets the same wrapper class.
thread_local std::unordered_map<HDC, std::unique_ptr<CDC, TemporaryDc>> tempDcs;

// Forgets wrappers of handles that are gone, so the maps stay small over a long game.
void Prune() {
  // Below 256 entries the scan is not worth its cost. The figure is a threshold and not a limit:
  // if the handles are all still live, the map grows past it.
  if (tempObjects.size() < 256) return;
  for (auto it = tempObjects.begin(); it != tempObjects.end();) {
    // A changed type means the handle was deleted or its value reused for another kind of object.
    // Erasing the entry destroys the wrapper, so pointers from FromHandle should not be stored for
    // long.
    if (::GetObjectType(it->first) != it->second.type)
      it = tempObjects.erase(it);
    else
      ++it;
  }
}

}  // namespace

// ---- CGdiObject ----------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// Refuses a null handle and refuses to replace one already held. The Create methods pass their new
// handle through here, so a failed creation comes back as FALSE, and an object must be emptied
// with DeleteObject or Detach before it is created again.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

// Gives up ownership: the caller must now delete the handle, and the destructor finds nothing to
// do.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs before the global call, so the member is already null while the handle is deleted,
  // and a second DeleteObject or the destructor simply returns FALSE. The member is cleared even
  // when the deletion fails.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int which) { return Attach(::GetStockObject(which)); }

// Answers a borrowed wrapper that is reused while the handle keeps its type. It is a different
// object from any CGdiObject that owns the same handle, so compare m_hObject and not wrapper
// addresses.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  if (!object) return nullptr;
  DWORD type = ::GetObjectType(object);
  auto it = tempObjects.find(object);
  // The type must match too: if a pen was deleted and a bitmap now has the same handle value, the
  // old CPen wrapper would be wrong for it, and a CBitmap is made below.
  if (it != tempObjects.end() && it->second.type == type) return it->second.object.get();
  // Prune may erase the entry that the iterator above refers to, so the iterator is not used after
  // this call and the map is looked up again below.
  Prune();
  CGdiObject* wrapper;
  // The class is chosen from the real type because the typed FromHandle and SelectObject methods
  // static_cast the result, which holds only if the wrapper was made as that class.
  switch (type) {
    case OBJ_PEN: wrapper = new CPen; break;
    case OBJ_BRUSH: wrapper = new CBrush; break;
    case OBJ_FONT: wrapper = new CFont; break;
    case OBJ_BITMAP: wrapper = new CBitmap; break;
    case OBJ_PAL: wrapper = new CPalette; break;
    case OBJ_REGION: wrapper = new CRgn; break;
    default: wrapper = new CGdiObject; break;
  }
  wrapper->m_hObject = object;
  // Finds the stale entry or makes an empty one. The reset below destroys an old wrapper, if there
  // was one, without touching the handle.
  GdiEntry& e = tempObjects[object];
  e.type = type;
  e.object.reset(wrapper);
  return wrapper;
}

// ---- Kinds of objects -------------------------------------------------------------------------------

CBitmap* CBitmap::FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  return Attach(::CreateBitmap(w, h, planes, bpp, bits));
}
BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm) { return Attach(::CreateBitmapIndirect(bm)); }
// The bitmap takes its format from the output DC. A null dc fails here, unlike in
// CreateCompatibleDC, where null is passed on.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
  return dc ? Attach(::CreateCompatibleBitmap(dc->m_hDC, w, h)) : FALSE;
}
int CBitmap::GetBitmap(BITMAP* bm) const { return ::GetObject(m_hObject, sizeof(BITMAP), bm); }
DWORD CBitmap::GetBitmapBits(DWORD size, LPVOID bits) const {
  return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)size, bits);
}

// A constructor has no result to report, so a failed creation shows only as a null m_hObject. The
// CBrush constructors work the same way.
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen* CPen::FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
int CPen::GetLogPen(LOGPEN* pen) const { return ::GetObject(m_hObject, sizeof(LOGPEN), pen); }

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
CBrush* CBrush::FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
// The brush is made from the bitmap's handle; the CBitmap object keeps its ownership and must
// still be destroyed by its owner.
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return bitmap ? Attach(::CreatePatternBrush((HBITMAP)bitmap->m_hObject)) : FALSE;
}
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
int CBrush::GetLogBrush(LOGBRUSH* brush) const { return ::GetObject(m_hObject, sizeof(LOGBRUSH), brush); }

CFont* CFont::FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                             outPrecision, clipPrecision, quality, pitchAndFamily, face));
}
// pointSize is in tenths of a point, so 90 asks for 9 points. It travels in lfHeight until
// CreatePointFontIndirect turns it into pixels.
BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC* dc) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSize;
  // Copies at most LF_FACESIZE - 1 bytes; since the structure was zeroed, the last byte stays NUL
  // even when a long face name is cut. A null face leaves the name empty.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}
// Here lfHeight counts tenths of a point and not pixels. The conversion is done on a copy, so the
// caller's structure keeps its value and can be used again for another DC.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC* dc) {
  if (!font) return FALSE;
  LOGFONT lf = *font;
  // The resolution comes from the attribute DC, the one used for queries. With no DC, or when the
  // query gives nothing positive, 96 dots per inch is assumed.
  int dpi = dc && dc->m_hAttribDC ? ::GetDeviceCaps(dc->m_hAttribDC, LOGPIXELSY) : 96;
  if (dpi <= 0) dpi = 96;
  // 720 is 72 points per inch times ten. At 96 dpi, 90 gives 96 * 90 / 720 = 12, stored as -12; a
  // negative height asks for character height instead of cell height. The abs makes the sign of
  // the input irrelevant.
  lf.lfHeight = -std::abs(MulDiv(dpi, lf.lfHeight, 720));
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* font) const { return ::GetObject(m_hObject, sizeof(LOGFONT), font); }

CPalette* CPalette::FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
// A null dc is allowed and reaches the global call as a null handle.
BOOL CPalette::CreateHalftonePalette(CDC* dc) {
  return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr));
}
UINT CPalette::GetNearestPaletteIndex(COLORREF color) const {
  return ::GetNearestPaletteIndex((HPALETTE)m_hObject, color);
}
UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const {
  return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
}
UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries) {
  return ::SetPaletteEntries((HPALETTE)m_hObject, start, count, entries);
}
int CPalette::GetEntryCount() const {
  // For a palette, GetObject writes just a 16-bit entry count. Starting from 0 means a failed call
  // reports an empty palette.
  WORD n = 0;
  ::GetObject(m_hObject, sizeof n, &n);
  return n;
}

CRgn* CRgn::FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int mode) {
  return Attach(::CreatePolygonRgn(points, count, mode));
}
BOOL CRgn::CreateFromData(const XFORM* xform, int size, const RGNDATA* data) {
  return Attach(::ExtCreateRegion(xform, (DWORD)size, data));
}
// The result replaces the region this object already holds, so one must have been created first,
// for example with CreateRectRgn(0, 0, 0, 0). The return value is the kind of region that
// resulted, not a BOOL.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn((HRGN)m_hObject, a ? (HRGN)a->m_hObject : nullptr, b ? (HRGN)b->m_hObject : nullptr, mode);
}
// RGN_COPY reads only the first source, which is why the second can be null. As with CombineRgn,
// this object must already hold a region.
int CRgn::CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
// Reshapes the held region in place and keeps its handle, whereas CreateRectRgn needs an object
// that holds nothing yet.
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn((HRGN)m_hObject, l, t, r, b); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT p) const { return ::PtInRegion((HRGN)m_hObject, p.x, p.y); }
BOOL CRgn::RectInRegion(const RECT* rect) const { return ::RectInRegion((HRGN)m_hObject, rect); }
int CRgn::GetRgnBox(LPRECT box) const { return ::GetRgnBox((HRGN)m_hObject, box); }
BOOL CRgn::EqualRgn(const CRgn* other) const {
  return other ? ::EqualRgn((HRGN)m_hObject, (HRGN)other->m_hObject) : FALSE;
}

// ---- CDC --------------------------------------------------------------------------------------------

CDC::~CDC() {
  // Deletes the DC that this object holds, so a CDC attached to a DC owned elsewhere must be
  // detached before it is destroyed.
  if (m_hDC) ::DeleteDC(Detach());
}

// Works like CGdiObject::FromHandle but without a type check: while an entry exists, the same
// wrapper is returned for that handle value. It never deletes the DC.
CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto it = tempDcs.find(dc);
  if (it != tempDcs.end()) return it->second.get();
  // At 256 wrappers or more, drops those whose handle no longer has an object type. erase returns
  // the next iterator, so the loop steps on in either case.
  if (tempDcs.size() >= 256)
    for (auto i = tempDcs.begin(); i != tempDcs.end();)
      i = ::GetObjectType(i->first) ? std::next(i) : tempDcs.erase(i);
  CDC* wrapper = new CDC;
  wrapper->m_hDC = wrapper->m_hAttribDC = dc;
  tempDcs[dc].reset(wrapper);
  return wrapper;
}

// Output and attribute DC start out the same. The setters below compare the two members and touch
// the second one only if it was later made different.
BOOL CDC::Attach(HDC dc) {
  if (m_hDC || !dc) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

// Clears both members but returns only the output DC; a separate attribute DC has to be remembered
// by the caller.
HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
// Detaches first, so the destructor will not delete the DC again. Without a DC it answers FALSE.
BOOL CDC::DeleteDC() { return m_hDC ? ::DeleteDC(Detach()) : FALSE; }
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

// Answers the object that was selected before, as a borrowed wrapper. Callers can pass it back to
// SelectObject to restore the DC before their own object is destroyed.
CGdiObject* CDC::SelectStockObject(int which) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(which)));
}
// The previous object of the same kind comes back in a temporary wrapper, which FromHandle built
// as a CPen from its type; that makes the cast valid. The brush, font and bitmap overloads rely on
// the same rule.
CPen* CDC::SelectObject(CPen* pen) {
  return static_cast<CPen*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return static_cast<CBrush*>(CGdiObject::FromHandle(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
  return static_cast<CFont*>(CGdiObject::FromHandle(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return static_cast<CBitmap*>(CGdiObject::FromHandle(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}
// A region has no previous object to hand back: selecting it sets the clip region, and the result
// is the region kind. A null region passes a null handle, which removes the clipping.
int CDC::SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? (HRGN)region->m_hObject : nullptr); }
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
// Works on bare handles and makes no wrapper, so it adds nothing to the temporary map.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
CPalette* CDC::SelectPalette(CPalette* palette, BOOL background) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, palette ? (HPALETTE)palette->m_hObject : nullptr, background));
}
UINT CDC::RealizePalette() { return ::RealizePalette(m_hDC); }
CGdiObject* CDC::GetCurrentObject(UINT type) const { return CGdiObject::FromHandle(::GetCurrentObject(m_hDC, type)); }
// Asking for OBJ_BITMAP makes FromHandle build a CBitmap, so the cast fits. The wrapper is
// borrowed, and the DC keeps the bitmap selected.
CBitmap* CDC::GetCurrentBitmap() const { return static_cast<CBitmap*>(GetCurrentObject(OBJ_BITMAP)); }
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(GetCurrentObject(OBJ_FONT)); }
COLORREF CDC::GetNearestColor(COLORREF color) const { return ::GetNearestColor(m_hAttribDC, color); }

// Setters reach both DCs when they differ, as in MFC.
COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF old = ::SetBkColor(m_hDC, color);
  // The second call runs only for a separate attribute DC, so a shared DC is not set twice; a
  // second set would return the new colour as the old one. With separate DCs the old value
  // reported is the attribute DC's, the one GetBkColor reads.
  if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetBkColor(m_hAttribDC, color);
  return old;
}
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::SetBkMode(int mode) {
  int old = ::SetBkMode(m_hDC, mode);
  if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetBkMode(m_hAttribDC, mode);
  return old;
}
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF old = ::SetTextColor(m_hDC, color);
  if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetTextColor(m_hAttribDC, color);
  return old;
}
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
// The mapping mode affects both drawing and measuring, so a separate attribute DC has to get it
// too, or text extents would be in other units than the output.
int CDC::SetMapMode(int mode) {
  int old = ::SetMapMode(m_hDC, mode);
  if (m_hAttribDC && m_hAttribDC != m_hDC) old = ::SetMapMode(m_hAttribDC, mode);
  return old;
}
int CDC::GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
int CDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
POINT CDC::SetBrushOrg(int x, int y) {
  // Preset so that a failed call answers 0, 0 instead of uninitialised values. The other methods
  // returning a POINT or SIZE from a local do the same.
  POINT old{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}
POINT CDC::SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
POINT CDC::GetBrushOrg() const {
  POINT p{0, 0};
  ::GetBrushOrgEx(m_hAttribDC, &p);
  return p;
}
POINT CDC::SetViewportOrg(int x, int y) {
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  // Writes into old again, so with separate DCs the caller gets the attribute DC's former origin,
  // matching what GetViewportOrg reports.
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::SetViewportOrgEx(m_hAttribDC, x, y, &old);
  return old;
}
POINT CDC::SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
POINT CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hAttribDC, &p);
  return p;
}
UINT CDC::SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }

int CDC::GetClipBox(LPRECT rect) const { return ::GetClipBox(m_hDC, rect); }
int CDC::SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? (HRGN)region->m_hObject : nullptr); }
// The mode says how the region combines with the present clipping, while the one-argument form
// replaces it.
int CDC::SelectClipRgn(CRgn* region, int mode) {
  return ::ExtSelectClipRgn(m_hDC, region ? (HRGN)region->m_hObject : nullptr, mode);
}
int CDC::IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
// A null rectangle answers ERROR, the region code for failure, and leaves the clipping as it was.
// ExcludeClipRect does the same.
int CDC::IntersectClipRect(const RECT* r) { return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : ERROR; }
int CDC::ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
int CDC::ExcludeClipRect(const RECT* r) { return r ? ExcludeClipRect(r->left, r->top, r->right, r->bottom) : ERROR; }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
BOOL CDC::RectVisible(const RECT* rect) const { return ::RectVisible(m_hDC, rect); }

// src may be null for raster operations that use no source, such as a plain fill; the null handle
// is passed on.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
}
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }

COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
COLORREF CDC::SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
BOOL CDC::SetPixelV(POINT p, COLORREF c) { return ::SetPixelV(m_hDC, p.x, p.y, c); }
POINT CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  // Keeps the attribute DC's position in step, because GetCurrentPosition reads it from there. The
  // old position returned is the output DC's.
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
  return old;
}
POINT CDC::MoveTo(POINT p) { return MoveTo(p.x, p.y); }
POINT CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hAttribDC, &p);
  return p;
}
BOOL CDC::LineTo(int x, int y) {
  // Only the output DC draws. The attribute DC is just moved to the end point, where LineTo leaves
  // the output DC, so GetCurrentPosition stays right.
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
  return ::LineTo(m_hDC, x, y);
}
BOOL CDC::LineTo(POINT p) { return LineTo(p.x, p.y); }
BOOL CDC::Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons) {
  return ::PolyPolygon(m_hDC, points, counts, polygons);
}
BOOL CDC::Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
BOOL CDC::Rectangle(LPCRECT r) { return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE; }
BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
BOOL CDC::RoundRect(LPCRECT r, POINT corner) { return r ? RoundRect(r->left, r->top, r->right, r->bottom, corner.x, corner.y) : FALSE; }
BOOL CDC::RoundRect(LPCRECT r, int w, int h) { return r ? RoundRect(r->left, r->top, r->right, r->bottom, w, h) : FALSE; }
BOOL CDC::Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
BOOL CDC::Ellipse(LPCRECT r) { return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE; }
// The first two points bound the ellipse, and the last two give the radials where the curve starts
// and ends. Pie and Arc take their points in the same order.
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Chord(LPCRECT r, POINT a, POINT b) { return r ? Chord(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y) : FALSE; }
BOOL CDC::Chord(LPCRECT r, int x3, int y3, int x4, int y4) {
  return r ? Chord(r->left, r->top, r->right, r->bottom, x3, y3, x4, y4) : FALSE;
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(LPCRECT r, POINT a, POINT b) { return r ? Pie(r->left, r->top, r->right, r->bottom, a.x, a.y, b.x, b.y) : FALSE; }
BOOL CDC::Pie(LPCRECT r, int x3, int y3, int x4, int y4) {
  return r ? Pie(r->left, r->top, r->right, r->bottom, x3, y3, x4, y4) : FALSE;
}
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}
void CDC::FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? (HBRUSH)brush->m_hObject : nullptr); }
void CDC::FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? (HBRUSH)brush->m_hObject : nullptr); }
void CDC::InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
// Needs both a region and a brush; if either is null nothing is drawn and the answer is FALSE.
BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  return region && brush ? ::FillRgn(m_hDC, (HRGN)region->m_hObject, (HBRUSH)brush->m_hObject) : FALSE;
}
// Draws no text: an opaque ExtTextOut with an empty string fills the rectangle with the background
// colour, so no brush has to be made. The output DC keeps color as its background colour
// afterwards, so callers that draw opaque text later must set their own again.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  ::SetBkColor(m_hDC, color);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // Turns a size into exclusive edges: x 10 with cx 5 gives right 15 and fills columns 10 to 14.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}
// Draws a one-pixel frame as four thin fills and leaves the inside alone. For 10 by 10 at 0, 0 the
// top covers columns 0 to 8 and the left rows 0 to 8, while the right column and bottom row run
// the full 0 to 9. The top-right and bottom-left corners therefore take bottomRight. The
// background colour is left at bottomRight too.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
BOOL CDC::DrawIcon(POINT p, HICON icon) { return ::DrawIcon(m_hDC, p.x, p.y, icon); }
BOOL CDC::DrawIconEx(int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags) {
  return ::DrawIconEx(m_hDC, x, y, icon, cx, cy, step, flickerFree, flags);
}

// The bitmap handle travels in the LPARAM that the global call uses for its data, and DST_BITMAP
// tells it how to read that value. Callers pass only the state flags; each overload adds its own
// type flag.
BOOL CDC::DrawState(POINT pt, SIZE size, HBITMAP bitmap, UINT flags, HBRUSH brush) {
  return ::DrawState(m_hDC, brush, nullptr, (LPARAM)bitmap, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_BITMAP);
}
BOOL CDC::DrawState(POINT pt, SIZE size, CBitmap* bitmap, UINT flags, CBrush* brush) {
  return DrawState(pt, size, bitmap ? (HBITMAP)bitmap->m_hObject : nullptr, flags,
                   brush ? (HBRUSH)brush->m_hObject : nullptr);
}
BOOL CDC::DrawState(POINT pt, SIZE size, HICON icon, UINT flags, HBRUSH brush) {
  return ::DrawState(m_hDC, brush, nullptr, (LPARAM)icon, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_ICON);
}
BOOL CDC::DrawState(POINT pt, SIZE size, HICON icon, UINT flags, CBrush* brush) {
  return DrawState(pt, size, icon, flags, brush ? (HBRUSH)brush->m_hObject : nullptr);
}
// The text pointer goes in the LPARAM and its length in the WPARAM. prefixText picks the type in
// which an ampersand marks the underlined letter; otherwise ampersands are drawn as they are.
BOOL CDC::DrawState(POINT pt, SIZE size, LPCSTR text, UINT flags, BOOL prefixText, int length, HBRUSH brush) {
  return ::DrawState(m_hDC, brush, nullptr, (LPARAM)text, (WPARAM)length, pt.x, pt.y, size.cx, size.cy,
                     flags | (prefixText ? DST_PREFIXTEXT : DST_TEXT));
}
BOOL CDC::DrawState(POINT pt, SIZE size, LPCSTR text, UINT flags, BOOL prefixText, int length, CBrush* brush) {
  return DrawState(pt, size, text, flags, prefixText, length, brush ? (HBRUSH)brush->m_hObject : nullptr);
}
// The callback does the drawing and receives data, so whatever data points to must stay valid
// until this call returns.
BOOL CDC::DrawState(POINT pt, SIZE size, DRAWSTATEPROC proc, LPARAM data, UINT flags, HBRUSH brush) {
  return ::DrawState(m_hDC, brush, proc, data, 0, pt.x, pt.y, size.cx, size.cy, flags | DST_COMPLEX);
}
BOOL CDC::DrawState(POINT pt, SIZE size, DRAWSTATEPROC proc, LPARAM data, UINT flags, CBrush* brush) {
  return DrawState(pt, size, proc, data, flags, brush ? (HBRUSH)brush->m_hObject : nullptr);
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
// The length comes from the CString and is a count of bytes, so a two-byte Shift_JIS character
// counts as 2. The other CString overloads pass their length likewise.
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, (LPCSTR)text, text.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, LPINT dx) {
  return ::ExtTextOut(m_hDC, x, y, options, rect, text, count, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx) {
  return ExtTextOut(x, y, options, rect, (LPCSTR)text, (UINT)text.GetLength(), dx);
}
SIZE CDC::TabbedTextOut(int x, int y, LPCSTR text, int count, int tabs, LPINT stops, int origin) {
  LONG r = ::TabbedTextOut(m_hDC, x, y, text, count, tabs, stops, origin);
  // The global call packs both sizes into one LONG, width in the low word and height in the high:
  // 0x00100050 means 80 wide and 16 high.
  return SIZE{LOWORD(r), HIWORD(r)};
}
SIZE CDC::TabbedTextOut(int x, int y, const CString& text, int tabs, LPINT stops, int origin) {
  return TabbedTextOut(x, y, (LPCSTR)text, text.GetLength(), tabs, stops, origin);
}
int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) { return ::DrawText(m_hDC, text, count, rect, format); }
int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return DrawText((LPCSTR)text, text.GetLength(), rect, format);
}
int CDC::DrawTextEx(LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  return ::DrawTextEx(m_hDC, text, count, rect, format, params);
}
int CDC::DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  return DrawTextEx(const_cast<LPSTR>((LPCSTR)text), text.GetLength(), rect, format, params);
}
BOOL CDC::GrayString(CBrush* brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int cx, int cy) {
  return ::GrayString(m_hDC, brush ? (HBRUSH)brush->m_hObject : nullptr, proc, data, count, x, y, cx, cy);
}
int CDC::Escape(int, int, LPCSTR, LPVOID) { return 0; }
// Measures with the attribute DC, so the font that counts is the one selected there.
// GetOutputTextExtent measures with the output DC instead; the two can differ only when the DCs
// do.
SIZE CDC::GetTextExtent(LPCSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32(m_hAttribDC, text, count, &s);
  return s;
}
SIZE CDC::GetTextExtent(const CString& text) const { return GetTextExtent((LPCSTR)text, text.GetLength()); }
SIZE CDC::GetOutputTextExtent(LPCSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32(m_hDC, text, count, &s);
  return s;
}
SIZE CDC::GetOutputTextExtent(const CString& text) const { return GetOutputTextExtent((LPCSTR)text, text.GetLength()); }
BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetrics(m_hAttribDC, metrics); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
int CDC::GetTextFace(int size, LPSTR face) const { return ::GetTextFace(m_hAttribDC, size, face); }
int CDC::GetTextFace(CString& face) const {
  // Zeroed so that a failed call leaves face as an empty string. LF_FACESIZE has room for the
  // longest face name a LOGFONT can hold, with its NUL.
  char buffer[LF_FACESIZE] = {0};
  int n = ::GetTextFace(m_hAttribDC, LF_FACESIZE, buffer);
  face = buffer;
  return n;
}
DWORD CDC::GetGlyphOutline(UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                           const MAT2* matrix) const {
  // As in Win32, a call with no buffer answers the number of bytes needed, so callers usually call
  // twice: once for the size and once for the data.
  return ::GetGlyphOutline(m_hAttribDC, ch, format, metrics, size, buffer, matrix);
}
