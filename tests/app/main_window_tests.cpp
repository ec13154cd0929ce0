// The main window headless: its size and scrolling, caption, system menu, tooltip, the welcome
// dialog's timing, the about and welcome dialogs themselves, and the close sequence.
#include "app/dialogs.h"
#include "app/main_dlg.h"
#include "game/game_flow.h"
#include "platform/user/inject.h"
#include "sound/sound.h"

#include "tests/app/shell_scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs the real dialogs with injected input and checks what they show, what they keep in
// startup.ini and the order in which the main window shuts down. Timers and posted messages are
// handled only while messages are pumped, so a test acts, pumps and then looks. A modal dialog
// pumps in its own loop, which is reached through small timer windows: Watcher acts on the active
// dialog, Script plays fixed steps against the main window. g_shellLog collects what happened to
// the game thread and the scene, and is reset before a main window is created.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Calls `act` with the active window every 30 ms while a window other than the watched ones is
// active: the way into the nested modal loops of the dialogs.
class Watcher : public CWnd {
 public:
  // Called again on later ticks while a dialog stays active, so it has to close the dialog itself
  // and, where order matters, count its calls. Left empty, it does nothing.
  std::function<void(HWND active)> act;
  // Holds the main window in its tests; otherwise act would run on that window whenever no dialog
  // is open.
  HWND ignored = nullptr;
  void Start() {
    CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 4, 4), nullptr, 0);
    SetTimer(1, 30, nullptr);
  }
  void OnTimer(UINT_PTR) override {
    HWND active = GetActiveWindow();
    // The timer window is a visible popup and can be the active one itself, so it is skipped along
    // with the ignored window.
    if (!active || active == m_hWnd || active == ignored || !act) return;
    act(active);
  }
};

CString Caption(HWND hwnd) {
  CString text;
  CWnd::FromHandle(hwnd)->GetWindowText(text);
  return text;
}

void ClickItem(HWND box, int id) {
  CRect r, me;
  ::GetWindowRect(::GetDlgItem(box, id), &r);
  ::GetWindowRect(box, &me);
  // Both rectangles are in screen coordinates, while an injected click counts from the window's
  // top left corner.
  CPoint p = r.CenterPoint() - me.TopLeft();
  InjectClick(box, p.x, p.y);
}

CRect RectOf(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  return r;
}

const char kWelcomeCaption[] = "ようこそほたるびカルタ（縁側シリーズ）へ";

class MainWindow : public ::testing::Test {
 protected:
  void Start(RECT work, int greetingPending = 0) {
    // The screen stays at 1024 x 768 or more even when the work area is smaller: 800 x 600 of work
    // area still gets a 1024 x 768 screen.
    RECT screen{0, 0, std::max<LONG>(work.right, 1024), std::max<LONG>(work.bottom, 768)};
    OverrideDisplay(&screen, &work);
    g_shellLog.Reset();
    g_bGreetingPending = greetingPending;
    dlg.m_strSettingsFolder = folder.Name();
    // The window takes its size and starts its game thread from here on, so the display, the log,
    // the greeting flag and the settings folder have to be set before it. What needs the window's
    // handle follows.
    ASSERT_TRUE(dlg.Create(CMainDlg::IDD, nullptr));
    g_shellLog.mainWindow = dlg.m_hWnd;
    watcher.ignored = dlg.m_hWnd;
    watcher.Start();
  }
  void TearDown() override {
    // A test that left the window open still needs the close sequence, which ends the game thread;
    // a nonzero stops says it has already run. SendMessage returns only when the sequence is done,
    // so the window is destroyed after it.
    if (dlg.m_hWnd && !g_shellLog.stops) dlg.SendMessage(WM_CLOSE);
    dlg.DestroyWindow();
    watcher.DestroyWindow();
    OverrideDisplay(nullptr, nullptr);
    g_bGreetingPending = 0;
  }
  COLORREF Pixel(int x, int y) {
    std::vector<COLORREF> pixels;
    int w = 0, h = 0;
    // CLR_INVALID stands for a missing image or a point past the right or bottom edge, so a colour
    // check fails instead of reading outside the pixels. x and y must not be negative.
    if (!ReadPresentedImage(dlg.m_hWnd, pixels, w, h) || x >= w || y >= h) return CLR_INVALID;
    return pixels[static_cast<size_t>(y) * w + x];
  }
  // Declared first and therefore destroyed last, after the window that keeps its settings there.
  TempFolder folder;
  CMainDlg dlg;
  Watcher watcher;
};

