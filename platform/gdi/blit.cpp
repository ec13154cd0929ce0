// Blits: BitBlt, StretchBlt, PatBlt and DIBs drawn from memory, with ternary raster operations
// between any two depths. Rows are processed whole: source and destination rows are fetched once,
// the common cases (same-format copies, 24-bit AND/OR/XOR, 1-bit masks onto 24 bits) have their
// own loops and everything else goes through 0x00RRGGBB row buffers.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace gdi {
namespace {

inline bool UsesSrc(unsigned i) { return ((i >> 2) & 0x33) != (i & 0x33); }
inline bool UsesPat(unsigned i) { return ((i >> 4) & 0x0F) != (i & 0x0F); }
inline bool UsesDst(unsigned i) { return ((i >> 1) & 0x55) != (i & 0x55); }

// Bit i of the index is the result for pattern bit (i & 4), source bit (i & 2), destination bit (i & 1).
inline Pixel Rop3(unsigned idx, Pixel p, Pixel s, Pixel d) {
  switch (idx) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xF0: return p;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xBB: return (~s | d) & 0xFFFFFF;
    default: break;
  }
  Pixel r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((idx >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

bool SameLayout(const Bitmap& a, const Bitmap& b) {
  if (a.bpp != b.bpp || a.bpp < 8) return false;
  if (a.bpp == 16) return a.rgb565 == b.rgb565;
  if (a.bpp == 8)
    return a.colors.size() == b.colors.size() &&
           std::memcmp(a.colors.data(), b.colors.data(), a.colors.size() * sizeof(RGBQUAD)) == 0;
  return true;
}

// How source rows are read for a destination: the colours a 1-bit source stands for, or the
// conversion of colours into 1 bit.
struct SourceReader {
  const Bitmap* src;
  bool monoDest;
  Pixel c0, c1, bk;
  void Read(int y, int x, int n, Pixel* out) const {
    if (monoDest) {
      if (src->bpp == 1) {
        ReadMonoBits(*src, y, x, n, out);
      } else {
        ReadRow(*src, y, x, n, out);
        for (int i = 0; i < n; ++i) out[i] = out[i] == bk ? 0xFFFFFF : 0;
      }
    } else {
      ReadRow(*src, y, x, n, out, c0, c1);
    }
  }
};

void WriteMonoBits(Bitmap& b, int y, int x, int n, const Pixel* in) {
  BYTE* row = b.Row(y);
  for (int i = 0; i < n; ++i) {
    int xx = x + i;
    BYTE bit = (BYTE)(0x80 >> (xx & 7));
    if (in[i] & 1)
      row[xx >> 3] |= bit;
    else
      row[xx >> 3] &= (BYTE)~bit;
  }
}

// The last step of every blit: S (already in the destination's terms) combined with D and P.
struct Combiner {
  Bitmap& dst;
  unsigned idx;
  const BlitColors& colors;
  bool monoDest;
  Pixel bk;
  std::vector<Pixel> d, p;
  void Row(int y, int x, int n, const Pixel* s) {
    if (idx == 0xCC && !monoDest) {
      WriteRow(dst, y, x, n, s);
      return;
    }
    if ((int)d.size() < n) d.resize((size_t)n), p.resize((size_t)n);
    bool useD = UsesDst(idx), useP = UsesPat(idx);
    if (useD) {
      if (monoDest)
        ReadMonoBits(dst, y, x, n, d.data());
      else
        ReadRow(dst, y, x, n, d.data());
    }
    if (useP) {
      PatternRow(colors.brush, colors.brushOrg, bk, y, x, n, p.data());
      if (monoDest)
        for (int i = 0; i < n; ++i) {
          Pixel c = p[i];
          int lum = (int)((c >> 16) & 255) + (int)((c >> 8) & 255) + (int)(c & 255);
          p[i] = lum >= 384 ? 0xFFFFFF : 0;
        }
    }
    for (int i = 0; i < n; ++i) d[i] = Rop3(idx, useP ? p[i] : 0, s ? s[i] : 0, useD ? d[i] : 0);
    if (monoDest)
      WriteMonoBits(dst, y, x, n, d.data());
    else
      WriteRow(dst, y, x, n, d.data());
  }
};

// Resampling taps of one axis: for each destination index, source indices and weights (sum 4096).
struct Taps {
  std::vector<int> start, count, index, weight;
};

Taps MakeTaps(int n, int m, bool mirror) {
  Taps t;
  if (m == n) {
    // Sizes kept: each pixel is its own source.
    t.start.resize((size_t)n);
    t.count.assign((size_t)n, 1);
    t.index.resize((size_t)n);
    t.weight.assign((size_t)n, 4096);
    for (int i = 0; i < n; ++i) t.start[(size_t)i] = i, t.index[(size_t)i] = mirror ? n - 1 - i : i;
    return t;
  }
  t.start.reserve((size_t)n);
  t.count.reserve((size_t)n);
  t.index.reserve((size_t)n * 3);
  t.weight.reserve((size_t)n * 3);
  int64_t N = n, M = m;
  for (int i = 0; i < n; ++i) {
    int di = mirror ? n - 1 - i : i;
    t.start.push_back((int)t.index.size());
    int first = (int)t.index.size();
    if (m > n) {
      // Destination pixel di covers source [di * m / n, (di + 1) * m / n); in units of 1 / n.
      int64_t a = di * M, b = (di + 1) * M;
      int64_t sum = 0;
      for (int64_t k = a / N; k * N < b && k < M; ++k) {
        int64_t cover = std::min(b, (k + 1) * N) - std::max(a, k * N);
        if (cover <= 0) continue;
        t.index.push_back((int)k);
        t.weight.push_back((int)(cover * 4096 / M));
        sum += t.weight.back();
      }
      t.weight.back() += (int)(4096 - sum);
    } else {
      // Bilinear between the two nearest source centres, in units of 1 / (2n).
      int64_t pos = (2 * di + 1) * M - N;  // source position x 2n, relative to pixel centres
      int64_t k = pos >= 0 ? pos / (2 * N) : -1;
      int64_t frac = pos - k * 2 * N;     // 0 .. 2n - 1
      int k0 = (int)std::clamp<int64_t>(k, 0, M - 1), k1 = (int)std::clamp<int64_t>(k + 1, 0, M - 1);
      int w1 = (int)(frac * 4096 / (2 * N));
      if (k0 == k1 || w1 == 0) {
        t.index.push_back(k0);
        t.weight.push_back(4096);
      } else {
        t.index.push_back(k0);
        t.weight.push_back(4096 - w1);
        t.index.push_back(k1);
        t.weight.push_back(w1);
      }
    }
    t.count.push_back((int)t.index.size() - first);
  }
  return t;
}

struct Piece {
  int x0, x1, y0, y1;  // destination, bitmap coordinates
};

std::vector<Piece> ClipPieces(const Canvas& c, const RECT& r) {
  std::vector<Piece> out;
  for (const RECT& q : c.clip) {
    RECT i;
    if (Intersect(i, q, r)) out.push_back({i.left, i.right, i.top, i.bottom});
  }
  return out;
}

enum class ByteOp { And, Or, Xor, Copy };

inline BYTE Apply(ByteOp op, BYTE d, BYTE s) {
  switch (op) {
    case ByteOp::And: return (BYTE)(d & s);
    case ByteOp::Or: return (BYTE)(d | s);
    case ByteOp::Xor: return (BYTE)(d ^ s);
    default: return s;
  }
}

inline uint64_t Apply64(ByteOp op, uint64_t d, uint64_t s) {
  switch (op) {
    case ByteOp::And: return d & s;
    case ByteOp::Or: return d | s;
    case ByteOp::Xor: return d ^ s;
    default: return s;
  }
}

// Combines n bytes of a row with n bytes of another, eight at a time.
inline void CombineBytes(ByteOp op, BYTE* d, const BYTE* s, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, d + i, 8);
    std::memcpy(&b, s + i, 8);
    a = Apply64(op, a, b);
    std::memcpy(d + i, &a, 8);
  }
  for (; i < n; ++i) d[i] = Apply(op, d[i], s[i]);
}

// A 1-bit mask onto 24 bits: each pixel of the destination is combined with one of two colours.
// Whole mask bytes go through a table of their eight pixels' 24 bytes; bytes that change nothing
// (all ones under AND, all zeros under OR and XOR) are skipped.
void MonoOnto24(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, Pixel c0, Pixel c1, ByteOp op) {
  const BYTE k[2][3] = {{(BYTE)c0, (BYTE)(c0 >> 8), (BYTE)(c0 >> 16)}, {(BYTE)c1, (BYTE)(c1 >> 8), (BYTE)(c1 >> 16)}};
  int n = pc.x1 - pc.x0;
  bool useTable = n >= 64;
  std::vector<BYTE> table;
  bool skip[256] = {};
  if (useTable) {
    table.resize(256 * 24);
    for (int b = 0; b < 256; ++b) {
      bool same = op != ByteOp::Copy;
      for (int j = 0; j < 8; ++j) {
        const BYTE* c = k[(b >> (7 - j)) & 1];
        std::memcpy(&table[(size_t)b * 24 + j * 3], c, 3);
        for (int q = 0; q < 3; ++q) same &= op == ByteOp::And ? c[q] == 0xFF : c[q] == 0;
      }
      skip[b] = same;
    }
  }
  for (int y = pc.y0; y < pc.y1; ++y) {
    const BYTE* s = src.Row(y + dy);
    BYTE* d = dst.Row(y) + pc.x0 * 3;
    int sx = pc.x0 + dx, x = pc.x0;
    auto one = [&] {
      const BYTE* c = k[(s[sx >> 3] >> (7 - (sx & 7))) & 1];
      d[0] = Apply(op, d[0], c[0]);
      d[1] = Apply(op, d[1], c[1]);
      d[2] = Apply(op, d[2], c[2]);
      d += 3, ++sx, ++x;
    };
    if (useTable) {
      while (x < pc.x1 && (sx & 7)) one();
      for (; pc.x1 - x >= 8; x += 8, sx += 8, d += 24) {
        BYTE m = s[sx >> 3];
        if (!skip[m]) CombineBytes(op, d, &table[(size_t)m * 24], 24);
      }
    }
    while (x < pc.x1) one();
  }
}

void Bytes(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, int bytesPerPixel, ByteOp op) {
  size_t n = (size_t)(pc.x1 - pc.x0) * bytesPerPixel;
  for (int y = pc.y0; y < pc.y1; ++y)
    CombineBytes(op, dst.Row(y) + pc.x0 * bytesPerPixel, src.Row(y + dy) + (pc.x0 + dx) * bytesPerPixel, n);
}

// Whether two bitmaps share pixel memory: the same bitmap, or a DIB's own bits handed back in as a source.
bool SharesMemory(const Bitmap& a, const Bitmap& b) {
  if (&a == &b) return true;
  if (!a.bits || !b.bits) return false;
  const BYTE* aEnd = a.bits + (size_t)a.stride * a.height;
  const BYTE* bEnd = b.bits + (size_t)b.stride * b.height;
  return a.bits < bEnd && b.bits < aEnd;
}

bool FastBlit(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, unsigned idx, const BlitColors& colors) {
  // Overlapping rows go the general way, which copies each row through a buffer.
  if (SharesMemory(dst, src)) return false;
  if (idx == 0xCC && SameLayout(dst, src)) {
    int bpp = dst.bpp / 8;
    size_t n = (size_t)(pc.x1 - pc.x0) * bpp;
    for (int y = pc.y0; y < pc.y1; ++y)
      std::memcpy(dst.Row(y) + pc.x0 * bpp, src.Row(y + dy) + (pc.x0 + dx) * bpp, n);
    return true;
  }
  if (dst.bpp == 24 && src.bpp == 1) {
    Pixel c0 = colors.srcMono0, c1 = colors.srcMono1;
    if (!src.monoDdb) {
      auto q = [&](size_t i) -> Pixel {
        if (i >= src.colors.size()) return 0;
        const RGBQUAD& c = src.colors[i];
        return (Pixel(c.rgbRed) << 16) | (Pixel(c.rgbGreen) << 8) | c.rgbBlue;
      };
      c0 = q(0), c1 = q(1);
    }
    switch (idx) {
      case 0x88: MonoOnto24(dst, src, pc, dx, dy, c0, c1, ByteOp::And); return true;
      case 0xEE: MonoOnto24(dst, src, pc, dx, dy, c0, c1, ByteOp::Or); return true;
      case 0x66: MonoOnto24(dst, src, pc, dx, dy, c0, c1, ByteOp::Xor); return true;
      case 0xCC: MonoOnto24(dst, src, pc, dx, dy, c0, c1, ByteOp::Copy); return true;
      default: return false;
    }
  }
  if ((dst.bpp == 24 || dst.bpp == 32) && SameLayout(dst, src)) {
    int bpp = dst.bpp / 8;
    switch (idx) {
      case 0x88: Bytes(dst, src, pc, dx, dy, bpp, ByteOp::And); return true;
      case 0xEE: Bytes(dst, src, pc, dx, dy, bpp, ByteOp::Or); return true;
      case 0x66: Bytes(dst, src, pc, dx, dy, bpp, ByteOp::Xor); return true;
      default: return false;
    }
  }
  return false;
}

// Stretches in which every destination pixel reads at most three neighbouring source pixels (all
// stretches by less than 2:1, the cards' among them) take their columns from this table: the first
// source pixel and the weights of it and of the two after it (sum 4096).
struct Tap3 {
  int k, w[3];
};

// n destination pixels of a row from a 24-bit source row that can be read 16 bytes past its end.
void Tap3Row(const BYTE* s, const Tap3* t, BYTE* d, int n) {
  for (int i = 0; i < n; ++i, ++t, d += 3) {
    const BYTE* p = s + t->k * 3;
    for (int c = 0; c < 3; ++c)
      d[c] = (BYTE)((p[c] * t->w[0] + p[c + 3] * t->w[1] + p[c + 6] * t->w[2] + 2048) >> 12);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Four destination pixels at a time: their twelve channels as three registers of four 32-bit sums.
// Each register loads sixteen source bytes from its own start; `pick` spreads, for each of its
// channels, the bytes of the first two taps into 16-bit pairs that `weight` multiplies and adds in
// one step, and `pick3` / `weight3` do the same for the third tap where a pixel has one.
struct alignas(16) Quad {
  BYTE pick[3][16], pick3[3][16];
  int16_t weight[3][8], weight3[3][8];
  int start[3];
  bool third;
};

// The quads of taps (a multiple of four); false when some register's taps do not fit in sixteen bytes.
bool MakeQuads(const std::vector<Tap3>& taps, std::vector<Quad>& quads) {
  quads.assign(taps.size() / 4, Quad{});
  for (size_t g = 0; g < quads.size(); ++g) {
    Quad& q = quads[g];
    q.third = false;
    for (int r = 0; r < 3; ++r) {
      int lo = taps[g * 4 + (size_t)(r * 4) / 3].k;
      for (int j = 1; j < 4; ++j) lo = std::min(lo, taps[g * 4 + (size_t)(r * 4 + j) / 3].k);
      q.start[r] = lo * 3;
      for (int j = 0; j < 4; ++j) {
        int lane = r * 4 + j;
        const Tap3& t = taps[g * 4 + (size_t)lane / 3];
        int off = (t.k - lo) * 3 + lane % 3;
        if (off + 6 > 15) return false;
        const BYTE pair[4] = {(BYTE)off, 0x80, (BYTE)(off + 3), 0x80}, single[4] = {(BYTE)(off + 6), 0x80, 0x80, 0x80};
        std::memcpy(q.pick[r] + 4 * j, pair, 4);
        std::memcpy(q.pick3[r] + 4 * j, single, 4);
        q.weight[r][2 * j] = (int16_t)t.w[0], q.weight[r][2 * j + 1] = (int16_t)t.w[1];
        q.weight3[r][2 * j] = (int16_t)t.w[2], q.weight3[r][2 * j + 1] = 0;
        q.third |= t.w[2] != 0;
      }
    }
  }
  return true;
}

// The twelve channel sums of one quad, rounded, in 32-bit lanes.
__attribute__((target("ssse3"))) inline void QuadSums(const BYTE* s, const Quad* q, __m128i* sum) {
  const __m128i half = _mm_set1_epi32(2048);
  for (int r = 0; r < 3; ++r) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q->start[r]));
    __m128i a = _mm_madd_epi16(_mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(q->pick[r]))),
                               _mm_load_si128(reinterpret_cast<const __m128i*>(q->weight[r])));
    if (q->third)
      a = _mm_add_epi32(a, _mm_madd_epi16(_mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(q->pick3[r]))),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(q->weight3[r]))));
    sum[r] = _mm_srli_epi32(_mm_add_epi32(a, half), 12);
  }
}

