// Windows headless: mouse routing by hit testing, caption drags, timers, repainting, window DCs
// drawn from another thread, the desktop picture, cursors, threads and the shell's refusals.
#include "tests/platform/user/user_fixture.h"

#include "platform/base/files.h"
#include "platform/base/kernel.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// The 1024 x 768 screen checked here is what other tests in the file count on, such as the one
// reading the desktop DC's width.
TEST(Display, TheDummyDriverAskedForCountsAsADisplay) {
  EXPECT_TRUE(HasDisplay());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_GT(work.right - work.left, 0);
}

// Run in a child process with no display at all (see below): SDL falls back to its offscreen
// driver, which must count as no display.
TEST(Display, NoDisplayMeansNoWindows) {
  // The variable is set by the command line the next test builds. In an ordinary run there is a
  // display, and the expectations below would fail.
  if (!std::getenv("HOTARUBI_TEST_NO_DISPLAY")) GTEST_SKIP() << "only in the child process";
  EXPECT_FALSE(HasDisplay());
  CWnd wnd;
  EXPECT_FALSE(wnd.CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
  // 0 is no button's id, so a caller can tell that nobody was asked. It also has to return at
  // once, as nobody could answer a box here.
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_YESNO), 0);
}

TEST(Display, WithoutADisplayTheFallbackDriverIsNotTaken) {
  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileName(nullptr, self, sizeof self), 0u);
  // The name the Windows-style call returns is turned into a host path before the shell gets it.
  std::optional<std::string> path = SystemPath(self);
  ASSERT_TRUE(path);
  // Starts this same program again, limited to the test above. Both display variables are removed
  // and the driver choice is emptied, so SDL has to pick a driver by itself. The path is quoted to
  // survive spaces.
  std::string command = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY HOTARUBI_TEST_NO_DISPLAY=1 SDL_VIDEODRIVER= '" +
                        *path + "' --gtest_filter=Display.NoDisplayMeansNoWindows > /dev/null 2>&1";
  // The child exits with 0 when none of its expectations failed.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(Display, AnOverriddenDisplayIsWhatTheProgramSees) {
  // The work area is 30 pixels shorter than the screen, so mixing the two up would show.
  RECT screen{0, 0, 1000, 768}, work{0, 0, 1000, 738};
  OverrideDisplay(&screen, &work);
  RECT got{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &got, 0);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1000);
  EXPECT_EQ(got.bottom, 738);
  // Null puts the real display back. The override is shared by the whole process, so tests that
  // run later depend on this.
  OverrideDisplay(nullptr, nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

struct ClickCase {
  const char* name;
  int x, y;          // in the top-level window
  int target;        // 0 the top-level window, 1 child A, 2 child B, 3 grandchild of B
  int cx, cy;        // expected client coordinates
};

// The expected coordinates are the click less each origin on the way down. For the grandchild, x
// is 165 - 150 - 10 = 5 and y is 95 - 20 - 70 = 5. Child A covers x 10 to 109, so 110 already
// belongs to the parent.
TEST(MouseRouting, AClickArrivesInTheWindowUnderItInItsClientCoordinates) {
  const ClickCase cases[] = {
      {"child A", 20, 15, 1, 10, 5},
      {"child B", 170, 40, 2, 20, 20},
      {"grandchild inside B", 165, 95, 3, 5, 5},
      {"between the children", 120, 150, 0, 120, 150},
      {"corner of A (inclusive)", 10, 10, 1, 0, 0},
      {"just past A (exclusive)", 110, 10, 0, 110, 10},
  };
  for (const ClickCase& c : cases) {
    std::vector<Received> log;
    Recorder top(&log), a(&log), b(&log), g(&log);
    ASSERT_TRUE(MakeTop(top, 100, 100, 300, 200));
    ASSERT_TRUE(MakeChild(a, top, 10, 10, 100, 50, 1));
    ASSERT_TRUE(MakeChild(b, top, 150, 20, 100, 120, 2));
    ASSERT_TRUE(MakeChild(g, b, 10, 70, 30, 30, 3));
    // The order must match the numbering of ClickCase::target, which indexes this array.
    HWND expected[] = {top.m_hWnd, a.m_hWnd, b.m_hWnd, g.m_hWnd};
    InjectClick(top, c.x, c.y);
    PumpMessagesFor(150);
    const Received* down = First(log, WM_LBUTTONDOWN);
    const Received* up = First(log, WM_LBUTTONUP);
    ASSERT_TRUE(down && up) << c.name;
    EXPECT_EQ(down->hwnd, expected[c.target]) << c.name;
    EXPECT_EQ(up->hwnd, expected[c.target]) << c.name;
    EXPECT_EQ(down->x, c.cx) << c.name;
    EXPECT_EQ(down->y, c.cy) << c.name;
    // The button flags tell the state after the event: held on the press, no longer held on the
    // release.
    EXPECT_TRUE(down->wParam & MK_LBUTTON) << c.name;
    EXPECT_FALSE(up->wParam & MK_LBUTTON) << c.name;
    EXPECT_GE(Count(log, WM_SETCURSOR), 1) << c.name;
  }
}

TEST(MouseRouting, TheCaptureWindowGetsEveryMouseMessage) {
  std::vector<Received> log;
  Recorder top(&log), a(&log), b(&log);
  ASSERT_TRUE(MakeTop(top, 50, 50, 300, 200));
  ASSERT_TRUE(MakeChild(a, top, 0, 0, 100, 100, 1));
  ASSERT_TRUE(MakeChild(b, top, 150, 0, 100, 100, 2));
  a.SetCapture();
  // The point lies over b, but a holds the capture. a starts at the parent's corner, so x stays
  // 200 in its coordinates; after the release b gets 200 - 150 = 50.
  InjectMouseMove(top, 200, 50);
  PumpMessagesFor(100);
  const Received* move = First(log, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->hwnd, a.m_hWnd);
  EXPECT_EQ(move->x, 200);
  // Under capture no window is asked for a cursor.
  EXPECT_EQ(Count(log, WM_SETCURSOR), 0);
  ReleaseCapture();
  log.clear();
  InjectMouseMove(top, 200, 50);
  PumpMessagesFor(100);
  move = First(log, WM_MOUSEMOVE);
  ASSERT_TRUE(move);
  EXPECT_EQ(move->hwnd, b.m_hWnd);
  EXPECT_EQ(move->x, 50);
}

// The recorder splits the message's long parameter into two words, so x holds the repeat count and
// y the upper 16 bits. There the scan code is the low byte, 0x100 the extended flag, 0x2000 the
// Alt flag, and 0xC000 the previous-state and release flags.
TEST(Keys, ArriveAsVirtualKeysWithWindowsKeyData) {
  struct Case {
    int vk;
    BOOL alt;
    UINT message;
    int scan;
    bool extended;
  } const cases[] = {
      {'A', FALSE, WM_KEYDOWN, 0x1E, false},      {'Z', FALSE, WM_KEYDOWN, 0x2C, false},
      {'1', FALSE, WM_KEYDOWN, 0x02, false},      {VK_RETURN, FALSE, WM_KEYDOWN, 0x1C, false},
      {VK_ESCAPE, FALSE, WM_KEYDOWN, 0x01, false}, {VK_LEFT, FALSE, WM_KEYDOWN, 0x4B, true},
      {VK_F1, FALSE, WM_KEYDOWN, 0x3B, false},    {'X', TRUE, WM_SYSKEYDOWN, 0x2D, false},
  };
  for (const Case& c : cases) {
    std::vector<Received> log;
    Recorder top(&log);
    ASSERT_TRUE(MakeTop(top, 0, 0, 50, 50));
    InjectKey(top, c.vk, c.alt);
    PumpMessagesFor(60);
    const Received* key = First(log, c.message);
    ASSERT_TRUE(key) << c.vk;
    EXPECT_EQ(key->wParam, static_cast<WPARAM>(c.vk));
    EXPECT_EQ(key->x, 1) << "repeat count";
    EXPECT_EQ(key->y & 0xFF, c.scan) << c.vk;
    EXPECT_EQ((key->y & 0x100) != 0, c.extended) << c.vk;
    EXPECT_EQ((key->y & 0x2000) != 0, c.alt != 0) << "context code";
    EXPECT_EQ(key->y & 0xC000, 0) << "a fresh press";
  }
}

// The game view's rule: a key reaches the focused child's pre-translation before the dialog's
// own keyboard handling sees it.
class KeyView : public CWnd {
 public:
  std::vector<std::string>* order = nullptr;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) order->push_back("view");
    return FALSE;
  }
};

