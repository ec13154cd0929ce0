// Device contexts: memory DCs, the screen DC, target DCs over window stores, object selection,
// saved states, modes, clipping and the canvas every drawing call works on.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>

namespace gdi {

// Creates, changes and destroys device contexts, and resolves a handle into the surface, offset
// and clip rectangles that drawing needs. Selection, modes, origins and clipping edit the DcState
// held in the Dc; DrawScope later combines that state with the DC's backing and origin into a
// canvas in surface coordinates. Bitmap references are counted per state, current and saved alike,
// so SelectObject, SaveDC, RestoreDC and DeleteDC must keep adds and releases paired while holding
// the registry mutex. A target is locked once its DrawScope has a usable canvas, and hears about
// changed pixels when that scope ends.
UINT NearestIn(const std::vector<PALETTEENTRY>& entries, COLORREF color);

namespace {

std::atomic<int> screenWidth{1920}, screenHeight{1080};

// Selects the stock objects a fresh DC starts with. The bitmap is left to the caller, because a
// target DC draws on its backing instead.
void InitState(DcState& s) {
  s.pen = std::static_pointer_cast<Pen>(Stock(BLACK_PEN));
  s.brush = std::static_pointer_cast<Brush>(Stock(WHITE_BRUSH));
  s.font = std::static_pointer_cast<Font>(Stock(SYSTEM_FONT));
  s.palette = std::static_pointer_cast<Palette>(Stock(DEFAULT_PALETTE));
}

}  // namespace

// valid turns true as soon as the handle names a DC, even if no surface follows, so code that
// draws also checks c.ok(). Holding the DC in c.dc lets the destructor reach the target.
DrawScope::DrawScope(HDC handle) {
  c.dc = FindDc(handle);
  if (!c.dc) return;
  valid = true;
  Dc& d = *c.dc;
  RECT bounds;
  // targetClip is in backing coordinates; cutting it to the bitmap's size keeps the clip
  // rectangles inside the pixel memory.
  if (d.backing) {
    c.bitmap = d.backing.get();
    RECT all{0, 0, c.bitmap->width, c.bitmap->height};
    Intersect(bounds, all, d.targetClip);
  } else if (d.s.bitmap) {
    c.bitmap = d.s.bitmap.get();
    bounds = {0, 0, c.bitmap->width, c.bitmap->height};
  } else {
    return;
  }
  // Added to logical coordinates to reach surface pixels: origin (100, 50) with viewport (5, 5)
  // puts logical (0, 0) at (105, 55).
  c.offset = {d.origin.x + d.s.viewport.x, d.origin.y + d.s.viewport.y};
  if (d.s.clip) {
    // The clip region is stored in device coordinates, with the viewport already applied, so only
    // the origin is added here. Adding c.offset would shift it by the viewport twice.
    for (RECT r : d.s.clip->rects) {
      r.left += d.origin.x, r.right += d.origin.x, r.top += d.origin.y, r.bottom += d.origin.y;
      RECT i;
      if (Intersect(i, r, bounds)) c.clip.push_back(i);
    }
  } else if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
    c.clip.push_back(bounds);
  }
  c.clipBox = Bounds(c.clip.begin(), c.clip.end());
  // Without a usable canvas no lock is taken, and locked_ stays false so that the destructor
  // neither unlocks nor notifies.
  if (d.target && c.ok()) {
    d.target->Lock();
    locked_ = true;
  }
}

// Grows one bounding box, in surface coordinates, cut to the clip box. Touching (0,0,10,10) and
// then (20,20,30,30) leaves (0,0,30,30), so untouched pixels between them are reported too.
void DrawScope::Touch(const RECT& r) {
  RECT i;
  if (!Intersect(i, r, c.clipBox)) return;
  if (touched_.right <= touched_.left) {
    touched_ = i;
  } else {
    touched_.left = std::min(touched_.left, i.left);
    touched_.top = std::min(touched_.top, i.top);
    touched_.right = std::max(touched_.right, i.right);
    touched_.bottom = std::max(touched_.bottom, i.bottom);
  }
}

// The target is unlocked before Touched is called, so the notification runs outside the lock taken
// by this scope. A scope that touched nothing, such as one opened by GetClipBox, sends none.
DrawScope::~DrawScope() {
  if (!locked_) return;
  c.dc->target->Unlock();
  if (touched_.right > touched_.left && touched_.bottom > touched_.top) c.dc->target->Touched(touched_);
}

}  // namespace gdi

using namespace gdi;

void SetScreenSize(int width, int height) {
  // Both sizes must be positive, or neither changes.
  if (width > 0 && height > 0) screenWidth = width, screenHeight = height;
}