// n destination pixels from the quads starting at q (the last one may be partly used).
__attribute__((target("ssse3"))) void QuadRow(const BYTE* s, const Quad* q, BYTE* d, int n) {
  __m128i a[3], b[3];
  // Two quads make 24 bytes: sixteen and eight, packed in five steps.
  for (; n >= 8; n -= 8, q += 2, d += 24) {
    QuadSums(s, q, a);
    QuadSums(s, q + 1, b);
    __m128i rest = _mm_packs_epi32(b[1], b[2]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_packus_epi16(_mm_packs_epi32(a[0], a[1]), _mm_packs_epi32(a[2], b[0])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm_packus_epi16(rest, rest));
  }
  for (; n > 0; n -= 4, ++q, d += 12) {
    QuadSums(s, q, a);
    alignas(16) BYTE out[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    _mm_packus_epi16(_mm_packs_epi32(a[0], a[1]), _mm_packs_epi32(a[2], a[2])));
    std::memcpy(d, out, (size_t)std::min(n, 4) * 3);
  }
}

bool HasSsse3() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return has;
}
#endif

// The card stretch: a 24- or 8-bit source into a 24-bit destination, copied, rows kept. The taps
// are padded with weightless ones to a multiple of four.
void StretchColumns(Bitmap& dst, const Bitmap& src, const std::vector<Piece>& pieces, int x, int y, int srcX0,
                    int srcX1, const std::vector<Tap3>& taps, const std::vector<int>& rows) {
  int n = srcX1 - srcX0;
  // Source rows are read as 24-bit bytes that can be read 16 bytes past the last pixel: in place
  // where the bitmap goes on that far and does not share memory with the destination, else from a
  // copy.
  std::vector<BYTE> line((size_t)n * 3 + 16, 0);
  const BYTE* end = src.bits + (size_t)src.height * src.stride;
  auto address = [](const BYTE* p) { return reinterpret_cast<uintptr_t>(p); };
  bool apart = address(end) <= address(dst.bits) ||
               address(dst.bits + (size_t)dst.height * dst.stride) <= address(src.bits);
  uint32_t palette[256] = {};
  if (src.bpp == 8)
    for (size_t i = 0; i < 256 && i < src.colors.size(); ++i) {
      const RGBQUAD& c = src.colors[i];
      palette[i] = c.rgbBlue | ((uint32_t)c.rgbGreen << 8) | ((uint32_t)c.rgbRed << 16);
    }
#if defined(__x86_64__) || defined(__i386__)
  std::vector<Quad> quads;
  bool useQuads = HasSsse3() && MakeQuads(taps, quads);
#endif
  for (const Piece& pc : pieces)
    for (int yy = pc.y0; yy < pc.y1; ++yy) {
      const BYTE* row = src.Row(rows[(size_t)(yy - y)]);
      const BYTE* s = line.data();
      if (src.bpp == 24) {
        row += srcX0 * 3;
        if (apart && end - row >= (ptrdiff_t)n * 3 + 16)
          s = row;
        else
          std::memcpy(line.data(), row, (size_t)n * 3);
      } else {
        // Two pixels to a store; each store's spare bytes are overwritten by the next.
        row += srcX0;
        BYTE* l = line.data();
        int i = 0;
        for (; i + 4 <= n; i += 4, l += 12) {
          uint64_t a = palette[row[i]] | (uint64_t)palette[row[i + 1]] << 24;
          uint64_t b = palette[row[i + 2]] | (uint64_t)palette[row[i + 3]] << 24;
          std::memcpy(l, &a, 8);
          std::memcpy(l + 6, &b, 8);
        }
        for (; i < n; ++i, l += 3) std::memcpy(l, &palette[row[i]], 4);
      }
      BYTE* d = dst.Row(yy) + pc.x0 * 3;
      int i = pc.x0 - x, e = pc.x1 - x;
#if defined(__x86_64__) || defined(__i386__)
      if (useQuads) {
        int head = std::min(e, (i + 3) & ~3);
        Tap3Row(s, taps.data() + i, d, head - i);
        QuadRow(s, quads.data() + head / 4, d + (head - i) * 3, e - head);
        continue;
      }
#endif
      Tap3Row(s, taps.data() + i, d, e - i);
    }
}

}  // namespace

