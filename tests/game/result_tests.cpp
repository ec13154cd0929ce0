// The result screen: placings, the history panel's group numbers beside Score.dat's placing numbers,
// and the whole screen on a headless engine.
#include "game/result.h"

#include "engine/engine.h"
#include "util/score.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

constexpr int32_t kNoon18December2025 = 1766059200;   // 12:00 UTC: the same date in every zone near it

struct Pair {
  int player;
  int computer;
};

// Fills the listed pairs from record 0 and leaves the rest of the full-size table zero, so a time
// of 0 marks the end. Each record's time is one second after the one before, which keeps them
// distinct on the same date. The index is unchecked: the list must not be longer than
// kScoreTableRecords.
std::vector<ScoreRecord> Table(std::initializer_list<Pair> pairs) {
  std::vector<ScoreRecord> table(kScoreTableRecords, ScoreRecord{0, 0, 0});
  int i = 0;
  for (const Pair& p : pairs) {
    table[i] = ScoreRecord{kNoon18December2025 + i, p.player, p.computer};
    ++i;
  }
  return table;
}

// The table must hold kScoreTableRecords entries, as Table() returns; the records go into the file
// back to back from byte 0.
void WriteScoreFile(const TempFolder& folder, const std::vector<ScoreRecord>& table) {
  std::vector<uint8_t> bytes(kScoreFileBytes, 0);
  for (int i = 0; i < kScoreTableRecords; ++i) table[i].Write(bytes.data() + i * kScoreRecordBytes);
  folder.Write("Score.dat", bytes);
}

// A short file gives a shorter table instead of an error, so callers assert the size before they
// index into it.
std::vector<ScoreRecord> ReadScoreFile(const TempFolder& folder) {
  std::vector<uint8_t> bytes = folder.Read("Score.dat");
  std::vector<ScoreRecord> table;
  // The end of record i must lie within the bytes read, so a cut-off last record is dropped rather
  // than read past the buffer.
  for (int i = 0; i < kScoreTableRecords && (i + 1) * kScoreRecordBytes <= static_cast<int>(bytes.size()); ++i) {
    table.push_back(ScoreRecord::Read(bytes.data() + i * kScoreRecordBytes));
  }
  return table;
}

}  // namespace

// The badge follows the position, not the placing number: position 9 with placing 5 still gets a
// badge, position 10 with placing 4 gets text. Where text is shown, the history starts five lines
// above the new record (12 - 5 = 7), which goes negative near the top (2 - 5 = -3); with a badge
// it starts at 0.
TEST(ResultPlacing, BadgeOrTextAndTheFirstLineOfTheHistory) {
  struct Case {
    int position;
    BOOL won;
    int placing;
    int badge;
    const char* text;
    int firstLine;
  } cases[] = {
      {-1, TRUE, 0, 0, "", 0},                              // not filed: nothing, history from the top
      {0, TRUE, 1, 179, "", 0},                             // the best score
      {1, TRUE, 2, 178, "", 0},                             // a high placing
      {9, TRUE, 5, 178, "", 0},
      {10, TRUE, 4, 0, "★  4 ばん  ★", 5},
      {12, TRUE, 13, 0, "★  13 ばん  ★", 7},
      {0, FALSE, 1, 0, "★ コンピュータ 1 ばん  ★", -5},  // a loss never earns a badge
      {2, FALSE, 2, 0, "★ コンピュータ 2 ばん  ★", -3},
  };
  for (const Case& c : cases) {
    ResultPlacing placing = PlacingFor(c.position, c.won, c.placing);
    EXPECT_EQ(placing.badge, c.badge) << c.position;
    EXPECT_STREQ(placing.text, c.text) << c.position;
    EXPECT_EQ(placing.firstLine, c.firstLine) << c.position;
  }
}