HDC CreateCompatibleDC(HDC dc) {
  // A null handle is accepted and gives the same kind of DC; a non-null one must name a live DC,
  // though nothing is copied from it.
  if (dc && !FindDc(dc)) return nullptr;
  auto d = std::make_shared<Dc>();
  InitState(d->s);
  d->s.bitmap = StockBitmap();
  return (HDC)Register(d);
}

HDC CreateTargetDC(HBITMAP backing, POINT origin, const RECT& clip, std::shared_ptr<DcTarget> target) {
  auto b = FindAs<Bitmap>(backing, OBJ_BITMAP);
  if (!b) return nullptr;
  // A window DC, not a memory DC: no bitmap can be selected into it.
  auto d = std::make_shared<Dc>(OBJ_DC);
  InitState(d->s);
  // The DC shares ownership of the backing bitmap and the target, so both last at least as long as
  // the DC does.
  d->backing = b;
  d->origin = origin;
  d->targetClip = clip;
  d->target = std::move(target);
  return (HDC)Register(d);
}

BOOL DeleteDC(HDC dc) {
  auto d = FindDc(dc);
  // Stock DCs cannot be deleted through this call.
  if (!d || d->stock) return FALSE;
  {
    // Gives back the current state's bitmap reference and the one SaveDC took for each saved
    // state; skipping the saved ones would leave their bitmaps counted as selected. The block ends
    // the lock before Unregister is called.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    ReleaseBitmapRef(d.get(), d->s.bitmap);
    for (auto& s : d->saved) ReleaseBitmapRef(d.get(), s.bitmap);
  }
  return Unregister(dc) ? TRUE : FALSE;
}

// Dispatches on the object's own kind and returns the object it replaced, which the caller selects
// again to undo the change. Regions differ: the result is the clip type cast to a handle, not an
// object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  auto d = FindDc(dc);
  std::shared_ptr<Object> o = Find(handle);
  if (!d || !o) return nullptr;
  DcState& s = d->s;
  switch (o->kind) {
    case OBJ_BITMAP: {
      if (d->backing || d->screen) return nullptr;
      auto b = std::static_pointer_cast<Bitmap>(o);
      std::lock_guard<std::mutex> lock(RegistryMutex());
      // A bitmap can be selected into one DC at a time; selecting it again into the DC that owns
      // it is allowed.
      if (b->owner && b->owner != d.get()) return nullptr;
      // A 1-bit bitmap goes only into a DC that can hold it; every memory DC here can.
      std::shared_ptr<Bitmap> old = s.bitmap;
      // The new reference is added before the old one is released, so reselecting the current
      // bitmap does not drop its count in between.
      AddBitmapRef(d.get(), b);
      ReleaseBitmapRef(d.get(), old);
      s.bitmap = b;
      return old.get();
    }
    case OBJ_PEN: {
      auto old = s.pen;
      s.pen = std::static_pointer_cast<Pen>(o);
      return old.get();
    }
    case OBJ_BRUSH: {
      auto old = s.brush;
      s.brush = std::static_pointer_cast<Brush>(o);
      return old.get();
    }
    case OBJ_FONT: {
      auto old = s.font;
      s.font = std::static_pointer_cast<Font>(o);
      return old.get();
    }
    case OBJ_REGION: {
      int type = SelectClipRgn(dc, (HRGN)handle);
      return (HGDIOBJ)(intptr_t)type;
    }
    default:
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto d = FindDc(dc);
  if (!d) return nullptr;
  switch (type) {
    // For a target DC this reports the backing, although SelectObject refuses to replace it.
    case OBJ_BITMAP: return d->backing ? d->backing.get() : d->s.bitmap.get();
    case OBJ_PEN: return d->s.pen.get();
    case OBJ_BRUSH: return d->s.brush.get();
    case OBJ_FONT: return d->s.font.get();
    case OBJ_PAL: return d->s.palette.get();
    default: return nullptr;
  }
}

int SaveDC(HDC dc) {
  auto d = FindDc(dc);
  if (!d) return 0;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // The saved copy counts as a further user of the bitmap, so it stays owned by this DC even
    // when another one is selected later.
    AddBitmapRef(d.get(), d->s.bitmap);
  }
  d->saved.push_back(d->s);
  // The level is the new stack depth, so the first save returns 1 and 0 is left to mean failure.
  return (int)d->saved.size();
}

BOOL RestoreDC(HDC dc, int level) {
  auto d = FindDc(dc);
  if (!d) return FALSE;
  int n = (int)d->saved.size();
  // Negative levels count back from the top: with three saved states, -1 becomes 3, the latest,
  // and -3 becomes 1, the oldest.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  ReleaseBitmapRef(d.get(), d->s.bitmap);
  d->s = d->saved[(size_t)level - 1];
  // Levels above the restored one are discarded, so their references go too. Restoring level 1 of
  // 3 copies entry 0, releases entries 1 and 2 and leaves the stack empty.
  for (int i = level; i < n; ++i) ReleaseBitmapRef(d.get(), d->saved[(size_t)i].bitmap);
  // The restored state's reference moves from the stack to the current state.
  d->saved.resize((size_t)level - 1);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!FindDc(dc)) return 0;
  switch (index) {
    // The sizes come from SetScreenSize whichever DC is asked, memory DCs included.
    case HORZRES: return screenWidth;
    case VERTRES: return screenHeight;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    default: return 0;
  }
}

