// The main window's sizing, edge scrolling and caption hit testing, as tables.
#include "app/shell_layout.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the shell's layout functions on plain numbers, without a window: fitting the main window
// to a work area, stepping the view when the mouse nears an edge, and placing and hit testing the
// caption. HeldMouse feeds each scroll position back into the next move, so drift and clamping
// show. Scroll positions run from 0 down to minus the range, and a range is the part of 984 x 628
// that the fitted window leaves out.
RECT Sized(int x, int y) { return RECT{x, y, x + kClientWidth, y + kClientHeight}; }

TEST(WindowSizing, AgainstTheWorkArea) {
  struct Case {
    const char* name;
    RECT window, work;
    RECT expected;
    int rangeX, rangeY;
  } const cases[] = {
      {"1280 x 1024: stays where it is, nothing scrolls", Sized(148, 198), {0, 0, 1280, 1024}, Sized(148, 198), 0, 0},
      {"exactly the work area", Sized(0, 0), {0, 0, 984, 628}, Sized(0, 0), 0, 0},
      {"1024 x 738, hanging over the bottom: the corner, 980 x 626",
       Sized(20, 150),
       {0, 0, 1024, 738},
       {0, 0, 980, 626},
       4,
       2},
      {"800 x 600: the whole work area", Sized(0, 0), {0, 0, 800, 600}, {0, 0, 800, 600}, 184, 28},
      {"narrow but high: the height is cut to 626", Sized(0, 0), {0, 0, 900, 1000}, {0, 0, 900, 626}, 84, 2},
      {"984 wide exactly is not cut", Sized(0, 0), {0, 0, 984, 600}, {0, 0, 984, 600}, 0, 28},
      {"a work area that leaves the top for a panel", Sized(0, 0), {0, 30, 1280, 1024}, {0, 0, 980, 626}, 4, 2},
  };
  for (const Case& c : cases) {
    // A window wholly inside the work area comes back unchanged. Otherwise it goes to 0, 0, even
    // where the work area begins at y 30, and the ranges are what was cut: for 900 x 1000, 984 -
    // 900 = 84 and 628 - 626 = 2.
    MainWindowFit fit = FitMainWindow(c.window, c.work);
    EXPECT_EQ(fit.window.left, c.expected.left) << c.name;
    EXPECT_EQ(fit.window.top, c.expected.top) << c.name;
    EXPECT_EQ(fit.window.right, c.expected.right) << c.name;
    EXPECT_EQ(fit.window.bottom, c.expected.bottom) << c.name;
    EXPECT_EQ(fit.rangeX, c.rangeX) << c.name;
    EXPECT_EQ(fit.rangeY, c.rangeY) << c.name;
  }
}

// The rows fit an edge zone of 150 pixels with one pixel of step per 30 pixels of depth, in
// integer division: at 29, (150 - 29) / 30 = 4, and at 859 of 980, (830 - 859) / 30 = 0. A range
// of 0 gives no step, but a step is not limited to the range: the last row gives 4 against a range
// of 2.
TEST(EdgeScrolling, StepsGrowTowardTheEdgeAndTruncateTowardZero) {
  struct Case {
    int p, extent, range, expected;
  } const cases[] = {
      {0, 980, 4, 5},      {29, 980, 4, 4},     {120, 980, 4, 1},    {121, 980, 4, 0},
      {149, 980, 4, 0},    {150, 980, 4, 0},    {500, 980, 4, 0},    {830, 980, 4, 0},
      {859, 980, 4, 0},    {860, 980, 4, -1},   {970, 980, 4, -4},   {979, 980, 4, -4},
      {980, 980, 4, -5},   {0, 980, 0, 0},      {979, 980, 0, 0},    {10, 626, 2, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EdgeScrollStep(c.p, c.extent, c.range), c.expected) << c.p << " of " << c.extent;
  }
}

// The mouse held still near an edge of the screen: each move comes at the view point under it,
// which changes as the view moves.
std::vector<int> HeldMouse(int screenX, POINT start, SIZE client, SIZE range, int moves) {
  std::vector<int> positions;
  POINT at = start;
  for (int i = 0; i < moves; ++i) {
    // A view at -4 under a mouse at 970 passes 974. The y of 300 lies outside the vertical edge
    // zones of the client heights used here, so only x moves.
    at = NextScrollPosition(at, screenX - at.x, 300, client, range);
    positions.push_back(at.x);
  }
  return positions;
}

