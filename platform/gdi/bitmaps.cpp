// Bitmaps: DIB sections and device-dependent bitmaps, pixel access by format, GetDIBits and
// SetDIBits, and DIBs drawn straight from memory.
#include "platform/gdi/gdi_internal.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace gdi {

// Builds bitmaps from sizes or DIB descriptions and moves pixels between formats from 1 to 32
// bits. MakePlain and MakeBitmap check a description and set up the storage; ReadRow and WriteRow
// then translate between the stored format and a common 0xRRGGBB Pixel, which lets CopyPixels join
// two formats. The API functions below wrap a caller's memory as a temporary Bitmap, copy through
// it, or register a new Bitmap as a handle. Row numbers count from the top, so scan lines counted
// from the bottom are turned round first. Writes to indexed formats use a cached nearest-colour
// table, which must be dropped when the colours change.
UINT NearestIn(const std::vector<PALETTEENTRY>& entries, COLORREF color);

namespace {

// Bounds both sides so that size arithmetic in int holds: 32767 pixels at 32 bits are 1,048,544
// bits, far inside the range of StrideOf.
const int kMaxSide = 32767;
// The side limit alone is not enough: 32767 x 32767 at 32 bits would need almost 4 GiB, so the
// product is checked too, in size_t.
const size_t kMaxBytes = size_t(1) << 30;

// Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, which round up to 4
// words, or 16 bytes.
int StrideOf(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

inline Pixel QuadPixel(const RGBQUAD& q) { return (Pixel(q.rgbRed) << 16) | (Pixel(q.rgbGreen) << 8) | q.rgbBlue; }

}  // namespace

// Answers colour-to-index lookups without searching the colour table for each pixel. Colours that
// are in the table come from `exact`; others fall into one of 32768 cells of 5 bits per channel,
// so their answer is the one for the cell's centre and may be slightly off the true nearest.
struct NearestTable {
  BYTE bucket[32768];
  std::unordered_map<Pixel, BYTE> exact;
};

Bitmap::~Bitmap() {
  // Bits passed in by a caller stay the caller's; only those allocated here are freed.
  if (ownsBits) std::free(bits);
}

// Finds the colour table index for a pixel, building the lookup table on first use. The lock
// covers only the building and the copying of the shared pointer; the local copy keeps the table
// alive for the lookup even if ColorsChanged drops it meanwhile.
BYTE Bitmap::NearestIndex(Pixel p) {
  std::shared_ptr<NearestTable> t;
  {
    std::lock_guard<std::mutex> lock(nearestMutex);
    if (!nearest) {
      auto table = std::make_shared<NearestTable>();
      std::vector<PALETTEENTRY> entries;
      for (const RGBQUAD& q : colors) entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
      // With no colours at all a single black entry stands in, so the search has something to find
      // and answers index 0.
      if (entries.empty()) entries.push_back({0, 0, 0, 0});
      // Runs backwards so that the lowest index wins when a colour occurs twice: with black at 0
      // and 5, the entry for 5 is written first and then replaced by 0.
      for (int i = (int)entries.size() - 1; i >= 0; --i)
        table->exact[(Pixel(entries[i].peRed) << 16) | (Pixel(entries[i].peGreen) << 8) | entries[i].peBlue] = (BYTE)i;
      for (int i = 0; i < 32768; ++i) {
        // The +4 takes the middle of each 8-wide cell: channel value 31 stands for 248 to 255 and
        // is tested as 252.
        int r = ((i >> 10) & 31) * 8 + 4, g = ((i >> 5) & 31) * 8 + 4, b = (i & 31) * 8 + 4;
        table->bucket[i] = (BYTE)NearestIn(entries, RGB(r, g, b));
      }
      nearest = table;
    }
    t = nearest;
  }
  auto it = t->exact.find(p & 0xFFFFFF);
  if (it != t->exact.end()) return it->second;
  // Packs the top five bits of each channel into the cell number: 0xFF8000 gives 0x7C00 for red,
  // 0x200 for green and 0 for blue, so cell 0x7E00.
  return t->bucket[((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F)];
}

// Must follow a change to `colors` once the table may have been built; otherwise NearestIndex goes
// on matching against the old colours.
void Bitmap::ColorsChanged() {
  std::lock_guard<std::mutex> lock(nearestMutex);
  nearest.reset();
}

// Counts the 4-byte entries between header and pixels. Up to 8 bits a zero biClrUsed means a full
// table, 256 entries at 8 bits.
int ColorTableSize(const BITMAPINFOHEADER& h) {
  if (h.biBitCount <= 8) return h.biClrUsed ? (int)h.biClrUsed : 1 << h.biBitCount;
  int n = (int)h.biClrUsed;
  // With the 40-byte header the three channel masks follow it and take up table space, 12 bytes;
  // longer headers hold the masks inside themselves.
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) n += 3;
  return n;
}

// Makes a zero-filled bitmap that owns its bits, or answers null for a bad size, depth or failed
// allocation. It comes out marked as a section, and 16-bit ones as 5-6-5, so callers that want a
// device-dependent bitmap must reset these flags.
std::shared_ptr<Bitmap> MakePlain(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  size_t stride = (size_t)StrideOf(width, bpp);
  if (stride * (size_t)height > kMaxBytes) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->bits = static_cast<BYTE*>(std::calloc(stride * (size_t)height, 1));
  if (!b->bits) return nullptr;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->stride = (int)stride;
  b->section = true;
  if (bpp == 1) b->colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  if (bpp == 16) b->rgb565 = true, b->bitfields = true;
  return b;
}

// Turns a DIB description into a Bitmap, over the caller's memory when `external` is given and
// otherwise over zeroed memory of its own. A wrapped buffer is neither copied nor measured: it
// must hold stride x height bytes and outlive the Bitmap.
std::shared_ptr<Bitmap> MakeBitmap(const BITMAPINFO* info, void* external) {
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024 || h.biPlanes > 1) return nullptr;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  // The lower bound is tested before the height is negated below, so the negation cannot overflow.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxSide || h.biHeight < -kMaxSide || h.biHeight > kMaxSide)
    return nullptr;
  bool bitfields = false, rgb565 = false;
  if (h.biCompression == BI_BITFIELDS) {
    // The masks sit 40 bytes in for either header kind: just after a short header, or at that
    // place within a longer one.
    const DWORD* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER));
    // Only the layouts that ReadRow and WriteRow can handle pass: 5-6-5 and 5-5-5 at 16 bits, and
    // plain 8-8-8 at 32 bits.
    if (bpp == 16 && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
      rgb565 = true;
    } else if (bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F) {
      rgb565 = false;
    } else if (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) {
    } else {
      return nullptr;
    }
    bitfields = true;
  } else if (h.biCompression != BI_RGB) {
    return nullptr;
  }
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  size_t stride = (size_t)StrideOf(width, bpp);
  if (stride * (size_t)height > kMaxBytes) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->stride = (int)stride;
  // A negative height marks rows stored from the top; the height itself is kept positive.
  b->topDown = h.biHeight < 0;
  b->section = true;
  b->bitfields = bitfields;
  b->rgb565 = rgb565;
  if (bpp <= 8) {
    int n = h.biClrUsed ? (int)h.biClrUsed : 1 << bpp;
    // A table longer than the depth can address is cut: 300 entries at 8 bits become 256.
    if (n > (1 << bpp)) n = 1 << bpp;
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    b->colors.assign(table, table + n);
  }
  if (external) {
    b->bits = static_cast<BYTE*>(external);
    b->ownsBits = false;
  } else {
    b->bits = static_cast<BYTE*>(std::calloc(stride * (size_t)height, 1));
    if (!b->bits) return nullptr;
  }
  return b;
}