// ---- Simple state ---------------------------------------------------------------------------------

#define DC_SETTER(Name, Type, field, fail)    \
  Type Name(HDC dc, Type value) {             \
    auto d = FindDc(dc);                      \
    if (!d) return fail;                      \
    Type old = (Type)d->s.field;              \
    d->s.field = value;                       \
    return old;                               \
  }
// The fail value is what callers see for an unknown DC, so it has to suit the field's type:
// CLR_INVALID for colours, 0 for modes.
#define DC_GETTER(Name, Type, field, fail) \
  Type Name(HDC dc) {                      \
    auto d = FindDc(dc);                   \
    return d ? (Type)d->s.field : fail;    \
  }

// Setters made by the macro store the value unchecked and return the previous one. Modes with a
// limited range have handwritten setters below.
DC_SETTER(SetTextColor, COLORREF, text, CLR_INVALID)
DC_GETTER(GetTextColor, COLORREF, text, CLR_INVALID)
DC_SETTER(SetBkColor, COLORREF, bk, CLR_INVALID)
DC_GETTER(GetBkColor, COLORREF, bk, CLR_INVALID)
DC_GETTER(GetBkMode, int, bkMode, 0)
DC_GETTER(GetMapMode, int, mapMode, 0)
DC_GETTER(GetStretchBltMode, int, stretchMode, 0)
DC_GETTER(GetPolyFillMode, int, polyFill, 0)
DC_GETTER(GetROP2, int, rop2, 0)
DC_GETTER(GetTextAlign, UINT, textAlign, GDI_ERROR)
DC_SETTER(SetTextAlign, UINT, textAlign, GDI_ERROR)
DC_SETTER(SetTextCharacterExtra, int, charExtra, (int)0x80000000)

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  auto d = FindDc(dc);
  if (!d) return 0;
  // The swap stores the new mode and leaves the old one in the parameter, which is then returned.
  // The other mode setters work the same way, with 0 for a bad DC or mode.
  std::swap(mode, d->s.bkMode);
  return mode;
}

int SetMapMode(HDC dc, int mode) {
  auto d = FindDc(dc);
  if (!d || mode < 1 || mode > 8) return 0;
  // Differs from Windows: every mode draws as MM_TEXT; the mode is only remembered.
  std::swap(mode, d->s.mapMode);
  return mode;
}

int SetStretchBltMode(HDC dc, int mode) {
  auto d = FindDc(dc);
  if (!d || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  std::swap(mode, d->s.stretchMode);
  return mode;
}

int SetPolyFillMode(HDC dc, int mode) {
  auto d = FindDc(dc);
  if (!d || (mode != ALTERNATE && mode != WINDING)) return 0;
  std::swap(mode, d->s.polyFill);
  return mode;
}

int SetROP2(HDC dc, int mode) {
  auto d = FindDc(dc);
  if (!d || mode < 1 || mode > 16) return 0;
  std::swap(mode, d->s.rop2);
  return mode;
}

namespace {
// Shared by the brush origin, viewport and current position; the member pointer picks the field.
// With relative set, x and y are added to the point instead of replacing it.
BOOL SetPoint(HDC dc, POINT DcState::*field, int x, int y, LPPOINT old, bool relative) {
  auto d = FindDc(dc);
  if (!d) return FALSE;
  POINT& p = d->s.*field;
  // The old point is copied out before the change, and a null pointer skips the copy.
  if (old) *old = p;
  if (relative)
    p.x += x, p.y += y;
  else
    p = {x, y};
  return TRUE;
}
BOOL GetPoint(HDC dc, POINT DcState::*field, LPPOINT out) {
  auto d = FindDc(dc);
  if (!d || !out) return FALSE;
  *out = d->s.*field;
  return TRUE;
}
}  // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC dc, LPPOINT org) { return GetPoint(dc, &DcState::brushOrg, org); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DcState::viewport, x, y, old, false); }
BOOL GetViewportOrgEx(HDC dc, LPPOINT org) { return GetPoint(dc, &DcState::viewport, org); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  return SetPoint(dc, &DcState::viewport, dx, dy, old, true);
}
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DcState::pos, x, y, old, false); }
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos) { return GetPoint(dc, &DcState::pos, pos); }

