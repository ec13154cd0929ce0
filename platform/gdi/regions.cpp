// Regions: disjoint rectangles in bands, combined band by band.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

bool Intersect(RECT& out, const RECT& a, const RECT& b) {
  out.left = std::max(a.left, b.left);
  out.top = std::max(a.top, b.top);
  out.right = std::min(a.right, b.right);
  out.bottom = std::min(a.bottom, b.bottom);
  if (out.left >= out.right || out.top >= out.bottom) {
    out = {0, 0, 0, 0};
    return false;
  }
  return true;
}

// An empty range has no first rectangle to start from, so it yields the all-zero rectangle instead
// of reading *begin.
RECT Bounds(const RECT* begin, const RECT* end) {
  if (begin == end) return {0, 0, 0, 0};
  RECT r = *begin;
  for (const RECT* q = begin; q != end; ++q) {
    r.left = std::min(r.left, q->left);
    r.top = std::min(r.top, q->top);
    r.right = std::max(r.right, q->right);
    r.bottom = std::max(r.bottom, q->bottom);
  }
  return r;
}

RECT RegionData::Box() const { return Bounds(rects); }

// Right and bottom are exclusive: a rectangle 0..10 holds x = 9 but not x = 10, so neighbours
// sharing an edge never both claim a pixel.
bool RegionData::Contains(int x, int y) const {
  for (const RECT& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Every rectangle moves by the same amount, so band order and disjointness survive and no rebuild
// is needed.
void RegionData::Offset(int dx, int dy) {
  for (RECT& r : rects) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

// Reversed corners are accepted: (10, 0, 0, 5) becomes (0, 0, 10, 5). A zero width or height gives
// a region without rectangles, which is how emptiness is represented.
RegionData RegionData::FromRect(const RECT& in) {
  RegionData d;
  RECT r = in;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left < r.right && r.top < r.bottom) d.rects.push_back(r);
  return d;
}

namespace {

typedef std::vector<std::pair<int, int>> Spans;

// Sorted, merged x-intervals of the active rectangles.
Spans Merge(std::vector<std::pair<int, int>> v) {
  // Ordering by start means each interval can only meet the last one written, so a single pass is
  // enough.
  std::sort(v.begin(), v.end());
  Spans out;
  for (auto& s : v) {
    if (s.first >= s.second) continue;
    // The <= also joins intervals that just touch: 0..5 and 5..9 become 0..9. The max keeps the
    // longer end when one lies inside the other, as with 0..10 and 2..4.
    if (!out.empty() && s.first <= out.back().second)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
  return out;
}

bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Both inputs must be sorted and disjoint, as Merge leaves them. The axis is cut at every edge,
// and within one piece membership cannot change, so testing its left end decides it. For RGN_DIFF
// with a = 0..10 and b = 4..6 the cuts are 0, 4, 6, 10 and the result is 0..4 and 6..10.
Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  for (auto& s : a) xs.push_back(s.first), xs.push_back(s.second);
  for (auto& s : b) xs.push_back(s.first), xs.push_back(s.second);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  // x only grows, so these indices move forward and skip spans that have ended; neither list is
  // searched again from the start.
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (!Apply(mode, inA, inB)) continue;
    // Joining a piece to its neighbour removes cuts that made no difference: 0..5 or 3..9 is cut
    // at 3 and 5 but comes out as the one span 0..9. Emit relies on this when it compares bands.
    if (!out.empty() && out.back().second == x)
      out.back().second = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
  return out;
}

// Appends a band, extending the previous band when it has the same spans and touches it.
void Emit(std::vector<RECT>& out, size_t& prevStart, const Spans& spans, int y0, int y1) {
  // A gap leaves prevStart alone. The next band is still compared with the one before the gap, but
  // the bottom == y0 test stops them from joining across it.
  if (spans.empty()) return;
  size_t prevCount = out.size() - prevStart;
  if (prevCount == spans.size() && prevCount > 0 && out[prevStart].bottom == y0) {
    bool same = true;
    for (size_t i = 0; i < prevCount && same; ++i)
      same = out[prevStart + i].left == spans[i].first && out[prevStart + i].right == spans[i].second;
    if (same) {
      for (size_t i = 0; i < prevCount; ++i) out[prevStart + i].bottom = y1;
      return;
    }
  }
  // prevStart marks the first rectangle of the newest band; everything from there to the end of
  // out belongs to that band.
  prevStart = out.size();
  for (auto& s : spans) out.push_back({s.first, y0, s.second, y1});
}

}  // namespace

// The general path sweeps down over every distinct top and bottom edge, combines the x-spans
// active in each strip and lets Emit join equal strips. The result is a new object, so callers may
// assign it over either input.
RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
  if (mode == RGN_COPY) return a;
  // Regions grown row by row (a run at a time, top to bottom) only touch their last bands: the
  // bands of `a` wholly above `b` are kept as they are, and only the rest is combined.
  if ((mode == RGN_OR || mode == RGN_XOR || mode == RGN_DIFF) && !b.rects.empty() && a.rects.size() > 8) {
    int top = b.Box().top;
    // Counting stops at the first rectangle reaching below top, so this path relies on a being in
    // band order. RGN_AND is excluded because the part of a above b would have to vanish, while
    // the other modes leave it unchanged.
    size_t keep = 0;
    while (keep < a.rects.size() && a.rects[keep].bottom <= top) ++keep;
    if (keep > 0) {
      RegionData rest;
      rest.rects.assign(a.rects.begin() + (ptrdiff_t)keep, a.rects.end());
      // The first rectangle of rest, if there is one, reaches below b's top, so the nested call
      // keeps nothing and goes straight to the sweep: the recursion is one level deep.
      RegionData tail = Combine(rest, b, mode);
      RegionData out;
      out.rects.assign(a.rects.begin(), a.rects.begin() + (ptrdiff_t)keep);
      // Join the kept last band with the first new band when they continue each other.
      size_t lastStart = keep;
      while (lastStart > 0 && out.rects[lastStart - 1].top == out.rects[keep - 1].top) --lastStart;
      // firstEnd stays 0 when tail is empty, and that must be tested before tail.rects[0] is read
      // for the join.
      size_t firstEnd = 0;
      while (firstEnd < tail.rects.size() && tail.rects[firstEnd].top == tail.rects[0].top) ++firstEnd;
      // This is the test Emit makes, repeated here because the two halves were built separately:
      // same number of spans, touching edges, then equal left and right sides.
      bool join = firstEnd > 0 && keep - lastStart == firstEnd && out.rects[keep - 1].bottom == tail.rects[0].top;
      for (size_t i = 0; join && i < firstEnd; ++i)
        join = out.rects[lastStart + i].left == tail.rects[i].left && out.rects[lastStart + i].right == tail.rects[i].right;
      size_t from = 0;
      if (join) {
        for (size_t i = 0; i < firstEnd; ++i) out.rects[lastStart + i].bottom = tail.rects[i].bottom;
        from = firstEnd;
      }
      out.rects.insert(out.rects.end(), tail.rects.begin() + (ptrdiff_t)from, tail.rects.end());
      return out;
    }
  }
  // Between two neighbouring values of ys no rectangle starts or ends, so one set of spans
  // describes the whole strip.
  std::vector<int> ys;
  for (const RECT& r : a.rects) ys.push_back(r.top), ys.push_back(r.bottom);
  for (const RECT& r : b.rects) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Sorted copies let the sweep take rectangles in order of top even when the input is unordered,
  // as it can be when coming from ExtCreateRegion.
  std::vector<RECT> sa = a.rects, sb = b.rects;
  auto byTop = [](const RECT& p, const RECT& q) { return p.top < q.top; };
  std::stable_sort(sa.begin(), sa.end(), byTop);
  std::stable_sort(sb.begin(), sb.end(), byTop);
  std::vector<RECT> activeA, activeB;
  size_t na = 0, nb = 0;
  RegionData out;
  size_t prevStart = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y0 = ys[i], y1 = ys[i + 1];
    // Moves one active list to the strip at y0: rectangles that ended are removed first, then
    // those starting at or above y0 are taken in. next never goes back, so each source rectangle
    // is visited once.
    auto step = [&](std::vector<RECT>& active, const std::vector<RECT>& src, size_t& next) {
      active.erase(std::remove_if(active.begin(), active.end(), [&](const RECT& r) { return r.bottom <= y0; }),
                   active.end());
      while (next < src.size() && src[next].top <= y0) {
        if (src[next].bottom > y0) active.push_back(src[next]);
        ++next;
      }
    };
    step(activeA, sa, na);
    step(activeB, sb, nb);
    std::vector<std::pair<int, int>> va, vb;
    for (const RECT& r : activeA) va.push_back({r.left, r.right});
    for (const RECT& r : activeB) vb.push_back({r.left, r.right});
    Emit(out.rects, prevStart, CombineSpans(Merge(va), Merge(vb), mode), y0, y1);
  }
  return out;
}

