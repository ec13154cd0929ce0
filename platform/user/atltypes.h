// MFC's value types CPoint, CSize and CRect: the Win32 structures with their usual helpers.
#pragma once

#include "platform/base/windef.h"

// Adds constructors, comparison and small arithmetic to the Win32 structures POINT, SIZE and RECT,
// without any data of its own. Each class derives from its structure and converts from it, so
// plain and wrapped values mix freely in calls. The methods work straight on the inherited fields,
// and edges are neither sorted nor checked.
class CPoint : public POINT {
 public:
  CPoint() { x = 0; y = 0; }
  CPoint(int px, int py) { x = px; y = py; }
  CPoint(POINT p) { x = p.x; y = p.y; }
  // Explicit, so that a stray integer is not taken for a position. The macros read signed 16-bit
  // halves, which keeps coordinates left of or above the origin negative.
  explicit CPoint(LPARAM lParam) { x = GET_X_LPARAM(lParam); y = GET_Y_LPARAM(lParam); }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
  bool operator!=(const POINT& p) const { return !(*this == p); }
  CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
  CPoint operator-(const POINT& p) const { return CPoint(x - p.x, y - p.y); }
};

class CSize : public SIZE {
 public:
  CSize() { cx = 0; cy = 0; }
  CSize(int w, int h) { cx = w; cy = h; }
  CSize(SIZE s) { cx = s.cx; cy = s.cy; }
  bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
};

// Right and bottom are exclusive, as in RECT.
class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // Exclusive edges make this a plain sum: point (10, 20) with size 30 by 40 gives right 40,
  // bottom 60.
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Division rounds towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Swapped edges count as empty too.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  // Both sides move, so the width grows by twice dx: 10 to 20 inflated by 2 becomes 8 to 22.
  void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  bool operator==(const RECT& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  // Points at this object itself, so a callee's writes land in it.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

// Plain RECT helpers as USER has them.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL CopyRect(LPRECT dest, const RECT* source);
BOOL EqualRect(const RECT* a, const RECT* b);
// FALSE (and an empty result) when they do not overlap.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
// The bounding rectangle; an empty rectangle does not count.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
