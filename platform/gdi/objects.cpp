// The registry of live GDI objects, stock objects, pens, brushes, palettes, icons and system colours.
#include "platform/gdi/gdi_internal.h"

#include <cstring>
#include <unordered_map>

namespace gdi {
namespace {

// Maps a handle, which is the object's address, to a shared reference. That reference is what
// keeps an object alive between calls that use its handle.
struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, std::shared_ptr<Object>> objects;
};

Registry& TheRegistry() {
  static Registry* r = new Registry;  // lives to the end: other statics may free objects late
  return *r;
}

}  // namespace

// This lock also guards the owner and ownerRefs fields of bitmaps. It is not recursive, so a
// holder must not call Register or Unregister, nor Find, which takes it on a miss.
std::mutex& RegistryMutex() { return TheRegistry().mutex; }

// Hands the object to the registry and returns its handle, or null for a null object. An object
// must have its final kind and stock flag before this call, because other threads can find it as
// soon as the lock is released.
void* Register(std::shared_ptr<Object> object) {
  if (!object) return nullptr;
  // Read before the move below empties the pointer.
  void* handle = object.get();
  std::lock_guard<std::mutex> lock(RegistryMutex());
  TheRegistry().objects[handle] = std::move(object);
  return handle;
}

namespace {
// Bumped whenever an object leaves the registry; a thread's last answer stays good until then.
std::atomic<uint64_t> generation{1};
// A thread's most recent successful lookup, which lets repeated calls with one handle skip the
// lock. It holds a real reference, so an unregistered object can live on until this thread finds
// another one or ends.
struct LastFound {
  const void* handle = nullptr;
  uint64_t generation = 0;
  std::shared_ptr<Object> object;
};
thread_local LastFound lastFound;
}  // namespace

// Resolves a handle to a shared reference, which keeps the object valid for the caller even if
// another thread deletes the handle meanwhile. Unknown handles give null without being
// dereferenced.
std::shared_ptr<Object> Find(const void* handle) {
  if (!handle) return nullptr;
  uint64_t now = generation.load(std::memory_order_acquire);
  if (lastFound.handle == handle && lastFound.generation == now) return lastFound.object;
  std::shared_ptr<Object> found;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto& objects = TheRegistry().objects;
    auto it = objects.find(handle);
    if (it != objects.end()) found = it->second;
    // Read again under the lock, where Unregister also bumps it, so the number belongs to the same
    // moment as the lookup. Read after unlocking, it could mark an object just removed as current.
    now = generation.load(std::memory_order_acquire);
  }
  // Misses are not remembered. Because of that Register does not have to bump the generation: no
  // thread can hold a stale "not found" for a new handle.
  if (found) {
    lastFound.handle = handle;
    lastFound.generation = now;
    // This may drop the last reference to the previously found object, which is then destroyed
    // here, outside the registry lock.
    lastFound.object = found;
  }
  return found;
}

std::shared_ptr<Dc> FindDc(HDC dc) {
  std::shared_ptr<Object> o = Find(dc);
  // A DC has one of two kinds, which is why FindAs, testing for a single kind, does not serve
  // here.
  if (!o || (o->kind != OBJ_DC && o->kind != OBJ_MEMDC)) return nullptr;
  return std::static_pointer_cast<Dc>(o);
}

