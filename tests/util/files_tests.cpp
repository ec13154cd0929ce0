// Paths, partial and whole-file reads, atomic writes, text files and the program's version.
#include "util/files.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// Runs the path, read, write and version functions on real files and compares the results with
// what is on disk. A test that needs files makes its own TempFolder, passes Name to the function
// under test and checks through Read or through Path with std::filesystem, so tests share no state
// and can run in any order. Names go in with backslashes and Shift_JIS bytes, as the game writes
// them, and reach the system with forward slashes. ASSERT stands where later lines depend on the
// result, EXPECT where the test can go on.
struct PathCase {
  const char* name;
  const char* input;
  bool ok;
  // Compared only when ok is true; a failing row says nothing about what the path holds
  // afterwards.
  const char* expected;
};

// A quote must not keep two backslashes apart: in a\"\b it goes, the backslashes meet and one is
// left. In Shift_JIS 0x5C can also be the second byte of a character, so 95 5C 5C 5C 83 5C is a
// character, two separators and a character, and only the separators shrink to one. B1 is a whole
// character, so the 5C after it is a separator.
TEST(NormalizePath, CleansPaths) {
  const PathCase cases[] = {
      {"trims spaces and tabs", "  \tC:\\Games\\Karuta \t", true, "C:\\Games\\Karuta"},
      {"collapses doubled backslashes", "C:\\\\Games\\\\\\Karuta", true, "C:\\Games\\Karuta"},
      {"drops quotes", "C:\\\"Program Files\"\\Karuta", true, "C:\\Program Files\\Karuta"},
      {"all at once", "  \"C:\\\\My Games\\\\\"Karuta\" ", true, "C:\\My Games\\Karuta"},
      {"a quote between backslashes", "a\\\"\\b", true, "a\\b"},
      {"keeps the long-name prefix", "\\\\?\\C:\\\\x", true, "\\\\?\\C:\\x"},
      {"trail byte 0x5C is not a separator", "\x95\x5C\\\\\x83\x5C", true, "\x95\x5C\\\x83\x5C"},
      {"two-byte name before doubled backslash", "\x83\x83\\\\x", true, "\x83\x83\\x"},
      {"half-width katakana is one byte", "\xB1\\\\\xB2", true, "\xB1\\\xB2"},
      {"empty stays empty", "   ", true, ""},
      {"unreachable network path fails", "\\\\no-such-server-here\\share", false, ""},
  };
  for (const PathCase& c : cases) {
    // The path is edited in place, so each row needs its own copy.
    CString path(c.input);
    EXPECT_EQ(NormalizePath(path) != FALSE, c.ok) << c.name;
    if (c.ok) {
      EXPECT_STREQ(path, c.expected) << c.name;
    }
  }
}

// The leading pair marks a network name and has to survive, while the pair after tmp shrinks to
// one. Success also depends on the name being reachable, which holds because Linux reads a leading
// // as /.
TEST(NormalizePath, ReachableNetworkPathKeepsTwoBackslashes) {
  // "\\tmp\\." reaches the system as "//tmp//.", which exists.
  CString path(" \\\\tmp\\\\. ");
  ASSERT_TRUE(NormalizePath(path));
  EXPECT_STREQ(path, "\\\\tmp\\.");
}

// The extension comes from the last dot of the last part: x.mp3.bak gives .bak, and the dot in the
// folder v1.2 gives README none. A lone leading backslash leaves no directory to return, so
// \Score.dat fails there but still has a name.
TEST(PathParts, DirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* directory;   // null: DirectoryOf fails
    const char* name;        // null: FileNameOf fails
    const char* extension;   // null: ExtensionOf fails
  };
  const Case cases[] = {
      {"Data\\Sound01.mp3", "Data", "Sound01.mp3", ".mp3"},
      {"C:\\Games\\x.mp3.bak", "C:\\Games", "x.mp3.bak", ".bak"},
      {"C:\\v1.2\\README", "C:\\v1.2", "README", nullptr},
      {"\\Score.dat", nullptr, "Score.dat", ".dat"},
      {"Score.dat", nullptr, "Score.dat", ".dat"},
      {"\x95\x5C.txt", nullptr, "\x95\x5C.txt", ".txt"},
      {"dir\\\x83\x5C", "dir", "\x83\x5C", nullptr},
      {"", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Fresh strings for each row, so that a result of the row before cannot pass for this one.
    CString directory, name, extension;
    EXPECT_EQ(DirectoryOf(c.path, directory) != FALSE, c.directory != nullptr) << c.path;
    if (c.directory) {
      EXPECT_STREQ(directory, c.directory) << c.path;
    }
    EXPECT_EQ(FileNameOf(c.path, name) != FALSE, c.name != nullptr) << c.path;
    if (c.name) {
      EXPECT_STREQ(name, c.name) << c.path;
    }
    EXPECT_EQ(ExtensionOf(c.path, extension) != FALSE, c.extension != nullptr) << c.path;
    if (c.extension) {
      EXPECT_STREQ(extension, c.extension) << c.path;
    }
  }
}

