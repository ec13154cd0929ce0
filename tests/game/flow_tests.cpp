// The game flow: the New-Year window, the menu's prompt repeat, and a visit of the study screen from
// the menu on the real game thread.
#include "game/game_flow.h"

#include "content/strokes.h"
#include "engine/engine.h"
#include "game/card_table.h"
#include "game/match_scene.h"
#include "game/study_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

TEST(NewYear, GreetingIsDueFromTheFirstToTheSeventhOfJanuary) {
  struct Case {
    int month;
    int day;
    bool due;
  } cases[] = {{12, 31, false}, {1, 1, true}, {1, 4, true}, {1, 7, true}, {1, 8, false}, {2, 1, false},
               {1, 0, false},   {7, 1, false}};
  for (const Case& c : cases) EXPECT_EQ(NewYearGreetingDue(c.month, c.day), c.due) << c.month << "/" << c.day;
}

namespace {

// ---- A virtual clock for the menu: every slice of Wait passes at once -----------------------------

std::atomic<CEngine*> g_engine{nullptr};
std::atomic<int64_t> g_clock{0};
std::atomic<int64_t> g_clickAt{-1};
POINT g_clickPoint = {0, 0};

void VirtualSleep(DWORD ms) {
  g_clock += ms;
  int64_t at = g_clickAt.load();
  if (at >= 0 && g_clock.load() >= at) {
    g_clickAt = -1;
    if (CEngine* engine = g_engine.load()) engine->HitTestClick(g_clickPoint.x, g_clickPoint.y);
  }
}

class MenuWait : public testing::Test {
 protected:
  void SetUp() override {
    m_engine.AttachView(nullptr, 980, 600);
    m_engine.m_pSleep = VirtualSleep;
    g_engine = &m_engine;
    g_clock = 0;
  }
  void TearDown() override {
    g_engine = nullptr;
    g_clickAt = -1;
    if (CScene* flow = m_engine.m_pScene.exchange(nullptr)) {
      flow->OnStop();
      flow->Exit();
      delete flow;
    }
  }
  CEngine m_engine;
};

}  // namespace

TEST_F(MenuWait, ThePromptStartsAtOnceAndAgainEveryTwentySecondsUntilAChoice) {
  struct Case {
    int64_t clickAt;
    std::vector<int64_t> starts;
  } cases[] = {
      {1000, {0}},
      {19950, {0}},                 // the last round of the first wait still hears the click
      {20050, {0, 20000}},
      {45000, {0, 20000, 40000}},
      {60000, {0, 20000, 40000}},
  };
  CScene scene(&m_engine);
  for (const Case& c : cases) {
    scene.ResetClickAreas();
    scene.AddClickArea(423, 190, 94, 120, kMenuStudy, 100);
    scene.AddClickArea(10, 10, 50, 50, 0x8000, 0x8800);   // not an icon: clicks there do not count
    g_clock = 0;
    g_clickPoint = POINT{450, 200};
    g_clickAt = c.clickAt;
    std::vector<int64_t> starts;
    int stops = 0;
    int choice = WaitForMenuChoice(&scene, [&](bool start) {
      if (start) {
        starts.push_back(g_clock.load());
      } else {
        ++stops;
      }
    });
    EXPECT_EQ(choice, kMenuStudy) << c.clickAt;
    EXPECT_EQ(starts, c.starts) << c.clickAt;
    EXPECT_EQ(stops, static_cast<int>(starts.size())) << "every start is stopped again";
  }
}

TEST_F(MenuWait, AClickOutsideTheIconsDoesNotEndTheWait) {
  CScene scene(&m_engine);
  scene.AddClickArea(423, 190, 94, 120, kMenuStudy, 100);
  scene.AddClickArea(10, 10, 50, 50, 0x8000, 0x8800);
  g_clickPoint = POINT{20, 20};
  g_clickAt = 100;
  int prompts = 0;
  // The other click never ends it; a second click on the icon after a minute does.
  std::function<void(bool)> prompt = [&](bool start) {
    if (!start) return;
    if (++prompts == 4) {
      g_clickPoint = POINT{450, 200};
      g_clickAt = g_clock.load() + 500;
    }
  };
  EXPECT_EQ(WaitForMenuChoice(&scene, prompt), kMenuStudy);
  EXPECT_EQ(prompts, 4);
}