// Removes a handle and drops the registry's reference; other holders keep the object alive.
// Returns false for a handle that is not registered, so a second call for the same object does
// nothing.
bool Unregister(const void* handle) {
  std::shared_ptr<Object> keep;  // freed after the lock is released
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto& objects = TheRegistry().objects;
  auto it = objects.find(handle);
  if (it == objects.end()) return false;
  keep = std::move(it->second);
  objects.erase(it);
  // Done inside the lock, together with the removal, so that Find cannot pair the removed object
  // with the new number.
  generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

// Records one more DC state naming the bitmap. The owner is overwritten without a check, so
// callers must first rule out that another DC holds it. Stock bitmaps are not counted, which lets
// many DCs share one.
void AddBitmapRef(Dc* dc, const std::shared_ptr<Bitmap>& b) {
  if (!b || b->stock) return;
  b->owner = dc;
  ++b->ownerRefs;
}

void ReleaseBitmapRef(Dc* dc, const std::shared_ptr<Bitmap>& b) {
  // A DC that is not the recorded owner changes nothing. After two adds, one release leaves the
  // count at 1 and the owner in place, so DeleteObject still refuses the bitmap; the second
  // release frees it for deletion.
  if (!b || b->stock || b->owner != dc) return;
  if (--b->ownerRefs <= 0) {
    b->ownerRefs = 0;
    b->owner = nullptr;
  }
}

namespace {

template <class T>
std::shared_ptr<T> MakeStock(std::shared_ptr<T> o) {
  // Flagged before it is registered, so that no thread can find the object while it still looks
  // deletable.
  o->stock = true;
  Register(o);
  return o;
}

std::shared_ptr<Pen> NewPen(UINT style, int width, COLORREF color) {
  auto p = std::make_shared<Pen>();
  p->log.lopnStyle = style;
  // Negative widths become 0. The pen is returned unregistered, for MakeStock to register.
  p->log.lopnWidth.x = width < 0 ? 0 : width;
  p->log.lopnColor = color;
  return p;
}

std::shared_ptr<Brush> NewBrush(UINT style, COLORREF color, ULONG_PTR hatch) {
  auto b = std::make_shared<Brush>();
  b->log.lbStyle = style;
  b->log.lbColor = color;
  b->log.lbHatch = hatch;
  return b;
}

// Holds the stock objects in an array indexed by the Windows constants. Numbers that are not
// filled in stay null, so Stock returns null for them. The brushes in sysBrushes are added later,
// on demand, by GetSysColorBrush.
struct StockSet {
  std::shared_ptr<Object> objects[20];
  std::shared_ptr<Bitmap> monoBitmap;
  std::shared_ptr<Brush> sysBrushes[32];
};

std::shared_ptr<Palette> MakeDefaultPalette();

StockSet& Stocks() {
  // Built whole on first use and never freed. Nothing called from this initialiser may call
  // Stocks, Stock or StockBitmap, since entering a static's initialisation again from within it is
  // undefined.
  static StockSet* s = [] {
    auto* set = new StockSet;
    set->objects[WHITE_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(255, 255, 255), 0));
    set->objects[LTGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(192, 192, 192), 0));
    set->objects[GRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(128, 128, 128), 0));
    set->objects[DKGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(64, 64, 64), 0));
    set->objects[BLACK_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(0, 0, 0), 0));
    set->objects[NULL_BRUSH] = MakeStock(NewBrush(BS_NULL, 0, 0));
    set->objects[WHITE_PEN] = MakeStock(NewPen(PS_SOLID, 0, RGB(255, 255, 255)));
    set->objects[BLACK_PEN] = MakeStock(NewPen(PS_SOLID, 0, RGB(0, 0, 0)));
    set->objects[NULL_PEN] = MakeStock(NewPen(PS_NULL, 0, 0));
    // The same objects under a second index, so the handle for DC_BRUSH equals the one for
    // WHITE_BRUSH, and likewise for the pens.
    set->objects[DC_BRUSH] = set->objects[WHITE_BRUSH];
    set->objects[DC_PEN] = set->objects[BLACK_PEN];
    set->objects[DEFAULT_PALETTE] = MakeStock(MakeDefaultPalette());
    for (int which : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
      std::shared_ptr<Font> f = DefaultFont(which);
      if (f) set->objects[which] = MakeStock(f);
    }
    auto mono = MakePlain(1, 1, 1);
    mono->monoDdb = true;
    mono->section = false;
    mono->stock = true;
    Register(mono);
    set->monoBitmap = mono;
    return set;
  }();
  return *s;
}

// The twenty static colours of the Windows system palette.
const BYTE kStatic[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

std::shared_ptr<Palette> MakeDefaultPalette() {
  auto p = std::make_shared<Palette>();
  // Entries keep the table's order, so an index into this palette is an index into kStatic.
  for (const auto& c : kStatic) p->entries.push_back({c[0], c[1], c[2], 0});
  return p;
}

}  // namespace

std::shared_ptr<Bitmap> StockBitmap() { return Stocks().monoBitmap; }

std::shared_ptr<Object> Stock(int which) {
  // The limit is the length of StockSet::objects; the two must change together.
  if (which < 0 || which >= 20) return nullptr;
  return Stocks().objects[which];
}

}  // namespace gdi

using namespace gdi;

// The raw pointer stays valid after the temporary reference goes, because the stock set keeps its
// own.
HGDIOBJ GetStockObject(int which) { return Stock(which).get(); }

