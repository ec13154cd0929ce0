// startup.ini and the home page address.
#include "app/settings.h"
#include "platform/base/registry.h"

#include "tests/support/registry_home.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The match is a plain substring search with no word boundaries, so "xxNoWelcomeyy" counts, while
// one changed, missing or inserted character, as in "No Welcome", does not. The Japanese row shows
// that neighbouring multi-byte text does not disturb the search.
TEST(StartupIni, TheWordSuppressesAnywhereInTheTextAndOnlyInItsOwnCase) {
  struct Case {
    const char* text;
    bool expected;
  } const cases[] = {
      {"NoWelcome", true},       {"[Start]\r\nNoWelcome=1\r\n", true}, {"xxNoWelcomeyy", true},
      {"nowelcome", false},      {"NOWELCOME", false},                 {"No Welcome", false},
      {"NoWelcom", false},       {"", false},                          {"ようこそNoWelcomeへ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(TextSuppressesWelcome(CString(c.text)), c.expected) << c.text;
}

TEST(StartupIni, ReadFromTheFileBesideTheProgram) {
  TempFolder folder;
  CString path = StartupIniPath(folder.Name());
  EXPECT_STREQ(path, folder.Name("startup.ini"));
  // This check has to come before the first Write, while the temporary folder still has no
  // startup.ini.
  EXPECT_FALSE(WelcomeSuppressed(path)) << "no file";
  folder.Write("startup.ini", Bytes("abc NoWelcome def\r\n"));
  EXPECT_TRUE(WelcomeSuppressed(path));
  folder.Write("startup.ini", Bytes("nowelcome"));
  EXPECT_FALSE(WelcomeSuppressed(path));
  folder.Write("startup.ini", Bytes(""));
  EXPECT_FALSE(WelcomeSuppressed(path)) << "an empty file";
  // The file must go first, because a directory cannot be created under a name that a file still
  // holds.
  std::filesystem::remove(folder.Path("startup.ini"));
  std::filesystem::create_directory(folder.Path("startup.ini"));
  EXPECT_FALSE(WelcomeSuppressed(path)) << "a folder of that name cannot be read";
  // An empty path stands for a program folder that could not be found. StartupIniPath hands the
  // emptiness on instead of giving a bare "startup.ini", which would be looked up in the current
  // directory.
  EXPECT_FALSE(WelcomeSuppressed(CString())) << "an unknown program folder";
  EXPECT_TRUE(StartupIniPath(CString()).IsEmpty());
}

TEST(StartupIni, TickingWritesExactlyTheWordAndUntickingDeletesTheFile) {
  TempFolder folder;
  CString path = StartupIniPath(folder.Name());
  // The old text is 39 bytes and the word is 9, so a store that overwrote without truncating would
  // leave 30 old bytes behind and fail the exact comparison.
  folder.Write("startup.ini", Bytes("older text that is longer than the word"));
  StoreNoWelcome(path, true);
  EXPECT_EQ(folder.Read("startup.ini"), Bytes("NoWelcome"));
  StoreNoWelcome(path, false);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("startup.ini")));
  StoreNoWelcome(path, false);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("startup.ini"))) << "deleting a missing file is quiet";
  StoreNoWelcome(folder.Name("no such folder\\startup.ini"), true);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("no such folder"))) << "a failed write is quiet";
}

TEST(HomePage, OnlyPlainWebAddresses) {
  struct Case {
    const char* address;
    bool expected;
  } const cases[] = {
      {"http://www.example.jp/", true},
      {"https://www.example.jp/karuta/index.html?a=1", true},
      {"https://", false},
      {"ftp://www.example.jp/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"HTTP://www.example.jp/", false},
      {"https://www.example.jp/ --new-window", false},
      {"https://www.example.jp/\n", false},
      {"https://ほたる.jp/", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.expected) << (c.address ? c.address : "null");
  }
  EXPECT_TRUE(IsWebAddress(kDefaultHomePage));
  // The address is 8 + 600 + 4 = 612 characters and each of them is acceptable by itself, so only
  // the length can refuse it.
  EXPECT_FALSE(IsWebAddress(("https://" + std::string(600, 'a') + ".jp/").c_str())) << "too long";
}

// Writes the bytes exactly as given, as REG_BINARY and without a terminator, so a caller that
// wants a stored NUL must put it into the string. A failed ASSERT leaves only this helper; the
// calling test goes on.
void StoreHomePage(const std::string& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\AOBA-SOFT\\Hotarubi", 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "HomePage", 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(HomePage, TheStoredAddressWhenItIsAWebAddressElseTheDefault) {
  RegistryHome home;
  EXPECT_STREQ(HomePageAddress(), kDefaultHomePage) << "nothing stored";
  StoreHomePage("https://karuta.example.org/");
  EXPECT_STREQ(HomePageAddress(), "https://karuta.example.org/");
  // The NUL is appended as a separate one-character string because a literal would be cut at it.
  // The address read back must end before that byte.
  StoreHomePage(std::string("https://karuta.example.org/with-nul") + std::string(1, '\0'));
  EXPECT_STREQ(HomePageAddress(), "https://karuta.example.org/with-nul");
  StoreHomePage("file:///home");
  EXPECT_STREQ(HomePageAddress(), kDefaultHomePage);
  // These 2008 bytes start like a valid address, so the default shows that an oversized value is
  // dropped whole and not shortened to fit.
  StoreHomePage("https://" + std::string(2000, 'a'));
  EXPECT_STREQ(HomePageAddress(), kDefaultHomePage) << "too long for the buffer";
}

}  // namespace