TEST_F(MainWindow, OnALargeScreenTheWholeViewShowsWithTheCaptionAndTheGameRuns) {
  folder.Write("startup.ini", Bytes("NoWelcome"));
  Start(RECT{0, 0, 1280, 1024});
  PumpMessagesFor(300);
  CRect window = RectOf(dlg), client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 984);
  EXPECT_EQ(client.Height(), 628);
  EXPECT_EQ(window.Width(), 984) << "no border";
  EXPECT_EQ(dlg.m_nScrollRangeX, 0);
  EXPECT_EQ(dlg.m_nScrollRangeY, 0);
  CRect frame = RectOf(dlg.m_frame), view = RectOf(dlg.m_view);
  // The frame sits inside borders of 2 pixels and below the top 26 rows: 984 - 2 - 2 = 980 and 628
  // - 26 - 2 = 600.
  EXPECT_EQ(frame.left - window.left, 2);
  EXPECT_EQ(frame.top - window.top, 26);
  EXPECT_EQ(frame.Width(), 980);
  EXPECT_EQ(frame.Height(), 600);
  EXPECT_EQ(view.TopLeft(), frame.TopLeft());
  EXPECT_EQ(view.Width(), 980);
  EXPECT_EQ(view.Height(), 600);
  EXPECT_EQ(dlg.m_view.m_pEngine, &dlg.m_engine);
  EXPECT_EQ(g_shellLog.runs.load(), 1) << "the game thread runs the top-level scene";

  FileVersion v = ProgramVersion();
  CString title;
  title.Format("ほたるびカルタ（縁側シリーズ）version %d.%d", v.major, v.minor);
  EXPECT_STREQ(Caption(dlg.m_hWnd), title);
  EXPECT_NE(dlg.GetIcon(TRUE), nullptr);
  EXPECT_EQ(dlg.GetIcon(TRUE), dlg.m_hIcon);

  CMenu* menu = dlg.GetSystemMenu(FALSE);
  ASSERT_NE(menu, nullptr);
  int n = static_cast<int>(menu->GetMenuItemCount());
  ASSERT_GE(n, 3);
  // The two commands are counted from the end, because the number of system items before them is
  // not fixed here.
  EXPECT_EQ(menu->GetMenuItemID(n - 2), CMainDlg::kWelcomeCommand);
  EXPECT_EQ(menu->GetMenuItemID(n - 1), CMainDlg::kAboutCommand);
  CString item;
  menu->GetMenuString(CMainDlg::kWelcomeCommand, item, MF_BYCOMMAND);
  EXPECT_STREQ(item, "ようこそほたるびカルタ（縁側シリーズ）へ(&W)...");
  menu->GetMenuString(CMainDlg::kAboutCommand, item, MF_BYCOMMAND);
  EXPECT_STREQ(item, "ほたるひカルタ（縁側シリーズ）のﾊﾞｰｼﾞｮﾝ情報(&A)...");

  // The caption strip, the borders and the hit test of the painted caption.
  bool active = dlg.m_bCaptionActive != 0;
  // The watcher's window may have taken the activation, so either set of colours is accepted as
  // long as it matches the caption's state.
  EXPECT_EQ(Pixel(500, 14), active ? RGB(108, 95, 55) : RGB(128, 128, 128));
  EXPECT_EQ(Pixel(0, 300), active ? RGB(128, 128, 128) : RGB(170, 170, 170));
  EXPECT_EQ(Pixel(983, 300), Pixel(0, 300));
  EXPECT_EQ(Pixel(500, 627), Pixel(0, 300));
  EXPECT_EQ(Pixel(500, 0), Pixel(0, 300));
  struct Hit {
    int x, y;
    LRESULT expected;
  } const hits[] = {{10, 10, HTMENU}, {970, 12, HTCLIENT}, {950, 12, HTCLIENT}, {935, 12, HTCLIENT},
                    {500, 12, HTCAPTION}, {500, 300, HTCLIENT}};
  for (const Hit& h : hits) {
    // WM_NCHITTEST carries screen coordinates, hence the window's origin in the sum. For the last
    // point CaptionHitTest gives kDefaultHitTest, and the default handling turns that into
    // HTCLIENT.
    EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + h.x, window.top + h.y)), h.expected)
        << h.x << ", " << h.y;
  }

  // The mouse near the right edge scrolls nothing when the whole view shows.
  for (int i = 0; i < 5; ++i) {
    // 975 lies deep in the edge zone and would move the view by 4 if there were a range; the range
    // of 0 holds it still.
    InjectMouseMove(dlg.m_hWnd, 975, 300);
    PumpMessagesFor(20);
  }
  EXPECT_EQ(dlg.m_nScrollX, 0);
  EXPECT_EQ(RectOf(dlg.m_view).TopLeft(), frame.TopLeft());

  // The caption tooltip of the close button, and the middle button that does nothing.
  InjectMouseMove(dlg.m_hWnd, 970, 12);
  PumpMessagesFor(1500);
  ASSERT_TRUE(dlg.m_tip.IsWindowVisible());
  CString tipText;
  dlg.m_tip.GetDlgItem(1003)->GetWindowText(tipText);
  EXPECT_STREQ(tipText, "閉じる");
  EXPECT_EQ(RectOf(dlg.m_tip).top, window.top + 12 + 20);
  InjectClick(dlg.m_hWnd, 952, 12);
  PumpMessagesFor(200);
  EXPECT_TRUE(dlg.IsWindowVisible()) << "the middle button is inert";
  EXPECT_FALSE(dlg.m_tip.IsWindowVisible()) << "a click over a caption button hides the tip";
  EXPECT_EQ(g_shellLog.stops.load(), 0);

  // The close button: the window goes first, then the scene and its thread, then the sound device.
  InjectClick(dlg.m_hWnd, 970, 12);
  PumpMessagesFor(100);
  EXPECT_EQ(g_shellLog.stops.load(), 1);
  // The AtStop values tell what held when the scene was stopped. Looking only now could not prove
  // the order, since window and thread are both gone by this point.
  EXPECT_EQ(g_shellLog.visibleAtStop.load(), 0) << "hidden before the scene is stopped";
  EXPECT_EQ(g_shellLog.runningAtStop.load(), 1) << "the game thread was still running then";
  EXPECT_EQ(g_shellLog.running.load(), 0) << "the game thread has ended in its wait";
  EXPECT_EQ(g_shellLog.destroyed.load(), 1);
  EXPECT_EQ(dlg.m_engine.m_pGameThread.load(), nullptr);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.m_view.m_pEngine, nullptr);
  EXPECT_FALSE(IsWindow(dlg.m_view.m_hWnd));
  EXPECT_FALSE(IsWindow(dlg.m_frame.m_hWnd));
  EXPECT_FALSE(IsWindow(dlg.m_tip.m_hWnd));
  EXPECT_FALSE(IsSoundDeviceOpen());
}

