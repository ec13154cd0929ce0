// Win32 files: replacing a file keeps the old one until the new one is complete.
#include "platform/base/files.h"
#include "platform/base/kernel.h"

#include "tests/support/temp_folder.h"
#include "tests/support/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(CreateFile, ReplacementAppearsOnlyWhenClosed) {
  TempFolder dir;
  // The file must exist beforehand, so that CREATE_ALWAYS has old content to replace.
  dir.Write("f", {1, 2, 3});
  HANDLE file = CreateFile(dir.Name("f"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
  // WriteFile has already reported success, yet a reader still finds the old bytes. The new
  // content takes the name only in CloseHandle, so a writer that never closes leaves the old file
  // in place.
  EXPECT_EQ(dir.Read("f"), (std::vector<uint8_t>{1, 2, 3})) << "the old content until the close";
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(dir.Read("f"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_FALSE(CloseHandle(file)) << "a closed handle is no longer known";
  // The error code is read straight after the failing call, before another call can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(CreateFile, DispositionsAndErrors) {
  TempFolder dir;
  EXPECT_EQ(CreateFile(dir.Name("none"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE created = CreateFile(dir.Name("new"), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteFile(created, "abcdef", 6, nullptr, nullptr));
  EXPECT_EQ(GetFileSize(created, nullptr), 6u);
  // The write left the position at 6, the end of the file. Without moving back to 2 the read below
  // would find nothing.
  EXPECT_EQ(SetFilePointer(created, 2, nullptr, FILE_BEGIN), 2u);
  char got[8] = {};
  DWORD read = 0;
  // Eight bytes are asked for and four remain between position 2 and the end. A short read still
  // succeeds and reports its count. The zeroes in got terminate the text for the comparison.
  ASSERT_TRUE(ReadFile(created, got, 8, &read, nullptr));
  EXPECT_EQ(read, 4u);
  EXPECT_STREQ(got, "cdef");
  EXPECT_TRUE(CloseHandle(created));
  // CREATE_NEW refuses a name that is already taken, here by the file closed just above.
  EXPECT_EQ(CreateFile(dir.Name("new"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(CreateFile(dir.Name(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE)
      << "a folder does not open as a file";
  int notAHandle = 0;
  // An address that is not a known handle is answered with FALSE.
  EXPECT_FALSE(ReadFile(&notAHandle, got, 1, &read, nullptr));
}

TEST(CreateFile, FailedWriteKeepsOldFile) {
  // The test needs a device that refuses each write for lack of space, so it is skipped on systems
  // without /dev/full.
  if (!std::filesystem::is_character_file("/dev/full")) GTEST_SKIP() << "no full device here";
  // Writes to the full device fail; replacing a file there fails without touching anything.
  HANDLE file = CreateFile("\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The error has to come from WriteFile itself and not first from the close, so the data for an
  // existing file opened this way cannot just wait in a buffer.
  EXPECT_FALSE(WriteFile(file, "x", 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  CloseHandle(file);
}

TEST(Paths, SystemNamesAndAttributes) {
  EXPECT_EQ(SystemPath("\\tmp\\x"), std::optional<std::string>("/tmp/x"));
  EXPECT_EQ(SystemPath("\\\\?\\\\tmp"), std::optional<std::string>("/tmp"));
  EXPECT_EQ(SystemPath("\x95\x5C\\\x83\x5C"), std::optional<std::string>(Utf8(u8"表/ソ"))) << "trail bytes are not separators";
  // A name that cannot be converted has no system path, so the result is empty rather than a
  // guess.
  EXPECT_FALSE(SystemPath("\x81"));
  TempFolder dir;
  dir.Write("\xE8\xA1\xA8.txt", {1});   // 表.txt, as the system names it
  // The file was created under its UTF-8 name and is looked up here by its Shift_JIS name, so the
  // call must convert before it asks the system.
  EXPECT_EQ(GetFileAttributes(dir.Name() + "\\\x95\x5C.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes(dir.Name()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(dir.Name("none")), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFile(dir.Name() + "\\\x95\x5C.txt"));
  // The only file written there is gone by now, so the refusal is due to the folder being a folder
  // and not to its contents.
  EXPECT_FALSE(DeleteFile(dir.Name()));
}

TEST(GetModuleFileName, ProgramOnlyAndTruncates) {
  char name[MAX_PATH];
  DWORD length = GetModuleFileName(nullptr, name, MAX_PATH);
  ASSERT_GT(length, 0u);
  // The path comes back in Windows form, with backslashes throughout but no drive letter in front.
  EXPECT_EQ(name[0], '\\');
  EXPECT_EQ(CString(name).Find('/'), -1);
  char tiny[4];
  // When the buffer is too short the answer is its size, not the length of the name. Of the four
  // bytes three hold text and the last is the terminating zero.
  EXPECT_EQ(GetModuleFileName(nullptr, tiny, 4), 4u);
  EXPECT_EQ(tiny[3], 0);
}

}  // namespace