TEST(EdgeScrolling, AHeldMouseScrollsUntilTheRangeIsUsedUp) {
  // 1024 x 738: range 4, ten pixels from the right edge; one move uses it up.
  std::vector<int> small = HeldMouse(970, POINT{0, 0}, SIZE{980, 626}, SIZE{4, 2}, 3);
  EXPECT_EQ(small, (std::vector<int>{-4, -4, -4}));
  // 800 x 600: range 184, four pixels a move, 46 moves.
  std::vector<int> wide = HeldMouse(790, POINT{0, 0}, SIZE{800, 600}, SIZE{184, 28}, 50);
  // The step stays at 4 only if the view's offset is taken off the point again: (650 - 790) / 30 =
  // -4. The raw view point would reach 802 at the fourth move and give -5.
  for (int i = 0; i < 46; ++i) EXPECT_EQ(wide[i], -4 * (i + 1)) << i;
  for (int i = 46; i < 50; ++i) EXPECT_EQ(wide[i], -184) << i;
  // Back at the left edge the view comes back right, clamped at 0.
  std::vector<int> back = HeldMouse(10, POINT{-6, 0}, SIZE{800, 600}, SIZE{184, 28}, 3);
  EXPECT_EQ(back, (std::vector<int>{-2, 0, 0}));
}

TEST(EdgeScrolling, NothingScrollsWithoutARangeOrAwayFromTheEdges) {
  struct Case {
    const char* name;
    POINT current;
    int x, y;
    SIZE range;
    POINT expected;
  } const cases[] = {
      {"no range at the edge", {0, 0}, 975, 595, {0, 0}, {0, 0}},
      {"the middle", {-50, 0}, 450, 300, {184, 28}, {-50, 0}},
      {"down near the bottom", {0, 0}, 400, 590, {184, 28}, {0, -4}},
      {"both at once in the corner", {0, 0}, 795, 595, {184, 28}, {-4, -4}},
      {"the vertical range alone", {0, -26}, 400, 600, {0, 28}, {0, -28}},
  };
  for (const Case& c : cases) {
    // In the last row the view stands at -26, so y 600 is 574 in the client; the step of -4 would
    // give -30, which is clamped to -28.
    POINT p = NextScrollPosition(c.current, c.x, c.y, SIZE{800, 600}, c.range);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
  }
}

TEST(CaptionLayoutTest, ButtonsHangFromTheRightEdge) {
  CaptionLayout l = LayoutCaption(RECT{0, 0, 984, 628});
  EXPECT_EQ(l.icon.left, 6);
  EXPECT_EQ(l.icon.top, 5);
  EXPECT_EQ(l.icon.right, 22);
  EXPECT_EQ(l.icon.bottom, 20);
  EXPECT_EQ(l.close.left, 963);
  EXPECT_EQ(l.close.right, 979);
  EXPECT_EQ(l.middle.left, 945);
  EXPECT_EQ(l.middle.right, 961);
  EXPECT_EQ(l.minimize.left, 929);
  EXPECT_EQ(l.minimize.right, 945);
  for (const RECT& r : {l.close, l.middle, l.minimize}) {
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.bottom, 20);
  }
}

TEST(CaptionLayoutTest, HitTest) {
  CaptionLayout l = LayoutCaption(RECT{0, 0, 984, 628});
  struct Case {
    const char* name;
    POINT p;
    LRESULT expected;
  } const cases[] = {
      {"icon", {6, 5}, HTMENU},
      {"icon's last pixel", {21, 19}, HTMENU},
      {"just right of the icon", {22, 10}, HTCAPTION},
      {"close", {970, 12}, HTCLIENT},
      {"middle", {950, 12}, HTCLIENT},
      {"minimise", {930, 12}, HTCLIENT},
      {"between middle and close", {962, 12}, HTCAPTION},
      {"under the buttons", {970, 20}, HTCAPTION},
      {"the strip", {500, 12}, HTCAPTION},
      {"the top border", {0, 0}, HTCAPTION},
      {"last row of the strip", {500, 24}, HTCAPTION},
      {"below the strip", {500, 25}, kDefaultHitTest},
      {"the view", {500, 300}, kDefaultHitTest},
  };
  // Right and bottom edges are exclusive: 21, 19 is still the icon, 22, 10 is not. The buttons
  // answer HTCLIENT so that their clicks arrive as client mouse messages, while HTCAPTION lets the
  // system drag the window.
  for (const Case& c : cases) EXPECT_EQ(CaptionHitTest(l, c.p), c.expected) << c.name;
  // Zeroed rectangles hold no point, not even 0, 0, so the answer falls through to the strip.
  CaptionLayout none{};
  EXPECT_EQ(CaptionHitTest(none, POINT{0, 0}), HTCAPTION) << "before the first paint there are no buttons";
}

}  // namespace
