// The settings store file as someone else left it: every damaged line is skipped, the lines around it
// still read, and nothing about the file can make a query read past what it holds.
#include "platform/base/registry.h"

#include "tests/support/registry_home.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test writes raw store text through its own RegistryHome, then looks at it only through the
// registry calls, so parsing is judged by what a query returns. Value opens the key, asks for the
// size, fetches the bytes and hands back the status of the step that failed. The first two tests
// run tables of damaged and unusual texts, the third a very long line, and the last writes a value
// and then searches the rewritten file itself.
constexpr LPCSTR kKey = "Software\\AOBA-SOFT\\Network";

// The value's bytes, or nothing with the status of the failed call.
std::vector<BYTE> Value(LPCSTR path, LPCSTR name, LSTATUS* status) {
  HKEY key = nullptr;
  *status = RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (*status != ERROR_SUCCESS) return {};
  // The first query passes no buffer and only learns the size; the second fills a vector of
  // exactly that size.
  DWORD size = 0;
  *status = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size);
  std::vector<BYTE> bytes(size);
  if (*status == ERROR_SUCCESS) *status = RegQueryValueEx(key, name, nullptr, nullptr, bytes.data(), &size);
  RegCloseKey(key);
  // An empty vector means either a failed call or a value of no bytes, so a caller that must tell
  // them apart has to look at status.
  if (*status != ERROR_SUCCESS) return {};
  bytes.resize(size);
  return bytes;
}

TEST(RegistryStoreFile, DamagedValueLinesAreSkipped) {
  // The NUL case gives its length because a plain literal would end at the NUL: 10 characters of
  // quoted name, 5 of =hex: and 5 from the first digit on make 20.
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"space inside a byte", "\"Hotarubi\"=hex: 1,02"},
      {"sign inside a byte", "\"Hotarubi\"=hex:-1,02"},
      {"plus sign", "\"Hotarubi\"=hex:+f"},
      {"0x prefix", "\"Hotarubi\"=hex:0x,01"},
      {"three digits", "\"Hotarubi\"=hex:123"},
      {"double comma", "\"Hotarubi\"=hex:01,,02"},
      {"space after the comma", "\"Hotarubi\"=hex:01, 02"},
      {"other type", "\"Hotarubi\"=dword:00000001"},
      {"no equals sign", "\"Hotarubi\"hex:01"},
      {"unterminated name", "\"Hotarubi=hex:01"},
      {"name ending in a lone backslash", "\"Hotarubi\\"},
      {"NUL inside the digits", std::string("\"Hotarubi\"=hex:0\0,01", 20)},
      {"name that is not UTF-8", "\"Hotarubi\xFF\"=hex:01"},
  };
  for (const auto& c : cases) {
    RegistryHome home;
    // The damaged line sits between a good heading and a good value, so a parser that gives up, or
    // lets the lone backslash swallow the line break, loses "After".
    home.WriteStore(std::string("[") + kKey + "]\n" + c.line + "\n\"After\"=hex:0a\n");
    LSTATUS status = 0;
    EXPECT_TRUE(Value(kKey, "Hotarubi", &status).empty()) << c.name;
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << c.name;
    EXPECT_EQ(Value(kKey, "After", &status), std::vector<BYTE>{0x0A}) << c.name << ": the next line still reads";
  }
}