int GetObject(HGDIOBJ handle, int size, LPVOID buffer) {
  std::shared_ptr<Object> o = Find(handle);
  if (!o) return 0;
  // Copies at most size bytes and returns the number copied, so a short buffer receives the front
  // part of the structure. A null buffer turns the call into a query for the size.
  auto put = [&](const void* data, int n) -> int {
    if (!buffer) return n;
    if (size < n) n = size;
    if (n > 0) std::memcpy(buffer, data, n);
    return n;
  };
  switch (o->kind) {
    // Row bytes of a device-dependent bitmap are rounded up to 16 bits: 10 pixels of 24 bits give
    // (240 + 15) / 16 = 15 words, or 30 bytes. A DIB section reports its real stride and its pixel
    // address.
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o.get());
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b->width;
      ds.dsBm.bmHeight = b->height;
      // Device-dependent bitmaps report the 2-byte rows of Windows' DDB description.
      ds.dsBm.bmWidthBytes = b->section ? b->stride : ((b->width * b->bpp + 15) / 16) * 2;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = (WORD)b->bpp;
      ds.dsBm.bmBits = b->section ? b->bits : nullptr;
      // The full DIBSECTION goes to callers whose size has room for it. Others get the leading
      // BITMAP part, which is also all there is for a bitmap that is not a section.
      if (!b->section || size < (int)sizeof(DIBSECTION)) return put(&ds.dsBm, sizeof(BITMAP));
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = b->width;
      // A negative height is how a DIB header says that the top row comes first.
      ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = (WORD)b->bpp;
      ds.dsBmih.biCompression = b->bitfields ? BI_BITFIELDS : BI_RGB;
      ds.dsBmih.biSizeImage = (DWORD)(b->stride * b->height);
      ds.dsBmih.biClrUsed = (DWORD)b->colors.size();
      if (b->bpp == 16) {
        // Red, green and blue masks: 5-6-5 gives green six bits, 5-5-5 gives each channel five and
        // leaves the top bit unused.
        ds.dsBitfields[0] = b->rgb565 ? 0xF800 : 0x7C00;
        ds.dsBitfields[1] = b->rgb565 ? 0x07E0 : 0x03E0;
        ds.dsBitfields[2] = 0x001F;
      } else if (b->bpp == 32) {
        ds.dsBitfields[0] = 0xFF0000;
        ds.dsBitfields[1] = 0xFF00;
        ds.dsBitfields[2] = 0xFF;
      }
      return put(&ds, sizeof(DIBSECTION));
    }
    case OBJ_PEN:
      return put(&static_cast<Pen*>(o.get())->log, sizeof(LOGPEN));
    case OBJ_BRUSH:
      return put(&static_cast<Brush*>(o.get())->log, sizeof(LOGBRUSH));
    case OBJ_FONT:
      return put(&static_cast<Font*>(o.get())->log, sizeof(LOGFONT));
    case OBJ_PAL: {
      // A palette reports its entry count as a WORD; the entries themselves come from
      // GetPaletteEntries.
      WORD n = (WORD)static_cast<Palette*>(o.get())->entries.size();
      return put(&n, sizeof(WORD));
    }
    default:
      return 0;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  // Icons have kind 0, so they give the same answer as an unknown handle.
  std::shared_ptr<Object> o = Find(handle);
  return o ? o->kind : 0;
}