// The join adds a backslash when neither side brings one and does not double it when one side
// does.
TEST(JoinPath, OneBackslashBetween) {
  EXPECT_STREQ(JoinPath("C:", "\\Score.dat"), "C:\\Score.dat");
  EXPECT_STREQ(JoinPath("C:\\Games\\", "Score.dat"), "C:\\Games\\Score.dat");
  EXPECT_STREQ(JoinPath("\\home\\me", "Wave\\001\\0000.mp3"), "\\home\\me\\Wave\\001\\0000.mp3");
  // An empty folder makes a network-style name that does not exist: the join fails.
  EXPECT_STREQ(JoinPath("", "\\Score.dat"), "");
}

TEST(ModulePath, IsTheRunningTestProgram) {
  CString path;
  // An empty module name stands for the running program; the link in /proc gives the same path
  // independently.
  ASSERT_TRUE(ModulePath(CString(), path));
  EXPECT_STREQ(path, TempFolder::ProgramName(std::filesystem::read_symlink("/proc/self/exe").string()));
  EXPECT_FALSE(ModulePath("other.dll", path));
  CString folder = ProgramFolder();
  EXPECT_FALSE(folder.IsEmpty());
  EXPECT_NE(folder[folder.GetLength() - 1], '\\');
  EXPECT_TRUE(FileExists(folder));
}