void PatternRow(const Brush* brush, POINT org, Pixel bk, int y, int x, int n, Pixel* out) {
  if (!brush || brush->log.lbStyle == BS_NULL) {
    std::fill(out, out + n, 0);
    return;
  }
  Pixel color = ToPixel(brush->log.lbColor);
  int py = ((y - org.y) % 8 + 8) % 8;
  if (brush->log.lbStyle == BS_HATCHED && brush->log.lbHatch < 6) {
    BYTE bits = kHatch[brush->log.lbHatch][py];
    for (int i = 0; i < n; ++i) {
      int px = ((x + i - org.x) % 8 + 8) % 8;
      out[i] = (bits & (0x80 >> px)) ? color : bk;
    }
  } else if (!brush->pattern.empty()) {
    for (int i = 0; i < n; ++i) out[i] = brush->pattern[(size_t)(py * 8 + (((x + i - org.x) % 8 + 8) % 8))];
  } else {
    std::fill(out, out + n, color);
  }
}

void Blit(Canvas& dest, int x, int y, int w, int h, Bitmap* src, int sx, int sy, int sw, int sh, DWORD rop,
          const BlitColors& colors, bool stretch) {
  unsigned idx = (rop >> 16) & 0xFF;
  Bitmap& dst = *dest.bitmap;
  bool needSrc = UsesSrc(idx);
  if (needSrc && !src) return;
  bool mirrorX = false, mirrorY = false;
  // A negative size mirrors: the rectangle runs from x back to x + w + 1, as in Windows.
  if (w < 0) x += w + 1, w = -w, mirrorX = !mirrorX;
  if (h < 0) y += h + 1, h = -h, mirrorY = !mirrorY;
  if (stretch) {
    if (sw < 0) sx += sw + 1, sw = -sw, mirrorX = !mirrorX;
    if (sh < 0) sy += sh + 1, sh = -sh, mirrorY = !mirrorY;
    if (needSrc && (sw == 0 || sh == 0)) return;
    if (needSrc && sw == w && sh == h && !mirrorX && !mirrorY) stretch = false;
  }
  if (w == 0 || h == 0) return;
  bool monoDest = dst.bpp == 1;
  Pixel bk = monoDest ? 0xFFFFFF : colors.srcMono1;
  Combiner comb{dst, idx, colors, monoDest, bk, {}, {}};
  SourceReader reader{src, monoDest, colors.srcMono0, colors.srcMono1, colors.srcBk};
  RECT target{x, y, x + w, y + h};

  if (!needSrc || !stretch) {
    RECT area = target;
    if (needSrc) {
      // Only the part of the source rectangle inside the source bitmap is drawn.
      RECT srcArea{sx, sy, sx + w, sy + h}, inside;
      if (!Intersect(inside, srcArea, RECT{0, 0, src->width, src->height})) return;
      RECT moved{inside.left - sx + x, inside.top - sy + y, inside.right - sx + x, inside.bottom - sy + y};
      if (!Intersect(area, moved, target)) return;
    }
    int dx = sx - x, dy = sy - y;
    std::vector<Pixel> s;
    for (const Piece& pc : ClipPieces(dest, area)) {
      if (needSrc && FastBlit(dst, *src, pc, dx, dy, idx, colors)) continue;
      int n = pc.x1 - pc.x0;
      s.resize((size_t)n);
      // Copies within one bitmap run against the direction of the move.
      bool reverse = needSrc && SharesMemory(dst, *src) && dy < 0;
      for (int k = 0; k < pc.y1 - pc.y0; ++k) {
        int row = reverse ? pc.y1 - 1 - k : pc.y0 + k;
        if (needSrc) reader.Read(row + dy, pc.x0 + dx, n, s.data());
        comb.Row(row, pc.x0, n, needSrc ? s.data() : nullptr);
      }
    }
    return;
  }

  // Differs from Windows: BLACKONWHITE and WHITEONBLACK pick the nearest pixel like COLORONCOLOR
  // instead of ANDing or ORing the pixels they drop; into 1-bit destinations HALFTONE does the same.
  bool halftone = colors.stretchMode == HALFTONE && !monoDest;
  int srcX0 = std::clamp(sx, 0, src->width - 1);
  int srcX1 = std::clamp(sx + sw, srcX0 + 1, src->width);
  std::vector<Pixel> line((size_t)(srcX1 - srcX0)), out((size_t)w);
  std::vector<Piece> pieces = ClipPieces(dest, target);
  if (!halftone) {
    // Nearest source pixel centres through offset tables.
    std::vector<int> xmap((size_t)w), ymap((size_t)h);
    for (int i = 0; i < w; ++i) {
      int di = mirrorX ? w - 1 - i : i;
      xmap[(size_t)i] =
          std::clamp(sx + (int)(((int64_t)2 * di + 1) * sw / (2 * (int64_t)w)), srcX0, srcX1 - 1) - srcX0;
    }
    for (int i = 0; i < h; ++i) {
      int di = mirrorY ? h - 1 - i : i;
      ymap[(size_t)i] = std::clamp(sy + (int)(((int64_t)2 * di + 1) * sh / (2 * (int64_t)h)), 0, src->height - 1);
    }
    for (const Piece& pc : pieces) {
      int n = pc.x1 - pc.x0;
      int lastRow = -1;
      for (int yy = pc.y0; yy < pc.y1; ++yy) {
        int r = ymap[(size_t)(yy - y)];
        if (r != lastRow) reader.Read(r, srcX0, srcX1 - srcX0, line.data()), lastRow = r;
        for (int i = 0; i < n; ++i) out[(size_t)i] = line[(size_t)xmap[(size_t)(pc.x0 - x + i)]];
        comb.Row(yy, pc.x0, n, out.data());
      }
    }
    return;
  }

  // HALFTONE: separable area averaging (shrinking) or bilinear taps (growing).
  Taps tx = MakeTaps(w, sw, mirrorX), ty = MakeTaps(h, sh, mirrorY);
  for (int& i : tx.index) i = std::clamp(sx + i, srcX0, srcX1 - 1) - srcX0;
  for (int& i : ty.index) i = std::clamp(sy + i, 0, src->height - 1);
  bool vertical = false;
  for (size_t i = 0; i < ty.count.size(); ++i) vertical |= ty.count[i] != 1;
  int maxTapsX = 1;
  for (int c : tx.count) maxTapsX = std::max(maxTapsX, c);
  // The cards' case: 24 or 8 bits to 24 bits, copied, rows kept, at most three taps a pixel: bytes
  // straight from the source row to the destination row.
  if (!vertical && idx == 0xCC && dst.bpp == 24 && maxTapsX <= 3 && (src->bpp == 24 || src->bpp == 8)) {
    const int *st = tx.start.data(), *ct = tx.count.data(), *ix = tx.index.data(), *wt = tx.weight.data();
    std::vector<Tap3> taps((size_t)(w + 3) / 4 * 4, Tap3{ix[st[w - 1]], {0, 0, 0}});
    for (int i = 0; i < w; ++i) {
      Tap3& t = taps[(size_t)i];
      t.k = ix[st[i]];
      for (int q = 0; q < ct[i]; ++q) t.w[ix[st[i] + q] - t.k] += wt[st[i] + q];
    }
    std::vector<int> rows((size_t)h);
    for (int i = 0; i < h; ++i) rows[(size_t)i] = ty.index[(size_t)ty.start[(size_t)i]];
    StretchColumns(dst, *src, pieces, x, y, srcX0, srcX1, taps, rows);
    return;
  }
  // Everywhere else the three channels of a pixel travel together in one 64-bit word, 21 bits
  // apart, so a tap is one multiply.
  const uint64_t kMask = 0x1FFFFF;
  auto spread = [](Pixel p) -> uint64_t {
    return (uint64_t)(p & 0xFF) | ((uint64_t)((p >> 8) & 0xFF) << 21) | ((uint64_t)((p >> 16) & 0xFF) << 42);
  };
  std::vector<uint64_t> spreadLine(line.size());
  // Horizontally filtered source rows (channels with 4 fraction bits), a few kept for the taps.
  int maxTaps = 1;
  for (int c : ty.count) maxTaps = std::max(maxTaps, c);
  int slots = maxTaps + 1;
  std::vector<std::vector<uint64_t>> ring((size_t)slots, std::vector<uint64_t>((size_t)w));
  std::vector<int> ringRow((size_t)slots, -1);
  int nextSlot = 0;
  // Taps of at most two source pixels (every stretch by less than 2:1) run without the inner loop.
  std::vector<int> i0((size_t)w), i1((size_t)w);
  std::vector<uint64_t> w0((size_t)w), w1((size_t)w);
  if (maxTapsX <= 2)
    for (int i = 0; i < w; ++i) {
      int st = tx.start[(size_t)i];
      i0[(size_t)i] = tx.index[(size_t)st];
      w0[(size_t)i] = (uint64_t)tx.weight[(size_t)st];
      bool two = tx.count[(size_t)i] == 2;
      i1[(size_t)i] = two ? tx.index[(size_t)st + 1] : i0[(size_t)i];
      w1[(size_t)i] = two ? (uint64_t)tx.weight[(size_t)st + 1] : 0;
    }
  if (!vertical && idx == 0xCC && src->bpp == 24 && dst.bpp == 24) {
    const int *st = tx.start.data(), *ct = tx.count.data(), *ix = tx.index.data(), *wt = tx.weight.data();
    for (const Piece& pc : pieces) {
      for (int yy = pc.y0; yy < pc.y1; ++yy) {
        const BYTE* sr = src->Row(ty.index[(size_t)ty.start[(size_t)(yy - y)]]) + srcX0 * 3;
        BYTE* d = dst.Row(yy) + pc.x0 * 3;
        for (int i = pc.x0 - x, e = pc.x1 - x; i < e; ++i, d += 3) {
          int c0 = 2048, c1 = 2048, c2 = 2048;
          for (int t = st[i], te = st[i] + ct[i]; t < te; ++t) {
            const BYTE* p = sr + ix[t] * 3;
            c0 += p[0] * wt[t], c1 += p[1] * wt[t], c2 += p[2] * wt[t];
          }
          d[0] = (BYTE)(c0 >> 12), d[1] = (BYTE)(c1 >> 12), d[2] = (BYTE)(c2 >> 12);
        }
      }
    }
    return;
  }
  auto horizontal = [&](int r, uint64_t* dst, bool final) {
    reader.Read(r, srcX0, srcX1 - srcX0, line.data());
    const Pixel* ln = line.data();
    uint64_t* sp = spreadLine.data();
    for (size_t i = 0, e = line.size(); i < e; ++i) sp[i] = spread(ln[i]);
    if (maxTapsX <= 2) {
      const int *a = i0.data(), *b = i1.data();
      const uint64_t *wa = w0.data(), *wb = w1.data();
      for (int i = 0; i < w; ++i) dst[i] = sp[a[i]] * wa[i] + sp[b[i]] * wb[i];
    } else {
      const int *st = tx.start.data(), *ct = tx.count.data(), *ix = tx.index.data(), *wt = tx.weight.data();
      for (int i = 0; i < w; ++i) {
        uint64_t acc = 0;
        for (int t = st[i], e = st[i] + ct[i]; t < e; ++t) acc += sp[ix[t]] * (uint64_t)wt[t];
        dst[i] = acc;
      }
    }
    if (final) {
      for (int i = 0; i < w; ++i) {
        uint64_t acc = dst[i];
        dst[i] = (((acc & kMask) + 2048) >> 12) | ((((acc >> 21 & kMask) + 2048) >> 12) << 8) |
                 ((((acc >> 42 & kMask) + 2048) >> 12) << 16);
      }
    } else {
      for (int i = 0; i < w; ++i) {
        uint64_t acc = dst[i];
        dst[i] = (((acc & kMask) + 128) >> 8) | ((((acc >> 21 & kMask) + 128) >> 8) << 21) |
                 ((((acc >> 42 & kMask) + 128) >> 8) << 42);
      }
    }
  };
  auto row = [&](int r) -> const uint64_t* {
    for (int k = 0; k < slots; ++k)
      if (ringRow[(size_t)k] == r) return ring[(size_t)k].data();
    int k = nextSlot;
    nextSlot = (nextSlot + 1) % slots;
    ringRow[(size_t)k] = r;
    horizontal(r, ring[(size_t)k].data(), false);
    return ring[(size_t)k].data();
  };
  std::vector<uint64_t> finalRow((size_t)w), acc((size_t)w);
  for (const Piece& pc : pieces) {
    int n = pc.x1 - pc.x0, off = pc.x0 - x;
    for (int yy = pc.y0; yy < pc.y1; ++yy) {
      size_t di = (size_t)(yy - y);
      if (!vertical) {
        horizontal(ty.index[(size_t)ty.start[di]], finalRow.data(), true);
        for (int i = 0; i < n; ++i) out[(size_t)i] = (Pixel)finalRow[(size_t)(off + i)];
      } else {
        std::fill(acc.begin(), acc.begin() + n, 0);
        for (int t = 0; t < ty.count[di]; ++t) {
          size_t k = (size_t)(ty.start[di] + t);
          const uint64_t* hr = row(ty.index[k]);
          uint64_t wt = (uint64_t)((ty.weight[k] + 8) >> 4);  // 8-bit weights against 12-bit values
          for (int i = 0; i < n; ++i) acc[(size_t)i] += hr[off + i] * wt;
        }
        for (int i = 0; i < n; ++i) {
          uint64_t a = acc[(size_t)i];
          auto ch = [&](int shift) { return (Pixel)std::min<uint64_t>(255, (((a >> shift) & kMask) + 2048) >> 12); };
          out[(size_t)i] = ch(0) | (ch(21) << 8) | (ch(42) << 16);
        }
      }
      comb.Row(yy, pc.x0, n, out.data());
    }
  }
}

