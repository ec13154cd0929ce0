// Blits: BitBlt, StretchBlt, PatBlt and DIBs drawn from memory, with ternary raster operations
// between any two depths. Rows are processed whole: source and destination rows are fetched once,
// the common cases (same-format copies, 24-bit AND/OR/XOR, 1-bit masks onto 24 bits) have their
// own loops and everything else goes through 0x00RRGGBB row buffers.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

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
  for (int i = 0; i < n; ++i) {
    int di = mirror ? n - 1 - i : i;
    t.start.push_back((int)t.index.size());
    std::vector<std::pair<int, double>> w;
    if (m > n) {
      double a = (double)di * m / n, b = (double)(di + 1) * m / n;
      for (int k = (int)std::floor(a); k < (int)std::ceil(b) && k < m; ++k) {
        double cover = std::min(b, (double)k + 1) - std::max(a, (double)k);
        if (cover > 1e-9) w.push_back({k, cover});
      }
    } else {
      double pos = (di + 0.5) * m / n - 0.5;
      int k = (int)std::floor(pos);
      double f = pos - k;
      int k0 = std::clamp(k, 0, m - 1), k1 = std::clamp(k + 1, 0, m - 1);
      if (f < 1e-9 || k0 == k1)
        w.push_back({f < 1e-9 ? k0 : (f > 0.5 ? k1 : k0), 1});
      else
        w.push_back({k0, 1 - f}), w.push_back({k1, f});
    }
    double total = 0;
    for (auto& q : w) total += q.second;
    int sum = 0;
    for (size_t q = 0; q < w.size(); ++q) {
      int v = q + 1 == w.size() ? 4096 - sum : (int)std::lround(w[q].second / total * 4096);
      sum += v;
      t.index.push_back(w[q].first);
      t.weight.push_back(v);
    }
    t.count.push_back((int)w.size());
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

// A 1-bit mask onto 24 bits: each pixel of the destination is combined with one of two colours.
template <class Op>
void MonoOnto24(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, Pixel c0, Pixel c1, Op op) {
  const BYTE k0[3] = {(BYTE)c0, (BYTE)(c0 >> 8), (BYTE)(c0 >> 16)};
  const BYTE k1[3] = {(BYTE)c1, (BYTE)(c1 >> 8), (BYTE)(c1 >> 16)};
  const BYTE* k[2] = {k0, k1};
  for (int y = pc.y0; y < pc.y1; ++y) {
    const BYTE* s = src.Row(y + dy);
    BYTE* d = dst.Row(y) + pc.x0 * 3;
    int sx = pc.x0 + dx;
    for (int x = pc.x0; x < pc.x1; ++x, ++sx, d += 3) {
      const BYTE* c = k[(s[sx >> 3] >> (7 - (sx & 7))) & 1];
      d[0] = op(d[0], c[0]);
      d[1] = op(d[1], c[1]);
      d[2] = op(d[2], c[2]);
    }
  }
}

template <class Op>
void Bytes(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, int bytesPerPixel, Op op) {
  size_t n = (size_t)(pc.x1 - pc.x0) * bytesPerPixel;
  for (int y = pc.y0; y < pc.y1; ++y) {
    BYTE* d = dst.Row(y) + pc.x0 * bytesPerPixel;
    const BYTE* s = src.Row(y + dy) + (pc.x0 + dx) * bytesPerPixel;
    for (size_t i = 0; i < n; ++i) d[i] = op(d[i], s[i]);
  }
}

bool FastBlit(Bitmap& dst, const Bitmap& src, const Piece& pc, int dx, int dy, unsigned idx, const BlitColors& colors) {
  if (&dst == &src) return false;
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
      case 0x88: MonoOnto24(dst, src, pc, dx, dy, c0, c1, [](BYTE d, BYTE s) { return (BYTE)(d & s); }); return true;
      case 0xEE: MonoOnto24(dst, src, pc, dx, dy, c0, c1, [](BYTE d, BYTE s) { return (BYTE)(d | s); }); return true;
      case 0x66: MonoOnto24(dst, src, pc, dx, dy, c0, c1, [](BYTE d, BYTE s) { return (BYTE)(d ^ s); }); return true;
      case 0xCC: MonoOnto24(dst, src, pc, dx, dy, c0, c1, [](BYTE, BYTE s) { return s; }); return true;
      default: return false;
    }
  }
  if ((dst.bpp == 24 || dst.bpp == 32) && SameLayout(dst, src)) {
    int bpp = dst.bpp / 8;
    switch (idx) {
      case 0x88: Bytes(dst, src, pc, dx, dy, bpp, [](BYTE d, BYTE s) { return (BYTE)(d & s); }); return true;
      case 0xEE: Bytes(dst, src, pc, dx, dy, bpp, [](BYTE d, BYTE s) { return (BYTE)(d | s); }); return true;
      case 0x66: Bytes(dst, src, pc, dx, dy, bpp, [](BYTE d, BYTE s) { return (BYTE)(d ^ s); }); return true;
      default: return false;
    }
  }
  return false;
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
      bool reverse = needSrc && src == &dst && dy < 0;
      for (int k = 0; k < pc.y1 - pc.y0; ++k) {
        int row = reverse ? pc.y1 - 1 - k : pc.y0 + k;
        if (needSrc) reader.Read(row + dy, pc.x0 + dx, n, s.data());
        comb.Row(row, pc.x0, n, needSrc ? s.data() : nullptr);
      }
    }
    return;
  }

  bool halftone = colors.stretchMode == HALFTONE && !monoDest;
  // Source sampling positions: nearest pixel centres, or area/bilinear taps.
  std::vector<int> xmap((size_t)w), ymap((size_t)h);
  for (int i = 0; i < w; ++i) {
    int di = mirrorX ? w - 1 - i : i;
    xmap[(size_t)i] = std::clamp(sx + (int)(((int64_t)2 * di + 1) * sw / (2 * (int64_t)w)), 0, src->width - 1);
  }
  for (int i = 0; i < h; ++i) {
    int di = mirrorY ? h - 1 - i : i;
    ymap[(size_t)i] = std::clamp(sy + (int)(((int64_t)2 * di + 1) * sh / (2 * (int64_t)h)), 0, src->height - 1);
  }
  std::vector<Pixel> line, out;
  Taps tx, ty;
  int srcX0 = 0, srcX1 = 0;
  if (halftone) {
    tx = MakeTaps(w, sw, mirrorX);
    ty = MakeTaps(h, sh, mirrorY);
    for (int& i : tx.index) i = std::clamp(sx + i, 0, src->width - 1);
    for (int& i : ty.index) i = std::clamp(sy + i, 0, src->height - 1);
  }
  srcX0 = std::clamp(sx, 0, src->width - 1);
  srcX1 = std::clamp(sx + sw, srcX0 + 1, src->width);
  line.resize((size_t)(srcX1 - srcX0));
  // Horizontally resampled source rows (16-bit channels), kept while the taps need them.
  std::map<int, std::vector<uint16_t>> rows;
  auto hrow = [&](int r) -> const std::vector<uint16_t>& {
    auto it = rows.find(r);
    if (it != rows.end()) return it->second;
    reader.Read(r, srcX0, srcX1 - srcX0, line.data());
    std::vector<uint16_t> v((size_t)w * 3);
    for (int i = 0; i < w; ++i) {
      uint32_t cr = 0, cg = 0, cb = 0;
      for (int t = 0; t < tx.count[(size_t)i]; ++t) {
        size_t k = (size_t)(tx.start[(size_t)i] + t);
        Pixel p = line[(size_t)(tx.index[k] - srcX0)];
        uint32_t wt = (uint32_t)tx.weight[k];
        cr += ((p >> 16) & 255) * wt, cg += ((p >> 8) & 255) * wt, cb += (p & 255) * wt;
      }
      v[(size_t)i * 3] = (uint16_t)(cr >> 4), v[(size_t)i * 3 + 1] = (uint16_t)(cg >> 4),
                    v[(size_t)i * 3 + 2] = (uint16_t)(cb >> 4);
    }
    return rows.emplace(r, std::move(v)).first->second;
  };
  out.resize((size_t)w);
  for (const Piece& pc : ClipPieces(dest, target)) {
    int n = pc.x1 - pc.x0;
    for (int yy = pc.y0; yy < pc.y1; ++yy) {
      size_t di = (size_t)(yy - y);
      if (halftone) {
        int first = ty.index[(size_t)ty.start[di]];
        for (auto it = rows.begin(); it != rows.end();) {
          bool needed = false;
          for (int t = 0; t < ty.count[di]; ++t) needed |= ty.index[(size_t)(ty.start[di] + t)] == it->first;
          if (!needed && std::abs(it->first - first) > 2) it = rows.erase(it); else ++it;
        }
        for (int i = 0; i < n; ++i) {
          size_t col = (size_t)(pc.x0 - x + i);
          uint32_t cr = 0, cg = 0, cb = 0;
          for (int t = 0; t < ty.count[di]; ++t) {
            size_t k = (size_t)(ty.start[di] + t);
            const std::vector<uint16_t>& v = hrow(ty.index[k]);
            uint32_t wt = (uint32_t)ty.weight[k];
            cr += v[col * 3] * wt, cg += v[col * 3 + 1] * wt, cb += v[col * 3 + 2] * wt;
          }
          out[(size_t)i] = (((cr + (1u << 19)) >> 20) << 16) | (((cg + (1u << 19)) >> 20) << 8) | ((cb + (1u << 19)) >> 20);
        }
      } else {
        reader.Read(ymap[di], srcX0, srcX1 - srcX0, line.data());
        for (int i = 0; i < n; ++i) out[(size_t)i] = line[(size_t)(xmap[(size_t)(pc.x0 - x + i)] - srcX0)];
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

// Locks the source DC's window store too when it is not the destination's.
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