// Goes through ReadRow for one pixel, so loops over many pixels are better served by reading whole
// rows. The coordinates are not checked.
Pixel ReadPixel(const Bitmap& b, int x, int y) {
  Pixel p;
  ReadRow(b, y, x, 1, &p);
  return p;
}

void WritePixel(Bitmap& b, int x, int y, Pixel p) { WriteRow(b, y, x, 1, &p); }

// Gives the raw bits as white and black whatever the colour table says. The leftmost pixel is the
// high bit: x = 10 is byte 1, mask 0x20.
void ReadMonoBits(const Bitmap& b, int y, int x, int n, Pixel* out) {
  const BYTE* row = b.Row(y);
  for (int i = 0; i < n; ++i) {
    int xx = x + i;
    out[i] = (row[xx >> 3] & (0x80 >> (xx & 7))) ? 0xFFFFFF : 0;
  }
}

// Converts n pixels from column x to 0xRRGGBB. The caller must keep x to x + n within the row, as
// nothing is clipped here. c0 and c1 matter only for a monochrome device-dependent bitmap, which
// takes its two colours from them instead of its own table.
void ReadRow(const Bitmap& b, int y, int x, int n, Pixel* out, Pixel c0, Pixel c1) {
  const BYTE* row = b.Row(y);
  // An index past the end of a short colour table reads as black.
  auto color = [&](unsigned i) -> Pixel { return i < b.colors.size() ? QuadPixel(b.colors[i]) : 0; };
  switch (b.bpp) {
    case 1: {
      Pixel p0 = b.monoDdb ? c0 : color(0), p1 = b.monoDdb ? c1 : color(1);
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        out[i] = (row[xx >> 3] & (0x80 >> (xx & 7))) ? p1 : p0;
      }
      break;
    }
    case 4:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        BYTE v = row[xx >> 1];
        // The even column is the high half of the byte: 0x3A holds index 3, then 10.
        out[i] = color((xx & 1) ? (v & 15) : (v >> 4));
      }
      break;
    case 8: {
      Pixel table[256];
      // Resolves all 256 indices once per call, so the pixel loop needs no bounds check on the
      // colour table.
      for (int i = 0; i < 256; ++i) table[i] = color((unsigned)i);
      for (int i = 0; i < n; ++i) out[i] = table[row[x + i]];
      break;
    }
    case 16: {
      const BYTE* p = row + x * 2;
      // The low bits of each channel stay 0 as Windows converts them.
      for (int i = 0; i < n; ++i, p += 2) {
        unsigned v = p[0] | (p[1] << 8);
        if (b.rgb565)
          out[i] = (((v >> 11) & 31) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3);
        else
          out[i] = (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
      }
      break;
    }
    case 24: {
      const BYTE* p = row + x * 3;
      for (int i = 0; i < n; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (Pixel(p[2]) << 16);
      break;
    }
    case 32: {
      const BYTE* p = row + x * 4;
      for (int i = 0; i < n; ++i, p += 4) out[i] = p[0] | (p[1] << 8) | (Pixel(p[2]) << 16);
      break;
    }
  }
}