// A record shares the current number if its counts equal those of the group's first record, either
// way round; otherwise it opens the next number. Earlier groups are not searched, so 12-6, 10-8,
// 12-6 gives 1, 2, 3. The result has one entry per filled record, hence none for an empty table.
TEST(ScoreHistory, GroupNumbersJoinMirroredScores) {
  struct Case {
    const char* name;
    std::vector<ScoreRecord> table;
    std::vector<int> groups;
  } cases[] = {
      {"empty", Table({}), {}},
      {"mirror shares, next opens", Table({{12, 6}, {6, 12}, {10, 8}}), {1, 1, 2}},
      {"draws together", Table({{9, 9}, {9, 9}, {10, 8}, {8, 10}, {12, 6}}), {1, 1, 2, 2, 3}},
      {"a score seen again later opens a new group", Table({{12, 6}, {10, 8}, {12, 6}}), {1, 2, 3}},
      {"only against the opener", Table({{12, 6}, {6, 12}, {12, 6}, {13, 5}}), {1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HistoryGroupNumbers(c.table.data(), kScoreTableRecords), c.groups) << c.name;
  }
}

TEST(ScoreHistory, StopsAtTheFirstEmptyRecord) {
  std::vector<ScoreRecord> table = Table({{12, 6}, {10, 8}, {11, 7}});
  // The counts 10-8 stay in place, so the time alone decides that a record is empty. Record 2 is
  // still filled but lies behind the gap and gets no number.
  table[1].time = 0;
  EXPECT_EQ(HistoryGroupNumbers(table.data(), kScoreTableRecords), std::vector<int>({1}));
}

// Score.dat counts a mirrored pair as a run of its own, the panel does not: the placing text may show a
// higher number than the group on the highlighted line.
TEST(ScoreHistory, GroupNumbersBesideThePlacingNumber) {
  TempFolder folder;
  WriteScoreFile(folder, Table({{12, 6}, {6, 12}, {10, 8}}));
  // The 8-10 loss goes in ahead of the 10-8, giving 12-6, 6-12, 8-10, 10-8. Score.dat counts 12-6
  // and 6-12 as two runs, so the loss is placed 3; the panel joins them as group 1, so the same
  // record shows 2.
  ScoreInsertion filed = InsertScoreAt(folder.Name("Score.dat"), FALSE, 8, 10, 20, kNoon18December2025 + 9);
  EXPECT_EQ(filed.position, 2);
  EXPECT_EQ(filed.placing, 3);
  // The position refers to the table after the insertion, so the history is built from the file
  // read back, not from the table written above.
  std::vector<ScoreRecord> table = ReadScoreFile(folder);
  ASSERT_EQ(table.size(), static_cast<size_t>(kScoreTableRecords));
  EXPECT_EQ(HistoryGroupNumbers(table.data(), kScoreTableRecords), std::vector<int>({1, 1, 2, 2}));
  std::vector<HistoryLine> lines = HistoryLines(table.data(), kScoreTableRecords, filed.position, 0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[2].highlight);
  EXPECT_STREQ(lines[2].text, "   2ばん まけ    8まい   10まい   ひにち 2025/12/18");
}

// Equal counts leave the win or loss word blank, padded with wide spaces to keep the columns
// aligned. Lines are 16 pixels apart from y = 235, so the third is at 235 + 2 * 16 = 267.
TEST(ScoreHistory, LinesTextAndPlaces) {
  std::vector<ScoreRecord> table = Table({{12, 6}, {9, 9}, {5, 13}});
  std::vector<HistoryLine> lines = HistoryLines(table.data(), kScoreTableRecords, 1, 0);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_STREQ(lines[0].text, "   1ばん かち   12まい    6まい   ひにち 2025/12/18");
  EXPECT_STREQ(lines[1].text, "   2ばん 　　    9まい    9まい   ひにち 2025/12/18");
  EXPECT_STREQ(lines[2].text, "   3ばん まけ    5まい   13まい   ひにち 2025/12/18");
  EXPECT_EQ(lines[0].y, 235);
  EXPECT_EQ(lines[2].y, 267);
  EXPECT_FALSE(lines[0].highlight);
  EXPECT_TRUE(lines[1].highlight);
}

// The window covers ten line numbers from `first`, and those without a record are dropped. From -3
// it spans -3 to 6, which leaves records 0 to 6, seven lines.
TEST(ScoreHistory, WindowOfTenLinesAroundTheNewResult) {
  struct Case {
    int records;
    int position;
    int first;
    int firstRecord;
    size_t count;
    int highlighted;   // index among the drawn lines
  } cases[] = {
      {17, 12, 7, 7, 10, 5},     // lines 7 to 16, the sixth highlighted
      {10, 2, -3, 0, 7, 2},      // a loss at 2: records 0 to 6, the third highlighted
      {30, -1, 0, 0, 10, -1},    // nothing filed: the first ten, nothing highlighted
  };
  for (const Case& c : cases) {
    std::vector<ScoreRecord> table(kScoreTableRecords, ScoreRecord{0, 0, 0});
    for (int i = 0; i < c.records; ++i) table[i] = ScoreRecord{kNoon18December2025, 10 + i % 3, 8 - i % 3};
    std::vector<HistoryLine> lines = HistoryLines(table.data(), kScoreTableRecords, c.position, c.first);
    ASSERT_EQ(lines.size(), c.count) << c.position;
    EXPECT_EQ(lines.front().record, c.firstRecord) << c.position;
    for (size_t n = 0; n < lines.size(); ++n) {
      // The height follows the place among the drawn lines, not the record or window number, so a
      // window starting at -3 still has record 0 at 235 with no gap above it.
      EXPECT_EQ(lines[n].y, 235 + 16 * static_cast<int>(n));
      EXPECT_EQ(lines[n].highlight, static_cast<int>(n) == c.highlighted) << c.position << " line " << n;
    }
  }
}

// ---- The whole screen on an engine without a window -----------------------------------------------

namespace {

// The replacement sleep receives only a duration, so it finds the engine to click through this
// pointer. It is null outside a running fixture, and then a sleep clicks nothing.
std::atomic<CEngine*> g_engine{nullptr};
std::atomic<int> g_sleeps{0};

// Time passes at once, and the player clicks the screen whenever the game waits.
void ClickingSleep(DWORD) {
  ++g_sleeps;
  if (CEngine* engine = g_engine.load()) engine->HitTestClick(500, 550);
}

// Runs the result screen on the test's own thread: no game thread is started, and ShowResultWith
// returns because each sleep delivers the click it waits for. Tests then read the back buffer,
// which still holds the last picture drawn.
class HeadlessResult : public testing::Test {
 protected:
  // How much of history line n's bar (293, y, 392 x 16) is pink.
  double Highlighted(int n) {
    int pink = 0;
    int y0 = 235 + 16 * n;
    for (int y = y0; y < y0 + 16; ++y) {
      for (int x = 293; x < 293 + 392; ++x) pink += m_engine.m_backBuffer.GetPixel(x, y) == m_engine.m_colours[11];
    }
    // A share of the bar's 6272 pixels rather than an exact count, because the line's text is
    // drawn in the same area; tests compare it with loose limits.
    return pink / (16.0 * 392);
  }
  void SetUp() override {
    m_engine.AttachView(nullptr, 980, 600);
    m_engine.m_pSleep = ClickingSleep;
    g_engine = &m_engine;
    g_sleeps = 0;
  }
  void TearDown() override {
    // Cleared first, so that a sleep while the flow shuts down no longer clicks. The flow is then
    // taken out of the engine before it is deleted, which leaves the engine no pointer to a dead
    // scene.
    g_engine = nullptr;
    if (CScene* flow = m_engine.m_pScene.exchange(nullptr)) {
      flow->OnStop();
      flow->Exit();
      delete flow;
    }
  }
  CEngine m_engine;
};

}  // namespace

// No score file exists at the start, so the result becomes record 0 with placing 1, the case for
// which PlacingFor answers badge 179.
TEST_F(HeadlessResult, FirstResultFilesRecordZeroWithTheBestScoreBadgeAndHighlight) {
  TempFolder folder;
  CScene scene(&m_engine);
  ShowResultWith(&scene, folder.Name("Score.dat"), TRUE, 12, 6, 20);

  std::vector<uint8_t> bytes = folder.Read("Score.dat");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kScoreFileBytes));
  ScoreRecord first = ScoreRecord::Read(bytes.data());
  EXPECT_NE(first.time, 0);
  EXPECT_EQ(first.playerCards, 12);
  EXPECT_EQ(first.computerCards, 6);

  CSurface badge(nullptr, 179u, static_cast<COLORREF>(-1));
  ASSERT_TRUE(badge.IsValid());
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(385 + 100, 204 + 10), badge.GetPixel(100, 10)) << "さいこうとくてん";
  EXPECT_GT(Highlighted(0), 0.6) << "the new result's line";
  EXPECT_LT(Highlighted(1), 0.01) << "no second line";
  EXPECT_EQ(m_engine.FindClickArea(500, 550), -1) << "the screen's click area is gone";
}