TEST_F(MainWindow, OnASmallWorkAreaTheWindowFillsItAndTheViewScrollsNearTheEdges) {
  folder.Write("startup.ini", Bytes("NoWelcome"));
  Start(RECT{0, 0, 800, 600});
  PumpMessagesFor(200);
  CRect window = RectOf(dlg);
  EXPECT_EQ(window, CRect(0, 0, 800, 600));
  EXPECT_EQ(dlg.m_nScrollRangeX, 184);
  EXPECT_EQ(dlg.m_nScrollRangeY, 28);
  CRect frame = RectOf(dlg.m_frame);
  EXPECT_EQ(frame, CRect(2, 26, 798, 598));
  // Ten pixels from the right edge: 4 pixels a move until the range is used up.
  std::vector<int> positions;
  for (int i = 0; i < 50; ++i) {
    InjectMouseMove(dlg.m_hWnd, 790, 300);
    PumpMessagesFor(15);
    // Each move is pumped before the next, so each gives its own step: 46 steps of 4 use up the
    // 184 and the last four moves change nothing.
    positions.push_back(dlg.m_nScrollX);
  }
  EXPECT_EQ(positions[0], -4);
  EXPECT_EQ(positions[9], -40);
  EXPECT_EQ(positions.back(), -184);
  EXPECT_EQ(RectOf(dlg.m_view).left, frame.left - 184);
  EXPECT_EQ(dlg.m_nScrollY, 0);
  // Near the bottom edge the view goes up as far as its range.
  for (int i = 0; i < 10; ++i) {
    InjectMouseMove(dlg.m_hWnd, 400, 590);
    PumpMessagesFor(15);
  }
  EXPECT_EQ(dlg.m_nScrollY, -28);
  EXPECT_EQ(RectOf(dlg.m_view).top, frame.top - 28);
}

