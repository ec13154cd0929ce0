// Inside the software GDI: the objects behind the handles, pixel access, clipping and the pieces
// the drawing files share. Not for use outside platform/gdi.
#pragma once

#include "platform/gdi/target.h"
#include "platform/gdi/wingdi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gdi {

// Pixels inside the drawing code are 0x00RRGGBB (the byte order of a 24/32-bit DIB in memory).
typedef uint32_t Pixel;
inline Pixel ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColorRef(Pixel p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

struct Object {
  explicit Object(DWORD k) : kind(k) {}
  virtual ~Object() = default;
  DWORD kind;            // OBJ_*; fixed once the object is registered
  bool stock = false;    // never freed
};

struct NearestTable;

struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  ~Bitmap() override;
  int width = 0, height = 0, bpp = 0;
  int stride = 0;            // bytes per row
  bool topDown = false;
  bool section = false;      // a DIB section: callers reach the pixels
  bool monoDdb = false;      // a 1-bit CreateBitmap: arrives as the DC's text/background colours
  bool rgb565 = false;       // 16 bits: 5-6-5 (else 5-5-5)
  bool bitfields = false;    // described with BI_BITFIELDS
  std::vector<RGBQUAD> colors;  // colour table below 16 bits
  BYTE* bits = nullptr;
  bool ownsBits = true;
  // Selection bookkeeping (under the registry lock): the DC holding the bitmap and how many of its
  // states (current and saved) name it.
  struct Dc* owner = nullptr;
  int ownerRefs = 0;

  BYTE* Row(int y) const { return bits + (size_t)(topDown ? y : height - 1 - y) * stride; }
  bool Palettised() const { return bpp <= 8; }
  // Nearest colour-table index for palettised bitmaps (a 32 x 32 x 32 table built on first use).
  BYTE NearestIndex(Pixel p);
  void ColorsChanged();
  std::mutex nearestMutex;
  std::shared_ptr<NearestTable> nearest;
};

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  LOGPEN log{};
};

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  LOGBRUSH log{};
  std::vector<Pixel> pattern;  // 8 x 8 for pattern brushes
};

struct Palette : Object {
  Palette() : Object(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

// A region: disjoint rectangles in bands (sorted by top, then left).
struct RegionData {
  std::vector<RECT> rects;
  RECT Box() const;
  int Type() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);
  static RegionData FromRect(const RECT& r);
  static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
  // Builds a region from per-row spans [x0, x1) collected by the caller.
  static RegionData FromSpans(const std::vector<std::vector<std::pair<int, int>>>& rows, int top);
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  RegionData data;
};

struct FontFace;

struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONT log{};
  std::shared_ptr<FontFace> face;
  double ppem = 12;          // em in pixels
  double xscale = 1;         // horizontal scale for lfWidth
  bool bold = false;
  TEXTMETRIC tm{};
  int underlinePos = 0, underlineThick = 1;  // below the baseline, pixels
  int strikePos = 0, strikeThick = 1;        // above the baseline
};

// A rendered glyph: coverage 0..255, top row first.
struct Glyph {
  bool present = false;
  int left = 0, top = 0;     // ink origin relative to the pen on the baseline (top: up)
  int width = 0, rows = 0;
  int advance = 0;
  std::vector<uint8_t> coverage;
};

struct Icon : Object {
  Icon() : Object(0) {}
  ICONINFO info{};          // bitmaps owned by the icon
};

struct DcState {
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Palette> palette;
  std::optional<RegionData> clip;  // device coordinates
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int mapMode = MM_TEXT;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int rop2 = R2_COPYPEN;
  POINT brushOrg{0, 0};
  POINT viewport{0, 0};
  POINT pos{0, 0};
  UINT textAlign = 0;
  int charExtra = 0;
};

struct Dc : Object {
  explicit Dc(DWORD k = OBJ_MEMDC) : Object(k) {}
  DcState s;
  std::vector<DcState> saved;
  bool screen = false;                    // the display's DC: nothing to draw into
  std::shared_ptr<Bitmap> backing;        // target DCs: the window's store
  std::shared_ptr<DcTarget> target;
  POINT origin{0, 0};                     // device (0, 0) in the backing store
  RECT targetClip{0, 0, 0, 0};            // in backing coordinates
};

// ---- Registry of live objects -------------------------------------------------------------------

