// The main window's sizing, edge scrolling and caption layout.
#include "app/shell_layout.h"

#include "platform/user/winuser.h"

#include <algorithm>

namespace {

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

MainWindowFit FitMainWindow(const RECT& window, const RECT& workArea) {
  MainWindowFit fit{window, 0, 0};
  if (Inside(window, workArea)) return fit;
  // Too large for the screen: the window takes the whole work area from the screen's corner. A
  // client area larger than the view's share is cut to 980 x 626, which leaves a small range.
  int width = workArea.right - workArea.left;
  int height = workArea.bottom - workArea.top;
  if (width > kClientWidth) width = kViewWidth;
  if (height > kClientHeight) height = kClientHeight - 2;
  fit.window = RECT{0, 0, width, height};
  fit.rangeX = std::max(0, kClientWidth - width);
  fit.rangeY = std::max(0, kClientHeight - height);
  return fit;
}

int EdgeScrollStep(int p, int extent, int range) {
  if (range == 0) return 0;
  if (p < kScrollMargin) return (kScrollMargin - p) / 30;
  if (p > extent - kScrollMargin) return (extent - p - kScrollMargin) / 30;
  return 0;
}

POINT NextScrollPosition(POINT current, int x, int y, SIZE client, SIZE range) {
  int dx = EdgeScrollStep(x + current.x, client.cx, range.cx);
  int dy = EdgeScrollStep(y + current.y, client.cy, range.cy);
  if (dx == 0 && dy == 0) return current;
  return POINT{std::clamp(current.x + dx, -range.cx, 0), std::clamp(current.y + dy, -range.cy, 0)};
}

CaptionLayout LayoutCaption(const RECT& client) {
  CaptionLayout l;
  l.icon = RECT{6, 5, 22, 20};
  l.close = RECT{client.right - 21, 6, client.right - 5, 20};
  l.middle = RECT{client.right - 39, 6, client.right - 23, 20};
  l.minimize = RECT{client.right - 55, 6, client.right - 39, 20};
  return l;
}

LRESULT CaptionHitTest(const CaptionLayout& layout, POINT point) {
  if (Contains(layout.icon, point)) return HTMENU;
  if (Contains(layout.close, point) || Contains(layout.middle, point) || Contains(layout.minimize, point)) {
    return HTCLIENT;
  }
  if (point.y >= 25) return kDefaultHitTest;
  return HTCAPTION;
}
