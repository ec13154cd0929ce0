// Pixels, lines and filled shapes. Shapes are rasterised at pixel centres into per-row spans;
// outlines are the shape minus the shape worn away by the pen width.
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cmath>

namespace gdi {

// One list of half-open x-spans per pixel row; index 0 is the row the caller receives as top.
typedef std::vector<std::vector<std::pair<int, int>>> RowSpans;

// Scanline fill: each row is sampled at its centre, the edges crossing it are sorted by x, and the
// fill mode decides which gaps between crossings are inside. All polygons go into one edge list,
// so overlapping ones affect each other.
RowSpans PolygonSpans(const POINT* points, const INT* counts, int polygons, int mode, int& top) {
  // Stored with y0 above y1 whatever the drawing direction; dir remembers the original direction
  // for the winding count.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  // These start values are crossed over, so minY > maxY afterwards means that there was not a
  // single point.
  int minY = 0x7FFFFFFF, maxY = -0x7FFFFFFF;
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min(minY, (int)a.y), maxY = std::max(maxY, (int)a.y);
      // A horizontal edge never crosses a row centre and would divide by zero below. It is skipped
      // only after its y has counted towards the bounds.
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({(double)a.x, (double)a.y, (double)b.x, (double)b.y, 1});
      else
        edges.push_back({(double)b.x, (double)b.y, (double)a.x, (double)a.y, -1});
    }
    p += n;
  }
  RowSpans rows;
  if (minY > maxY) {
    top = 0;
    return rows;
  }
  top = minY;
  rows.resize((size_t)(maxY - minY));
  std::vector<std::pair<double, int>> xs;
  for (int y = minY; y < maxY; ++y) {
    // Vertices are whole numbers and the sample line sits at a half, so it never passes through a
    // vertex and a closed outline always crosses it an even number of times.
    double cy = y + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (cy >= e.y0 && cy < e.y1) xs.push_back({e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // Take nested squares drawn in the same direction with crossings 0, 2, 8, 10. WINDING counts
      // up to 2 and back to 0, so everything from 0 to 10 is filled; otherwise the even gaps win,
      // leaving 0..2 and 8..10 with a hole between.
      bool in = mode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!in) continue;
      // Both ends round the same way, so spans sharing an edge neither overlap nor leave a gap. A
      // crossing at 2.5 starts at pixel 2, whose centre is on it; one at 5.5 ends before pixel 5.
      int a = (int)std::ceil(xs[i].first - 0.5), b = (int)std::ceil(xs[i + 1].first - 0.5);
      if (a < b) rows[(size_t)(y - minY)].push_back({a, b});
    }
  }
  return rows;
}

}  // namespace gdi

using namespace gdi;