class KeyDialog : public CDialog {
 public:
  KeyDialog() : CDialog(9001) {}
  std::vector<std::string> order;
  KeyView view;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    view.order = &order;
    view.CreateEx(0, "HotarubiTest", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), this, 500);
    view.SetFocus();
    // Addressed to the dialog's window, yet it has to arrive at the view, which took the focus a
    // line earlier.
    InjectKey(m_hWnd, VK_RETURN);
    // FALSE tells the dialog that the focus has been set. With TRUE it would move the focus to its
    // first control and the view would miss the key.
    return FALSE;
  }
  void OnOK() override {
    // Recorded before the base class ends the dialog, so the order list is complete when DoModal
    // returns.
    order.push_back("dialog");
    CDialog::OnOK();
  }
};

TEST(Keys, TheFocusedChildSeesAKeyBeforeItsDialog) {
  KeyDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.order, (std::vector<std::string>{"view", "dialog"}));
}

// A main window that paints its own caption: the strip above y 25 is the caption, the icon opens
// the menu and a 16 x 14 box at the right is a client-area button.
LRESULT CaptionHitTest(CPoint p) {
  if (p.y >= 25) return HTCLIENT;
  if (p.x >= 6 && p.x < 22 && p.y >= 5 && p.y < 20) return HTMENU;
  if (p.x >= 279 && p.x < 295 && p.y >= 6 && p.y < 20) return HTCLIENT;
  return HTCAPTION;
}