// The reverse of ReadRow, with the same unchecked range. Indexed formats go through NearestIndex,
// so writing may lose colour.
void WriteRow(Bitmap& b, int y, int x, int n, const Pixel* in) {
  BYTE* row = b.Row(y);
  switch (b.bpp) {
    case 1:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        BYTE bit = (BYTE)(0x80 >> (xx & 7));
        // In a monochrome device-dependent bitmap only exact white sets the bit: 0xFFFFFE is
        // stored as 0. Other 1-bit bitmaps take the nearer of their own colours.
        bool one = b.monoDdb ? in[i] == 0xFFFFFF : b.NearestIndex(in[i]) != 0;
        if (one)
          row[xx >> 3] |= bit;
        else
          row[xx >> 3] &= (BYTE)~bit;
      }
      break;
    case 4:
      for (int i = 0; i < n; ++i) {
        int xx = x + i;
        BYTE v = b.NearestIndex(in[i]);
        BYTE& t = row[xx >> 1];
        // Two pixels share a byte, so the neighbour's half is masked out and kept.
        t = (xx & 1) ? (BYTE)((t & 0xF0) | v) : (BYTE)((t & 0x0F) | (v << 4));
      }
      break;
    case 8:
      for (int i = 0; i < n; ++i) row[x + i] = b.NearestIndex(in[i]);
      break;
    case 16: {
      BYTE* p = row + x * 2;
      for (int i = 0; i < n; ++i, p += 2) {
        Pixel c = in[i];
        // Drops the low bits of each channel without rounding: 0xFF8000 becomes 0xFC00 as 5-6-5
        // and 0x7E00 as 5-5-5.
        unsigned v = b.rgb565 ? (((c >> 19) & 31) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31)
                              : (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31);
        p[0] = (BYTE)v;
        p[1] = (BYTE)(v >> 8);
      }
      break;
    }
    case 24: {
      BYTE* p = row + x * 3;
      for (int i = 0; i < n; ++i, p += 3) {
        p[0] = (BYTE)in[i];
        p[1] = (BYTE)(in[i] >> 8);
        p[2] = (BYTE)(in[i] >> 16);
      }
      break;
    }
    case 32: {
      BYTE* p = row + x * 4;
      for (int i = 0; i < n; ++i, p += 4) {
        p[0] = (BYTE)in[i];
        p[1] = (BYTE)(in[i] >> 8);
        p[2] = (BYTE)(in[i] >> 16);
        // The fourth byte is not part of a Pixel, so whatever it held is cleared here.
        p[3] = 0;
      }
      break;
    }
  }
}

}  // namespace gdi