TEST(ReadFileAt, PartsOfFiles) {
  TempFolder dir;
  dir.Write("ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  dir.Write("empty", {});
  BYTE buffer[8];
  // 0xAA occurs in none of the files, so a byte that still holds it was not written.
  std::fill(std::begin(buffer), std::end(buffer), 0xAA);

  EXPECT_EQ(ReadFileAt(dir.Name("empty"), buffer, 0, 8), 0u);
  EXPECT_EQ(buffer[0], 0xAA) << "an empty file leaves the buffer untouched";
  EXPECT_EQ(ReadFileAt(dir.Name("missing"), buffer, 0, 8), 0u);
  EXPECT_EQ(ReadFileAt(dir.Name("ten"), buffer, 10, 8), 0u) << "shorter than offset + 1";
  EXPECT_EQ(buffer[0], 0xAA);
  // Ten bytes from offset 6 leave four, so 6 to 9 are copied although eight were asked for, and
  // buffer[4] keeps its filler.
  EXPECT_EQ(ReadFileAt(dir.Name("ten"), buffer, 6, 8), 4u);
  EXPECT_EQ(buffer[0], 6);
  EXPECT_EQ(buffer[3], 9);
  EXPECT_EQ(buffer[4], 0xAA);
  EXPECT_EQ(ReadFileAt(dir.Name("ten"), buffer, 0, 3), 3u);
  EXPECT_EQ(buffer[2], 2);
  EXPECT_EQ(ReadFileAt("  \"" + dir.Name("ten") + "\"  ", buffer, 9, 1), 1u) << "names are normalised";
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(ReadFileAt(dir.Name(), buffer, 0, 8), 0u) << "a folder is not a file";
}

// ReadFileAt returns 0 for a missing file, which alone cannot tell it from an empty one; the
// outcome here separates a file that is absent from one that exists but cannot be opened.
TEST(ReadFilePart, TellsMissingFromUnreadable) {
  TempFolder dir;
  dir.Write("locked", {1, 2, 3});
  std::filesystem::permissions(dir.Path("locked"), std::filesystem::perms::none);
  if (!dir.Read("locked").empty()) GTEST_SKIP() << "this user reads every file (root)";
  BYTE buffer[4];
  // Starts away from zero, so the 0 checked at the end must have been stored by a call.
  DWORD count = 99;
  EXPECT_EQ(ReadFilePart(dir.Name("locked"), buffer, 0, 4, &count), ReadOutcome::kFailed);
  EXPECT_EQ(ReadFilePart(dir.Name("missing"), buffer, 0, 4, &count), ReadOutcome::kMissing);
  EXPECT_EQ(count, 0u);
}

TEST(WriteWholeFile, CreatesAndReplaces) {
  TempFolder dir;
  const BYTE first[] = {1, 2, 3};
  EXPECT_EQ(WriteWholeFile(dir.Name("a.bin"), first, 3), 1);
  EXPECT_EQ(dir.Read("a.bin"), (std::vector<uint8_t>{1, 2, 3}));
  const BYTE second[] = {9};
  // Shorter than the first content on purpose: writing over the old bytes without cutting the file
  // would leave 9, 2, 3.
  EXPECT_EQ(WriteWholeFile(dir.Name("a.bin"), second, 1), 1);
  EXPECT_EQ(dir.Read("a.bin"), (std::vector<uint8_t>{9}));
  // Null data is allowed with length 0 and still creates the file.
  EXPECT_EQ(WriteWholeFile(dir.Name("zero.bin"), nullptr, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("zero.bin")));
  EXPECT_EQ(std::filesystem::file_size(dir.Path("zero.bin")), 0u);
  // Nothing but the two files is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);
}

TEST(WriteWholeFile, UsesTheDefaultPermissions) {
  TempFolder dir;
  // The reference for the permissions an ordinary new file gets here. A file first made under a
  // temporary name can be private to its owner, as with mkstemp, and would differ.
  dir.Write("usual.bin", {1});
  EXPECT_EQ(WriteWholeFile(dir.Name("p.bin"), "x", 1), 1);
  auto permissions = std::filesystem::status(dir.Path("p.bin")).permissions();
  EXPECT_EQ(permissions, std::filesystem::status(dir.Path("usual.bin")).permissions());
  EXPECT_EQ(permissions & std::filesystem::perms::others_write, std::filesystem::perms::none);
  EXPECT_FALSE(EveryoneAccess("Everyone").has_value());
}

// Each failed write returns 0 and leaves the folder and the file beside the target as they were.
TEST(WriteWholeFile, FailureKeepsTheOldFile) {
  TempFolder dir;
  dir.Write("keep.bin", {7, 7});
  EXPECT_EQ(WriteWholeFile(dir.Name("no-folder\\x.bin"), "x", 1), 0);
  EXPECT_EQ(WriteWholeFile(dir.Name(), "x", 1), 0) << "a folder cannot be replaced by a file";
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
  if (std::filesystem::is_character_file("/dev/full")) {
    // A write that fails on a full device leaves nothing half-written under the name.
    EXPECT_EQ(WriteWholeFile("\\dev\\full", "x", 1), 0);
  }
  EXPECT_EQ(dir.Read("keep.bin"), (std::vector<uint8_t>{7, 7}));
}

// Writing turns a bare \n into \r\n and leaves an existing \r\n alone; reading drops every \r and
// stops at the first NUL, so A \r B NUL C comes back as AB.
TEST(TextFiles, CarriageReturnsAndNul) {
  TempFolder dir;
  EXPECT_EQ(WriteTextFile(dir.Name("t.ini"), "No\r\nWel\ncome\n"), 1);
  EXPECT_EQ(dir.Read("t.ini"), (std::vector<uint8_t>{'N', 'o', '\r', '\n', 'W', 'e', 'l', '\r', '\n', 'c', 'o', 'm', 'e', '\r', '\n'}));
  EXPECT_STREQ(ReadTextFile(dir.Name("t.ini")), "No\nWel\ncome\n");
  dir.Write("nul.ini", {'A', '\r', 'B', 0, 'C'});
  EXPECT_STREQ(ReadTextFile(dir.Name("nul.ini")), "AB");
  EXPECT_STREQ(ReadTextFile(dir.Name("missing.ini")), "");
  std::vector<BYTE> data;
  DWORD length = 0;
  ASSERT_TRUE(ReadWholeFile(dir.Name("nul.ini"), data, length));
  EXPECT_EQ(length, 5u);
  // The buffer is 100 bytes longer than the file, so callers must take the byte count from length
  // and not from data.size().
  EXPECT_EQ(data.size(), 105u);
}

TEST(FileExistsAndRemove, FilesAndFolders) {
  TempFolder dir;
  dir.Write("x", {1});
  EXPECT_TRUE(FileExists(dir.Name("x")));
  EXPECT_TRUE(FileExists(dir.Name()));
  // The name is normalised here too, so the spaces around it do not matter.
  EXPECT_TRUE(RemoveFile(" " + dir.Name("x") + " "));
  EXPECT_FALSE(FileExists(dir.Name("x")));
  EXPECT_FALSE(RemoveFile(dir.Name("x")));
}

TEST(FileVersion, TheProgramHasOneOtherFilesNone) {
  CString module;
  ASSERT_TRUE(ModulePath(CString(), module));
  CString text;
  ASSERT_TRUE(FileVersionString(module, "FileVersion", text));
  // Text and numbers must both match the version built into this test program; a change there
  // needs a change here.
  EXPECT_STREQ(text, "1, 0, 0, 1");
  FileVersion version{};
  ASSERT_TRUE(FileVersionNumbers(module, version));
  EXPECT_EQ(version.major, 1);
  EXPECT_EQ(version.minor, 0);
  EXPECT_EQ(version.build, 0);
  EXPECT_EQ(version.revision, 1);
  EXPECT_FALSE(FileVersionString(module, "NoSuchEntry", text));
  // The shell exists but carries no version data, so this fails for a reason other than a missing
  // file.
  EXPECT_FALSE(FileVersionNumbers("\\bin\\sh", version));
}

}  // namespace