void FillSpanColor(Canvas& c, Pixel p, int y, int x0, int x1, int rop2) {
  Bitmap& b = *c.bitmap;
  ForClipSpans(c, y, x0, x1, [&](int a, int e) {
    int n = e - a;
    std::vector<Pixel> buf((size_t)n);
    if (rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE) {
      Pixel v = rop2 == R2_BLACK ? 0 : rop2 == R2_WHITE ? 0xFFFFFF : p;
      if (b.bpp == 24 && v == 0) {
        std::memset(b.Row(y) + a * 3, 0, (size_t)n * 3);
        return;
      }
      std::fill(buf.begin(), buf.end(), v);
    } else {
      ReadRow(b, y, a, n, buf.data());
      for (auto& q : buf) {
        switch (rop2) {
          case R2_NOT: q = ~q & 0xFFFFFF; break;
          case R2_XORPEN: q ^= p; break;
          case R2_NOP: break;
          default: {
            // The sixteen mixes: bit (pen << 1 | dest) of (rop2 - 1).
            unsigned m = (unsigned)(rop2 - 1);
            Pixel r = 0;
            for (unsigned i = 0; i < 4; ++i)
              if ((m >> i) & 1) r |= ((i & 2) ? p : ~p) & ((i & 1) ? q : ~q);
            q = r & 0xFFFFFF;
          }
        }
      }
    }
    WriteRow(b, y, a, n, buf.data());
  });
}