// ---- Palettes in DCs ----------------------------------------------------------------------------------

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  auto d = FindDc(dc);
  auto p = FindAs<Palette>(palette, OBJ_PAL);
  if (!d || !p) return nullptr;
  auto old = d->s.palette;
  // The palette is only remembered in the state; the third argument has no effect.
  d->s.palette = p;
  return (HPALETTE)old.get();
}

// No entries are remapped, so a valid DC yields 0.
UINT RealizePalette(HDC dc) { return FindDc(dc) ? 0 : GDI_ERROR; }

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  auto d = FindDc(dc);
  if (!d) return CLR_INVALID;
  Bitmap* b = d->backing ? d->backing.get() : d->s.bitmap.get();
  // Only a bitmap with its own colour table limits the colours. Otherwise the colour comes back
  // with its top byte cleared, 0x02FF8040 giving 0xFF8040. The empty check also protects the
  // indexing below.
  if (!b || !b->Palettised() || b->monoDdb || b->colors.empty()) return color & 0xFFFFFF;
  std::vector<PALETTEENTRY> entries;
  for (const RGBQUAD& q : b->colors) entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  const PALETTEENTRY& e = entries[NearestIn(entries, color)];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

// ---- Clipping -----------------------------------------------------------------------------------------

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

// A null or unknown region with RGN_COPY removes the clip altogether; with other modes it is an
// error and the clip stays as it was.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  auto d = FindDc(dc);
  if (!d) return ERROR;
  auto r = FindAs<Region>(region, OBJ_REGION);
  if (!r) {
    if (mode != RGN_COPY) return ERROR;
    d->s.clip.reset();
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY || !d->s.clip) {
    // With no clip yet, intersecting with the whole surface gives the region itself, so no Combine
    // is needed.
    if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
      d->s.clip = r->data;
    } else {
      // Without a clip region the whole surface is visible.
      RegionData all = RegionData::FromRect({-100000, -100000, 100000, 100000});
      d->s.clip = RegionData::Combine(all, r->data, mode);
    }
  } else {
    d->s.clip = RegionData::Combine(*d->s.clip, r->data, mode);
  }
  return d->s.clip->Type();
}

namespace {
// Takes logical coordinates, unlike ExtSelectClipRgn, and adds the viewport before storing. With
// viewport (10, 20), the rectangle (0,0,50,50) is combined as (10,20,60,70). A large rectangle
// stands for "no clip".
int ClipRect(HDC dc, const RECT& rect, int mode) {
  auto d = FindDc(dc);
  if (!d) return ERROR;
  RECT dev = rect;
  dev.left += d->s.viewport.x, dev.right += d->s.viewport.x;
  dev.top += d->s.viewport.y, dev.bottom += d->s.viewport.y;
  RegionData base = d->s.clip ? *d->s.clip : RegionData::FromRect({-100000, -100000, 100000, 100000});
  d->s.clip = RegionData::Combine(base, RegionData::FromRect(dev), mode);
  return d->s.clip->Type();
}
}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, {left, top, right, bottom}, RGN_AND);
}
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ClipRect(dc, {left, top, right, bottom}, RGN_DIFF);
}

int GetClipBox(HDC dc, LPRECT box) {
  DrawScope scope(dc);
  if (!scope.valid || !box) return ERROR;
  *box = scope.c.clipBox;
  // Takes the surface box back to logical coordinates, the reverse of what drawing does with
  // c.offset.
  box->left -= scope.c.offset.x, box->right -= scope.c.offset.x;
  box->top -= scope.c.offset.y, box->bottom -= scope.c.offset.y;
  if (scope.c.clip.empty()) return NULLREGION;
  return scope.c.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int GetClipRgn(HDC dc, HRGN region) {
  auto d = FindDc(dc);
  auto r = FindAs<Region>(region, OBJ_REGION);
  if (!d || !r) return -1;
  // 0 means no clip region is set, 1 that it was copied and -1 that a handle was bad. The copy
  // stays in device coordinates.
  if (!d->s.clip) return 0;
  r->data = *d->s.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  DrawScope scope(dc);
  if (!scope.valid) return -1;
  // Tested in surface coordinates, with right and bottom edges exclusive: a clip from 0 to 10
  // contains 9 but not 10.
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  for (const RECT& r : scope.c.clip)
    if (bx >= r.left && bx < r.right && by >= r.top && by < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect) {
  DrawScope scope(dc);
  if (!scope.valid || !rect) return FALSE;
  RECT q{rect->left + scope.c.offset.x, rect->top + scope.c.offset.y, rect->right + scope.c.offset.x,
         rect->bottom + scope.c.offset.y};
  for (const RECT& r : scope.c.clip) {
    RECT i;
    // Overlap with a single clip rectangle is enough; the rectangle need not be wholly visible.
    if (Intersect(i, r, q)) return TRUE;
  }
  return FALSE;
}