BOOL DeleteObject(HGDIOBJ handle) {
  std::shared_ptr<Object> o = Find(handle);
  // DCs and icons are turned away here. An icon owns two bitmaps that would be left registered, so
  // it has to go through DestroyIcon.
  if (!o || o->kind == OBJ_DC || o->kind == OBJ_MEMDC || o->kind == 0) return FALSE;
  // Reported as success although nothing is freed, so callers may delete stock handles along with
  // their own.
  if (o->stock) return TRUE;
  {
    // The owner field changes under this lock, so it is read under it. The inner scope ends before
    // Unregister, which takes the same lock.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (o->kind == OBJ_BITMAP && static_cast<Bitmap*>(o.get())->owner) return FALSE;
  }
  // Differs from Windows: pens, brushes, fonts and palettes still selected somewhere are deleted at
  // once as handles but live on for the DCs holding them, where Windows leaves their use undefined.
  return Unregister(handle) ? TRUE : FALSE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // The range test looks at the style bits alone; other bits in the value are kept in lopnStyle.
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_shared<Pen>();
  p->log.lopnStyle = (UINT)style;
  p->log.lopnWidth.x = width < 0 ? 0 : width;
  p->log.lopnColor = color;
  return (HPEN)Register(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen((int)pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->log.lbStyle = BS_SOLID;
  b->log.lbColor = color;
  return (HBRUSH)Register(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<Brush>();
  b->log.lbStyle = BS_HATCHED;
  b->log.lbColor = color;
  b->log.lbHatch = (ULONG_PTR)hatch;
  return (HBRUSH)Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush((int)brush->lbHatch, brush->lbColor);
    // This is the shared stock brush and not a new object; deleting it later is accepted and has
    // no effect.
    case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
    default: return nullptr;
  }
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = FindAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!bm || bm->width <= 0 || bm->height <= 0) return nullptr;
  auto b = std::make_shared<Brush>();
  b->log.lbStyle = 3;  // BS_PATTERN
  // The pixels are copied into the brush, so the bitmap can be changed or deleted afterwards. A
  // smaller bitmap is repeated (with width 4, column 6 reads column 2), and of a larger one the
  // top left 8 x 8 corner is used.
  b->pattern.resize(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b->pattern[y * 8 + x] = ReadPixel(*bm, x % bm->width, y % bm->height);
  return (HBRUSH)Register(b);
}

// ---- Palettes ---------------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* log) {
  if (!log || log->palNumEntries == 0) return nullptr;
  auto p = std::make_shared<Palette>();
  // The structure is followed by its entries in memory, so the caller must supply as many as
  // palNumEntries says.
  p->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
  return (HPALETTE)Register(p);
}

// Differs from Windows: the grey ramp and the order of the cube are ours; the static colours, black at
// 0, white at 255 and the 6 x 6 x 6 cube (which holds pure magenta) are as Windows has them.
HPALETTE CreateHalftonePalette(HDC) {
  auto p = std::make_shared<Palette>();
  // The layout is 0 to 9 static colours, 10 to 225 the cube, 226 to 245 greys, and 246 to 255 the
  // other static colours. The counter n has to run through the middle without gaps, ending at 246.
  p->entries.resize(256);
  for (int i = 0; i < 10; ++i) p->entries[i] = {kStatic[i][0], kStatic[i][1], kStatic[i][2], 0};
  for (int i = 0; i < 10; ++i) p->entries[246 + i] = {kStatic[10 + i][0], kStatic[10 + i][1], kStatic[10 + i][2], 0};
  int n = 10;
  // A cube colour lands at 10 + 36r + 6g + b. Pure magenta, with r and b at 5, is entry 10 + 180 +
  // 5 = 195. Steps of 51 take each channel from 0 to 255.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->entries[n++] = {(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0};
  // 226 .. 245: a grey ramp between the cube's greys.
  for (int i = 0; i < 20; ++i) {
    // The values run from 8 to 236 in steps of 12, and none of them coincides with a multiple of
    // 51 from the cube.
    BYTE v = (BYTE)(8 + i * 12);
    p->entries[n++] = {v, v, v, 0};
  }
  return (HPALETTE)Register(p);
}

namespace gdi {
// Finds the entry with the smallest squared RGB distance. The strict comparison lets the lowest
// index win a tie. An empty list gives 0, which is not a valid index, so callers must test for
// that first.
UINT NearestIn(const std::vector<PALETTEENTRY>& entries, COLORREF color) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  long bestD = 0x7FFFFFFF;
  for (size_t i = 0; i < entries.size(); ++i) {
    long dr = r - entries[i].peRed, dg = g - entries[i].peGreen, db = b - entries[i].peBlue;
    long d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = (UINT)i;
      // No later entry can beat an exact match.
      if (d == 0) break;
    }
  }
  return best;
}
}  // namespace gdi

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto p = FindAs<Palette>(palette, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  return NearestIn(p->entries, color);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto p = FindAs<Palette>(palette, OBJ_PAL);
  if (!p) return 0;
  // Without a buffer the total count is returned, whatever start and count say.
  if (!entries) return (UINT)p->entries.size();
  UINT n = 0;
  // Stops at the end of the palette: with 20 entries, start 18 and count 5 copy two. A start
  // beyond the end copies none.
  for (UINT i = start; i < p->entries.size() && n < count; ++i) entries[n++] = p->entries[i];
  return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = FindAs<Palette>(palette, OBJ_PAL);
  // The default palette is shared by everyone who asks for it, so changing it is refused with 0.
  if (!p || !entries || p->stock) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i) p->entries[i] = entries[n++];
  return n;
}