TEST(CaptionDrag, AHitTestOfCaptionMakesADragMoveTheWindow) {
  std::vector<Received> log;
  Recorder top(&log);
  top.hitTest = CaptionHitTest;
  ASSERT_TRUE(MakeTop(top, 100, 120, 300, 200, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  // (100, 10) is plain caption. The pointer then goes 30 right and 20 down, so the window moves
  // from (100, 120) to (130, 140).
  InjectMouseMove(top, 100, 10);
  InjectMouseButton(top, 100, 10, 1, TRUE);
  InjectMouseMove(top, 130, 30);   // still relative to where the window was when SDL saw it
  PumpMessagesFor(150);
  CRect r;
  top.GetWindowRect(&r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 140);
  // The window has followed the pointer, which is therefore again at (100, 10) relative to the
  // window's corner.
  InjectMouseButton(top, 100, 10, 1, FALSE);
  // With the button up, this move must no longer shift the window.
  InjectMouseMove(top, 10, 10);
  PumpMessagesFor(100);
  top.GetWindowRect(&r);
  EXPECT_EQ(r.left, 130) << "the drag ends with the button";
  EXPECT_EQ(Count(log, WM_NCLBUTTONDOWN), 1);
  // A press on the caption arrives as a non-client message, and the client handler must not get a
  // second one.
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN), 0);
}

