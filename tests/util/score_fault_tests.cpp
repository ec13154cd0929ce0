// Score.dat under faults: a save killed at any moment leaves the old file or the new one and no
// temporary file that the next save would not clear, and a full disk leaves the old file as it was.
// The processes and the small disk are made by tools/score_fault_helper.
#include "util/score.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

namespace {

const std::string kHelper = std::string(HOTARUBI_PROGRAM_DIR) + "/tools/score_fault_helper";

struct HelperRun {
  int code = -1;
  std::string output;
};

// Runs the helper with its output in files of the folder; the exit code comes back through the shell.
HelperRun Helper(const TempFolder& folder, const std::string& arguments) {
  std::string out = folder.Path("helper.out").string(), code = folder.Path("helper.code").string();
  std::system(("'" + kHelper + "' " + arguments + " >'" + out + "' 2>&1; echo $? >'" + code + "'").c_str());
  HelperRun run;
  std::ifstream(code) >> run.code;
  std::ifstream in(out);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A table of a few results, so that old and new files differ in more than one record.
std::vector<uint8_t> StartingFile() {
  std::vector<uint8_t> bytes(kScoreFileBytes, 0);
  const int scores[][2] = {{12, 6}, {10, 8}, {6, 12}, {9, 9}};
  for (int i = 0; i < 4; ++i) ScoreRecord{1600000000 + i, scores[i][0], scores[i][1]}.Write(bytes.data() + 12 * i);
  bytes[kScoreTableBytes + 3] = 0x5A;   // something in table 1 to carry through
  return bytes;
}

// What a completed save of the result would make of the old file.
std::vector<uint8_t> Saved(const std::vector<uint8_t>& old, int player, int computer, int32_t now) {
  TempFolder scratch;
  scratch.Write("Score.dat", old);
  InsertScoreAt(scratch.Name("Score.dat"), player >= computer, player, computer, 20, now);
  return scratch.Read("Score.dat");
}

TEST(ScoreFaults, KilledSavesLeaveTheOldOrTheNewFile) {
  ASSERT_TRUE(std::filesystem::exists(kHelper)) << kHelper << " is built with the rest of the program";
  TempFolder dir, work;
  std::filesystem::path file = dir.Path("Score.dat");
  dir.Write("Score.dat", StartingFile());

  // How long an undisturbed save takes here: the kills are spread over that time and a little more.
  long long longest = 0;
  for (int i = 0; i < 5; ++i) {
    TempFolder scratch;
    scratch.Write("Score.dat", StartingFile());
    HelperRun run = Helper(work, "kill-save " + Quoted(scratch.Path("Score.dat")) + " -1 12 6 1700000000");
    ASSERT_EQ(run.code, 0) << run.output;
    std::istringstream words(run.output);
    std::string word;
    long long elapsed = 0;
    words >> word >> elapsed;
    ASSERT_EQ(word, "finished") << run.output;
    longest = std::max(longest, elapsed);
  }
  const long long spread = longest + longest / 4 + 50;

  std::mt19937 random(20);
  int killed = 0, keptOld = 0, tookNew = 0, leftovers = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> old = dir.Read("Score.dat");
    int player = static_cast<int>(random() % 19);
    int computer = 18 - player;
    int32_t now = 1700000000 + round;
    std::vector<uint8_t> saved = Saved(old, player, computer, now);
    ASSERT_NE(saved, old);
    long long delay = static_cast<long long>(random() % static_cast<unsigned>(spread));
    HelperRun run = Helper(work, "kill-save " + Quoted(file) + " " + std::to_string(delay) + " " + std::to_string(player) + " " +
                               std::to_string(computer) + " " + std::to_string(now));
    ASSERT_EQ(run.code, 0) << run.output;
    if (run.output.rfind("killed", 0) == 0) ++killed;

    std::vector<uint8_t> after = dir.Read("Score.dat");
    ASSERT_TRUE(after == old || after == saved) << "round " << round << ", killed after " << delay << " us: "
                                                << after.size() << " bytes of neither content";
    ++(after == old ? keptOld : tookNew);
    // A save killed between naming its new file and moving it into place leaves that one name, which
    // the next save clears; nothing else may ever be there.
    std::set<std::string> entries = Entries(dir.Path());
    entries.erase("Score.dat");
    if (entries.erase(".Score.dat.new")) ++leftovers;
    ASSERT_TRUE(entries.empty()) << "round " << round << ": " << *entries.begin() << " was left behind";
  }
  std::cout << "200 saves: " << killed << " killed, " << keptOld << " kept the old file, " << tookNew
            << " took the new one, " << leftovers << " left the new file's name\n";
  EXPECT_GT(killed, 0) << "the kills were spread over the time of a save";

  // One save that runs to its end leaves Score.dat alone in the folder.
  std::vector<uint8_t> old = dir.Read("Score.dat");
  HelperRun last = Helper(work, "kill-save " + Quoted(file) + " -1 9 9 1800000000");
  ASSERT_EQ(last.code, 0) << last.output;
  EXPECT_EQ(dir.Read("Score.dat"), Saved(old, 9, 9, 1800000000));
  EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"Score.dat"});
}

TEST(ScoreFaults, FullDiskKeepsTheOldFile) {
  ASSERT_TRUE(std::filesystem::exists(kHelper)) << kHelper << " is built with the rest of the program";
  const std::vector<uint8_t> old = StartingFile();
  const struct {
    const char* name;
    long long free;
    bool fits;
  } cases[] = {{"no room at all", 0, false}, {"room for half the file", 24576, false}, {"room enough", 131072, true}};
  for (const auto& c : cases) {
    TempFolder dir;
    dir.Write("old.dat", old);
    HelperRun run = Helper(dir, "full-disk " + Quoted(dir.Path()) + " " + Quoted(dir.Path("old.dat")) + " " +
                              std::to_string(c.free) + " 14 4 1700000000");
    if (run.code == 77) GTEST_SKIP() << "no small disk can be mounted here: " << run.output;
    ASSERT_EQ(run.code, 0) << c.name << ": " << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str()), 4) << c.name << ": the result was filed in memory all the same";
    std::vector<uint8_t> after = dir.Read("after.dat");
    if (c.fits) {
      EXPECT_EQ(after, Saved(old, 14, 4, 1700000000)) << c.name << ": the disk itself takes the new file";
    } else {
      EXPECT_EQ(after, old) << c.name;
    }
    std::ifstream listing(dir.Path("listing.txt"));
    std::string name, names;
    while (std::getline(listing, name)) names += name + " ";
    EXPECT_EQ(names, "Score.dat ") << c.name << ": nothing else is left on the disk";
  }
}

}  // namespace
