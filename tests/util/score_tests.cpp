// Filing results in Score.dat: the insertion rule, the placing number, and what happens to damaged files.
#include "util/score.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Files results in a Score.dat of a temporary folder and checks the returned position and placing
// as well as the bytes on disk. ScoreFile builds the starting bytes, InsertScoreAt changes the
// file, and Table0 turns the saved bytes back into scores. The file is four tables of 1000 records
// of 12 bytes, 48000 in all; a table fills from the front and ends at the first record whose time
// is 0. Starting records have small times, so the new one is known by kNow.
struct Score {
  int player;
  int computer;
};

// Fixed so that stored bytes can be compared exactly: it is 0x6553F100, hence the 00 F1 53 65
// expected in NoFileCreatesOne.
constexpr int32_t kNow = 1700000000;

// A Score.dat whose table 0 holds the scores (times 1, 2, ...) and whose tables 1-3 hold a marker.
std::vector<uint8_t> ScoreFile(const std::vector<Score>& scores) {
  std::vector<uint8_t> bytes(kScoreFileBytes, 0);
  for (size_t i = 0; i < scores.size(); ++i) {
    // Times start at 1 because a time of 0 would end the table at that record.
    ScoreRecord{static_cast<int32_t>(i + 1), scores[i].player, scores[i].computer}.Write(bytes.data() + i * kScoreRecordBytes);
  }
  // Byte 5 lies in the first record's player count, not in its time, so the marked tables still
  // count as empty. The markers are 0x41 to 0x43, at bytes 12005, 24005 and 36005.
  for (int table = 1; table < 4; ++table) bytes[table * kScoreTableBytes + 5] = static_cast<uint8_t>(0x40 + table);
  return bytes;
}

// Stops at the first unused record, so the bytes must reach at least that far or hold the whole
// table.
std::vector<Score> Table0(const std::vector<uint8_t>& bytes) {
  std::vector<Score> scores;
  for (int i = 0; i < kScoreTableRecords; ++i) {
    ScoreRecord r = ScoreRecord::Read(bytes.data() + i * kScoreRecordBytes);
    if (r.time == 0) break;
    scores.push_back({r.playerCards, r.computerCards});
  }
  return scores;
}

// In these rows a result goes before the first record with the same two counts in either order, or
// after the last record if there is none.
TEST(InsertScore, PlacesEqualAndMirroredScoresTogether) {
  struct Case {
    const char* name;
    std::vector<Score> table;
    Score result;
    int position;
    // Starts at 1 and rises with each record that differs from the one before it, up to the match.
    // For 8-10 in 12-6, 6-12, 10-8 there are two changes, so 3. An appended result adds no change
    // of its own: 9-9 after 12-6, 10-8 gets 2.
    int placing;
  };
  const Case cases[] = {
      {"empty table", {}, {12, 6}, 0, 1},
      {"before the same score", {{12, 6}, {10, 8}}, {10, 8}, 1, 2},
      {"a loss mirrors a win", {{12, 6}}, {6, 12}, 0, 1},
      {"a new score is appended", {{12, 6}}, {14, 4}, 1, 1},
      {"mirrored pair counts as its own run", {{12, 6}, {6, 12}, {10, 8}}, {8, 10}, 2, 3},
      {"a draw matches a draw", {{12, 6}, {9, 9}}, {9, 9}, 1, 2},
      {"a draw matches nothing else", {{12, 6}, {10, 8}}, {9, 9}, 2, 2},
      {"first of several equal", {{12, 6}, {12, 6}, {10, 8}}, {12, 6}, 0, 1},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("Score.dat", ScoreFile(c.table));
    // A draw is passed as won.
    bool won = c.result.player >= c.result.computer;
    ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), won, c.result.player, c.result.computer, 20, kNow);
    EXPECT_EQ(got.position, c.position) << c.name;
    EXPECT_EQ(got.placing, c.placing) << c.name;
    std::vector<uint8_t> after = dir.Read("Score.dat");
    ASSERT_EQ(after.size(), static_cast<size_t>(kScoreFileBytes)) << c.name;
    std::vector<Score> expected = c.table;
    // The result is stored as played, not mirrored: a 6-12 loss filed beside a 12-6 win stays
    // 6-12.
    expected.insert(expected.begin() + c.position, c.result);
    std::vector<Score> stored = Table0(after);
    ASSERT_EQ(stored.size(), expected.size()) << c.name;
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].player, expected[i].player) << c.name << " record " << i;
      EXPECT_EQ(stored[i].computer, expected[i].computer) << c.name << " record " << i;
    }
    // Equal scores look alike, so only the time shows that the new record went in front of the old
    // one.
    EXPECT_EQ(ScoreRecord::Read(after.data() + c.position * kScoreRecordBytes).time, kNow) << c.name;
    for (int table = 1; table < 4; ++table) {
      EXPECT_EQ(after[table * kScoreTableBytes + 5], 0x40 + table) << c.name << ": other tables are carried through";
    }
  }
}

// A missing file counts as four empty tables, and the save writes the full length at once.
TEST(InsertScore, NoFileCreatesOne) {
  TempFolder dir;
  ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 20, kNow);
  EXPECT_EQ(got.position, 0);
  EXPECT_EQ(got.placing, 1);
  std::vector<uint8_t> bytes = dir.Read("Score.dat");
  ASSERT_EQ(bytes.size(), 48000u);
  // Little-endian whatever the host: the time, 12 and 6, and zeros after.
  const uint8_t head[12] = {0x00, 0xF1, 0x53, 0x65, 12, 0, 0, 0, 6, 0, 0, 0};
  EXPECT_TRUE(std::equal(head, head + 12, bytes.begin()));
  EXPECT_TRUE(std::all_of(bytes.begin() + 12, bytes.end(), [](uint8_t b) { return b == 0; }));
}

