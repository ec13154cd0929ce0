// The match without a window: the computer opponent traced poll by poll against hand traces, its
// preparation per level and lead, known cards, the shuffle, the table slots, the take-time line and
// the voice rotation.
#include "game/match_scene.h"

#include "content/deck.h"
#include "engine/engine.h"
#include "game/game_flow.h"
#include "platform/base/crt.h"
#include "platform/base/kernel.h"
#include "platform/base/registry.h"
#include "platform/user/winuser.h"
#include "registry/reaction_record.h"
#include "tests/support/registry_home.h"
#include "tests/support/temp_folder.h"
#include "util/score.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A match scene without an engine: drawing does nothing, the opponent's arithmetic is all there.
// The 18 table slots hold the cards 1 to 18 unless a case gives its own table.
struct Table {
  int level;
  int takenByPlayer;
  int takenByComputer;
  int readCount;
  std::vector<int> known;
  std::vector<int> slots;   // empty: cards 1 to 18
};

void LayTable(CMatchScene& scene, const Table& table) {
  int list[50] = {};
  for (int k = 0; k < 18; ++k) list[k] = table.slots.empty() ? k + 1 : table.slots[k];
  scene.m_table.SetCards(list, 18);
  scene.m_cardCount = 18;
  scene.m_level = table.level;
  scene.m_table.m_taken[0] = table.takenByPlayer;
  scene.m_table.m_taken[1] = table.takenByComputer;
  scene.m_readCount = table.readCount;
  for (int i = 0; i < 5; ++i) scene.m_knownCards[i] = i < static_cast<int>(table.known.size()) ? table.known[i] : 0;
}

// One look of the eyes: the poll on which it happened, the slot and whether the card was overlooked.
struct Look {
  int poll;
  int slot;
  int missed;
  bool operator==(const Look&) const = default;
};

struct Trace {
  std::vector<Look> looks;
  int poll = 0;     // the poll that answered something other than 0
  int result = 0;
};

Trace Play(CMatchScene& scene, int card, int mask = 0x200, int limit = 400) {
  scene.PrepareRead();
  scene.m_currentCard = card;
  Trace trace;
  for (int poll = 1; poll <= limit; ++poll) {
    int looks = scene.m_looks;
    int result = scene.Poll(mask, 50 * poll);
    if (scene.m_looks != looks) trace.looks.push_back({poll, scene.m_lookSlot, scene.m_missed});
    if (result != 0) {
      trace.poll = poll;
      trace.result = result;
      break;
    }
  }
  return trace;
}

// Hand traces of the opponent's rules, from a known generator state to the poll that takes or grabs.
// `next` is the generator's next value afterwards: it shows that every draw was made, in order.
struct TraceCase {
  const char* name;
  unsigned seed;
  Table table;
  int card;
  std::vector<Look> looks;
  int poll;
  int result;
  int next;
};

const TraceCase kTraces[] = {
    // Level 5 knows the card: start delay 41 % 10 + 10 = 11, the eyes jump to it, the take follows.
    {"KnownLevel5Seed1", 1, {5, 0, 0, 0, {14, 3, 5, 7, 9}, {}}, 14, {}, 12, -14, 18467},
    {"KnownLevel5Seed2", 2, {5, 0, 0, 0, {14, 3, 5, 7, 9}, {}}, 14, {}, 16, -14, 29216},
    {"KnownLevel5Seed3", 3, {5, 0, 0, 0, {14, 3, 5, 7, 9}, {}}, 14, {}, 19, -14, 7196},
    {"KnownLevel5Seed77", 77, {5, 0, 0, 0, {14, 3, 5, 7, 9}, {}}, 14, {}, 11, -14, 16146},
    // Level 3, unknown card: the eyes land on it at once but overlook it, wander off, come back.
    {"OverlookThenTake", 27, {3, 0, 0, 0, {}, {}}, 14, {{26, 13, 1}, {30, 12, 0}, {34, 12, 0}, {38, 13, 0}}, 43, -14,
     21048},
    // Level 1 with the player five cards ahead: 13-poll looks shrink to 5, and a 10 % grab hits card 17.
    {"GrabWithLead", 3, {1, 5, 0, 0, {}, {}}, 14, {{38, 15, 0}, {43, 16, 0}}, 48, -17, 23503},
    // The first look draws row 3: the eyes run off the table before a row change brings them to slot 17.
    {"RowThreeStart", 8, {3, 0, 0, 0, {}, {}}, 14, {{24, 17, 0}, {28, 16, 0}, {32, 15, 0}, {36, 14, 0}, {40, 13, 0}},
     45, -14, 1579},
    // Four cards left: the start delay is rand % 20 - level + 6 (14 - 2 + 6 = 18), empty slots are skipped.
    {"FewCardsLeft", 5, {2, 8, 6, 14, {}, {0, 0, 14, 0, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 0, 3, 0}}, 14,
     {{18, 11, 0}, {22, 7, 0}, {26, 2, 0}}, 31, -14, 28321},
};

class OpponentTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(OpponentTrace, FollowsTheHandTrace) {
  const TraceCase& c = GetParam();
  CMatchScene scene(nullptr);
  LayTable(scene, c.table);
  crt::srand(c.seed);
  Trace trace = Play(scene, c.card);
  EXPECT_EQ(trace.looks, c.looks);
  EXPECT_EQ(trace.poll, c.poll);
  EXPECT_EQ(trace.result, c.result);
  EXPECT_EQ(crt::rand(), c.next) << "the draws were not the rules' draws";
}

INSTANTIATE_TEST_SUITE_P(Opponent, OpponentTrace, testing::ValuesIn(kTraces),
                         [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

TEST(Opponent, Level5TakesAKnownCardElevenToTwentyPollsAfterItBecameTakeable) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    CMatchScene scene(nullptr);
    LayTable(scene, {5, 0, 0, 0, {7}, {}});
    crt::srand(seed);
    Trace trace = Play(scene, 7);
    EXPECT_EQ(trace.result, -7) << seed;
    EXPECT_GE(trace.poll, 11) << seed;
    EXPECT_LE(trace.poll, 20) << seed;
  }
}

TEST(Opponent, DuringAPopupItRecognisesTheCardButTakesItOnlyAtTheNextActingPoll) {
  CMatchScene scene(nullptr);
  LayTable(scene, {5, 0, 0, 0, {14}, {}});
  crt::srand(1);
  scene.PrepareRead();
  scene.m_currentCard = 14;
  for (int poll = 0; poll < 40; ++poll) EXPECT_EQ(scene.Poll(0x800, 0), 0) << poll;
  EXPECT_EQ(scene.m_commitCard, 14);
  EXPECT_EQ(scene.m_markedCard, -1) << "no mark while a popup is up";
  EXPECT_EQ(scene.Poll(0x200, 0), -14);
  EXPECT_EQ(crt::rand(), 6334);
}

TEST(Opponent, QuitEndsEveryWaitAndTheIdleStatesDrawNothing) {
  CMatchScene scene(nullptr);
  LayTable(scene, {3, 0, 0, 0, {}, {}});
  crt::srand(1);
  scene.PrepareRead();   // one draw: 41
  scene.m_countdown = 1;

  scene.m_currentCard = 0;
  EXPECT_EQ(scene.Poll(0x200, 0), 0) << "no card is takeable yet";
  scene.m_currentCard = 14;
  scene.m_computerFaultShowing = 1;
  EXPECT_EQ(scene.Poll(0x200, 0), 0) << "idle while its own fault is announced";
  EXPECT_EQ(scene.m_countdown, 1);
  scene.m_computerFaultShowing = 0;
  scene.m_quit = 1;
  EXPECT_EQ(scene.Poll(0x200, 0), 1000);
  EXPECT_EQ(scene.Poll(0xf000, 0), 1000) << "the level choice and the popups end too";
  scene.m_currentCard = 0;
  EXPECT_EQ(scene.Poll(0x200, 0), 1000);
  EXPECT_EQ(crt::rand(), 18467) << "none of these polls drew a number";
}

struct PrepareCase {
  int level;
  int player;     // cards taken so far by each side
  int computer;
  int countdown;  // after the first draw of seed 1, which is 41
  int pollsPerLook;
  int leadFactor;
};