// ---- Icons --------------------------------------------------------------------------------------------

namespace {
// Makes an independent, registered copy that whoever receives the handle must delete. Returns null
// when the source is not a bitmap or no bitmap can be made.
HBITMAP CopyBitmap(HBITMAP source) {
  auto b = FindAs<Bitmap>(source, OBJ_BITMAP);
  if (!b) return nullptr;
  auto copy = MakePlain(b->width, b->height, b->bpp);
  if (!copy) return nullptr;
  copy->colors = b->colors;
  copy->monoDdb = b->monoDdb;
  copy->section = b->section;
  copy->rgb565 = b->rgb565;
  copy->bitfields = b->bitfields;
  // Row takes y counted from the top in both bitmaps, so the picture stays upright even if their
  // rows are stored in opposite orders.
  for (int y = 0; y < b->height; ++y) std::memcpy(copy->Row(y), b->Row(y), (size_t)b->stride);
  return (HBITMAP)Register(copy);
}
}  // namespace

// Builds an icon from copies, leaving the caller's bitmaps with the caller. The mask is required
// and the colour bitmap optional. The copies are held as plain handles, so destroying the Icon
// object does not free them; DestroyIcon does.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !FindAs<Bitmap>(info->hbmMask, OBJ_BITMAP)) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->info = *info;
  icon->info.hbmMask = CopyBitmap(info->hbmMask);
  icon->info.hbmColor = info->hbmColor ? CopyBitmap(info->hbmColor) : nullptr;
  return (HICON)Register(icon);
}

BOOL GetIconInfo(HICON handle, PICONINFO info) {
  auto icon = FindAs<Icon>(handle, 0);
  if (!icon || !info) return FALSE;
  *info = icon->info;
  // The assignment above also brought in the icon's own handles. They are replaced by fresh
  // copies, which the caller must delete, so that doing so cannot damage the icon.
  info->hbmMask = CopyBitmap(icon->info.hbmMask);
  info->hbmColor = icon->info.hbmColor ? CopyBitmap(icon->info.hbmColor) : nullptr;
  return TRUE;
}

BOOL GetIconSize(HICON handle, SIZE* size) {
  auto icon = FindAs<Icon>(handle, 0);
  if (!icon || !size) return FALSE;
  auto bm = FindAs<Bitmap>(icon->info.hbmColor ? icon->info.hbmColor : icon->info.hbmMask, OBJ_BITMAP);
  if (!bm) return FALSE;
  size->cx = bm->width;
  // Without a colour bitmap the mask holds two pictures stacked one above the other, so a 32 x 64
  // mask means a 32 x 32 icon.
  size->cy = icon->info.hbmColor ? bm->height : bm->height / 2;
  return TRUE;
}

BOOL DestroyIcon(HICON handle) {
  auto icon = FindAs<Icon>(handle, 0);
  if (!icon) return FALSE;
  // The bitmaps go first, while the local reference still keeps the icon and its handles readable.
  DeleteObject(icon->info.hbmMask);
  if (icon->info.hbmColor) DeleteObject(icon->info.hbmColor);
  return Unregister(handle) ? TRUE : FALSE;
}

// ---- System colours ---------------------------------------------------------------------------------

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 255);
    // Unknown indices give 0, which callers cannot tell apart from a real black.
    default: return 0;
  }
}

// Creates each brush on first request and hands out the same handle from then on. An index within
// range but without a colour of its own gets a black brush.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 32) return nullptr;
  // A lock of its own guards the slots, because Register takes the registry lock and would
  // deadlock if that were already held here.
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  auto& slot = Stocks().sysBrushes[index];
  if (!slot) {
    slot = std::make_shared<Brush>();
    slot->log.lbStyle = BS_SOLID;
    slot->log.lbColor = GetSysColor(index);
    // Set before registering, so that a caller's DeleteObject cannot remove a brush others are
    // using.
    slot->stock = true;
    Register(slot);
  }
  return (HBRUSH)slot.get();
}
