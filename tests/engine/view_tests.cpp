// The game view: clicks, moves, keys, timers, the cursor and paints reach the engine and its scene.
#include "engine/engine.h"
#include "engine/game_view.h"
#include "platform/user/inject.h"

#include "tests/engine/test_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One logged scene call. The fields mean different things by kind: mouse events keep the position
// in b and c, "up" and "rup" put the engine's last click id in a, and "key" and "timer" start with
// the key code or timer id.
struct Event {
  const char* what;
  int a, b, c;
};

class RecordingScene : public CScene {
 public:
  explicit RecordingScene(CEngine* engine) : CScene(engine) {}
  void OnLButtonDown(int flags, int x, int y) override { log.push_back({"down", flags & MK_LBUTTON, x, y}); }
  // Reads the engine's last click id at the moment of the call, so the log shows whether the hit
  // test had already stored its result.
  void OnLButtonUp(int, int x, int y) override {
    log.push_back({"up", m_pEngine->m_lastClick.id.load(), x, y});
  }
  void OnMouseMove(int, int x, int y) override { log.push_back({"move", 0, x, y}); }
  void OnRButtonUp(int, int x, int y) override { log.push_back({"rup", m_pEngine->m_lastClick.id.load(), x, y}); }
  void OnKeyDown(int key, int repeat, int) override { log.push_back({"key", key, repeat, 0}); }
  void OnTimer(int id) override { log.push_back({"timer", id, 0, 0}); }
  // Everything from (600, 400) to the right and down counts as clickable without a registered
  // area, which gives the cursor test a spot that only the scene answers for.
  int IsOverClickable(int x, int y) override { return x >= 600 && y >= 400; }
  std::vector<Event> log;
};

// The main window's part: edge scrolling requests are counted.
class MainWindow : public CWnd, public CGameViewOwner {
 public:
  void EdgeScroll(int x, int y) override { scrolls.push_back({x, y}); }
  void RelayToCaptionTip(MSG*) override { ++relayed; }
  std::vector<POINT> scrolls;
  int relayed = 0;
};

// Main window at (0, 0) with the frame at (2, 26) inside it and the view at the frame's origin.
struct Hosted {
  // Members are destroyed in reverse order: the engine goes first, then the view, the frame and
  // this window, so children end before their parents.
  MainWindow main;
  CWnd frame;
  CGameView view;
  CEngine engine;
  // Null until the factory below runs, so Log() may be used only after an attach.
  RecordingScene* scene = nullptr;

  explicit Hosted(bool attach = true) {
    // Must be set before AttachView, which is when the scene gets made; the lambda also keeps the
    // pointer for the log.
    g_makeTestScene = [this](CEngine* e) { return scene = new RecordingScene(e); };
    main.CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 984, 628), nullptr, 0);
    frame.CreateEx(0, "HotarubiTest", "", WS_CHILD | WS_VISIBLE, CRect(2, 26, 982, 626), &main, 313);
    view.Create(&frame);
    view.MoveWindow(0, 0, 980, 600, TRUE);
    view.ShowWindow(SW_SHOW);
    if (attach) {
      engine.AttachView(&view, 980, 600);
      view.m_pEngine = &engine;
    }
    PumpMessagesFor(30);
  }
  ~Hosted() {
    // Unhooks the view first, so that a message arriving while the engine stops finds no engine
    // behind the view.
    view.m_pEngine = nullptr;
    engine.Stop();
  }
  std::vector<Event>& Log() { return scene->log; }
};

TEST(GameView, FindsTheMainWindowAsItsGrandparent) {
  Hosted h;
  // The cast picks the CGameViewOwner base: MainWindow has two bases, and the view keeps a pointer
  // to this one.
  EXPECT_EQ(h.view.m_pMainDlg, static_cast<CGameViewOwner*>(&h.main));
}

TEST(GameView, ClicksArriveInViewCoordinatesAfterTheClickTest) {
  Hosted h;
  h.engine.AddClickArea(100, 100, 50, 20, 42, 1);
  // Injected in main window coordinates: (112, 131) minus the frame's (2, 26) is (110, 105) in the
  // view, inside the area that starts at (100, 100) and is 50 by 20.
  InjectClick(h.main.m_hWnd, 2 + 110, 26 + 105);
  PumpMessagesFor(30);
  // An injected click may bring mouse moves along; without them the press and the release are
  // entries 0 and 1.
  std::erase_if(h.Log(), [](const Event& e) { return std::string(e.what) == "move"; });
  ASSERT_EQ(h.Log().size(), 2u);
  EXPECT_STREQ(h.Log()[0].what, "down");
  EXPECT_EQ(h.Log()[0].a, MK_LBUTTON);
  EXPECT_EQ(h.Log()[0].b, 110);
  EXPECT_EQ(h.Log()[0].c, 105);
  EXPECT_STREQ(h.Log()[1].what, "up");
  EXPECT_EQ(h.Log()[1].a, 42) << "the click test ran before the scene heard of the release";

  InjectMouseButton(h.main.m_hWnd, 2 + 120, 26 + 110, 3, TRUE);
  InjectMouseButton(h.main.m_hWnd, 2 + 120, 26 + 110, 3, FALSE);
  PumpMessagesFor(30);
  EXPECT_STREQ(h.Log().back().what, "rup");
}

