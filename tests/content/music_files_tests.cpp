// The music and effects beside the program: each file is there, in its format, of a plausible length.
#include "tests/support/mp3_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::filesystem::path ProgramDir() {
  const char* dir = std::getenv("HOTARUBI_PROGRAM_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::path(".");
}

TEST(MusicFiles, EveryDataFileInItsFormat) {
  struct Case {
    const char* name;
    int channels;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"Sound01.mp3", 2, 15, 90},  // title and menu loop
      {"Sound02.mp3", 2, 15, 90},  // match and study loop
      {"Sound03.mp3", 2, 1.5, 6},  // win jingle
      {"Sound04.mp3", 2, 1.5, 6},  // lose jingle
      {"Sound07.mp3", 1, 0.2, 2},  // a card taken
      {"Sound08.mp3", 1, 0.03, 0.5},  // a button click
      {"Sound09.mp3", 1, 0.1, 1},  // the slap on a card
      {"Sound14.mp3", 1, 0.2, 2},  // a fault
  };
  for (const Case& c : cases) {
    Mp3Stream stream = ReadMp3Stream(ProgramDir() / "Data" / c.name);
    ASSERT_TRUE(stream.valid) << c.name;
    EXPECT_EQ(stream.sampleRate, 44100) << c.name;
    EXPECT_EQ(stream.channels, c.channels) << c.name;
    EXPECT_GE(stream.seconds, c.minSeconds) << c.name;
    EXPECT_LE(stream.seconds, c.maxSeconds) << c.name;
  }
}

}  // namespace