namespace {

// Width 0 and negative widths count as one pixel, so loops over the width always run at least
// once.
int PenWidth(const Pen& pen) { return pen.log.lopnWidth.x < 1 ? 1 : pen.log.lopnWidth.x; }
// A missing pen and a PS_NULL pen are treated alike. The mask strips other flags from the style
// before the comparison.
bool NullPen(const Pen* pen) { return !pen || (pen->log.lopnStyle & PS_STYLE_MASK) == PS_NULL; }

void Span(DrawScope& scope, Pixel color, int y, int x0, int x1) {
  FillSpanColor(scope.c, color, y, x0, x1, scope.c.dc->s.rop2);
}

// A pen dot centred on (x, y), bitmap coordinates. Differs from Windows: wide pens are traced as
// round dots along the Bresenham line, so joins and ends are round, and dashes are solid beyond width 1.
void Dot(DrawScope& scope, Pixel color, int x, int y, int width) {
  if (width <= 1) {
    Span(scope, color, y, x, x + 1);
    return;
  }
  double r = width / 2.0;
  // Each row is as wide as the circle at that row's centre. Width 4 at x = 10 gives 9..11, 8..12,
  // 8..12 and 9..11 for dy from -2 to 1.
  for (int dy = -width / 2; dy < width - width / 2; ++dy) {
    double h = std::sqrt(std::max(0.0, r * r - (dy + 0.5) * (dy + 0.5)));
    int a = (int)std::lround(x - h), b = (int)std::lround(x + h);
    if (a < b) Span(scope, color, y + dy, a, b);
  }
}

// Run lengths in pixels, alternately drawn and gap, so even positions are drawn. A zero ends a
// pattern early, and the rows follow the pen styles from PS_DASH onwards.
const int kDash[4][6] = {{18, 6, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0}, {9, 6, 3, 6, 0, 0}, {9, 3, 3, 3, 3, 3}};

// Bresenham from (x0, y0) towards (x1, y1), the end point left out; bitmap coordinates.
void Line(DrawScope& scope, const Pen& pen, int x0, int y0, int x1, int y1) {
  if (NullPen(&pen)) return;
  Pixel color = ToPixel(pen.log.lopnColor);
  int width = PenWidth(pen);
  int style = (int)(pen.log.lopnStyle & PS_STYLE_MASK);
  bool dashed = width == 1 && style >= PS_DASH && style <= PS_DASHDOTDOT;
  const int* dash = dashed ? kDash[style - 1] : nullptr;
  int dashIndex = 0, dashLeft = dashed ? dash[0] : 0;
  // Along the major axis one pixel per step; the minor coordinate is the exact one rounded, halves
  // rounded towards the start, which is how Windows picks between two equally near pixels.
  int adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
  int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  // Equal end points give no steps, so nothing is plotted and the divisions by adx or ady in the
  // loop are never reached with zero.
  int steps = std::max(adx, ady);
  const DcState& s = scope.c.dc->s;
  // Leaving out the last point lets connected one-pixel segments share a corner without painting
  // it twice, which matters for raster operations such as XOR.
  for (int i = 0; i < steps; ++i) {
    int x, y;
    if (adx >= ady) {
      x = x0 + i * stepX;
      // Adding adx - 1 instead of adx makes exact halves round down. From (0, 0) to (4, 2) the
      // true y at steps 1, 2, 3 is 0.5, 1 and 1.5, and the results are 0, 1 and 1. The 64-bit
      // products keep long lines from overflowing.
      y = y0 + stepY * (int)(((int64_t)2 * i * ady + adx - 1) / (2 * (int64_t)adx));
    } else {
      y = y0 + i * stepY;
      x = x0 + stepX * (int)(((int64_t)2 * i * adx + ady - 1) / (2 * (int64_t)ady));
    }
    if (!dashed) {
      Dot(scope, color, x, y, width);
    } else {
      // Gaps are not always skipped: with an opaque background mode they are painted in the DC's
      // background colour.
      if ((dashIndex & 1) == 0)
        Span(scope, color, y, x, x + 1);
      else if (s.bkMode == OPAQUE)
        Span(scope, ToPixel(s.bk), y, x, x + 1);
      // After a run is used up the next one starts, wrapping at six entries or at the first zero:
      // 18, 6, 0 goes from the gap straight back to the 18-pixel dash.
      if (--dashLeft == 0) {
        dashIndex = (dashIndex + 1) % 6;
        if (dash[dashIndex] == 0) dashIndex = 0;
        dashLeft = dash[dashIndex];
      }
    }
  }
  // Widened by the pen width on every side because dots reach past the centre line; the extra 1
  // makes right and bottom exclusive.
  RECT r{std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width + 1,
         std::max(y0, y1) + width + 1};
  scope.Touch(r);
}

// A shape described by an inside test over its box, filled with the brush and outlined with the pen.
template <class Inside>
void Shape(DrawScope& scope, RECT box, Inside inside) {
  if (!scope.c.ok()) return;
  if (box.left > box.right) std::swap(box.left, box.right);
  if (box.top > box.bottom) std::swap(box.top, box.bottom);
  int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return;
  const DcState& s = scope.c.dc->s;
  // The mask covers the whole box rather than its clipped part, so memory and time grow with the
  // shape's full area.
  std::vector<uint8_t> mask((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask[(size_t)y * w + x] = inside(box.left + x + 0.5, box.top + y + 0.5) ? 1 : 0;
  // inner ends up as the area for the brush, and mask without inner as the outline. With no pen
  // the two stay equal and the outline pass finds nothing.
  std::vector<uint8_t> inner = mask;
  bool pen = !NullPen(s.pen.get());
  if (pen) {
    // Each round strips the pixels that have one of their four neighbours outside, and the box
    // border counts as outside. A full 5 by 5 square with a one-pixel pen keeps a 3 by 3 middle.
    for (int k = 0; k < PenWidth(*s.pen); ++k) {
      // Removals go into a copy while inner is read unchanged; working in place would let one
      // removal trigger the next and eat more than one pixel per round.
      std::vector<uint8_t> next = inner;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!inner[(size_t)y * w + x]) continue;
          auto at = [&](int xx, int yy) { return xx >= 0 && yy >= 0 && xx < w && yy < h && inner[(size_t)yy * w + xx]; };
          if (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1)) next[(size_t)y * w + x] = 0;
        }
      inner.swap(next);
    }
  }
  Pixel penColor = pen ? ToPixel(s.pen->log.lopnColor) : 0;
  for (int y = 0; y < h; ++y) {
    int by = box.top + y + scope.c.offset.y;
    // The first pass fills the inside with the brush, the second draws the outline. The two sets
    // are disjoint, so no pixel is combined twice under the raster operation.
    for (int pass = 0; pass < 2; ++pass) {
      int x = 0;
      // Pixels are gathered into runs so that each stretch takes one span call. The offset is
      // added only here; the inside test works in the caller's coordinates.
      while (x < w) {
        size_t i = (size_t)y * w + x;
        bool want = pass == 0 ? inner[i] != 0 : (mask[i] && !inner[i]);
        if (!want) {
          ++x;
          continue;
        }
        int start = x;
        while (x < w) {
          size_t j = (size_t)y * w + x;
          if (!(pass == 0 ? inner[j] != 0 : (mask[j] && !inner[j]))) break;
          ++x;
        }
        int a = box.left + start + scope.c.offset.x, b = box.left + x + scope.c.offset.x;
        if (pass == 0)
          FillSpanBrush(scope.c, *s.brush, by, a, b);
        else
          Span(scope, penColor, by, a, b);
      }
    }
  }
  scope.Touch({box.left + scope.c.offset.x, box.top + scope.c.offset.y, box.right + scope.c.offset.x,
               box.bottom + scope.c.offset.y});
}

