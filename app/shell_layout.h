// The main window's arithmetic: its size against the work area, the edge scrolling of the view and
// the caption's buttons with their hit test. Pure functions, so they can be checked without a window.
#pragma once

#include "platform/base/windef.h"

// The view is 980 x 600; the client area adds 2-pixel borders at the sides and bottom and the
// 26-pixel caption strip on top.
constexpr int kViewWidth = 980;
constexpr int kViewHeight = 600;
constexpr int kClientWidth = kViewWidth + 2 + 2;
constexpr int kClientHeight = kViewHeight + 26 + 2;
constexpr int kCaptionHeight = 26;
// Mouse positions closer than this to an edge scroll the view.
constexpr int kScrollMargin = 150;

// Where the borderless main window goes and how far the view can scroll inside the frame.
struct MainWindowFit {
  RECT window;   // screen rectangle; window and client area coincide
  int rangeX;
  int rangeY;
};

// `window` is the window after it was given its 984 x 628 client area at its own place.
MainWindowFit FitMainWindow(const RECT& window, const RECT& workArea);

// One coordinate's scroll step for a visible position p inside a client extent: 0 without a range,
// else up to 5 pixels, larger nearer the edge, positive near the left (top) edge.
int EdgeScrollStep(int p, int extent, int range);

// The view's next position (0 or negative, never below minus the range) for a mouse move at view
// coordinates (x, y); equal to `current` when nothing scrolls.
POINT NextScrollPosition(POINT current, int x, int y, SIZE client, SIZE range);

// The caption's icon and three buttons in window coordinates, for the client rectangle.
struct CaptionLayout {
  RECT icon;
  RECT close;
  RECT middle;
  RECT minimize;
};
CaptionLayout LayoutCaption(const RECT& client);

// The hit-test answer for a window point: HTMENU over the icon, HTCLIENT over the buttons, HTCAPTION
// on the rest of the strip, and kDefaultHitTest below it (the window's default answer applies).
constexpr LRESULT kDefaultHitTest = -100;
LRESULT CaptionHitTest(const CaptionLayout& layout, POINT point);