TEST(InsertScore, FullTable) {
  std::vector<Score> full(kScoreTableRecords, Score{12, 6});
  // One different record in front, so that the match below lies at position 1 and one change makes
  // its placing 2.
  full[0] = {14, 4};
  TempFolder dir;
  std::vector<uint8_t> before = ScoreFile(full);
  dir.Write("Score.dat", before);
  ScoreInsertion none = InsertScoreAt(dir.Name("Score.dat"), TRUE, 10, 8, 20, kNow);
  EXPECT_EQ(none.position, -1);
  EXPECT_EQ(dir.Read("Score.dat"), before) << "no match in a full table: nothing changes";

  // 6-12 mirrors the 12-6 at position 1. Records 1 to 998 move down to 2 to 999, and the old
  // record 999 is dropped.
  ScoreInsertion match = InsertScoreAt(dir.Name("Score.dat"), FALSE, 6, 12, 20, kNow);
  EXPECT_EQ(match.position, 1);
  EXPECT_EQ(match.placing, 2);
  std::vector<Score> after = Table0(dir.Read("Score.dat"));
  ASSERT_EQ(after.size(), 1000u) << "the last record falls off";
  EXPECT_EQ(after[1].player, 6);
  EXPECT_EQ(after[999].player, 12);
}

// Bytes a short file lacks are read as zeros: 1, 0, 0, 0, 12, 0 becomes time 1 with 12-0, a used
// record. The 14-4 result matches none of the rows, so its position equals the number of records
// read.
TEST(InsertScore, DamagedFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> content;
    int position;
    size_t keptRecords;   // records of the old content still at the start of table 0
  };
  std::vector<uint8_t> oneRecord = ScoreFile({{12, 6}});
  oneRecord.resize(12);
  std::vector<uint8_t> longer = ScoreFile({{12, 6}, {10, 8}});
  longer.resize(50000, 0x77);
  const Case cases[] = {
      {"empty file", {}, 0, 0},
      {"short file keeps what it holds", oneRecord, 1, 1},
      {"half a record is a record of what it holds", {1, 0, 0, 0, 12, 0}, 1, 1},
      {"long file is read as far as 48000 bytes", longer, 2, 2},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    dir.Write("Score.dat", c.content);
    ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), TRUE, 14, 4, 20, kNow);
    EXPECT_EQ(got.position, c.position) << c.name;
    std::vector<uint8_t> after = dir.Read("Score.dat");
    EXPECT_EQ(after.size(), 48000u) << c.name;
    EXPECT_EQ(Table0(after).size(), c.keptRecords + 1) << c.name;
  }

  // All 0xFF: every record is used (time -1) and none matches, so the file stays as it is.
  TempFolder dir;
  std::vector<uint8_t> ones(kScoreFileBytes, 0xFF);
  dir.Write("Score.dat", ones);
  EXPECT_EQ(InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 20, kNow).position, -1);
  EXPECT_EQ(dir.Read("Score.dat"), ones);
}

TEST(InsertScore, UnreadableFileIsNotOverwritten) {
  TempFolder dir;
  std::vector<uint8_t> before = ScoreFile({{12, 6}, {10, 8}});
  dir.Write("Score.dat", before);
  // Leaves the file in place but unreadable. Taking it for a missing one would replace two earlier
  // results with a single new one.
  std::filesystem::permissions(dir.Path("Score.dat"), std::filesystem::perms::owner_write);
  if (!dir.Read("Score.dat").empty()) GTEST_SKIP() << "this user reads every file (root)";
  ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 20, kNow);
  EXPECT_EQ(got.position, -1);
  // Reading is allowed again first, or the comparison could not see the content.
  std::filesystem::permissions(dir.Path("Score.dat"), std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
  EXPECT_EQ(dir.Read("Score.dat"), before) << "earlier results are kept";
}

// A folder under that name is not taken for a missing file, so nothing is filed.
TEST(InsertScore, FolderNamedScoreDatIsLeftAlone) {
  TempFolder dir;
  std::filesystem::create_directory(dir.Path("Score.dat"));
  EXPECT_EQ(InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 20, kNow).position, -1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("Score.dat")));
}

TEST(InsertScore, GameIdsSelectTables) {
  EXPECT_EQ(ScoreTableOfGame(20), 0);
  EXPECT_EQ(ScoreTableOfGame(30), 1);
  EXPECT_EQ(ScoreTableOfGame(40), 2);
  EXPECT_EQ(ScoreTableOfGame(50), 3);
  EXPECT_EQ(ScoreTableOfGame(10), -1);

  TempFolder dir;
  // 21 is not rounded down to 20. This call has to come before the one for game 50, which creates
  // the file.
  EXPECT_EQ(InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 21, kNow).position, -1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Score.dat"))) << "an unknown game writes nothing";
  EXPECT_EQ(InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 50, kNow).position, 0);
  std::vector<uint8_t> bytes = dir.Read("Score.dat");
  // Table 3 starts at byte 36000; the zero time at byte 0 shows that table 0 stayed empty.
  EXPECT_EQ(ScoreRecord::Read(bytes.data() + 3 * kScoreTableBytes).playerCards, 12);
  EXPECT_EQ(ScoreRecord::Read(bytes.data()).time, 0);
}

// The position tells where the result went in the table, not that a file was written.
TEST(InsertScore, EmptyPathInsertsButWritesNothing) {
  ScoreInsertion got = InsertScoreAt(CString(), TRUE, 12, 6, 20, kNow);
  EXPECT_EQ(got.position, 0);
  EXPECT_EQ(got.placing, 1);
}

}  // namespace
