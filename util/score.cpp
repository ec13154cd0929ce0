// Filing a match result in Score.dat: equal and mirrored scores grouped, newest first in a group.
#include "util/score.h"

#include "util/files.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace {

int32_t ReadInt32(const uint8_t* p) {
  // Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not shift
  // into the sign bit of an int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void WriteInt32(uint8_t* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

ScoreRecord ScoreRecord::Read(const uint8_t* bytes) {
  // The offsets 0, 4 and 8 are the file layout and must stay matched with Write.
  return ScoreRecord{ReadInt32(bytes), ReadInt32(bytes + 4), ReadInt32(bytes + 8)};
}

void ScoreRecord::Write(uint8_t* bytes) const {
  WriteInt32(bytes, time);
  WriteInt32(bytes + 4, playerCards);
  WriteInt32(bytes + 8, computerCards);
}

int ScoreTableOfGame(int gameId) {
  switch (gameId) {
    case 20: return 0;
    case 30: return 1;
    case 40: return 2;
    case 50: return 3;
    default: return -1;
  }
}

CString ScoreFilePath() {
  CString folder = ProgramFolder();
  if (folder.IsEmpty()) return CString();
  // The name's leading backslash doubles the one JoinPath adds, and NormalizePath removes the
  // extra.
  return JoinPath(folder, "\\Score.dat");
}

ScoreInsertion InsertScore(BOOL won, int playerCards, int computerCards, int gameId) {
  return InsertScoreAt(ScoreFilePath(), won, playerCards, computerCards, gameId, static_cast<int32_t>(std::time(nullptr)));
}

ScoreInsertion InsertScoreAt(const CString& path, BOOL won, int playerCards, int computerCards, int gameId,
                             int32_t now) {
  std::vector<uint8_t> buffer(kScoreFileBytes, 0);
  if (!path.IsEmpty()) {
    DWORD count = 0;
    // A missing, empty or short file leaves the rest zero. One that exists but cannot be read would
    // be overwritten from this result alone, losing every earlier one: leave it as it is.
    if (ReadFilePart(path, buffer.data(), 0, kScoreFileBytes, &count) == ReadOutcome::kFailed) return {-1, 0};
  }
  int table = ScoreTableOfGame(gameId);
  if (table < 0) return {-1, 0};
  uint8_t* records = buffer.data() + table * kScoreTableBytes;
  auto record = [&](int i) { return ScoreRecord::Read(records + i * kScoreRecordBytes); };

  int winner = won ? playerCards : computerCards;
  int loser = won ? computerCards : playerCards;
  int runs = 0;
  // Seeding from record 0 keeps the first record from counting as a change of score.
  ScoreRecord first = record(0);
  int previousPlayer = first.playerCards;
  int previousComputer = first.computerCards;
  int position = -1;
  int firstEmpty = -1;
  for (int i = 0; i < kScoreTableRecords; ++i) {
    ScoreRecord r = record(i);
    // The empty test comes before the comparisons, so zeroed records never take part in them.
    if (r.time == 0) {
      firstEmpty = i;
      break;
    }
    if (r.playerCards != previousPlayer || r.computerCards != previousComputer) {
      ++runs;
      previousPlayer = r.playerCards;
      previousComputer = r.computerCards;
    }
    // Equality with loser also matches, in either order, which puts a new result before older
    // equal or mirrored ones. Filing a won 30:20 into 30:25, 20:30, 30:10 passes record 0 (25 >
    // 20) and stops at record 1, giving position 1 and placing 2.
    if ((r.playerCards > winner && r.computerCards > winner) || (r.playerCards == winner && r.computerCards <= loser) ||
        (r.computerCards == winner && r.playerCards <= loser)) {
      position = i;
      break;
    }
  }
  // With no match the result goes after the last used record; in a full table position stays -1
  // and nothing is written.
  if (position < 0) position = firstEmpty;
  ScoreInsertion result{position, runs + 1};
  if (position < 0) return result;

  uint8_t* at = records + position * kScoreRecordBytes;
  // Moves only the records up to the end of this table, so the next table is untouched. In a full
  // table the last record drops out; at position 999 the length is 0.
  std::memmove(at + kScoreRecordBytes, at, static_cast<size_t>(kScoreTableRecords - 1 - position) * kScoreRecordBytes);
  // now must not be 0, or the record would read as empty and end the table there.
  ScoreRecord{now, playerCards, computerCards}.Write(at);
  // All four tables go back at full length, so a file that was short becomes 48000 bytes.
  if (!path.IsEmpty()) WriteWholeFile(path, buffer.data(), kScoreFileBytes);
  return result;
}
