// The reader's voice beside the program: every line and card reading is there, as a mono 22.05 kHz
// MPEG layer III stream of a plausible length.
#include "content/deck.h"
#include "tests/support/mp3_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::filesystem::path ProgramDir() {
  const char* dir = std::getenv("HOTARUBI_PROGRAM_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(".");
}

// A program-relative Windows name ("Wave\001\0000.mp3") as a path beside the program.
std::filesystem::path Beside(const std::string& windowsName) {
  std::string name = windowsName;
  for (char& ch : name) {
    if (ch == '\\') ch = '/';
  }
  return ProgramDir() / name;
}

void ExpectVoice(const std::filesystem::path& path, double minSeconds, double maxSeconds) {
  Mp3Stream stream = ReadMp3Stream(path);
  ASSERT_TRUE(stream.valid) << path;
  EXPECT_EQ(stream.sampleRate, 22050) << path;
  EXPECT_EQ(stream.channels, 1) << path;
  EXPECT_GE(stream.seconds, minSeconds) << path;
  EXPECT_LE(stream.seconds, maxSeconds) << path;
}

TEST(VoiceFiles, EveryReaderLine) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Wave\\Menu1.mp3", 2, 10},       {"Wave\\Game1.mp3", 2, 10},       {"Wave\\Game2.mp3", 2, 10},
      {"Wave\\ChoiceLevel.mp3", 1, 6},  {"Wave\\Level1.mp3", 1, 6},       {"Wave\\Level2.mp3", 1, 6},
      {"Wave\\Level3.mp3", 1, 6},       {"Wave\\Level4.mp3", 1, 6},       {"Wave\\Level5.mp3", 1, 6},
      {"Wave\\Start.mp3", 1, 3},  // the scene waits 3 seconds for a click while it plays
      {"Wave\\GetCard11.mp3", 1, 5},    {"Wave\\GetCard12.mp3", 1, 5},    {"Wave\\GetCard13.mp3", 1, 5},
      {"Wave\\GetCard21.mp3", 1, 5},    {"Wave\\GetCard22.mp3", 1, 5},    {"Wave\\GetCard23.mp3", 1, 5},
      {"Wave\\GetCard31.mp3", 1, 5},    {"Wave\\GetCard32.mp3", 1, 5},    {"Wave\\GetCard33.mp3", 1, 5},
      {"Wave\\GetCard41.mp3", 1, 5},    {"Wave\\GetCard42.mp3", 1, 5},    {"Wave\\GetCard43.mp3", 1, 5},
  };
  for (const Case& c : cases) ExpectVoice(Beside(c.name), c.minSeconds, c.maxSeconds);
}

TEST(VoiceFiles, EveryCardReading) {
  for (int i = 0; i < kDeckCardCount; ++i) {
    CString name = CardVoiceFile(i);
    SCOPED_TRACE(std::string(name.Str()));
    // One-phrase cards such as タンヤオのみ are short; three-phrase ones take a few seconds with pauses.
    ExpectVoice(Beside(name.Str()), 1.0, 8.0);
  }
}

TEST(VoiceFiles, LongerReadingsTakeLonger) {
  // A three-phrase reading with its two pauses outlasts the one-phrase タンヤオのみ (card 15).
  Mp3Stream single = ReadMp3Stream(Beside(CardVoiceFile(15).Str()));
  Mp3Stream triple = ReadMp3Stream(Beside(CardVoiceFile(0).Str()));
  ASSERT_TRUE(single.valid && triple.valid);
  EXPECT_GT(triple.seconds, single.seconds + 1.0);
}

}  // namespace