TEST(Opponent, PrepareReadSetsTheDelayAndTheSpeedOfTheEyes) {
  const PrepareCase cases[] = {
      {1, 0, 0, 31, 13, 10}, {1, 5, 0, 31, 5, 50}, {1, 9, 0, 31, 5, 50},  {1, 0, 4, 31, 13, 10},
      {2, 0, 0, 26, 5, 10},  {2, 5, 0, 26, 4, 50}, {3, 0, 0, 21, 4, 10},  {4, 3, 1, 16, 4, 20},
      {5, 0, 0, 11, 4, 10},  {5, 7, 6, 11, 4, 10}, {1, 8, 6, 6, 10, 20},  {5, 7, 7, 2, 4, 10},
  };
  for (const PrepareCase& c : cases) {
    CMatchScene scene(nullptr);
    LayTable(scene, {c.level, c.player, c.computer, 7, {}, {}});
    crt::srand(1);
    scene.PrepareRead();
    SCOPED_TRACE("level " + std::to_string(c.level) + " taken " + std::to_string(c.player) + "-" +
                 std::to_string(c.computer));
    EXPECT_EQ(scene.m_countdown, c.countdown);
    EXPECT_EQ(400 / scene.m_scanSpeed, c.pollsPerLook);
    EXPECT_EQ(scene.m_leadFactor, c.leadFactor);
    EXPECT_EQ(scene.m_wideScan, 0) << "read count 7";
    EXPECT_EQ(scene.m_lookSlot, -1);
    EXPECT_EQ(scene.m_commitCard, -1);
    EXPECT_EQ(scene.m_markedCard, -1);
    EXPECT_EQ(scene.m_currentCard.load(), 0);
  }
}

TEST(Opponent, KnownCardsAreDrawnFromTheEighteenInPlayAndOnlyTheLevelsFirstCount) {
  CMatchScene scene(nullptr);
  LayTable(scene, {3, 0, 0, 0, {}, {}});
  scene.m_knownCards[3] = 11;
  scene.m_knownCards[4] = 12;
  crt::srand(1);
  scene.PickKnownCards();   // 41 % 18 = 5, 18467 % 18 = 17, 6334 % 18 = 16
  EXPECT_EQ(scene.m_knownCards[0], 6);
  EXPECT_EQ(scene.m_knownCards[1], 18);
  EXPECT_EQ(scene.m_knownCards[2], 17);
  EXPECT_EQ(scene.IsKnownCard(18), 1);
  EXPECT_EQ(scene.IsKnownCard(11), 0) << "entry 3 is beyond level 3";
  EXPECT_EQ(scene.IsKnownCard(1), 0);
}

TEST(Table, SlotsColumnsAndRows) {
  CMatchScene scene(nullptr);
  int list[50] = {};
  for (int k = 0; k < 48; ++k) list[k] = 48 - k;
  scene.m_table.SetCards(list, 48);
  scene.m_cardCount = 18;
  int column = -1, row = -1;
  EXPECT_EQ(scene.FindSlot(48, &column, &row), 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(scene.FindSlot(40, &column, &row), 8);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(scene.FindSlot(31, &column, &row), 17);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(scene.FindSlot(30, nullptr, nullptr), -1) << "position 18 is not on the table";
  EXPECT_EQ(scene.FindSlot(99, nullptr, nullptr), -1);

  scene.RemoveCard(40);
  EXPECT_EQ(scene.m_table.m_cards[8], 0);
  EXPECT_EQ(scene.FindSlot(40, nullptr, nullptr), -1);
  EXPECT_EQ(scene.FindSlot(0, nullptr, nullptr), -1) << "an emptied slot is no card";
  EXPECT_EQ(scene.SlotCard(8), 0);
  EXPECT_EQ(scene.SlotCard(100), 0);

  EXPECT_EQ(CMatchScene::SlotAt(0, 0), 0);
  EXPECT_EQ(CMatchScene::SlotAt(5, 2), 17);
  EXPECT_EQ(CMatchScene::SlotAt(3, 1), 9);
  EXPECT_EQ(CMatchScene::SlotAt(6, 0), 100);
  EXPECT_EQ(CMatchScene::SlotAt(-1, 1), 100);
  EXPECT_EQ(CMatchScene::SlotAt(2, 3), 100);
  EXPECT_EQ(CMatchScene::SlotAt(2, -1), 100);
}

TEST(Table, QuitButtonAndCursor) {
  CMatchScene scene(nullptr);
  EXPECT_EQ(scene.IsOverClickable(864, 580), 1);
  EXPECT_EQ(scene.IsOverClickable(915, 595), 1);
  EXPECT_EQ(scene.IsOverClickable(916, 590), 0);
  EXPECT_EQ(scene.IsOverClickable(870, 596), 0);
  scene.OnLButtonDown(0, 863, 585);
  EXPECT_EQ(scene.m_quit.load(), 0);
  scene.OnLButtonDown(0, 880, 585);
  EXPECT_EQ(scene.m_quit.load(), 1);
}

TEST(TakeTime, TheLineShowsHundredthsOfTheTicksBetweenTakeableAndClick) {
  struct {
    DWORD t0, t1;
    int elapsed;
    const char* line;
  } cases[] = {
      {1000, 2498, 1499, "とるまでにかかったじかん 1.49秒"},
      {1000, 2499, 1500, "とるまでにかかったじかん 1.50秒"},
      {500, 500, 1, "とるまでにかかったじかん 0.00秒"},
      {500, 508, 9, "とるまでにかかったじかん 0.00秒"},
      {500, 509, 10, "とるまでにかかったじかん 0.01秒"},
      {0, 12344, 12345, "とるまでにかかったじかん 12.34秒"},
      {0xFFFFFF00u, 0x000004DAu, 1499, "とるまでにかかったじかん 1.49秒"},   // the tick count wrapped
  };
  for (const auto& c : cases) {
    int elapsed = TakeElapsed(c.t0, c.t1);
    EXPECT_EQ(elapsed, c.elapsed) << c.t1 - c.t0;
    EXPECT_EQ(std::string(TakeTimeLine(elapsed)), std::string(c.line)) << c.t1 - c.t0;
  }
}

TEST(Voices, EachSideAndSituationRotatesOnItsOwn) {
  CGetCardRotation voices;
  EXPECT_STREQ(NextMatchVoice(voices, 0, 0), "Wave\\GetCard11.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 1, 0), "Wave\\GetCard21.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 0, 1), "Wave\\GetCard31.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 0, 0), "Wave\\GetCard12.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 1, 1), "Wave\\GetCard41.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 0, 0), "Wave\\GetCard13.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 0, 0), "Wave\\GetCard11.mp3") << "the fourth take plays the first again";
  EXPECT_STREQ(NextMatchVoice(voices, 1, 0), "Wave\\GetCard22.mp3");
  EXPECT_STREQ(NextMatchVoice(voices, 0, 1), "Wave\\GetCard32.mp3");
}

