// Score.dat of every wrong size and of odd contents: the result goes where the rule says, the file
// is rewritten at 48000 bytes, and whatever the old file held within its first 48000 bytes is kept.
#include "util/score.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

constexpr int32_t kNow = 1700000000;

// A file of `size` bytes, every record of it (times 1, 2, ...) a 12-6 result, cut wherever size says.
std::vector<uint8_t> Results(size_t size) {
  std::vector<uint8_t> bytes((size + kScoreRecordBytes - 1) / kScoreRecordBytes * kScoreRecordBytes);
  for (size_t i = 0; i * kScoreRecordBytes < bytes.size(); ++i) {
    ScoreRecord{static_cast<int32_t>(i + 1), 12, 6}.Write(bytes.data() + i * kScoreRecordBytes);
  }
  bytes.resize(size);
  return bytes;
}

TEST(ScoreFileSizes, EveryLengthIsReadAsFarAsItGoes) {
  // A 14-4 win never matches 12-6, so it goes after the last record the file holds whole or in part.
  const size_t sizes[] = {1, 3, 4, 11, 12, 13, 23, 24, 11988, 11999, 12000, 12001, 24000, 47999, 48001, 96000};
  for (size_t size : sizes) {
    TempFolder dir;
    std::vector<uint8_t> old = Results(size);
    dir.Write("Score.dat", old);
    ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), TRUE, 14, 4, 20, kNow);
    // A part record counts as used when the bytes of its time are not all zero.
    size_t used = std::min<size_t>((size + kScoreRecordBytes - 1) / kScoreRecordBytes, kScoreTableRecords);
    int expected = used < static_cast<size_t>(kScoreTableRecords) ? static_cast<int>(used) : -1;
    EXPECT_EQ(got.position, expected) << size << " bytes";
    std::vector<uint8_t> after = dir.Read("Score.dat");
    if (expected < 0) {
      EXPECT_EQ(after, old) << size << " bytes: a full table without a match leaves the file";
      continue;
    }
    ASSERT_EQ(after.size(), static_cast<size_t>(kScoreFileBytes)) << size << " bytes";
    std::vector<uint8_t> padded = old;
    padded.resize(kScoreFileBytes, 0);
    size_t at = static_cast<size_t>(expected) * kScoreRecordBytes;
    EXPECT_EQ(std::memcmp(after.data(), padded.data(), at), 0) << size << " bytes";
    ScoreRecord added = ScoreRecord::Read(after.data() + at);
    EXPECT_EQ(added.time, kNow) << size << " bytes";
    EXPECT_EQ(added.playerCards, 14) << size << " bytes";
    EXPECT_EQ(std::memcmp(after.data() + kScoreTableBytes, padded.data() + kScoreTableBytes,
                          kScoreFileBytes - kScoreTableBytes),
              0)
        << size << " bytes: tables 1 to 3 carried through";
  }
}

TEST(ScoreFileContents, OddRecordsFollowTheRule) {
  struct Case {
    const char* name;
    std::vector<ScoreRecord> table;
    BOOL won;
    int player, computer;
    int position, placing;
  };
  const Case cases[] = {
      {"an empty record first hides the rest", {{0, 12, 6}, {5, 12, 6}}, TRUE, 12, 6, 0, 1},
      {"a gap ends the table", {{1, 10, 8}, {0, 0, 0}, {3, 12, 6}}, TRUE, 12, 6, 1, 1},
      {"negative times are used records", {{-1, 12, 6}, {INT_MIN, 10, 8}}, TRUE, 10, 8, 1, 2},
      {"negative counts match nothing", {{1, -12, -6}, {2, INT_MIN, INT_MIN}}, TRUE, 12, 6, 2, 2},
      {"counts above the deck sort before any win", {{1, 40, 30}, {2, 12, 6}}, TRUE, 12, 6, 0, 1},
      {"largest counts", {{1, INT_MAX, INT_MAX}}, FALSE, 6, 12, 0, 1},
      {"records of a 9-9 draw", {{1, 12, 6}, {2, 9, 9}, {3, 9, 9}}, TRUE, 9, 9, 1, 2},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::vector<uint8_t> old(kScoreFileBytes, 0);
    for (size_t i = 0; i < c.table.size(); ++i) c.table[i].Write(old.data() + i * kScoreRecordBytes);
    dir.Write("Score.dat", old);
    ScoreInsertion got = InsertScoreAt(dir.Name("Score.dat"), c.won, c.player, c.computer, 20, kNow);
    EXPECT_EQ(got.position, c.position) << c.name;
    EXPECT_EQ(got.placing, c.placing) << c.name;
    std::vector<uint8_t> after = dir.Read("Score.dat");
    ASSERT_EQ(after.size(), static_cast<size_t>(kScoreFileBytes)) << c.name;
    size_t at = static_cast<size_t>(c.position) * kScoreRecordBytes;
    EXPECT_EQ(ScoreRecord::Read(after.data() + at).time, kNow) << c.name;
    EXPECT_EQ(std::memcmp(after.data() + at + kScoreRecordBytes, old.data() + at, kScoreTableBytes - at - kScoreRecordBytes), 0)
        << c.name << ": the records from the insertion point moved one place down";
  }
}

TEST(ScoreFileContents, OtherTablesDamagedOrNotAreCarriedThrough) {
  TempFolder dir;
  std::vector<uint8_t> old(kScoreFileBytes);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7 + 3);
  std::memset(old.data(), 0, kScoreTableBytes);   // table 0 empty, tables 1-3 noise
  dir.Write("Score.dat", old);
  ASSERT_EQ(InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 20, kNow).position, 0);
  std::vector<uint8_t> after = dir.Read("Score.dat");
  ASSERT_EQ(after.size(), old.size());
  EXPECT_EQ(std::memcmp(after.data() + kScoreTableBytes, old.data() + kScoreTableBytes, kScoreFileBytes - kScoreTableBytes), 0);

  // Filing into a table of noise changes that table alone.
  ScoreInsertion noisy = InsertScoreAt(dir.Name("Score.dat"), TRUE, 12, 6, 30, kNow);
  std::vector<uint8_t> last = dir.Read("Score.dat");
  ASSERT_EQ(last.size(), after.size());
  EXPECT_EQ(std::memcmp(last.data(), after.data(), kScoreTableBytes), 0);
  EXPECT_EQ(std::memcmp(last.data() + 2 * kScoreTableBytes, after.data() + 2 * kScoreTableBytes, 2 * kScoreTableBytes), 0);
  if (noisy.position >= 0) {
    EXPECT_EQ(ScoreRecord::Read(last.data() + kScoreTableBytes + noisy.position * kScoreRecordBytes).time, kNow);
  }
}

}  // namespace