void FillSpanBrush(Canvas& c, const Brush& brush, int y, int x0, int x1) {
  if (brush.log.lbStyle == BS_NULL) return;
  const DcState& s = c.dc->s;
  if (brush.log.lbStyle == BS_SOLID) {
    FillSpanColor(c, ToPixel(brush.log.lbColor), y, x0, x1, s.rop2);
    return;
  }
  ForClipSpans(c, y, x0, x1, [&](int a, int e) {
    std::vector<Pixel> buf((size_t)(e - a));
    PatternRow(&brush, {s.brushOrg.x + c.offset.x - s.viewport.x, s.brushOrg.y + c.offset.y - s.viewport.y},
               ToPixel(s.bk), y, a, e - a, buf.data());
    if (brush.log.lbStyle == BS_HATCHED && s.bkMode == TRANSPARENT) {
      // Transparent hatches leave the gaps alone.
      Pixel color = ToPixel(brush.log.lbColor);
      std::vector<Pixel> under((size_t)(e - a));
      ReadRow(*c.bitmap, y, a, e - a, under.data());
      std::vector<Pixel> keep = under;
      for (size_t i = 0; i < buf.size(); ++i) under[i] = buf[i] == color ? color : keep[i];
      WriteRow(*c.bitmap, y, a, e - a, under.data());
      return;
    }
    WriteRow(*c.bitmap, y, a, e - a, buf.data());
  });
}

}  // namespace gdi