// ---- The study screen from the menu, on the real game thread --------------------------------------

namespace {

// Time passes quickly but truly, so that the test thread can act beside the game thread.
void QuickSleep(DWORD) { Sleep(1); }

bool WaitUntil(const std::function<bool()>& condition, int seconds = 20) {
  for (int i = 0; i < seconds * 200; ++i) {
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

// Clicks like a player who clicks again while nothing happens: a click made before the game began to
// wait does not count.
bool ClickUntil(CEngine& engine, int x, int y, const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    engine.HitTestClick(x, y);
    if (WaitUntil(condition, 0) || (Sleep(100), condition())) return true;
  }
  return false;
}

// Stops the engine however the test ends, so that no game thread outlives it.
struct StopsEngine {
  CEngine& engine;
  ~StopsEngine() {
    if (engine.m_pScene.load()) engine.Stop();
  }
};

bool HasArea(CEngine& engine, int id, int type) {
  for (const ClickArea& area : engine.m_clickAreas) {
    if (area.id.load() == id && area.type.load() == type) return true;
  }
  return false;
}

int FinishedKanaColumn(int n) {
  int strokes = 0;
  for (const StrokeRecord* r = FirstStrokeOf(n); r && r->cardNumber == n; ++r) ++strokes;
  return strokes;
}

// The finished kana of cardNumber n is in the animation cell: every unmasked pixel of its frame.
bool FinishedKanaShown(CEngine& engine, CSurface& sheet, int n) {
  int sx = kKanaCellSize * FinishedKanaColumn(n);
  int sy = kKanaCellSize * (n - 1);
  for (int y = 0; y < kKanaCellSize; y += 3) {
    for (int x = 0; x < kKanaCellSize; x += 3) {
      COLORREF want = sheet.GetPixel(sx + x, sy + y);
      if (want == RGB(255, 0, 255)) continue;
      if (engine.m_backBuffer.GetPixel(620 + x, 115 + y) != want) return false;
    }
  }
  return true;
}

}  // namespace

TEST(GameFlow, AStudyVisitOpensASayingPageAndAKanaAndReturnsToTheMenu) {
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  engine.m_pSleep = QuickSleep;
  StopsEngine stops{engine};
  auto* flow = dynamic_cast<CGameFlow*>(engine.m_pScene.load());
  ASSERT_NE(flow, nullptr);
  engine.StartGameThread();

  ASSERT_TRUE(WaitUntil([&] { return HasArea(engine, kMenuStudy, 100); })) << "the menu offers its icons";
  COLORREF titleCorner = engine.m_snapshot.GetPixel(10, 10);
  ASSERT_TRUE(ClickUntil(engine, 667 + 20, 190 + 20,
                         [&] { return HasArea(engine, 0x8000, 0x8800) && HasArea(engine, 0x4000, 0x4800); }));
  ASSERT_TRUE(ClickUntil(engine, 363 + 10, 422 + 10, [&] { return !HasArea(engine, 0x8000, 0x8800); }));   // はい

  CStudyScene* study = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    study = dynamic_cast<CStudyScene*>(flow->m_pSubScene.load());
    return study && study->m_bListShown.load() == 1 && HasArea(engine, CStudyScene::kExitButton, 0x100);
  }));
  EXPECT_EQ(study->m_sayingCount, 48);

  // The first line of the list opens the first saying's page, as the window thread would.
  engine.OnLButtonUp(0, 100, 52 + 7 + 5);
  EXPECT_EQ(study->m_selected, 0);
  RECT speaker = study->m_speakerRect.Get();
  EXPECT_EQ(speaker.left, 400);
  EXPECT_EQ(speaker.top, 78);
  CSurface* small = CachedPicture(281);
  ASSERT_TRUE(small->IsValid());
  EXPECT_EQ(engine.m_backBuffer.GetPixel(680 + 25, 50 + 35), small->GetPixel(50 + 25, 35)) << "い's small picture";
  int dark = 0;
  for (int y = 50; y < 280; ++y) {
    for (int x = 400; x < 670; x += 2) dark += engine.m_backBuffer.GetPixel(x, y) != RGB(255, 255, 255);
  }
  EXPECT_GT(dark, 500) << "the page text is written";
  EXPECT_EQ(flow->IsOverClickable(speaker.left + 5, speaker.top + 5), 1) << "forwarded to the study scene";

  // The い button writes its kana, and the saying page's extras stop reacting.
  CSurface sheet(nullptr, static_cast<UINT>(kKanaSheetBitmap), static_cast<COLORREF>(-1));
  ASSERT_TRUE(sheet.IsValid());
  ASSERT_TRUE(ClickUntil(engine, 683 + 20, 383 + 20, [&] { return study->m_speakerRect.Get().right == 0; }));
  EXPECT_TRUE(WaitUntil([&] { return FinishedKanaShown(engine, sheet, 2); })) << "い is written out";
  CSurface* large = CachedPicture(282);
  ASSERT_TRUE(large->IsValid());
  EXPECT_EQ(engine.m_backBuffer.GetPixel(447 + 75, 55 + 100), large->GetPixel(150 + 75, 100)) << "い's large picture";

  // おわり goes back to the menu with the title as it was.
  ASSERT_TRUE(ClickUntil(engine, 62 + 20, 535 + 20, [&] { return flow->m_pSubScene.load() == nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return HasArea(engine, kMenuStudy, 100); }));
  EXPECT_EQ(engine.m_backBuffer.GetPixel(10, 10), titleCorner);
  EXPECT_EQ(flow->IsOverClickable(speaker.left + 5, speaker.top + 5), 0) << "nothing in front";

  engine.Stop();
  EXPECT_EQ(engine.m_pGameThread.load(), nullptr);
  EXPECT_EQ(engine.m_pScene.load(), nullptr);
}