TEST(CaptionDrag, ACaptionButtonAnsweringClientGetsTheButtonUpInTheClientHandler) {
  std::vector<Received> log;
  Recorder top(&log);
  top.hitTest = CaptionHitTest;
  ASSERT_TRUE(MakeTop(top, 100, 120, 300, 200, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  // x 285 lies in the 279 to 294 button box, which answers HTCLIENT although it is inside the
  // strip, so the press starts no drag.
  InjectClick(top, 285, 12);
  PumpMessagesFor(150);
  const Received* up = First(log, WM_LBUTTONUP);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->x, 285);
  EXPECT_EQ(up->y, 12);
  CRect r;
  top.GetWindowRect(&r);
  EXPECT_EQ(r.left, 100) << "no drag";
}

// Two timers on one window are told apart by the id in wParam. In 1000 ms a 50 ms period allows
// about 20 ticks and a 400 ms period 2, which the bounds below surround.
TEST(Timers, FireAtTheirPeriodOnTheWindowThreadAndStopWhenKilled) {
  std::vector<Received> log;
  Recorder top(&log);
  ASSERT_TRUE(MakeTop(top, 0, 0, 50, 50));
  top.SetTimer(7, 50, nullptr);
  top.SetTimer(8, 400, nullptr);
  PumpMessagesFor(1000);
  int fast = 0, slow = 0;
  for (const Received& r : log) {
    if (r.message != WM_TIMER) continue;
    EXPECT_EQ(r.thread, GetCurrentThreadId());
    fast += r.wParam == 7;
    slow += r.wParam == 8;
  }
  // Generous bounds: the point is that each id fires by its own period.
  EXPECT_GE(fast, 5);
  EXPECT_LE(fast, 21);
  EXPECT_GE(slow, 1);
  EXPECT_LE(slow, 3);
  EXPECT_TRUE(top.KillTimer(7));
  // The second call finds no such timer and says so.
  EXPECT_FALSE(top.KillTimer(7));
  log.clear();
  PumpMessagesFor(300);
  for (const Received& r : log) EXPECT_NE(r.wParam, 7u);
  top.KillTimer(8);
}

TEST(Timers, SettingARunningIdAgainRestartsIt) {
  std::vector<Received> log;
  Recorder top(&log);
  ASSERT_TRUE(MakeTop(top, 0, 0, 50, 50));
  // Eight restarts 100 ms apart last 800 ms in total, twice the period, but the timer never gets
  // 400 ms undisturbed. A timer that ignored the restarts would have fired.
  for (int i = 0; i < 8; ++i) {
    top.SetTimer(3, 400, nullptr);
    PumpMessagesFor(100);
  }
  EXPECT_EQ(Count(log, WM_TIMER), 0);
  PumpMessagesFor(700);
  EXPECT_GE(Count(log, WM_TIMER), 1);
  top.KillTimer(3);
}

TEST(Timers, ADestroyedWindowsTimersGoWithIt) {
  // Declared outside the block, since the recorder writes to it and the test reads it after the
  // recorder is gone.
  std::vector<Received> log;
  {
    Recorder top(&log);
    ASSERT_TRUE(MakeTop(top, 0, 0, 50, 50));
    // The block's end destroys the recorder and its window while the timer is still running.
    top.SetTimer(1, 20, nullptr);
  }
  PumpMessagesFor(100);
  EXPECT_EQ(Count(log, WM_TIMER), 0);
}

TEST(Repainting, InvalidatingWithNoWindowRepaintsEveryWindow) {
  Recorder one(nullptr), two(nullptr), child(nullptr);
  ASSERT_TRUE(MakeTop(one, 0, 0, 60, 60));
  ASSERT_TRUE(MakeTop(two, 100, 0, 60, 60));
  ASSERT_TRUE(MakeChild(child, two, 5, 5, 20, 20, 1));
  PumpMessagesFor(100);
  ASSERT_GE(one.paints, 1) << "shown windows paint";
  // The paints caused by showing the windows are discarded; the quiet period after this proves
  // that nothing is still pending.
  one.paints = two.paints = child.paints = 0;
  PumpMessagesFor(100);
  EXPECT_EQ(one.paints + two.paints + child.paints, 0) << "nothing to repaint";
  // A null window stands for all of them. The counts below are exact: one invalidation gives one
  // paint.
  InvalidateRect(nullptr, nullptr, FALSE);
  PumpMessagesFor(100);
  EXPECT_EQ(one.paints, 1);
  EXPECT_EQ(two.paints, 1);
  EXPECT_EQ(child.paints, 1) << "a child repaints where its parent does";
}

TEST(Repainting, AValidatedWindowGetsNoPaint) {
  Recorder top(nullptr);
  ASSERT_TRUE(MakeTop(top, 0, 0, 60, 60));
  PumpMessagesFor(50);
  top.paints = 0;
  top.InvalidateRect(nullptr, FALSE);
  // Null validates the whole client area, so the pending paint is cancelled before the pump could
  // deliver it.
  top.ValidateRect(nullptr);
  PumpMessagesFor(100);
  EXPECT_EQ(top.paints, 0);
  top.InvalidateRect(CRect(0, 0, 10, 10), FALSE);
  // The region form must cancel a partly invalid area just the same.
  top.ValidateRgn(nullptr);
  PumpMessagesFor(100);
  EXPECT_EQ(top.paints, 0);
}

// Rows lie one after another from the top: with a width of 120, pixel (50, 30) is at 30 * 120 + 50
// = 3650.
COLORREF PixelOf(const std::vector<COLORREF>& image, int width, int x, int y) { return image[y * width + x]; }

TEST(WindowDc, DrawingFromAnotherThreadWhileTheWindowThreadPaintsShowsTheBackingStore) {
  Recorder top(nullptr), child(nullptr);
  ASSERT_TRUE(MakeTop(top, 10, 10, 120, 80));
  ASSERT_TRUE(MakeChild(child, top, 20, 10, 60, 40, 1));
  std::atomic<bool> stop{false};
  // Draws moving bars into the child as fast as it can, while the window thread invalidates and
  // paints the same window. A new DC is taken each round, so getting and releasing one is
  // exercised under contention as well.
  std::thread painter([&] {
    int i = 0;
    while (!stop.load()) {
      CClientDC dc(&child);
      dc.FillSolidRect(CRect(i % 50, 0, i % 50 + 10, 40), RGB(i & 0xFF, 0, 255 - (i & 0xFF)));
      ++i;
    }
  });
  DWORD start = GetTickCount();
  // The unsigned difference stays right even if the tick count wraps during the loop.
  while (GetTickCount() - start < 300) {
    top.Invalidate(TRUE);
    PumpMessagesFor(10);
  }
  stop = true;
  // The painter has to be finished before the final pattern is drawn, or a late bar could cover
  // it.
  painter.join();
  // The last picture: a known pattern drawn from the other thread, then presented.
  std::thread last([&] {
    CClientDC dc(&child);
    dc.FillSolidRect(CRect(0, 0, 60, 40), RGB(10, 200, 30));
    dc.FillSolidRect(CRect(-5, -5, 5, 5), RGB(250, 0, 0));   // clipped to the child
  });
  last.join();
  PumpMessagesFor(50);
  std::vector<COLORREF> image;
  int w = 0, h = 0;
  // Reads what was actually presented; the loop below compares it pixel by pixel with the window's
  // own DC.
  ASSERT_TRUE(ReadPresentedImage(top, image, w, h));
  ASSERT_EQ(w, 120);
  ASSERT_EQ(h, 80);
  CWindowDC store(&top);
  int differences = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) differences += PixelOf(image, w, x, y) != store.GetPixel(x, y);
  }
  EXPECT_EQ(differences, 0);
  // The child starts at (20, 10), so this is its pixel (30, 20), away from the red corner.
  EXPECT_EQ(PixelOf(image, w, 50, 30), RGB(10, 200, 30));
  EXPECT_EQ(PixelOf(image, w, 20, 10), RGB(250, 0, 0));
  // This is (-1, -1) for the child: inside the red rectangle that was asked for, but outside the
  // window, so clipping must have removed it.
  EXPECT_NE(PixelOf(image, w, 19, 9), RGB(250, 0, 0)) << "outside the child stays untouched";
}