struct EllipseTest {
  double cx, cy, a, b;
  EllipseTest(const RECT& r)
      : cx((r.left + r.right) / 2.0), cy((r.top + r.bottom) / 2.0), a(std::abs(r.right - r.left) / 2.0),
        b(std::abs(r.bottom - r.top) / 2.0) {}
  bool operator()(double x, double y) const {
    // A flat box contains no point, and returning early avoids dividing by zero.
    if (a <= 0 || b <= 0) return false;
    double u = (x - cx) / a, v = (y - cy) / b;
    return u * u + v * v <= 1.0;
  }
  // Angle on screen, counter-clockwise from the positive x axis.
  double Angle(double x, double y) const { return std::atan2(-(y - cy), x - cx); }
  // y is subtracted because it grows downwards: an angle of pi / 2 gives cy - b, the top of the
  // ellipse.
  void PointAt(double angle, double& x, double& y) const {
    x = cx + a * std::cos(angle);
    y = cy - b * std::sin(angle);
  }
};

// The counter-clockwise turn from one angle to the other, always above zero. Equal angles
// therefore mean a full turn, so identical radials select the whole ellipse; from pi / 2 to 0 is 3
// * pi / 2.
double Sweep(double from, double to) {
  double d = to - from;
  while (d <= 0) d += 2 * M_PI;
  return d;
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
  DrawScope scope(dc);
  if (!scope.c.ok()) return CLR_INVALID;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  // The clip rectangles are in bitmap coordinates, hence the offset first. A point outside all of
  // them answers CLR_INVALID rather than the pixel's colour.
  for (const RECT& r : scope.c.clip)
    if (bx >= r.left && bx < r.right && by >= r.top && by < r.bottom) {
      // A monochrome bitmap answers black or white, whatever the DC's colours.
      return ToColorRef(ReadPixel(*scope.c.bitmap, bx, by));
    }
  return CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  DrawScope scope(dc);
  if (!scope.c.ok()) return (COLORREF)-1;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  for (const RECT& r : scope.c.clip)
    if (bx >= r.left && bx < r.right && by >= r.top && by < r.bottom) {
      Pixel p = ToPixel(color);
      // A monochrome bitmap stores only black or white, chosen by the channel sum with 384 of 765
      // as the threshold: pure red sums to 255 and turns black, yellow sums to 510 and turns
      // white.
      if (scope.c.bitmap->monoDdb) {
        int lum = (int)((p >> 16) & 255) + (int)((p >> 8) & 255) + (int)(p & 255);
        p = lum >= 384 ? 0xFFFFFF : 0;
      }
      WritePixel(*scope.c.bitmap, bx, by, p);
      scope.Touch({bx, by, bx + 1, by + 1});
      // Reading back returns the colour the bitmap really holds, which can differ from the one
      // asked for.
      return ToColorRef(ReadPixel(*scope.c.bitmap, bx, by));
    }
  return (COLORREF)-1;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != (COLORREF)-1; }