TEST(GameView, NothingReachesAnInactiveEngine) {
  Hosted h;
  h.engine.m_bActive = 0;
  InjectClick(h.main.m_hWnd, 50, 50);
  InjectKey(h.main.m_hWnd, VK_SPACE);
  PumpMessagesFor(30);
  EXPECT_TRUE(h.Log().empty());
}

TEST(GameView, MovesScrollTheMainWindowEvenWithoutAnEngine) {
  // No scene exists here, so the main window's own counters are the evidence.
  Hosted h(false);
  InjectMouseMove(h.main.m_hWnd, 2 + 970, 26 + 300);
  PumpMessagesFor(30);
  ASSERT_FALSE(h.main.scrolls.empty());
  // The view passes on its own coordinates, 970 and 300, not the main window's 972 and 326.
  EXPECT_EQ(h.main.scrolls.back().x, 970);
  EXPECT_EQ(h.main.scrolls.back().y, 300);
  EXPECT_GT(h.main.relayed, 0) << "the caption tooltip sees the mouse";
}

TEST(GameView, KeysReachTheSceneThroughPreTranslation) {
  Hosted h;
  // Keys go to the window with the focus, so the view needs it before the injection.
  h.view.SetFocus();
  InjectKey(h.main.m_hWnd, VK_ESCAPE);
  PumpMessagesFor(30);
  bool found = false;
  for (const Event& e : h.Log()) found = found || (std::string(e.what) == "key" && e.a == VK_ESCAPE && e.b == 1);
  EXPECT_TRUE(found);
  EXPECT_TRUE(h.view.IsWindowVisible()) << "Escape does not close the view";
}

TEST(GameView, HandOnlyWhileWaitingForInput) {
  Hosted h;
  h.engine.AddClickArea(100, 100, 50, 50, 1, 1);
  struct Case {
    const char* name;
    int waiting;
    int x, y;
    bool hand;
  };
  const Case cases[] = {
      {"over an area while waiting", 1, 110, 110, true},
      {"over an area, no wait", 0, 110, 110, false},
      {"over nothing", 1, 300, 300, false},
      {"where the scene says so", 1, 700, 500, true},
  };
  for (const Case& c : cases) {
    // Set before the move, because the move is what makes the view choose a cursor. The first two
    // cases use the same point and differ only in this flag.
    h.engine.m_bWaitingForInput = c.waiting;
    InjectMouseMove(h.main.m_hWnd, 2 + c.x, 26 + c.y);
    PumpMessagesFor(30);
    EXPECT_EQ(GetCursor() == h.engine.m_hHandCursor, c.hand) << c.name;
  }
}

TEST(GameView, TimerOneBlinksMarkersThenTellsTheScene) {
  Hosted h;
  h.engine.ShowMarker(200, 200, 0);
  EXPECT_EQ(h.engine.m_bMarkerPhase.load(), 1);
  // Calls the handler directly, so the phase goes 1, 0, 1 without depending on real time.
  h.engine.OnTimer(1);
  EXPECT_EQ(h.engine.m_bMarkerPhase.load(), 0);
  h.engine.OnTimer(1);
  EXPECT_EQ(h.engine.m_bMarkerPhase.load(), 1);
  h.engine.OnTimer(7);
  EXPECT_EQ(h.engine.m_bMarkerPhase.load(), 1) << "other timers do not blink";
  int timers = 0;
  for (const Event& e : h.Log()) timers += std::string(e.what) == "timer";
  // Two calls with id 1 and one with id 7: the scene hears of timers that blink nothing as well.
  EXPECT_EQ(timers, 3);
}

TEST(GameView, APaintShowsTheCanvas) {
  Hosted h;
  h.engine.m_backBuffer.FillSolidRect(0, 0, 980, 600, RGB(12, 34, 56));
  h.view.InvalidateRect(nullptr, FALSE);
  PumpMessagesFor(50);
  std::vector<COLORREF> pixels;
  int w = 0, height = 0;
  ASSERT_TRUE(ReadPresentedImage(h.main.m_hWnd, pixels, w, height));
  // The image covers the main window row by row, so view point (490, 300) is at row 326, column
  // 492. The next check takes the view's last pixel, (979, 599).
  EXPECT_EQ(pixels[(26 + 300) * w + 2 + 490], RGB(12, 34, 56));
  EXPECT_EQ(pixels[(26 + 599) * w + 2 + 979], RGB(12, 34, 56));
}

}  // namespace