TEST(WindowDc, TheDesktopDcShowsOurWindowsWhereTheyAre) {
  Recorder top(nullptr);
  ASSERT_TRUE(MakeTop(top, 200, 150, 40, 30));
  PumpMessagesFor(50);
  {
    // The inner block releases the window DC before the desktop is read.
    CWindowDC dc(&top);
    dc.FillSolidRect(CRect(0, 0, 40, 30), RGB(1, 2, 3));
  }
  HDC screen = GetDC(nullptr);
  ASSERT_TRUE(screen);
  EXPECT_EQ(GetPixel(screen, 200, 150), RGB(1, 2, 3));
  // The last pixel inside is 200 + 39 and 150 + 29; (240, 180) below is the first one outside.
  EXPECT_EQ(GetPixel(screen, 239, 179), RGB(1, 2, 3));
  EXPECT_NE(GetPixel(screen, 240, 180), RGB(1, 2, 3));
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Activation, ShowingActivatesAndTheNextWindowTakesOverWhenTheActiveOneGoes) {
  std::vector<Received> log;
  Recorder first(&log), second(&log), tip(&log);
  ASSERT_TRUE(MakeTop(first, 0, 0, 50, 50));
  ASSERT_TRUE(MakeTop(second, 60, 0, 50, 50));
  EXPECT_EQ(GetActiveWindow(), second.m_hWnd);
  // Passing second as the parent of a popup makes it the owner, which is why the tip disappears
  // with it below.
  ASSERT_TRUE(tip.CreateEx(WS_EX_TOOLWINDOW, "HotarubiTest", "", WS_POPUP | WS_BORDER, CRect(0, 60, 40, 80), &second, 0));
  tip.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(tip.IsWindowVisible());
  EXPECT_EQ(GetActiveWindow(), second.m_hWnd) << "a tip does not take the activation";
  InjectClick(first, 5, 5);
  PumpMessagesFor(60);
  EXPECT_EQ(GetActiveWindow(), first.m_hWnd) << "a click activates";
  first.ShowWindow(SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), second.m_hWnd);
  // first is hidden and tip goes with its owner, so no window is left to activate and the answer
  // is null.
  second.DestroyWindow();
  EXPECT_FALSE(IsWindow(tip.m_hWnd)) << "owned windows go with their owner";
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST(WindowGeometry, ScreenAndClientCoordinatesOfNestedWindows) {
  Recorder top(nullptr), frame(nullptr), view(nullptr);
  ASSERT_TRUE(MakeTop(top, 30, 40, 400, 300));
  ASSERT_TRUE(MakeChild(frame, top, 2, 26, 396, 272, 1));
  // A view larger than its frame and placed at a negative offset, as when scrolled; coordinates
  // must not be clamped to the frame.
  ASSERT_TRUE(MakeChild(view, frame, -10, -5, 980, 600, 2));
  CPoint p(0, 0);
  view.ClientToScreen(&p);
  EXPECT_EQ(p, CPoint(30 + 2 - 10, 40 + 26 - 5));
  CRect r;
  view.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 980);
  // The two zeros are ignored because of SWP_NOSIZE, so the view keeps its 980 x 600.
  view.SetWindowPos(nullptr, -20, -8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  view.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 980, 600));
  // The frame's corner on the screen is (32, 66). The view now starts at (32 - 20, 66 - 8), so the
  // corner is (20, 8) inside it.
  p = CPoint(30 + 2, 40 + 26);
  view.ScreenToClient(&p);
  EXPECT_EQ(p, CPoint(20, 8));
}