TEST(RegistryStoreFile, OddButReadableFiles) {
  const struct {
    const char* name;
    std::string text;
    std::vector<BYTE> expected;   // of Software\AOBA-SOFT\Network "Hotarubi"; empty: missing
  } cases[] = {
      {"no newline at the end", "[Software\\AOBA-SOFT\\Network]\n\"Hotarubi\"=hex:01,ff", {0x01, 0xFF}},
      {"CR LF lines", "[Software\\AOBA-SOFT\\Network]\r\n\"Hotarubi\"=hex:AB\r\n", {0xAB}},
      {"upper and lower case digits", "[Software\\AOBA-SOFT\\Network]\n\"Hotarubi\"=hex:aB,Cd", {0xAB, 0xCD}},
      {"a comma after the last byte", "[Software\\AOBA-SOFT\\Network]\n\"Hotarubi\"=hex:01,\n", {0x01}},
      {"the later of two lines", "[Software\\AOBA-SOFT\\Network]\n\"Hotarubi\"=hex:01\n\"Hotarubi\"=hex:02\n", {0x02}},
      {"the key twice", "[Software\\AOBA-SOFT\\Network]\n\"Hotarubi\"=hex:01\n[software\\aoba-soft\\NETWORK]\n\"X\"=hex:\n",
       {0x01}},
      {"doubled backslashes in the key", "[Software\\\\AOBA-SOFT\\Network\\]\n\"Hotarubi\"=hex:07", {0x07}},
      {"value before any key", "\"Hotarubi\"=hex:01\n[Software\\AOBA-SOFT\\Network]\n", {}},
      {"key line without its bracket", "[Software\\AOBA-SOFT\\Network\n\"Hotarubi\"=hex:01\n", {}},
      {"a lone bracket", "[\n\"Hotarubi\"=hex:01\n", {}},
      {"only NUL bytes", std::string(300, '\0'), {}},
      {"a key line of one bracket pair", "[]\n\"Hotarubi\"=hex:01\n", {}},
      {"comments", "; [Software\\AOBA-SOFT\\Network]\n# \"Hotarubi\"=hex:01\n", {}},
  };
  // Status is not compared here. An expected empty vector stands for a value that belongs to no
  // key or to another one, and in "the key twice" the second heading must add to the first key
  // despite its different case.
  for (const auto& c : cases) {
    RegistryHome home;
    home.WriteStore(c.text);
    LSTATUS status = 0;
    EXPECT_EQ(Value(kKey, "Hotarubi", &status), c.expected) << c.name;
  }
}

TEST(RegistryStoreFile, LongValuesAndLinesReadWhole) {
  RegistryHome home;
  std::string line = "\"Big\"=hex:";
  // The first byte goes without a comma: 2 + 99,999 * 3 = 299,999 characters of digits and commas
  // on one line.
  for (int i = 0; i < 100000; ++i) line += (i ? ",5a" : "5a");
  home.WriteStore(std::string("[") + kKey + "]\n" + line + "\n\"Small\"=hex:01\n");
  LSTATUS status = 0;
  std::vector<BYTE> big = Value(kKey, "Big", &status);
  EXPECT_EQ(big.size(), 100000u);
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](BYTE b) { return b == 0x5A; }));

  // A query with room for less than the value says how much it needs and writes nothing.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  std::vector<BYTE> room(16, 0xEE);
  // The size passed in is 9 although 16 bytes exist; the filler 0xEE differs from the stored 0x5A,
  // so even a partial copy would show.
  DWORD size = 9;
  EXPECT_EQ(RegQueryValueEx(key, "Big", nullptr, nullptr, room.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 100000u);
  EXPECT_EQ(room, std::vector<BYTE>(16, 0xEE));
  RegCloseKey(key);
}

TEST(RegistryStoreFile, WritingKeepsWhatWasReadableAndDropsTheRest) {
  RegistryHome home;
  home.WriteStore(std::string("[") + kKey + "]\n\"Hotarubi\"=hex:01,02\n\"Broken\"=hex:zz\ngarbage\n[Other]\n\"v\"=hex:\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  const BYTE one = 1;
  // Setting one value makes the store write itself out again from what it had parsed, which is why
  // the unreadable lines are gone below.
  ASSERT_EQ(RegSetValueEx(key, "New", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
  RegCloseKey(key);
  LSTATUS status = 0;
  EXPECT_EQ(Value(kKey, "Hotarubi", &status), (std::vector<BYTE>{1, 2}));
  EXPECT_EQ(Value(kKey, "New", &status), std::vector<BYTE>{1});
  // The bytes would be empty whether or not the value exists, so only the status is checked.
  Value("Other", "v", &status);
  EXPECT_EQ(status, ERROR_SUCCESS) << "an empty value survives the rewrite";
  std::ifstream in(home.StoreFile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("garbage"), std::string::npos);
  EXPECT_EQ(text.find("zz"), std::string::npos);
}

}  // namespace