// ---- Whole matches on the engine's real threads -------------------------------------------------
// The program folder of the tests holds no Data or Wave folder: every sound is missing, and the
// match must play through silently.

// Runs a match in place of the game flow and, once it is over, waits for the engine to stop it.
class MatchHost : public CScene {
 public:
  explicit MatchHost(CEngine* engine) : CScene(engine), m_match(engine) {}
  void Run() override {
    m_match.Run();
    m_done = 1;
    for (;;) WaitForInput(0x1, 0);
  }
  void OnLButtonDown(int flags, int x, int y) override { m_match.OnLButtonDown(flags, x, y); }
  int IsOverClickable(int x, int y) override { return m_match.IsOverClickable(x, y); }
  void OnStop() override { m_match.OnStop(); }
  int Poll(int mask, int elapsed) override { return m_done.load() ? 0 : m_match.Poll(mask, elapsed); }

  CMatchScene m_match;
  std::atomic<int> m_done{0};
};

class MatchRun {
 public:
  explicit MatchRun(const CString& scoreFile) {
    // Init makes the game flow, which loads the shared pictures; the match takes its place.
    m_engine.AttachView(nullptr, 980, 600);
    CScene* flow = m_engine.m_pScene.exchange(nullptr);
    m_madeGameFlow = dynamic_cast<CGameFlow*>(flow) != nullptr;
    m_host = new MatchHost(&m_engine);
    m_host->m_match.m_scoreFile = scoreFile;
    m_engine.m_pScene = m_host;
    delete flow;
    m_engine.StartGameThread();
  }
  ~MatchRun() {
    m_engine.Stop();
    // The engine keeps the hand cursor it loaded for the rest of the process; a test's engine hands
    // it back, so that the leak checker sees only what the match left behind.
    DestroyCursor(m_engine.m_hHandCursor);
  }

  // The index of the first enabled area in use with this id and a type sharing a bit with mask.
  int Area(int id, int mask, int top = -1) {
    for (int i = 0; i < CEngine::kClickAreas; ++i) {
      const ClickArea& area = m_engine.m_clickAreas[i];
      if ((area.type.load() & mask) && area.enabled.load() && area.id.load() == id &&
          (top < 0 || area.top.load() == top)) {
        return i;
      }
    }
    return -1;
  }
  // A button released over the area, as the window thread reports it.
  void ClickIndex(int index) {
    const ClickArea& area = m_engine.m_clickAreas[index];
    m_engine.HitTestClick(area.left.load() + 2, area.top.load() + 2);
  }
  bool ClickShownMarker() {
    bool clicked = false;
    for (int k = 0; k < CEngine::kMarkers; ++k) {
      int index = m_engine.m_markerArea[k].load();
      if (index < 0 || k == 1) continue;   // never the いいえ marker
      ClickIndex(index);
      clicked = true;
    }
    return clicked;
  }
  // Level 1 (its button is at y = 230, where no table card lies), then はい and the start message.
  bool ChooseLevelOne() {
    int index = Area(1, 0x200, 230);
    if (index < 0) return false;
    ClickIndex(index);
    return true;
  }