// Row i covers top + i up to top + i + 1, and equal neighbouring rows grow into one band: three
// rows of 2..5 from top 10 become the rectangle (2, 10, 5, 13). Rows may hold unsorted or
// overlapping spans, since Merge tidies them.
RegionData RegionData::FromSpans(const std::vector<std::vector<std::pair<int, int>>>& rows, int top) {
  RegionData out;
  size_t prevStart = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    Emit(out.rects, prevStart, Merge(rows[i]), top + (int)i, top + (int)i + 1);
  return out;
}

}  // namespace gdi

using namespace gdi;

namespace {
std::shared_ptr<Region> R(HRGN h) { return FindAs<Region>(h, OBJ_REGION); }
HRGN NewRegion(RegionData d) {
  auto r = std::make_shared<Region>();
  r->data = std::move(d);
  return (HRGN)Register(r);
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(RegionData::FromRect({left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<Spans> rows((size_t)std::max(0, bottom - top));
  double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0, a = (right - left) / 2.0, b = (bottom - top) / 2.0;
  // The tests on a and b keep a flat box from dividing by zero; its rows stay empty and the caller
  // still gets a handle, to an empty region.
  for (int y = top; y < bottom && a > 0 && b > 0; ++y) {
    double dy = (y + 0.5 - cy) / b;
    double t = 1 - dy * dy;
    if (t < 0) continue;
    double half = a * std::sqrt(t);
    // A pixel belongs when its centre x + 0.5 lies within half of cx. In a 4 by 4 box at the
    // origin, row 0 has half = 1.32, giving x0 = 1 and x1 = 3; row 1 has half = 1.94, giving 0 and
    // 4.
    int x0 = (int)std::ceil(cx - half - 0.5), x1 = (int)std::floor(cx + half - 0.5) + 1;
    if (x0 < x1) rows[(size_t)(y - top)].push_back({x0, x1});
  }
  return NewRegion(RegionData::FromSpans(rows, top));
}

namespace gdi {
std::vector<std::vector<std::pair<int, int>>> PolygonSpans(const POINT* points, const INT* counts, int polygons,
                                                           int mode, int& top);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if (!points || count < 3) return nullptr;
  int top = 0;
  auto rows = PolygonSpans(points, &count, 1, mode, top);
  return NewRegion(RegionData::FromSpans(rows, top));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER)) return nullptr;
  if (xform && (xform->eM11 != 1 || xform->eM12 != 0 || xform->eM21 != 0 || xform->eM22 != 1 || xform->eDx != 0 ||
                xform->eDy != 0))
    return nullptr;  // Differs from Windows: only the identity transform.
  if (data->rdh.iType != RDH_RECTANGLES || data->rdh.dwSize < sizeof(RGNDATAHEADER)) return nullptr;
  size_t room = (size - data->rdh.dwSize) / sizeof(RECT);
  if (data->rdh.nCount > room) return nullptr;
  RegionData all;
  const BYTE* p = reinterpret_cast<const BYTE*>(data) + data->rdh.dwSize;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT r;
    std::memcpy(&r, p + i * sizeof(RECT), sizeof r);
    if (r.left < r.right && r.top < r.bottom) all.rects.push_back(r);
  }
  // The caller's rectangles may overlap or come in any order. Combining with an empty region skips
  // the band-keeping shortcut and runs the full sweep, which puts them into disjoint bands.
  return NewRegion(RegionData::Combine(all, RegionData(), RGN_OR));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = R(dest), ra = R(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // Copying never looks b up, so b may be null or stale in this mode only.
  if (mode == RGN_COPY) {
    d->data = ra->data;
    return d->data.Type();
  }
  auto rb = R(b);
  if (!rb) return ERROR;
  d->data = RegionData::Combine(ra->data, rb->data, mode);
  return d->data.Type();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = R(region);
  if (!r) return FALSE;
  r->data = RegionData::FromRect({left, top, right, bottom});
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = R(region);
  if (!r) return ERROR;
  r->data.Offset(dx, dy);
  return r->data.Type();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = R(region);
  return r && r->data.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = R(region);
  if (!r || !rect) return FALSE;
  for (const RECT& q : r->data.rects) {
    RECT i;
    if (Intersect(i, q, *rect)) return TRUE;
  }
  return FALSE;
}

// The exclusive-or is empty exactly when both cover the same pixels, so regions cut into different
// rectangles still compare equal.
BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = R(a), rb = R(b);
  if (!ra || !rb) return ERROR;
  return RegionData::Combine(ra->data, rb->data, RGN_XOR).rects.empty() ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT box) {
  auto r = R(region);
  if (!r || !box) return ERROR;
  *box = r->data.Box();
  return r->data.Type();
}

DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data) {
  auto r = R(region);
  if (!r) return 0;
  DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + r->data.rects.size() * sizeof(RECT));
  // A null buffer asks for the size: with two rectangles, 32 bytes of header plus 2 * 16 make 64.
  // A buffer that is too small returns 0 and is left unwritten.
  if (!data) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = (DWORD)r->data.rects.size();
  data->rdh.nRgnSize = (DWORD)(r->data.rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->data.Box();
  std::memcpy(data->Buffer, r->data.rects.data(), r->data.rects.size() * sizeof(RECT));
  return need;
}