TEST(Cursors, MovingThePointerWhereItIsFromAnotherThreadBringsAFreshSetCursor) {
  std::vector<Received> log;
  Recorder top(&log);
  ASSERT_TRUE(MakeTop(top, 300, 300, 100, 100));
  InjectMouseMove(top, 40, 50);
  PumpMessagesFor(100);
  ASSERT_EQ(Count(log, WM_SETCURSOR), 1);
  EXPECT_EQ(First(log, WM_SETCURSOR)->y, WM_MOUSEMOVE) << "the mouse message in the high word";
  POINT at;
  ASSERT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 340);
  EXPECT_EQ(at.y, 350);
  // The position is the one the pointer already has, so nothing moves; the window must still be
  // asked for its cursor again. The log is not emptied, hence the total of 2 below.
  std::thread game([&] { SetCursorPos(at.x, at.y); });
  game.join();
  PumpMessagesFor(100);
  EXPECT_EQ(Count(log, WM_SETCURSOR), 2);
  for (const Received& r : log) {
    if (r.message == WM_SETCURSOR) {
      EXPECT_EQ(r.x, HTCLIENT) << "the hit-test code in the low word";
    }
  }
}

TEST(Cursors, SystemAndMadeCursors) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR up = LoadCursor(nullptr, IDC_UPARROW);
  ASSERT_TRUE(arrow);
  ASSERT_TRUE(up);
  EXPECT_NE(arrow, up);
  // Loading a system cursor again gives the same handle, so handles can be compared.
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(9999)), nullptr) << "no such cursor resource";
  // One bit per pixel: 32 pixels are 4 bytes a row, for 32 rows. AND bits all set and XOR bits all
  // clear make an invisible cursor.
  BYTE andPlane[32 * 4], xorPlane[32 * 4];
  std::fill(std::begin(andPlane), std::end(andPlane), 0xFF);
  std::fill(std::begin(xorPlane), std::end(xorPlane), 0x00);
  HCURSOR made = CreateCursor(AfxGetInstanceHandle(), 0, 0, 32, 32, andPlane, xorPlane);
  ASSERT_TRUE(made);
  // Puts a known cursor in place, because SetCursor returns the one it replaces and the next line
  // checks that.
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(made), arrow);
  EXPECT_EQ(GetCursor(), made);
  EXPECT_FALSE(DestroyCursor(made)) << "the cursor in use stays";
  SetCursor(arrow);
  EXPECT_TRUE(DestroyCursor(made));
  // The call returns the current cursor and leaves it in place, as the handle no longer names a
  // cursor.
  EXPECT_EQ(SetCursor(made), arrow) << "a destroyed cursor is not taken";
}