  CEngine m_engine;
  MatchHost* m_host = nullptr;
  bool m_madeGameFlow = false;
};

// A test player: clicks the card being read 150 ms after it became takeable; on every third reading
// it first clicks a wrong card. Answers the faults it made.
int PlayToTheEnd(MatchRun& run, int limitSeconds) {
  CMatchScene& match = run.m_host->m_match;
  int faults = 0;
  int readings = 0;
  int seenCard = 0;
  bool faultDue = false;
  DWORD seenAt = 0;
  DWORD start = GetTickCount();
  while (!run.m_host->m_done.load() && GetTickCount() - start < static_cast<DWORD>(limitSeconds) * 1000) {
    if (run.ClickShownMarker()) {
      Sleep(200);
      continue;
    }
    int result = run.Area(100, 0x1000);
    if (result >= 0) {
      run.ClickIndex(result);
      Sleep(200);
      continue;
    }
    if (run.ChooseLevelOne()) {
      Sleep(200);
      continue;
    }
    int card = match.m_currentCard.load();
    if (card != 0 && card != seenCard) {
      seenCard = card;
      seenAt = GetTickCount();
      faultDue = ++readings % 3 == 1;
    }
    if (card != 0 && run.m_engine.m_bWaitingForInput.load() && GetTickCount() - seenAt >= 150) {
      int target = card;
      if (faultDue) {
        for (int k = 1; k < kCardNumberLimit; ++k) {
          if (k != card && run.Area(k, 0x200) >= 0) {
            target = k;
            break;
          }
        }
      }
      int index = run.Area(target, 0x200);
      if (index >= 0) {
        run.ClickIndex(index);
        if (target != card) {
          ++faults;
          faultDue = false;
        }
      }
      Sleep(300);
      continue;
    }
    Sleep(20);
  }
  return faults;
}

void WriteReactionRecord(int32_t count, int32_t average) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\AOBA-SOFT\\Network", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, nullptr),
            ERROR_SUCCESS);
  BYTE bytes[ReactionRecord::kValueBytes];
  ReactionRecord::Encode(count, average, bytes);
  RegSetValueEx(key, "Hotarubi", 0, REG_BINARY, bytes, ReactionRecord::kValueBytes);
  RegCloseKey(key);
}

TEST(WholeMatch, EighteenReadingsWithFaultsEndInAResultAndTheReactionRecord) {
  RegistryHome home;
  WriteReactionRecord(0, 0);
  TempFolder folder;
  CString scoreFile = folder.Name("Score.dat");
  int faults = 0;
  int player = 0, computer = 0, readCount = 0;
  bool emptied = true;
  {
    MatchRun run(scoreFile);
    EXPECT_TRUE(run.m_madeGameFlow) << "the engine's top-level scene is the game flow";
    faults = PlayToTheEnd(run, 600);
    ASSERT_TRUE(run.m_host->m_done.load()) << "the match did not end in time";
    CMatchScene& match = run.m_host->m_match;
    player = match.m_table.m_taken[0];
    computer = match.m_table.m_taken[1];
    readCount = match.m_readCount;
    for (int slot = 0; slot < 18; ++slot) emptied = emptied && match.m_table.m_cards[slot] == 0;
    EXPECT_EQ(match.m_table.m_threadState.load(), 0) << "the reader ended with the match";
  }
  EXPECT_EQ(readCount, 18);
  EXPECT_EQ(player + computer, 18);
  EXPECT_TRUE(emptied) << "every card left the table";
  EXPECT_GE(faults, 5) << "every third reading began with a wrong card";

  std::vector<uint8_t> bytes = folder.Read("Score.dat");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kScoreFileBytes));
  ScoreRecord first = ScoreRecord::Read(bytes.data());
  EXPECT_NE(first.time, 0);
  EXPECT_EQ(first.playerCards, player);
  EXPECT_EQ(first.computerCards, computer);

  ReactionRecord record("Hotarubi");
  EXPECT_FALSE(record.IsInvalid());
  EXPECT_EQ(record.Count(), player) << "one update for each of the player's takes";
  if (player > 0) {
    EXPECT_GT(record.Average(), 150);
  }
}