TEST_F(HeadlessResult, PictureFollowsTheCountsAndADrawCountsAsAWin) {
  struct Case {
    int player;
    int computer;
    UINT picture;
  } cases[] = {{12, 6, 136u}, {9, 9, 136u}, {6, 12, 137u}};
  // A new folder for each case keeps the earlier results out of the placing.
  for (const Case& c : cases) {
    TempFolder folder;
    CScene scene(&m_engine);
    // The win flag is player >= computer, so 9-9 passes TRUE and expects the same picture as 12-6.
    ShowResultWith(&scene, folder.Name("Score.dat"), c.player >= c.computer, c.player, c.computer, 20);
    CSurface picture(nullptr, c.picture, static_cast<COLORREF>(-1));
    ASSERT_TRUE(picture.IsValid());
    // The points lie outside the history panel, whose frame starts at x = 280; (979, 599) is the
    // last pixel of the 980 x 600 view, so the picture must fill it.
    for (POINT p : {POINT{10, 10}, POINT{979, 599}, POINT{150, 450}}) {
      EXPECT_EQ(m_engine.m_backBuffer.GetPixel(p.x, p.y), picture.GetPixel(p.x, p.y))
          << c.player << "-" << c.computer << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(HeadlessResult, AResultThatIsNotFiledShowsNoPlacing) {
  TempFolder folder;
  // A full table of 14-4 wins: a 10-8 matches none of them.
  std::vector<ScoreRecord> full(kScoreTableRecords, ScoreRecord{kNoon18December2025, 14, 4});
  // With no empty record left and every entry ahead of a 10-8, there is no place to file it, and
  // the file must keep its old records.
  WriteScoreFile(folder, full);
  CScene scene(&m_engine);
  ShowResultWith(&scene, folder.Name("Score.dat"), TRUE, 10, 8, 20);
  std::vector<ScoreRecord> after = ReadScoreFile(folder);
  ASSERT_EQ(after.size(), static_cast<size_t>(kScoreTableRecords));
  EXPECT_EQ(after[0].playerCards, 14);
  EXPECT_EQ(after[999].playerCards, 14);
  // The badge's corner (385, 204) is (105, 14) inside the frame, whose own corner is therefore at
  // (280, 190). The same sample offset is added on both sides of the comparison.
  CSurface frame(nullptr, 177u, static_cast<COLORREF>(-1));
  ASSERT_TRUE(frame.IsValid());
  // Where a badge would go the frame shows through; no line is highlighted.
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(385 + 100, 204 + 10), frame.GetPixel(105 + 100, 14 + 10));
  for (int n = 0; n < 10; ++n) EXPECT_LT(Highlighted(n), 0.01) << n;
}

// A scene without an engine and a null scene must both return before anything is filed, so not
// even an empty Score.dat may appear.
TEST(ResultWithoutEngine, DoesNothing) {
  TempFolder folder;
  CScene scene(nullptr);
  ShowResultWith(&scene, folder.Name("Score.dat"), TRUE, 12, 6, 20);
  ShowResultWith(nullptr, folder.Name("Score.dat"), TRUE, 12, 6, 20);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("Score.dat")));
}