using namespace gdi;

namespace {

// Locks the source DC's window store too when it is not the destination's (destination first: two
// threads blitting between the same two windows in opposite directions must not meet).
struct SourceLock {
  std::shared_ptr<DcTarget> target;
  explicit SourceLock(const std::shared_ptr<Dc>& src, const std::shared_ptr<Dc>& dest) {
    if (src && src->target && src->target != dest->target) {
      target = src->target;
      target->Lock();
    }
  }
  ~SourceLock() {
    if (target) target->Unlock();
  }
};

BOOL DoBlit(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop, bool stretch) {
  DrawScope scope(dest);
  if (!scope.valid) return FALSE;
  unsigned idx = (rop >> 16) & 0xFF;
  std::shared_ptr<Dc> s;
  Bitmap* sb = nullptr;
  if (UsesSrc(idx)) {
    s = FindDc(src);
    if (!s) return FALSE;
    sb = s->backing ? s->backing.get() : s->s.bitmap.get();
    if (!sb) return FALSE;
    sx += s->origin.x + s->s.viewport.x;
    sy += s->origin.y + s->s.viewport.y;
  }
  if (!scope.c.ok()) return TRUE;
  SourceLock lock(s, scope.c.dc);
  const DcState& ds = scope.c.dc->s;
  BlitColors colors;
  colors.srcMono0 = ToPixel(ds.text);
  colors.srcMono1 = ToPixel(ds.bk);
  colors.srcBk = s ? ToPixel(s->s.bk) : 0xFFFFFF;
  colors.brush = ds.brush.get();
  colors.brushOrg = {ds.brushOrg.x + scope.c.offset.x - ds.viewport.x, ds.brushOrg.y + scope.c.offset.y - ds.viewport.y};
  colors.stretchMode = ds.stretchMode;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  Blit(scope.c, bx, by, w, h, sb, sx, sy, sw, sh, rop, colors, stretch);
  RECT r{std::min(bx, bx + w), std::min(by, by + h), std::max(bx, bx + w), std::max(by, by + h)};
  scope.Touch(r);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return DoBlit(dest, x, y, w, h, src, sx, sy, w, h, rop, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return DoBlit(dest, x, y, w, h, src, sx, sy, sw, sh, rop, true);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  if (UsesSrc((rop >> 16) & 0xFF)) return FALSE;
  return DoBlit(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop, false);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  DrawScope scope(dc);
  if (!scope.valid || !bits || !info) return 0;
  std::shared_ptr<Bitmap> src = MakeBitmap(info, const_cast<void*>(bits));
  if (!src) return 0;
  (void)usage;
  if (!scope.c.ok()) return h < 0 ? -h : h;
  // Source y counts from the bottom of a bottom-up DIB.
  int top = src->topDown ? sy : src->height - sy - sh;
  const DcState& ds = scope.c.dc->s;
  BlitColors colors;
  colors.srcMono0 = ToPixel(ds.text);
  colors.srcMono1 = ToPixel(ds.bk);
  colors.brush = ds.brush.get();
  colors.stretchMode = ds.stretchMode;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  Blit(scope.c, bx, by, w, h, src.get(), sx, top, sw, sh, rop, colors, true);
  scope.Touch({std::min(bx, bx + w), std::min(by, by + h), std::max(bx, bx + w), std::max(by, by + h)});
  return h < 0 ? -h : h;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  // Differs from Windows: the bits must hold the whole DIB (start 0, all lines).
  if (start != 0 || !info) return 0;
  int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  if ((int)lines < height) return 0;
  return StretchDIBits(dc, x, y, (int)w, (int)h, sx, sy, (int)w, (int)h, bits, info, usage, SRCCOPY) ? (int)lines : 0;
}