TEST_F(MainWindow, TheWelcomeDialogWaitsForTheGreetingThenOpensOnce) {
  int seen = 0;
  int checked = -1;
  watcher.act = [&](HWND box) {
    if (Caption(box) != CString(kWelcomeCaption)) return;
    ++seen;
    checked = static_cast<int>(IsDlgButtonChecked(box, 1014));
    ClickItem(box, IDOK);
  };
  Start(RECT{0, 0, 1280, 1024}, 1);
  // 2.5 seconds is well past the usual delay of about one second, so only the pending greeting can
  // be holding the dialog back.
  PumpMessagesFor(2500);
  EXPECT_EQ(seen, 0) << "never during the New-Year greeting";
  g_bGreetingPending = 0;
  // The unsigned difference stays right when the tick count wraps. The wait gives up after 5
  // seconds, so a dialog that does not open fails the check below instead of hanging the test.
  DWORD cleared = GetTickCount();
  while (seen == 0 && GetTickCount() - cleared < 5000) PumpMessagesFor(50);
  EXPECT_EQ(seen, 1) << "about a second after the greeting is over";
  EXPECT_EQ(checked, 0) << "a start-up dialog starts with the box clear";
  PumpMessagesFor(2000);
  EXPECT_EQ(seen, 1) << "once a run";

  // From the menu it opens whatever the file says, showing what it says.
  folder.Write("startup.ini", Bytes("NoWelcome"));
  // Posted, so PumpMessagesFor dispatches it, and the dialog's modal loop runs inside that call
  // until the watcher presses OK.
  dlg.PostMessage(WM_SYSCOMMAND, CMainDlg::kWelcomeCommand, 0);
  PumpMessagesFor(600);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(checked, 1);
}

TEST_F(MainWindow, ASuppressedWelcomeStaysAwayAtStartUpButNotFromTheMenu) {
  // The keyword counts anywhere in the file, not just when it is the whole content.
  folder.Write("startup.ini", Bytes("[x]NoWelcome[y]"));
  int seen = 0;
  watcher.act = [&](HWND box) {
    if (Caption(box) != CString(kWelcomeCaption)) return;
    ++seen;
    ClickItem(box, IDOK);
  };
  Start(RECT{0, 0, 1280, 1024});
  PumpMessagesFor(2500);
  EXPECT_EQ(seen, 0);
  // lParam tells the two forms of the command apart: kStartupWelcome obeys the file, 0 opens the
  // dialog regardless.
  dlg.PostMessage(WM_SYSCOMMAND, CMainDlg::kWelcomeCommand, CMainDlg::kStartupWelcome);
  PumpMessagesFor(400);
  EXPECT_EQ(seen, 0) << "the start-up form of the command";
  dlg.PostMessage(WM_SYSCOMMAND, CMainDlg::kWelcomeCommand, 0);
  PumpMessagesFor(400);
  EXPECT_EQ(seen, 1);
  dlg.PostMessage(WM_SYSCOMMAND, CMainDlg::kAboutCommand, 0);
  CString version;
  // Replaced after the command is posted but before messages are pumped again, so the new action
  // is in place when the about dialog opens.
  watcher.act = [&](HWND box) {
    version = CString();
    CWnd::FromHandle(box)->GetDlgItem(1021)->GetWindowText(version);
    ClickItem(box, IDOK);
  };
  PumpMessagesFor(400);
  // This is a byte offset: six double-byte characters and a line feed come first, 6 * 2 + 1 = 13.
  EXPECT_EQ(version.Find("ほたるびカルタ Version"), 13);
}

// Runs one step every 250 ms once the target window shows: a way into its modal loop.
class Script : public CWnd {
 public:
  std::vector<std::function<void()>> steps;
  // May still be without a window when Start is called; OnTimer waits until it has one and it
  // shows.
  CWnd* target = nullptr;
  size_t next = 0;
  void Start(CWnd* window) {
    target = window;
    CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 4, 4), nullptr, 0);
    SetTimer(1, 250, nullptr);
  }
  void OnTimer(UINT_PTR) override {
    if (!target->m_hWnd || !::IsWindowVisible(target->m_hWnd) || next >= steps.size()) return;
    // next moves on before the step runs, so a step that pumps messages cannot be entered a second
    // time.
    steps[next++]();
  }
};