BOOL LineTo(HDC dc, int x, int y) {
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  POINT& pos = scope.c.dc->s.pos;
  if (scope.c.ok() && scope.c.dc->s.pen)
    Line(scope, *scope.c.dc->s.pen, pos.x + scope.c.offset.x, pos.y + scope.c.offset.y, x + scope.c.offset.x,
         y + scope.c.offset.y);
  // The position advances even when nothing could be drawn, and is kept without the offset so that
  // it stays in the caller's coordinates.
  pos = {x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  if (!scope.c.ok()) return TRUE;
  // Segments are drawn directly, leaving the current position alone, and a dash pattern starts
  // afresh at each one.
  for (int i = 0; i + 1 < count; ++i)
    Line(scope, *scope.c.dc->s.pen, points[i].x + scope.c.offset.x, points[i].y + scope.c.offset.y,
         points[i + 1].x + scope.c.offset.x, points[i + 1].y + scope.c.offset.y);
  return TRUE;
}

// Each step is a full LineTo, so the position follows along; when one fails, the segments before
// it stay drawn and the position stays at the last point reached.
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count) {
  if (!points) return FALSE;
  for (DWORD i = 0; i < count; ++i)
    if (!LineTo(dc, points[i].x, points[i].y)) return FALSE;
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  if (!scope.c.ok()) return TRUE;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const DcState& s = scope.c.dc->s;
  int ox = scope.c.offset.x, oy = scope.c.offset.y;
  if (NullPen(s.pen.get())) {
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    for (int y = top; y < bottom - 1; ++y) FillSpanBrush(scope.c, *s.brush, y + oy, left + ox, right - 1 + ox);
  } else {
    int pw = PenWidth(*s.pen);
    Pixel pen = ToPixel(s.pen->log.lopnColor);
    for (int y = top; y < bottom; ++y) {
      // For a box 0, 0, 10, 6 and pen width 2, rows 0, 1, 4 and 5 are all pen; rows 2 and 3 are
      // pen 0..2, brush 2..8 and pen 8..10.
      if (y < top + pw || y >= bottom - pw) {
        Span(scope, pen, y + oy, left + ox, right + ox);
      } else {
        Span(scope, pen, y + oy, left + ox, std::min(right, left + pw) + ox);
        FillSpanBrush(scope.c, *s.brush, y + oy, left + pw + ox, right - pw + ox);
        Span(scope, pen, y + oy, std::max(left, right - pw) + ox, right + ox);
      }
    }
  }
  scope.Touch({left + ox, top + oy, right + ox, bottom + oy});
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  RECT box{left, top, right, bottom};
  EllipseTest e(box);
  Shape(scope, box, e);
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  RECT box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // The corner size is limited to the box, so a width of 30 on a box 20 wide gives rx = 10. This
  // also keeps the lower limit of each clamp below from passing the upper one.
  double rx = std::min(std::abs(width), (int)(box.right - box.left)) / 2.0;
  double ry = std::min(std::abs(height), (int)(box.bottom - box.top)) / 2.0;
  Shape(scope, box, [&](double x, double y) {
    // Clamping finds the nearest point of the inner rectangle spanned by the corner centres.
    // Beside a straight side one of u and v is zero, so the ellipse test only cuts pixels in the
    // corners.
    double cx = std::clamp(x, box.left + rx, box.right - rx), cy = std::clamp(y, box.top + ry, box.bottom - ry);
    if (rx <= 0 || ry <= 0) return true;
    double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
  });
  return TRUE;
}