using namespace gdi;

namespace {

// The colour table a DIB_PAL_COLORS description means: indices into the DC's palette.
std::vector<RGBQUAD> PalColors(HDC dc, const BITMAPINFO* info) {
  std::vector<RGBQUAD> out;
  auto d = FindDc(dc);
  // Without a DC, or with no palette selected in it, the indices refer to the default palette.
  std::shared_ptr<Palette> pal = d && d->s.palette ? d->s.palette : std::static_pointer_cast<Palette>(Stock(DEFAULT_PALETTE));
  int n = info->bmiHeader.biClrUsed ? (int)info->bmiHeader.biClrUsed : 1 << info->bmiHeader.biBitCount;
  // The table holds 16-bit indices here, not RGBQUADs, and starts right after the header.
  const WORD* idx = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize);
  for (int i = 0; i < n; ++i) {
    // An index beyond the palette becomes black rather than an error.
    PALETTEENTRY e = idx[i] < pal->entries.size() ? pal->entries[idx[i]] : PALETTEENTRY{0, 0, 0, 0};
    out.push_back({e.peBlue, e.peGreen, e.peRed, 0});
  }
  return out;
}

// MakeBitmap reads the table as colours, so for DIB_PAL_COLORS it is replaced with the palette's
// colours before the bitmap is used. Depths above 8 bits have no indices to resolve and ignore
// `usage`.
std::shared_ptr<Bitmap> Describe(HDC dc, const BITMAPINFO* info, UINT usage, void* external) {
  std::shared_ptr<Bitmap> b = MakeBitmap(info, external);
  if (b && usage == DIB_PAL_COLORS && b->bpp <= 8) b->colors = PalColors(dc, info);
  return b;
}

// Rows of `from` into `to` of the same size, as raw bytes when the formats agree.
void CopyPixels(const Bitmap& from, Bitmap& to, int fromRow, int toRow, int rows) {
  // Only the columns both bitmaps have are copied.
  int w = from.width < to.width ? from.width : to.width;
  // Up to 8 bits the colour tables must match too, or equal indices would mean different colours.
  // A monochrome device-dependent bitmap on either side has no fixed colours, so 1-bit data then
  // passes bit for bit.
  bool same = from.bpp == to.bpp && from.rgb565 == to.rgb565 &&
              (from.bpp > 8 || (from.colors.size() == to.colors.size() &&
                                std::memcmp(from.colors.data(), to.colors.data(), from.colors.size() * 4) == 0) ||
               (from.bpp == 1 && (from.monoDdb || to.monoDdb)));
  std::vector<Pixel> line((size_t)w);
  for (int i = 0; i < rows; ++i) {
    int fy = fromRow + i, ty = toRow + i;
    // Rows outside either bitmap are skipped, so callers need not clip the row range.
    if (fy < 0 || fy >= from.height || ty < 0 || ty >= to.height) continue;
    if (same) {
      // Copies whole bytes without the row padding: 10 columns at 1 bit take 2 bytes. At 32 bits
      // this keeps the fourth byte, which the converting path sets to 0.
      std::memcpy(to.Row(ty), from.Row(fy), (size_t)((w * from.bpp + 7) / 8));
    } else {
      ReadRow(from, fy, 0, w, line.data());
      WriteRow(to, ty, 0, w, line.data());
    }
  }
}

