// The caption tooltip: its state machine as sequences of events, and its window over a small owner.
#include "app/caption_tip.h"
#include "platform/user/inject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The first four kinds are mouse messages passed to Relay; the last two stand for the timers
// running out, so the sequences need no real waiting.
enum Kind { kMove, kPress, kRelease, kOff, kShowDelay, kDisplayTime };

// kind and tool are the input; actions, current and pending are what must hold after it. A tool of
// -1 means that the mouse is over no button.
struct Step {
  Kind kind;
  int tool;
  unsigned actions;
  int current;
  BOOL pending;
};

// The full set of actions for ending a tip: both timers stopped and the window hidden, whether or
// not it was showing.
constexpr unsigned kHideAll = kTipKillShowTimer | kTipKillHideTimer | kTipHide;

// Turns one step into the matching call on the state and returns the action bits. kOff relays -1
// whatever the step's tool says, and the two timer kinds do not use the tool.
unsigned Feed(CaptionTipState& s, const Step& step) {
  switch (step.kind) {
    case kMove: return s.Relay(WM_MOUSEMOVE, step.tool);
    case kPress: return s.Relay(WM_LBUTTONDOWN, step.tool);
    case kRelease: return s.Relay(WM_LBUTTONUP, step.tool);
    case kOff: return s.Relay(WM_MOUSEMOVE, -1);
    case kShowDelay: return s.ShowDelayOver();
    case kDisplayTime: return s.DisplayTimeOver();
  }
  return 0;
}

TEST(CaptionTipStates, Sequences) {
  // Entering button 0 from idle: the text is prepared and the delay started, but nothing is shown
  // yet, hence pending.
  const Step enter0{kMove, 0, kTipPrepare | kTipKillHideTimer | kTipStartShowTimer, 0, TRUE};
  // The delay has run out: the tip shows, the display timer starts and pending ends, while button
  // 0 stays current.
  const Step shown0{kShowDelay, 0, kTipKillShowTimer | kTipKillHideTimer | kTipShow | kTipStartHideTimer, 0, FALSE};
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } const cases[] = {
      {"resting on a button: pending, showing, expired, and it stays away",
       {enter0,
        {kMove, 0, 0, 0, TRUE},
        shown0,
        {kMove, 0, 0, 0, FALSE},
        {kDisplayTime, 0, kHideAll, 0, FALSE},
        {kMove, 0, 0, 0, FALSE}}},
      {"from one button to the other while shown: at once",
       {enter0, shown0, {kMove, 1, kTipPrepare | kTipKillShowTimer | kTipStartHideTimer | kTipShow, 1, FALSE}}},
      {"expired, then the other button: at once",
       {enter0,
        shown0,
        {kDisplayTime, 0, kHideAll, 0, FALSE},
        {kMove, 1, kTipPrepare | kTipKillShowTimer | kTipStartHideTimer | kTipShow, 1, FALSE}}},
      {"leaving the buttons makes it idle; coming back waits again",
       {enter0, shown0, {kDisplayTime, 0, kHideAll, 0, FALSE}, {kOff, -1, kHideAll, -1, FALSE}, enter0}},
      {"a click hides it while shown", {enter0, shown0, {kPress, 0, kHideAll, -1, FALSE}}},
      {"a click cancels the delay", {enter0, {kRelease, 0, kHideAll, -1, FALSE}}},
      {"a click over a button from idle", {{kPress, 1, kTipPrepare | kHideAll, -1, FALSE}}},
      {"the other button while pending is prepared but waits for the first delay",
       {enter0, {kMove, 1, kTipPrepare, 0, TRUE}, shown0}},
      {"moves off the buttons when idle only hide", {{kOff, -1, kHideAll, -1, FALSE}}},
  };
  // Each case starts from a fresh state, but its steps build on one another, so after one failed
  // step the later failures of that case may only be consequences.
  for (const Case& c : cases) {
    CaptionTipState s;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      EXPECT_EQ(Feed(s, step), step.actions) << c.name << ", step " << i;
      EXPECT_EQ(s.m_nCurrent, step.current) << c.name << ", step " << i;
      EXPECT_EQ(s.m_bPending, step.pending) << c.name << ", step " << i;
    }
  }
}

// The two lists fix which messages reach the state machine: client moves and single presses or
// releases of the three buttons count, while double clicks, non-client, key, timer and wheel
// messages do not.
TEST(CaptionTipStates, OnlyClientMovesAndButtonsCount) {
  for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN,
                 WM_MBUTTONUP}) {
    EXPECT_TRUE(IsTipMessage(m)) << m;
  }
  for (UINT m : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_KEYDOWN,
                 WM_TIMER, WM_MOUSEWHEEL}) {
    EXPECT_FALSE(IsTipMessage(m)) << m;
  }
}

// ---- The window --------------------------------------------------------------------------------

class Owner : public CWnd {};

// The owner stands away from the screen's origin, and by different amounts in x and y, so mixing
// up window and screen coordinates or the two axes would fail the position checks.
constexpr int kOwnerX = 100, kOwnerY = 120;
// Both rectangles are in the owner's window coordinates. There is a gap between them from x 286 to
// 300, and y 20 and below lies outside both.
const RECT kClose{300, 6, 316, 20};
const RECT kMinimise{270, 6, 286, 20};

class CaptionTipWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE,
                               CRect(kOwnerX, kOwnerY, kOwnerX + 330, kOwnerY + 200), nullptr, 0));
    ASSERT_TRUE(tip.Create(&owner));
    tip.AddTool("閉じる", kClose, 100);
    tip.AddTool("最小化", kMinimise, 101);
  }
  // The tip goes first, while its owner still exists.
  void TearDown() override {
    tip.DestroyWindow();
    owner.DestroyWindow();
  }
  // A message as the owner's queue would deliver it, with the cursor at the window point (x, y).
  void Relay(UINT message, int x, int y) {
    // The real cursor, the screen point and lParam all name the same spot. The owner is a popup
    // without a border, so its window and client coordinates agree.
    SetCursorPos(kOwnerX + x, kOwnerY + y);
    MSG msg{};
    msg.hwnd = owner.m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(x, y);
    msg.pt = POINT{kOwnerX + x, kOwnerY + y};
    tip.RelayEvent(&msg);
  }
  // 1003 is the label inside the tip that carries the button's name.
  CString Text() {
    CString text;
    tip.GetDlgItem(1003)->GetWindowText(text);
    return text;
  }
  CRect Place() {
    CRect r;
    tip.GetWindowRect(&r);
    return r;
  }
  Owner owner;
  CCaptionTip tip;
};

TEST_F(CaptionTipWindow, RestingOnTheCloseButtonShowsItsNameBelowTheCursorThenHidesIt) {
  Relay(WM_MOUSEMOVE, 305, 10);
  // This second move falls one pixel away on the same button; the checks below expect the tip at
  // the first point, (305, 10).
  Relay(WM_MOUSEMOVE, 306, 11);
  EXPECT_FALSE(tip.IsWindowVisible()) << "the delay runs";
  EXPECT_STREQ(Text(), "閉じる");
  // Two waits of 0.8 s put the checks at about 0.8 s and 1.6 s, on either side of the 1.2 s delay
  // with room for slow timers.
  PumpMessagesFor(800);
  EXPECT_FALSE(tip.IsWindowVisible()) << "0.8 s is too early";
  PumpMessagesFor(800);
  ASSERT_TRUE(tip.IsWindowVisible()) << "1.2 s after the mouse came";
  CRect r = Place();
  EXPECT_EQ(r.top, kOwnerY + 10 + 20) << "20 pixels below where the mouse entered";
  // The tip is 10 pixels wider than its text, and its left edge lies half the text width left of
  // the cursor. A text 40 wide gives a tip 50 wide, starting at 405 - 20 = 385.
  int textWidth = r.Width() - 10;
  EXPECT_GT(textWidth, 20);
  EXPECT_EQ(r.left, kOwnerX + 305 - textWidth / 2) << "centred on that point";
  EXPECT_GT(r.Height(), 4 + 8);
  CRect label;
  tip.GetDlgItem(1003)->GetWindowRect(&label);
  tip.ScreenToClient(&label);
  EXPECT_EQ(label, CRect(0, 1, r.Width(), 1 + r.Height())) << "the label at (0, 1), as large as the tip";
  // The tip came up at about 1.2 s and is due to go at 4.2 s; the checks fall at about 4.1 s and
  // 5.1 s.
  PumpMessagesFor(2500);
  EXPECT_TRUE(tip.IsWindowVisible()) << "shown for 3 seconds";
  PumpMessagesFor(1000);
  EXPECT_FALSE(tip.IsWindowVisible());
  Relay(WM_MOUSEMOVE, 307, 10);
  PumpMessagesFor(1500);
  EXPECT_FALSE(tip.IsWindowVisible()) << "it does not come back over the same button";
}

TEST_F(CaptionTipWindow, TheOtherButtonReplacesItAtOnceAndAClickOrTheViewHideIt) {
  Relay(WM_MOUSEMOVE, 305, 10);
  PumpMessagesFor(1500);
  ASSERT_TRUE(tip.IsWindowVisible());
  Relay(WM_MOUSEMOVE, 275, 12);
  EXPECT_TRUE(tip.IsWindowVisible()) << "no delay from one button to the other";
  EXPECT_STREQ(Text(), "最小化");
  EXPECT_EQ(Place().top, kOwnerY + 12 + 20);
  // The same placement rule solved for the cursor: the left edge plus half the text width must
  // give x 375.
  EXPECT_EQ(Place().left + (Place().Width() - 10) / 2, kOwnerX + 275) << "at the new cursor position";
  Relay(WM_LBUTTONDOWN, 275, 12);
  EXPECT_FALSE(tip.IsWindowVisible()) << "a click hides it";

  // The click left no current button, so this counts as a new entry and waits the full delay
  // again.
  Relay(WM_MOUSEMOVE, 305, 10);
  PumpMessagesFor(1500);
  ASSERT_TRUE(tip.IsWindowVisible());
  // y 26 is under the button's lower edge at 20, though x is still within it.
  Relay(WM_MOUSEMOVE, 305, 26);
  EXPECT_FALSE(tip.IsWindowVisible()) << "the view below the caption";
  Relay(WM_MOUSEMOVE, 305, 10);
  // The mouse leaves after 0.6 s, and the further 1 s goes past the 1.2 s mark, so a delay left
  // running would have shown the tip by then.
  PumpMessagesFor(600);
  Relay(WM_MOUSEMOVE, 200, 10);
  PumpMessagesFor(1000);
  EXPECT_FALSE(tip.IsWindowVisible()) << "leaving the buttons stops the delay";
}

TEST_F(CaptionTipWindow, DoubleClicksAndOtherMessagesAreIgnored) {
  Relay(WM_MOUSEMOVE, 305, 10);
  PumpMessagesFor(1500);
  ASSERT_TRUE(tip.IsWindowVisible());
  Relay(WM_LBUTTONDBLCLK, 305, 10);
  Relay(WM_KEYDOWN, 305, 10);
  // At about 1.5 s the tip is well within its 3 seconds, so only the two relayed messages could
  // have hidden it.
  EXPECT_TRUE(tip.IsWindowVisible());
}

}  // namespace