std::mutex& RegistryMutex();
void* Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Find(const void* handle);
template <class T>
std::shared_ptr<T> FindAs(const void* handle, DWORD kind) {
  std::shared_ptr<Object> o = Find(handle);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
std::shared_ptr<Dc> FindDc(HDC dc);
bool Unregister(const void* handle);
std::shared_ptr<Bitmap> StockBitmap();   // the 1 x 1 monochrome bitmap of fresh memory DCs
std::shared_ptr<Object> Stock(int which);
void ReleaseBitmapRef(Dc* dc, const std::shared_ptr<Bitmap>& b);   // under RegistryMutex
void AddBitmapRef(Dc* dc, const std::shared_ptr<Bitmap>& b);       // under RegistryMutex

// ---- Bitmaps ------------------------------------------------------------------------------------

// A bitmap object for a description (not registered); null when unsupported. With `external`
// the pixels stay where they are (a DIB drawn in place).
std::shared_ptr<Bitmap> MakeBitmap(const BITMAPINFO* info, void* external = nullptr);
std::shared_ptr<Bitmap> MakePlain(int width, int height, int bpp);
int ColorTableSize(const BITMAPINFOHEADER& h);  // entries present after the header (masks count 3)
Pixel ReadPixel(const Bitmap& b, int x, int y);
void WritePixel(Bitmap& b, int x, int y, Pixel p);
// Reads n pixels of row y from x into out (palette and masks resolved). 1-bit DDB rows are read as
// the colours c0/c1.
void ReadRow(const Bitmap& b, int y, int x, int n, Pixel* out, Pixel c0 = 0, Pixel c1 = 0xFFFFFF);
void WriteRow(Bitmap& b, int y, int x, int n, const Pixel* in);
// Monochrome rows as 0 / 0xFFFFFF from a 1-bit bitmap's bits.
void ReadMonoBits(const Bitmap& b, int y, int x, int n, Pixel* out);

// ---- Drawing context helpers --------------------------------------------------------------------

// Clip rectangles of one call: a few kept in place, more on the heap (most DCs have one).
class ClipList {
 public:
  void push_back(const RECT& r) {
    if (n_ < kInline && more_.empty()) {
      inline_[n_++] = r;
      return;
    }
    if (more_.empty()) more_.assign(inline_, inline_ + n_);
    more_.push_back(r);
    ++n_;
  }
  const RECT* begin() const { return more_.empty() ? inline_ : more_.data(); }
  const RECT* end() const { return begin() + n_; }
  bool empty() const { return n_ == 0; }
  size_t size() const { return n_; }

 private:
  static const size_t kInline = 4;
  RECT inline_[kInline];
  std::vector<RECT> more_;
  size_t n_ = 0;
};

// What a drawing call works on: the bitmap, the clip in bitmap coordinates, the device-to-bitmap
// offset plus viewport (logical to bitmap: add `offset`).
struct Canvas {
  std::shared_ptr<Dc> dc;
  Bitmap* bitmap = nullptr;
  POINT offset{0, 0};
  ClipList clip;            // disjoint, in bitmap coordinates
  RECT clipBox{0, 0, 0, 0};
  bool ok() const { return bitmap && !clip.empty(); }
};
// Builds the canvas of a DC; the target, if any, is locked until the scope ends, when the touched
// rectangle is reported.
class DrawScope {
 public:
  explicit DrawScope(HDC dc);
  ~DrawScope();
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  Canvas c;
  bool valid = false;   // the handle is a DC
  // Marks a rectangle in bitmap coordinates as possibly changed.
  void Touch(const RECT& r);

 private:
  RECT touched_{0, 0, 0, 0};
  bool locked_ = false;
};
// Intersects the horizontal span [x0, x1) of row y with the clip; calls fn(x0, x1) per piece.
template <class F>
void ForClipSpans(const Canvas& c, int y, int x0, int x1, F fn) {
  for (const RECT& r : c.clip) {
    if (y < r.top || y >= r.bottom) continue;
    int a = x0 > r.left ? x0 : r.left;
    int b = x1 < r.right ? x1 : r.right;
    if (a < b) fn(a, b);
  }
}
bool Intersect(RECT& out, const RECT& a, const RECT& b);
RECT Bounds(const RECT* begin, const RECT* end);
inline RECT Bounds(const std::vector<RECT>& rects) { return Bounds(rects.data(), rects.data() + rects.size()); }

// Fills a span with a brush (solid, hatched or pattern) mixed by the ROP2 mode.
void FillSpanBrush(Canvas& c, const Brush& brush, int y, int x0, int x1);
void FillSpanColor(Canvas& c, Pixel p, int y, int x0, int x1, int rop2 = R2_COPYPEN);
// Blits between bitmaps with clipping; coordinates in bitmap space for dest (already offset).
struct BlitColors {
  Pixel srcMono0 = 0, srcMono1 = 0xFFFFFF;   // how a 1-bit DDB source arrives
  Pixel srcBk = 0xFFFFFF;                    // the source DC's background (colour into mono)
  const Brush* brush = nullptr;
  POINT brushOrg{0, 0};
  int stretchMode = BLACKONWHITE;
};
// Pixels of an 8 x 8 brush pattern (or the solid colour) for n pixels of bitmap row y from x.
void PatternRow(const Brush* brush, POINT org, Pixel bk, int y, int x, int n, Pixel* out);
void Blit(Canvas& dest, int x, int y, int w, int h, Bitmap* src, int sx, int sy, int sw, int sh, DWORD rop,
          const BlitColors& colors, bool stretch);

// ---- Fonts --------------------------------------------------------------------------------------

std::shared_ptr<Font> DefaultFont(int which);
// The glyph of a Shift_JIS character code (single byte or lead << 8 | trail).
std::shared_ptr<const Glyph> GetGlyph(const Font& font, UINT code);
// Characters of Shift_JIS text: codes, one per character.
std::vector<UINT> SplitSjis(const char* text, int count);
Pixel Blend(Pixel d, Pixel s, int a255);

}  // namespace gdi