// Leaves biSize and the colour counts as the caller set them. The height is reported as positive
// even for a bitmap stored from the top.
void FillHeaderFor(const Bitmap& b, BITMAPINFO* info) {
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biWidth = b.width;
  h.biHeight = b.height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)b.bpp;
  h.biCompression = BI_RGB;
  h.biSizeImage = (DWORD)(StrideOf(b.width, b.bpp) * b.height);
}

}  // namespace

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first so that a caller sees null on each failing path.
  if (bits) *bits = nullptr;
  if (section || offset) return nullptr;  // Differs from Windows: no file mappings.
  std::shared_ptr<Bitmap> b = Describe(dc, info, usage, nullptr);
  if (!b) return nullptr;
  // The pixels still belong to the Bitmap, whose destructor frees them, so this pointer must not
  // be freed or used after the bitmap is gone.
  if (bits) *bits = b->bits;
  return (HBITMAP)Register(b);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) return nullptr;
  int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Differs from Windows: the device-dependent format is always 24 bits, whatever the DC.
  std::shared_ptr<Bitmap> b = MakePlain(header->biWidth, h, 24);
  if (!b) return nullptr;
  b->section = false;
  b->bitfields = false;
  if ((init & CBM_INIT) && bits && info) {
    // The cast only satisfies the shared wrapper; the source is read and not written, and not
    // being owned it is not freed.
    std::shared_ptr<Bitmap> src = Describe(dc, info, usage, const_cast<void*>(bits));
    // A source that cannot be described fails the whole call instead of answering a blank bitmap.
    if (!src) return nullptr;
    CopyPixels(*src, *b, 0, 0, b->height);
  }
  return (HBITMAP)Register(b);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto d = FindDc(dc);
  if (!d) return nullptr;
  // An empty size answers the stock bitmap's handle, not a failure; only a DC that cannot be found
  // or a refused size gives null.
  if (width <= 0 || height <= 0) return (HBITMAP)StockBitmap().get();
  // Monochrome only when the DC has neither backing nor screen and a 1-bit bitmap is selected into
  // it; otherwise the result has 24 bits.
  bool mono = !d->backing && !d->screen && d->s.bitmap && d->s.bitmap->bpp == 1;
  std::shared_ptr<Bitmap> b = MakePlain(width, height, mono ? 1 : 24);
  if (!b) return nullptr;
  b->section = false;
  b->monoDdb = mono;
  b->topDown = true;
  return (HBITMAP)Register(b);
}

// Takes 1, 16, 24 or 32 bits in one plane; 4 and 8 bits are refused, as there is no colour table
// to give them meaning. Rows come from the top, matching the topDown flag set here.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1 || (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32)) return nullptr;
  if (width == 0 || height == 0) return (HBITMAP)StockBitmap().get();
  std::shared_ptr<Bitmap> b = MakePlain(width, height, (int)bpp);
  if (!b) return nullptr;
  b->section = false;
  b->monoDdb = bpp == 1;
  b->topDown = true;
  b->bitfields = false;
  // MakePlain sets 16-bit bitmaps up as 5-6-5; here the pixels are taken as 5-5-5, so the flag
  // must be reset.
  b->rgb565 = false;
  if (bits) {
    // Source rows are padded to 16 bits, stored rows to 32: 10 pixels at 1 bit are 2 bytes in the
    // source and 4 here. Hence the copy row by row.
    size_t srcStride = (size_t)(((width * (int)bpp + 15) / 16) * 2);
    for (int y = 0; y < height; ++y)
      std::memcpy(b->Row(y), static_cast<const BYTE*>(bits) + y * srcStride, srcStride);
  }
  return (HBITMAP)Register(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  // bmWidthBytes is not looked at: the rows in bmBits must have the 16-bit padding CreateBitmap
  // expects.
  return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

// Copies raw rows from the top, padded to 16 bits, until the bitmap or `size` runs out, and
// answers the bytes written. The last row may be cut: with 2-byte rows and size 5, the third gives
// one byte.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  auto b = FindAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !bits || size <= 0) return 0;
  size_t stride = (size_t)(((b->width * b->bpp + 15) / 16) * 2);
  LONG done = 0;
  for (int y = 0; y < b->height && done < size; ++y) {
    size_t n = stride;
    if ((LONG)n > size - done) n = (size_t)(size - done);
    std::memcpy(static_cast<BYTE*>(bits) + done, b->Row(y), n < (size_t)b->stride ? n : (size_t)b->stride);
    done += (LONG)n;
  }
  return done;
}