// ---- Threads ---------------------------------------------------------------------------------

struct Unwound {
  std::atomic<int>* count;
  ~Unwound() { ++*count; }
};

std::atomic<int> g_ran{0};
std::atomic<int> g_unwound{0};

UINT EndsInside(LPVOID param) {
  ++g_ran;
  Unwound guard{&g_unwound};
  // Leaves from the middle of the function; guard must still be destroyed. The -1 becomes
  // 0xFFFFFFFF as an exit code, and FALSE keeps the thread object for the test to delete.
  if (param) AfxEndThread(static_cast<UINT>(-1), FALSE);
  return 5;
}

TEST(Threads, ASuspendedThreadRunsAfterResumeAndReportsItsExitCode) {
  struct Case {
    const char* name;
    LPVOID param;
    DWORD code;
  } cases[] = {{"returns", nullptr, 5}, {"ends itself", reinterpret_cast<LPVOID>(1), 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    g_ran = 0;
    g_unwound = 0;
    // Started suspended so that m_bAutoDelete can be cleared in time. A thread already running
    // might finish and delete its own object before the next statements use it.
    CWinThread* t = AfxBeginThread(EndsInside, c.param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(t) << c.name;
    t->m_bAutoDelete = FALSE;
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, STILL_ACTIVE) << c.name;
    // The wait must run out, which together with the zero counter below shows that the function
    // has not begun.
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 100), WAIT_TIMEOUT) << c.name;
    EXPECT_EQ(g_ran.load(), 0) << c.name << ": suspended";
    t->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0) << c.name;
    ASSERT_TRUE(GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(g_unwound.load(), 1) << c.name << ": stack objects destroyed";
    EXPECT_NE(t->m_nThreadID, GetCurrentThreadId());
    // Left to the test because automatic deletion was turned off; the thread has ended by now.
    delete t;
  }
}

std::atomic<bool> g_release{false};
std::atomic<bool> g_finished{false};

UINT Waits(LPVOID) {
  while (!g_release.load()) Sleep(5);
  g_finished = true;
  return 0;
}

TEST(Threads, DeletingTheObjectOfARunningThreadLetsItRunOn) {
  CWinThread* t = AfxBeginThread(Waits, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_TRUE(t);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  // The thread cannot have finished yet, as it waits for g_release, so the object is certainly
  // deleted while the thread runs.
  delete t;
  g_release = true;
  // Polls for at most 500 * 10 ms = 5 seconds; there is no object left to wait on.
  for (int i = 0; i < 500 && !g_finished.load(); ++i) Sleep(10);
  EXPECT_TRUE(g_finished.load());
}

TEST(Threads, PostedMessagesReachAnotherThreadsOwnQueue) {
  std::atomic<DWORD> id{0};
  std::atomic<int> seen{0};
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);   // makes the queue
    // Published after the peek, so once the main thread sees a non-zero id, the queue exists and
    // no post can be lost.
    id = GetCurrentThreadId();
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == WM_APP + 1) seen += static_cast<int>(msg.wParam);
    }
  });
  while (!id.load()) Sleep(1);
  PostThreadMessage(id, WM_APP + 1, 2, 0);
  PostThreadMessage(id, WM_APP + 1, 3, 0);
  // Makes GetMessage return 0 and so ends the worker's loop. It is posted last, after the two
  // values that add up to 5.
  PostThreadMessage(id, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_EQ(seen.load(), 5);
}

TEST(Shell, OnlyWebAddressesAreOpened) {
  const struct {
    const char* verb;
    const char* file;
  } refused[] = {
      {"open", "file:///etc/passwd"}, {"open", "/bin/sh"}, {"open", "http://example.com/ -x"},
      {"print", "http://example.com/"}, {"open", "javascript:alert(1)"}, {"open", ""},
  };
  for (const auto& c : refused) {
    // ShellExecute reports success with a value above 32, so anything up to 32 is a refusal. The
    // list includes a web address with extra text after a space and a verb other than open.
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecute(nullptr, c.verb, c.file, nullptr, nullptr, SW_SHOWNORMAL)), 32)
        << c.verb << " " << c.file;
  }
}

}  // namespace