TEST(GameFlow, AnyDeckIconPlaysDeckOneAndQuittingReturnsToTheMenu) {
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  engine.m_pSleep = QuickSleep;
  StopsEngine stops{engine};
  auto* flow = dynamic_cast<CGameFlow*>(engine.m_pScene.load());
  ASSERT_NE(flow, nullptr);
  engine.StartGameThread();

  ASSERT_TRUE(WaitUntil([&] { return HasArea(engine, kMenuDeck4, 100); }));
  COLORREF titleCorner = engine.m_snapshot.GetPixel(10, 10);
  // The fourth deck's icon.
  ASSERT_TRUE(ClickUntil(engine, 531 + 20, 190 + 20, [&] { return HasArea(engine, 0x8000, 0x8800); }));
  ASSERT_TRUE(ClickUntil(engine, 363 + 10, 422 + 10, [&] { return !HasArea(engine, 0x8000, 0x8800); }));   // はい
  CMatchScene* match = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (match = dynamic_cast<CMatchScene*>(flow->m_pSubScene.load())) != nullptr; }));
  EXPECT_EQ(match->m_deck, 1);
  ASSERT_TRUE(WaitUntil([&] { return HasArea(engine, 1, 0x200); })) << "the level selection offers level 1";
  EXPECT_EQ(flow->IsOverClickable(870, 585), 1) << "the hand over おしまい, through the flow";

  // おしまい, pressed through the flow until the match has noticed it.
  bool back = false;
  for (int i = 0; i < 200 && !back; ++i) {
    engine.OnLButtonDown(0, 880, 588);
    back = WaitUntil([&] { return flow->m_pSubScene.load() == nullptr; }, 0) ||
           (Sleep(100), flow->m_pSubScene.load() == nullptr);
  }
  ASSERT_TRUE(back) << "the match did not end";
  ASSERT_TRUE(WaitUntil([&] { return HasArea(engine, kMenuStudy, 100); })) << "the menu again";
  EXPECT_EQ(engine.m_backBuffer.GetPixel(10, 10), titleCorner);
}
