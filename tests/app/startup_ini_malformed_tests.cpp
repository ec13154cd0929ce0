// startup.ini as other programs or damaged disks leave it: only the word itself, whole and in its own
// case, suppresses the welcome dialog, wherever it stands in the file.
#include "app/settings.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartupIniMalformed, OnlyTheWholeWordCounts) {
  std::string big(1 << 20, 'x');
  const struct {
    const char* name;
    std::string text;
    bool suppressed;
  } cases[] = {
      {"the word at the end of 1 MiB", big + "NoWelcome", true},
      {"1 MiB without the word", big, false},
      {"UTF-8 byte order mark first", "\xEF\xBB\xBFNoWelcome", true},
      {"a lone lead byte after the word", "NoWelcome\x82", true},
      {"Shift_JIS text around the word", "\x82\xA0\x82\xA2NoWelcome\x82\xA4", true},
      {"split by a line end", "No\r\nWelcome", false},
      {"split by a space", "No Welcome", false},
      {"UTF-16", std::string("N\0o\0W\0e\0l\0c\0o\0m\0e\0", 18), false},
      {"cut short", "NoWelcom", false},
      {"binary noise", std::string("\xFF\xFE\x00\x01\x80\x9F\xE0\xFC", 8), false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.Write("startup.ini", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_EQ(WelcomeSuppressed(StartupIniPath(folder.Name())), c.suppressed) << c.name;
  }
}

}  // namespace