TEST(MainWindowModal, OnlyACloseRequestEndsItAndThenInOrder) {
  TempFolder folder;
  folder.Write("startup.ini", Bytes("NoWelcome"));
  RECT screen{0, 0, 1280, 1024};
  OverrideDisplay(&screen, &screen);
  g_shellLog.Reset();
  CMainDlg dlg;
  dlg.m_strSettingsFolder = folder.Name();
  Script script;
  // The steps can be filled in afterwards, because the timer is not served before DoModal pumps
  // messages.
  script.Start(&dlg);
  bool visibleAfterKeys = false, iconic = false;
  int stopsBeforeClose = -1;
  script.steps = {
      [&] {
        g_shellLog.mainWindow = dlg.m_hWnd;
        InjectKey(dlg.m_hWnd, VK_ESCAPE);
        InjectKey(dlg.m_hWnd, VK_RETURN);
      },
      [&] {
        visibleAfterKeys = dlg.IsWindowVisible() != 0;
        // 984 - 47 = 937, inside the minimise button, which spans 929 to 945.
        InjectClick(dlg.m_hWnd, 984 - 47, 12);
      },
      [&] {
        // A minimised window keeps its visible style, so OnTimer goes on playing steps and this
        // one can restore it.
        iconic = dlg.IsIconic() != 0;
        stopsBeforeClose = g_shellLog.stops.load();
        dlg.ShowWindow(SW_RESTORE);
      },
      [&] { InjectKey(dlg.m_hWnd, VK_F4, TRUE); },
  };
  // Blocks until the window is closed, which the last step does with Alt+F4; the checks below then
  // read what the steps recorded.
  dlg.DoModal();
  script.DestroyWindow();
  OverrideDisplay(nullptr, nullptr);
  EXPECT_EQ(script.next, script.steps.size()) << "the window stayed until the last step";
  EXPECT_TRUE(visibleAfterKeys) << "Enter and Escape do not end the main window";
  EXPECT_TRUE(iconic) << "the minimise button";
  EXPECT_EQ(stopsBeforeClose, 0) << "the game keeps running while minimised";
  EXPECT_EQ(g_shellLog.stops.load(), 1) << "Alt+F4 ran the close sequence";
  EXPECT_EQ(g_shellLog.visibleAtStop.load(), 0);
  EXPECT_EQ(g_shellLog.running.load(), 0);
  EXPECT_FALSE(IsSoundDeviceOpen());
}

// ---- The dialogs on their own ------------------------------------------------------------------

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { watcher.Start(); }
  void TearDown() override { watcher.DestroyWindow(); }
  bool IniExists() { return std::filesystem::exists(folder.Path("startup.ini")); }
  TempFolder folder;
  Watcher watcher;
};

TEST_F(Dialogs, WelcomeAtStartUpOpensUnlessTheFileSaysNoWelcomeInItsCase) {
  struct Case {
    const char* file;   // null: no file
    bool opens;
  } const cases[] = {{nullptr, true}, {"nowelcome", true}, {"NOWELCOME", true}, {"NoWelcome", false},
                     {"abc\r\nNoWelcome\r\nxyz", false}};
  for (const Case& c : cases) {
    std::filesystem::remove(folder.Path("startup.ini"));
    if (c.file) folder.Write("startup.ini", Bytes(c.file));
    int seen = 0;
    watcher.act = [&](HWND box) {
      ++seen;
      InjectCloseRequest(box);
    };
    CWelcomeDlg welcome(FALSE, folder.Name());
    welcome.DoModal();
    // When the file suppresses the dialog, DoModal returns without a box, act is not called and
    // seen stays 0.
    EXPECT_EQ(seen > 0, c.opens) << (c.file ? c.file : "no file");
  }
}

TEST_F(Dialogs, TickingWritesTheFileAndUntickingDeletesItAtOnce) {
  std::vector<std::string> steps;
  int tick = 0;
  watcher.act = [&](HWND box) {
    // One action a tick, so that each click is handled before the next look.
    switch (tick++) {
      // A click is judged one tick later: the first tick writes the file, unticking removes it,
      // ticking again brings it back, and the close request then leaves it alone.
      case 0: ClickItem(box, 1014); break;
      case 1:
        if (IniExists()) {
          std::vector<uint8_t> bytes = folder.Read("startup.ini");
          steps.push_back(std::string(bytes.begin(), bytes.end()));
        } else {
          steps.push_back("none");
        }
        ClickItem(box, 1014);
        break;
      case 2:
        steps.push_back(IniExists() ? "file" : "none");
        ClickItem(box, 1014);
        break;
      case 3:
        steps.push_back(IniExists() ? "file" : "none");
        InjectCloseRequest(box);
        break;
      default: break;
    }
  };
  CWelcomeDlg welcome(FALSE, folder.Name());
  welcome.DoModal();
  EXPECT_EQ(steps, (std::vector<std::string>{"NoWelcome", "none", "file"}));
  EXPECT_TRUE(IniExists()) << "the close box keeps the setting";
  EXPECT_EQ(folder.Read("startup.ini"), Bytes("NoWelcome"));
}