// The board drawn on a headless engine's canvas by the game thread's operations, called here.
uint64_t CellSum(CEngine& engine, int x, int y) {
  uint64_t sum = 0;
  for (int py = y; py < y + 180; ++py) {
    for (int px = x; px < x + 128; ++px) sum = sum * 31 + engine.m_backBuffer.GetPixel(px, py);
  }
  return sum;
}

TEST(Board, TheDottedMarkShowsOnlyWhileFiveCardsRemainAndRemovingACardClearsItsCell) {
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);   // the game flow it makes loads the shared pictures
  {
    CMatchScene scene(&engine);
    LoadDeckPictures(1);
    scene.LoadBackground(173);
    scene.RestoreBackground(0, 0, 800, 600);
    uint64_t empty = CellSum(engine, 137, 217);
    int list[50] = {};
    for (int k = 0; k < 18; ++k) list[k] = k + 1;
    scene.m_table.SetCards(list, 18);
    scene.m_cardCount = 18;
    scene.m_table.PlaceCard(8, 137, 217);   // slot 7: column 1, row 1
    uint64_t card = CellSum(engine, 137, 217);
    EXPECT_NE(card, empty);
    EXPECT_GE(engine.FindClickArea(140, 220), 0);

    scene.MarkCard(8, 1);
    uint64_t marked = CellSum(engine, 137, 217);
    EXPECT_NE(marked, card) << "the dots over the card";
    scene.MarkCard(8, 0);
    EXPECT_EQ(CellSum(engine, 137, 217), card) << "the card's own picture again";

    scene.m_table.m_taken[0] = 8;
    scene.m_table.m_taken[1] = 6;   // four cards left
    scene.MarkCard(8, 1);
    EXPECT_EQ(CellSum(engine, 137, 217), card) << "no mark with fewer than five cards left";
    scene.MarkCard(0, 0);
    scene.MarkCard(30, 0);   // not on the table: nothing happens

    scene.RemoveCard(8);
    EXPECT_EQ(CellSum(engine, 137, 217), empty) << "the tatami shows again";
    EXPECT_EQ(engine.FindClickArea(140, 220), -1);
    EXPECT_EQ(scene.m_table.m_cards[7], 0);
  }
  engine.Stop();
  DestroyCursor(engine.m_hHandCursor);
}

// The player takes the first card and quits during the second reading. No reaction record existed,
// so the take creates none; the quit files no result.
TEST(WholeMatch, QuittingDuringAReadingLeavesNoResultAndNoReactionRecord) {
  RegistryHome home;
  TempFolder folder;
  {
    MatchRun run(folder.Name("Score.dat"));
    CMatchScene& match = run.m_host->m_match;
    int firstCard = 0;
    bool second = false;
    DWORD start = GetTickCount();
    while (!second && GetTickCount() - start < 90000) {
      int card = match.m_currentCard.load();
      if (firstCard == 0) firstCard = card;
      second = card != 0 && card != firstCard;
      if (second) break;
      if (run.ClickShownMarker() || run.ChooseLevelOne()) {
        Sleep(200);
        continue;
      }
      if (card != 0 && run.m_engine.m_bWaitingForInput.load()) {
        Sleep(150);
        int index = run.Area(card, 0x200);
        if (index >= 0) run.ClickIndex(index);
        Sleep(300);
        continue;
      }
      Sleep(20);
    }
    ASSERT_TRUE(second) << "the second reading did not begin";
    run.m_engine.OnLButtonDown(0, 880, 588);   // おしまい
    start = GetTickCount();
    while (!run.m_host->m_done.load() && GetTickCount() - start < 10000) Sleep(20);
    ASSERT_TRUE(run.m_host->m_done.load()) << "the quit did not end the match";
    EXPECT_EQ(match.m_quit.load(), 1);
    EXPECT_EQ(match.m_readCount, 1);
    EXPECT_EQ(match.m_table.m_taken[0] + match.m_table.m_taken[1], 1);
    EXPECT_EQ(match.m_table.m_threadState.load(), 0) << "the reader was stopped";
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Score.dat")));
  EXPECT_FALSE(std::filesystem::exists(home.StoreFile())) << "nothing was written to the registry";
}

}  // namespace
