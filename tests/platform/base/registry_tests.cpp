// The registry store: keys, binary values, sizes, and a damaged store file.
#include "platform/base/registry.h"
#include "platform/base/kernel.h"

#include "tests/support/registry_home.h"
#include "tests/support/utf8.h"

#include <gtest/gtest.h>

namespace {

// Round trips through the registry calls, with a RegistryHome per test giving it a store of its
// own. Query opens a path under the current user for reading, fetches one value and closes the key
// again, so what it sees must have outlived the handle that wrote it. Tests that create keys close
// them before they query, and two tests go to the store file directly: one writes damaged text
// into it, one reads the text the store produced.
std::vector<BYTE> Query(LPCSTR path, LPCSTR name, LSTATUS* status = nullptr) {
  HKEY key = nullptr;
  LSTATUS opened = RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
  if (opened != ERROR_SUCCESS) {
    if (status) *status = opened;
    return {};
  }
  // Room for 64 bytes is plenty for the values here, at most 5 bytes long; a longer one would come
  // back empty with ERROR_MORE_DATA.
  BYTE data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  LSTATUS got = RegQueryValueEx(key, name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status) *status = got;
  if (got != ERROR_SUCCESS) return {};
  EXPECT_EQ(type, REG_BINARY);
  return std::vector<BYTE>(data, data + size);
}

TEST(Registry, MissingStoreReadsAsMissing) {
  RegistryHome home;
  LSTATUS status = 0;
  EXPECT_TRUE(Query("Software\\AOBA-SOFT\\Network", "Hotarubi", &status).empty());
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(home.StoreFile())) << "reading creates nothing";
}

TEST(Registry, CreateSetAndQuery) {
  RegistryHome home;
  HKEY root = nullptr;
  // A null path opens the root itself as a real handle, with the right to create keys below it.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, nullptr, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &root), ERROR_SUCCESS);
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(root, "Software\\AOBA-SOFT\\Network", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // Zero, 0xFF and 0x5C, the code of a backslash, are bytes that a text format could easily
  // mangle.
  const BYTE value[] = {0, 1, 0x5C, 0xFF, 9};
  EXPECT_EQ(RegSetValueEx(key, "Hotarubi", 0, REG_BINARY, value, 5), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, value, 5), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  RegCloseKey(root);

  EXPECT_EQ(Query("Software\\AOBA-SOFT\\Network", "Hotarubi"), std::vector<BYTE>(value, value + 5));
  EXPECT_EQ(Query("SOFTWARE\\aoba-soft\\network", "Hotarubi"), std::vector<BYTE>(value, value + 5)) << "keys ignore case";
  LSTATUS status = 0;
  Query("Software\\AOBA-SOFT\\Network", "hotarubi", &status);
  EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << "value names are exact";

  // Creating a path that exists opens it and keeps its values; only the disposition tells the two
  // outcomes apart.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\AOBA-SOFT\\Network", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  BYTE small[2];
  DWORD size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "Hotarubi", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  // With no buffer the call is a pure size question and succeeds, while the 2-byte buffer above
  // was an error; both report 5.
  size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Hotarubi", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  RegCloseKey(key);
}

TEST(Registry, ReadOnlyKeyCannotSet) {
  RegistryHome home;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  // Rights belong to the handle: the key made with full access a moment ago refuses a write once
  // opened with KEY_READ.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_READ, &key), ERROR_SUCCESS);
  const BYTE one = 1;
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  // The predefined root accepts the creation of "A" above but takes no values directly.
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_BINARY, &one, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST(Registry, DamagedLinesLoseOnlyThemselves) {
  RegistryHome home;
  // "Lost" follows a heading without its closing bracket, so it must not fall back to the Network
  // key above it. The last line reads Q\"uote in the file and names the value Q"uote.
  home.WriteStore(
      "garbage before any key\n"
      "[Software\\AOBA-SOFT\\Network]\n"
      "\"Broken\"=hex:0g,11\n"
      "\"Odd\"=hex:1\n"
      "\"Unquoted=hex:01\n"
      "\"Good\"=hex:01,02,03\r\n"
      "[Unclosed\n"
      "\"Lost\"=hex:05\n"
      "[Other]\n"
      "\"Q\\\"uote\"=hex:\n");
  EXPECT_EQ(Query("Software\\AOBA-SOFT\\Network", "Good"), (std::vector<BYTE>{1, 2, 3}));
  LSTATUS status = 0;
  for (const char* name : {"Broken", "Odd", "Unquoted", "Lost"}) {
    Query("Software\\AOBA-SOFT\\Network", name, &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << name;
  }
  Query("Other", "Q\"uote", &status);
  EXPECT_EQ(status, ERROR_SUCCESS) << "an empty value with an escaped quote in its name";
}

TEST(Registry, JapaneseNamesSurviveTheTextFile) {
  RegistryHome home;
  HKEY key = nullptr;
  // The bytes 95 5C are one Shift-JIS character whose second byte equals a backslash; splitting
  // the path byte by byte would cut it in half.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\\x95\x5C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE value[] = {4, 2};
  // This name ends in the byte 5C as well, right where the file puts its closing quote, so
  // escaping has to work on characters and not on bytes.
  EXPECT_EQ(RegSetValueEx(key, "\x83\x5C", 0, REG_BINARY, value, 2), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Query("Software\\\x95\x5C", "\x83\x5C"), (std::vector<BYTE>{4, 2}));
  std::ifstream in(home.StoreFile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(Utf8(u8"[Software\\表]")), std::string::npos) << "the file is UTF-8 for people to read";
}

}  // namespace