TEST_F(Dialogs, FromTheMenuTheBoxShowsTheStoredSetting) {
  folder.Write("startup.ini", Bytes("NoWelcome"));
  int checked = -1;
  int tick = 0;
  watcher.act = [&](HWND box) {
    if (tick++ == 0) {
      checked = static_cast<int>(IsDlgButtonChecked(box, 1014));
      ClickItem(box, 1014);
    } else {
      ClickItem(box, IDOK);
    }
  };
  CWelcomeDlg fromMenu(TRUE, folder.Name());
  fromMenu.DoModal();
  EXPECT_EQ(checked, 1);
  EXPECT_FALSE(IniExists()) << "unticked: the dialog opens at the next start";
  // The lambda holds tick by reference, so it has to start over for the second dialog, where the
  // box is again read before it is clicked.
  tick = 0;
  CWelcomeDlg again(TRUE, folder.Name());
  again.DoModal();
  EXPECT_EQ(checked, 0);
}

TEST_F(Dialogs, WelcomeShowsItsTextOnLightYellowAndHandsOnlyOnTheLink) {
  CString text;
  // These start as the opposite of what is expected, so the test fails if the watcher does not get
  // to look.
  bool textHand = true, linkHand = false;
  COLORREF inside = CLR_INVALID, linkColour = CLR_INVALID;
  int tick = 0;
  watcher.act = [&](HWND box) {
    if (tick++ < 3) return;   // let it paint
    // This is null for a window without a permanent C++ object, and the cast gives null for one of
    // another class. OK is clicked in either case, since DoModal would otherwise not return.
    auto* welcome = dynamic_cast<CWelcomeDlg*>(CWnd::FromHandlePermanent(box));
    if (welcome) {
      welcome->GetDlgItem(1016)->GetWindowText(text);
      textHand = welcome->m_text.m_bHandCursor;
      linkHand = welcome->m_link.m_bHandCursor;
      linkColour = welcome->m_link.m_crText;
      CRect r, me;
      welcome->GetDlgItem(1016)->GetWindowRect(&r);
      welcome->GetWindowRect(&me);
      std::vector<COLORREF> pixels;
      int w = 0, h = 0;
      if (ReadPresentedImage(box, pixels, w, h)) {
        int x = r.right - 6 - me.left, y = r.top + 100 - me.top;   // right of the text, above the link
        inside = pixels[static_cast<size_t>(y) * w + x];
      }
    }
    ClickItem(box, IDOK);
  };
  CWelcomeDlg welcome(FALSE, folder.Name());
  welcome.DoModal();
  EXPECT_STREQ(text, kWelcomeText);
  EXPECT_EQ(text.GetAt(0), '\n') << "it begins with an empty line";
  EXPECT_GT(text.GetLength(), 850);
  EXPECT_LT(text.GetLength(), 1050);
  EXPECT_FALSE(textHand);
  EXPECT_TRUE(linkHand);
  EXPECT_EQ(linkColour, RGB(0, 0, 255));
  EXPECT_EQ(inside, RGB(255, 255, 224));
}

TEST_F(Dialogs, AboutNamesTheVersionAndLinksWithABlueUnderlinedHand) {
  CString version;
  bool hand = false;
  COLORREF colour = CLR_INVALID;
  BYTE underline = 0;
  watcher.act = [&](HWND box) {
    auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromHandlePermanent(box));
    if (about) {
      about->GetDlgItem(1021)->GetWindowText(version);
      hand = about->m_link.m_bHandCursor;
      colour = about->m_link.m_crText;
      // Zeroed, so a link without a font reports no underline and fails the check.
      LOGFONT lf{};
      if (about->m_link.m_pFont) about->m_link.m_pFont->GetLogFont(&lf);
      underline = lf.lfUnderline;
    }
    ClickItem(box, IDOK);
  };
  CAboutDlg about;
  EXPECT_EQ(about.DoModal(), IDOK);
  FileVersion v = ProgramVersion();
  CString expected;
  expected.Format("縁側シリーズ\nほたるびカルタ Version %d.%d", v.major, v.minor);
  EXPECT_STREQ(version, expected);
  EXPECT_TRUE(hand);
  EXPECT_EQ(colour, RGB(0, 0, 255));
  EXPECT_EQ(underline, 1);
}

}  // namespace