namespace {
BOOL Segment(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4, bool pie) {
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  RECT box{left, top, right, bottom};
  EllipseTest e(box);
  // The two points only give directions from the centre; they need not lie on the ellipse.
  double from = e.Angle(x3, y3), to = e.Angle(x4, y4);
  double sweep = Sweep(from, to);
  double sx, sy, ex, ey, mx, my;
  e.PointAt(from, sx, sy);
  e.PointAt(to, ex, ey);
  e.PointAt(from + sweep / 2, mx, my);
  // The sign tells on which side of the line between the two arc ends a point lies. The middle of
  // the arc fixes the wanted side, since a chord may keep either the larger or the smaller part.
  auto side = [&](double x, double y) { return (ex - sx) * (y - sy) - (ey - sy) * (x - sx); };
  double arcSide = side(mx, my);
  Shape(scope, box, [&](double x, double y) {
    if (!e(x, y)) return false;
    // The centre has no direction of its own, so it is admitted explicitly.
    if (pie) return Sweep(from, e.Angle(x, y)) <= sweep || (x == e.cx && y == e.cy);
    return side(x, y) * arcSide >= 0;
  });
  return TRUE;
}
}  // namespace

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return Segment(dc, left, top, right, bottom, x3, y3, x4, y4, false);
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  return Segment(dc, left, top, right, bottom, x3, y3, x4, y4, true);
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4) {
  // The arc is the pen-coloured rim of the pie's ellipse between the two radials.
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  auto d = scope.c.dc;
  std::shared_ptr<Brush> brush = d->s.brush;
  // Shape takes its brush and pen from the DC, so both are replaced for the call and put back at
  // the end. Nothing may return in between, or the DC would keep the substitutes.
  d->s.brush = std::static_pointer_cast<Brush>(Stock(NULL_BRUSH));
  RECT box{left, top, right, bottom};
  EllipseTest e(box);
  double from = e.Angle(x3, y3), sweep = Sweep(from, e.Angle(x4, y4));
  EllipseTest inner(RECT{left + PenWidth(*d->s.pen), top + PenWidth(*d->s.pen), right - PenWidth(*d->s.pen),
                         bottom - PenWidth(*d->s.pen)});
  std::shared_ptr<Pen> pen = d->s.pen;
  if (!NullPen(pen.get())) {
    // With a null pen Shape does no outlining and fills the whole accepted area, so the rim is
    // painted by a solid brush in the pen's colour.
    d->s.pen = std::static_pointer_cast<Pen>(Stock(NULL_PEN));
    auto solid = std::make_shared<Brush>();
    solid->log.lbStyle = BS_SOLID;
    solid->log.lbColor = pen->log.lopnColor;
    d->s.brush = solid;
    Shape(scope, box, [&](double x, double y) {
      return e(x, y) && !inner(x, y) && Sweep(from, e.Angle(x, y)) <= sweep;
    });
  }
  d->s.pen = pen;
  d->s.brush = brush;
  return TRUE;
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  if (!points || !counts || polygons <= 0) return FALSE;
  // At least two points each keeps the modulo by n valid and guarantees that points[0] exists for
  // the bounds. One short polygon rejects the whole call before anything is drawn.
  for (int k = 0; k < polygons; ++k)
    if (counts[k] < 2) return FALSE;
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  if (!scope.c.ok()) return TRUE;
  const DcState& s = scope.c.dc->s;
  int top = 0;
  RowSpans rows = PolygonSpans(points, counts, polygons, s.polyFill, top);
  int ox = scope.c.offset.x, oy = scope.c.offset.y;
  // The fill comes first so that the outlines drawn below end up on top of it.
  for (size_t i = 0; i < rows.size(); ++i)
    for (auto& sp : rows[i]) FillSpanBrush(scope.c, *s.brush, top + (int)i + oy, sp.first + ox, sp.second + ox);
  const POINT* p = points;
  LONG minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
      minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
      // The index wraps to the first point, which closes each polygon without the caller repeating
      // it.
      Line(scope, *s.pen, p[i].x + ox, p[i].y + oy, p[(i + 1) % n].x + ox, p[(i + 1) % n].y + oy);
    }
    p += n;
  }
  scope.Touch({minX + ox, minY + oy, maxX + ox + 1, maxY + oy + 1});
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) { return PolyPolygon(dc, points, &count, 1); }