// Works in three ways: biBitCount 0 asks only for the header, null `bits` asks for the header and
// colour table, and otherwise rows are converted into the caller's buffer. The header is updated
// as it goes, so `info` must be writable.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto b = FindAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || !FindDc(dc)) return 0;
  // Differs from Windows: a bitmap selected into a DC can be read too.
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    FillHeaderFor(*b, info);
    return TRUE;
  }
  // A zero size in the header is filled in from the bitmap.
  if (h.biWidth == 0) h.biWidth = b->width;
  if (h.biHeight == 0) h.biHeight = b->height;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  h.biSizeImage = (DWORD)(StrideOf(h.biWidth, bpp) * height);
  if (bpp == 16 && h.biCompression == BI_BITFIELDS) {
    DWORD* masks = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER));
    // The masks are an output: 5-6-5 is written whatever stood there, and MakeBitmap then reads it
    // back to choose the layout. The caller needs room for three DWORDs after the 40 header bytes.
    masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
  } else if (bpp == 32 && h.biCompression == BI_BITFIELDS) {
    DWORD* masks = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER));
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  } else if (h.biCompression != BI_RGB) {
    return 0;
  }
  if (bpp <= 8 && usage == DIB_RGB_COLORS) {
    // The bitmap's own table at its own depth; otherwise black and white, the sixteen VGA colours,
    // or the halftone palette.
    std::vector<RGBQUAD> table;
    if (b->bpp == bpp && !b->colors.empty() && !b->monoDdb) {
      table = b->colors;
    } else if (bpp == 1) {
      table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else {
      HPALETTE pal = CreateHalftonePalette(nullptr);
      PALETTEENTRY e[256];
      GetPaletteEntries(pal, 0, 256, e);
      DeleteObject(pal);
      static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                      {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                      {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                      {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
      for (int i = 0; i < (1 << bpp); ++i) {
        if (bpp == 4)
          table.push_back({vga[i][2], vga[i][1], vga[i][0], 0});
        else
          table.push_back({e[i].peBlue, e[i].peGreen, e[i].peRed, 0});
      }
    }
    // The table is brought to full length before it is written, so the caller must leave room for
    // all of it after the header: 1024 bytes at 8 bits.
    table.resize((size_t)1 << bpp, RGBQUAD{0, 0, 0, 0});
    std::memcpy(reinterpret_cast<BYTE*>(info) + h.biSize, table.data(), table.size() * sizeof(RGBQUAD));
    if (h.biClrUsed > table.size()) h.biClrUsed = 0;
  }
  if (!bits) return b->height;
  if (start >= (UINT)b->height) return 0;
  // Subtracting from the height avoids the overflow that start + lines could have; the test above
  // ensures start is below it. With 100 rows, start 90 and 20 lines, 10 remain.
  if (lines > (UINT)b->height - start) lines = (UINT)b->height - start;
  // The caller's buffer holds `lines` rows from scan line `start` (counted from the bottom).
  BITMAPINFO* view = info;
  // Wraps the caller's buffer, so writing to `out` fills it directly. At 8 bits or less it also
  // takes in the table written above, against which colours are matched.
  std::shared_ptr<Bitmap> out = MakeBitmap(view, bits);
  if (!out) return 0;
  // The buffer holds just these rows, so the wrapper must not count its rows over the full
  // biHeight.
  out->height = (int)lines;
  // Turns a scan line from the bottom into a row from the top: 100 rows, start 10 and 20 lines
  // give rows 70 to 89.
  int fromTop = b->height - (int)start - (int)lines;
  if (h.biHeight < 0) fromTop = (int)start;
  // Differs from Windows: the caller's buffer must hold biWidth columns; rows wider than the bitmap
  // are left as they were beyond its width.
  CopyPixels(*b, *out, fromTop, 0, (int)lines);
  return (int)lines;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto b = FindAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !bits || !info) return 0;
  std::shared_ptr<Bitmap> src = Describe(dc, info, usage, const_cast<void*>(bits));
  if (!src || start >= (UINT)b->height) return 0;
  if (lines > (UINT)src->height) lines = (UINT)src->height;
  if (lines > (UINT)b->height - start) lines = (UINT)b->height - start;
  // Shrinks the wrapper to the rows used, so that its row 0 is the top one of the group being
  // copied.
  src->height = (int)lines;
  // A source stored from the top counts `start` from the top too; otherwise 100 rows, start 10 and
  // 20 lines land at row 70.
  int toTop = info->bmiHeader.biHeight < 0 ? (int)start : b->height - (int)start - (int)lines;
  CopyPixels(*src, *b, 0, toTop, (int)lines);
  return (int)lines;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  auto d = FindDc(dc);
  // Only sections have a table to ask for; device-dependent bitmaps answer 0.
  if (!d || !d->s.bitmap || !colors || !d->s.bitmap->section) return 0;
  const auto& table = d->s.bitmap->colors;
  UINT n = 0;
  for (UINT i = start; i < table.size() && n < count; ++i) colors[n++] = table[i];
  return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  auto d = FindDc(dc);
  if (!d || !d->s.bitmap || !colors || !d->s.bitmap->section) return 0;
  auto& table = d->s.bitmap->colors;
  UINT n = 0;
  // Replaces existing entries but does not lengthen the table: with 16 entries, start 10 and count
  // 20, six are set.
  for (UINT i = start; i < table.size() && n < count; ++i) table[i] = colors[n++];
  d->s.bitmap->ColorsChanged();
  return n;
}

// Copies a DIB held in one block of memory, header, table and pixels, into a new section. Each
// size is checked against `size` before the bytes it covers are read, and any mismatch answers
// null. A zero pixelOffset means the pixels follow the table directly.
HBITMAP CreateDIBSectionFromPackedDib(const void* packed, size_t size, size_t pixelOffset) {
  if (!packed || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  // Copied out because the block may start at any address, aligned or not.
  std::memcpy(&h, packed, sizeof h);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biSize > 1024) return nullptr;
  // Checked before the table size is worked out, which keeps that size small: at most 259 entries,
  // or 1036 bytes.
  if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return nullptr;
  if (h.biClrUsed > 256) return nullptr;
  size_t table = (size_t)ColorTableSize(h) * 4;
  if (h.biSize + table > size) return nullptr;
  // A description that needs the masks of BI_BITFIELDS but is too short for them.
  if (h.biCompression == BI_BITFIELDS && sizeof(BITMAPINFOHEADER) + 12 > size) return nullptr;
  // Copy the description (aligned), then check the pixel extent against what the file holds.
  std::vector<DWORD> desc((h.biSize + table + 12 + 3) / 4 + 1, 0);
  std::memcpy(desc.data(), packed, h.biSize + table);
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(desc.data());
  std::shared_ptr<Bitmap> b = MakeBitmap(info, nullptr);
  if (!b) return nullptr;
  // For a 40-byte header at 8 bits with a full table this is 40 + 1024 = 1064.
  size_t offset = pixelOffset ? pixelOffset : h.biSize + table;
  size_t bytes = (size_t)b->stride * (size_t)b->height;
  // The offset is compared first, so that size - offset cannot wrap round to a huge value.
  if (offset > size || size - offset < bytes) return nullptr;
  std::memcpy(b->bits, static_cast<const BYTE*>(packed) + offset, bytes);
  return (HBITMAP)Register(b);
}
