// InsertScoreAt on any Score.dat: the first three input bytes choose the result and the game id, the
// rest is the file. Checks the insertion against the file as it was.
#include "fuzz/fuzz_support.h"
#include "util/score.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const int kGames[] = {20, 30, 40, 50, 0, -20};
  int player = static_cast<int8_t>(data[0]);
  int computer = static_cast<int8_t>(data[1]);
  int game = kGames[data[2] % 6];
  BOOL won = (data[2] & 0x80) ? player >= computer : data[2] & 0x40;
  const uint8_t* file = data + 3;
  size_t fileSize = size - 3;
  CString path = WriteFuzzFile("Score.dat", file, fileSize);

  const int32_t now = 0x5F5E1000;
  ScoreInsertion result = InsertScoreAt(path, won, player, computer, game, now);
  std::vector<uint8_t> before(kScoreFileBytes, 0);
  std::memcpy(before.data(), file, fileSize < before.size() ? fileSize : before.size());
  std::ifstream in(FuzzFolder().Path("Score.dat"), std::ios::binary);
  std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  int table = ScoreTableOfGame(game);
  FUZZ_CHECK(result.position >= -1 && result.position < kScoreTableRecords);
  if (result.position < 0) {
    FUZZ_CHECK(after == std::vector<uint8_t>(file, file + fileSize));
    return 0;
  }
  FUZZ_CHECK(table >= 0 && result.placing >= 1 && result.placing <= result.position + 1);
  FUZZ_CHECK(after.size() == static_cast<size_t>(kScoreFileBytes));
  size_t start = static_cast<size_t>(table) * kScoreTableBytes;
  size_t at = start + static_cast<size_t>(result.position) * kScoreRecordBytes;
  size_t end = start + kScoreTableBytes;
  // Everything before the new record as it was, the new record, then the old ones one place down.
  FUZZ_CHECK(std::memcmp(after.data(), before.data(), at) == 0);
  ScoreRecord inserted = ScoreRecord::Read(after.data() + at);
  FUZZ_CHECK(inserted.time == now && inserted.playerCards == player && inserted.computerCards == computer);
  FUZZ_CHECK(std::memcmp(after.data() + at + kScoreRecordBytes, before.data() + at, end - at - kScoreRecordBytes) == 0);
  FUZZ_CHECK(std::memcmp(after.data() + end, before.data() + end, kScoreFileBytes - end) == 0);
  return 0;
}