int FillRect(HDC dc, const RECT* rect, HBRUSH handle) {
  auto brush = FindAs<Brush>(handle, OBJ_BRUSH);
  if (!rect || !brush) return 0;
  DrawScope scope(dc);
  if (!scope.valid) return 0;
  if (!scope.c.ok()) return 1;
  int ox = scope.c.offset.x, oy = scope.c.offset.y;
  int rop2 = scope.c.dc->s.rop2;
  // The fill goes through the DC's raster operation, so it is changed for the loop and restored
  // right after.
  scope.c.dc->s.rop2 = R2_COPYPEN;  // FillRect always paints
  for (int y = rect->top; y < rect->bottom; ++y) FillSpanBrush(scope.c, *brush, y + oy, rect->left + ox, rect->right + ox);
  scope.c.dc->s.rop2 = rop2;
  scope.Touch({rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy});
  return 1;
}

int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  if (!r || r->right <= r->left || r->bottom <= r->top) return 0;
  // The four one-pixel strips overlap at the corners. Painting those twice changes nothing,
  // because FillRect copies the brush whatever the DC's raster operation.
  RECT sides[4] = {{r->left, r->top, r->right, r->top + 1},
                   {r->left, r->bottom - 1, r->right, r->bottom},
                   {r->left, r->top, r->left + 1, r->bottom},
                   {r->right - 1, r->top, r->right, r->bottom}};
  for (const RECT& s : sides)
    if (!FillRect(dc, &s, brush)) return 0;
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  return r ? PatBlt(dc, r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT) : FALSE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  auto r = FindAs<Region>(region, OBJ_REGION);
  // Checking the brush here makes a bad handle fail even for an empty region, where the loop would
  // never reach FillRect.
  if (!r || !FindAs<Brush>(brush, OBJ_BRUSH)) return FALSE;
  for (const RECT& q : r->data.rects)
    if (!FillRect(dc, &q, brush)) return FALSE;
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  auto d = FindDc(dc);
  // The brush object's address serves as its handle, so FillRgn must be able to look it up;
  // otherwise the result is FALSE.
  return d ? FillRgn(dc, region, (HBRUSH)d->s.brush.get()) : FALSE;
}
