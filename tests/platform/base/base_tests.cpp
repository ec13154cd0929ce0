// The generator, CString, MulDiv, global memory, code pages and the embedded resources.
#include "platform/base/codepage.h"
#include "platform/base/crt.h"
#include "platform/base/cstring.h"
#include "platform/base/kernel.h"
#include "platform/base/resource.h"

#include "tests/support/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// The numbers are drawn on new threads because the generator's state belongs to the thread, and
// the test runner's own thread may already have used it. The first value can be worked out by
// hand: 1 * 214013 + 2531011 = 2745024, and its bits from 16 upwards give 41.
TEST(Rand, FirstValuesFromSeedOne) {
  // Every thread starts at seed 1, as the Windows C library does.
  std::vector<int> values;
  std::thread([&] {
    for (int i = 0; i < 6; ++i) values.push_back(crt::rand());
  }).join();
  EXPECT_EQ(values, (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724}));
  std::vector<int> other;
  std::thread([&] {
    other.push_back(crt::rand());
    // Seeding with 1 puts the thread back to its starting state, so 41 comes again instead of
    // 18467.
    crt::srand(1);
    other.push_back(crt::rand());
  }).join();
  EXPECT_EQ(other, (std::vector<int>{41, 41}));
}

TEST(Rand, StaysInFifteenBits) {
  std::thread([] {
    for (int i = 0; i < 100000; ++i) {
      int v = crt::rand();
      // A failing ASSERT returns from the lambda only, which stops the loop at the first bad
      // value.
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 0x7FFF);
    }
  }).join();
}

TEST(MulDiv, RoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {90, 96, 72, 120}, {100, 96, 96, 100}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, 2, 2},
      {5, 1, 3, 2},      {7, 1, 0, -1},      {-7, 1, -2, 4}, {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
  };
  // The table covers halves of either sign (-1 / 2 gives -1, -7 / -2 = 3.5 gives 4) and a zero
  // divisor, which answers -1. In the last case the product 0x7FFFFFFF * 2 does not fit in 32 bits
  // though the result does, so the product must be formed in a wider type.
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CString, TwoByteCharactersAreUnits) {
  // 表 and ソ end in 0x5C, the byte of a backslash.
  CString path("\x95\x5C\\\x83\x5C");
  // Lengths and positions count bytes: two for each character and one for the real backslash,
  // which is therefore at index 2.
  EXPECT_EQ(path.GetLength(), 5);
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.ReverseFind('\\'), 2);
  // A search byte by byte would answer 1 here, the trail byte of the character.
  EXPECT_EQ(CString("\x83\x5C").Find('\\'), -1);
  CString replaced = path;
  EXPECT_EQ(replaced.Replace('\\', '/'), 1);
  EXPECT_STREQ(replaced, "\x95\x5C/\x83\x5C");
  CString upper("a\x82\x61z");
  // Raising the case byte by byte would turn the trail byte 0x61 into 0x41 and so damage the
  // character.
  upper.MakeUpper();
  EXPECT_STREQ(upper, "A\x82\x61Z") << "a trail byte that looks like 'a' is left alone";
}

TEST(CString, EverydayOperations) {
  CString s;
  s.Format("%d.%02d", 1, 5);
  EXPECT_STREQ(s, "1.05");
  s.AppendFormat("%s", "x");
  EXPECT_STREQ(s, "1.05x");
  EXPECT_STREQ(s.Left(2), "1.");
  EXPECT_STREQ(s.Mid(2), "05x");
  EXPECT_STREQ(s.Mid(2, 1), "0");
  // Counts and positions beyond the text are cut to fit: Right(10) of five characters gives them
  // all, and Mid(9) gives an empty string.
  EXPECT_STREQ(s.Right(10), "1.05x");
  EXPECT_STREQ(s.Mid(9), "");
  EXPECT_EQ(s.Find("05"), 2);
  CString t("  padded\t\n");
  EXPECT_STREQ(t.Trim(), "padded");
  EXPECT_EQ(CString("NoWelcome").CompareNoCase("nowelcome"), 0);
  EXPECT_NE(CString("NoWelcome").Compare("nowelcome"), 0);
  char* buffer = t.GetBuffer(16);
  std::strcpy(buffer, "abc");
  // Writing through the pointer does not update the stored length. ReleaseBuffer finds it again
  // from the terminating zero, so the 6 of "padded" becomes 3.
  t.ReleaseBuffer();
  EXPECT_EQ(t.GetLength(), 3);
}

TEST(GlobalMemory, KnowsItsBlocks) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 40);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 40u);
  EXPECT_EQ(static_cast<BYTE*>(GlobalLock(block))[39], 0);
  // The block may move, so the old pointer is overwritten with the result. The flags are 0, so the
  // zeroed growth checked below does not depend on GMEM_ZEROINIT.
  block = GlobalReAlloc(block, 80, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 80u);
  EXPECT_EQ(static_cast<BYTE*>(block)[79], 0) << "growth is zeroed";
  int notABlock = 0;
  // A pointer that GlobalAlloc did not hand out must be recognised and answered with 0 or null.
  EXPECT_EQ(GlobalSize(&notABlock), 0u);
  EXPECT_EQ(GlobalLock(&notABlock), nullptr);
  // GlobalFree answers null on success. Afterwards the block is no longer known, so its size is 0.
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(CodePage, ConvertsCp932) {
  auto utf8 = Cp932ToUtf8("\x95\x5C\x83\x5C\x81\x60\xB1\\");
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, Utf8(u8"表ソ～ｱ\\")) << "0x5C stays a backslash, 0x8160 is the wave dash";
  auto back = Utf8ToCp932(*utf8);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "\x95\x5C\x83\x5C\x81\x60\xB1\\");
  // Conversion is all or nothing: a lead byte without its trail byte, or a character that the code
  // page lacks, gives no result instead of a substitute.
  EXPECT_FALSE(Cp932ToUtf8("\x81"));
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x8E\xB4"));
  // The literal is split because a hex escape takes in as many hex digits as follow, and the A
  // would become part of \xA0.
  auto wide = Cp932ToUtf32("\x82\xA0" "A");
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, U"あA");
}

TEST(Resources, StringTable) {
  char buffer[256];
  int length = LoadString(nullptr, 101, buffer, sizeof buffer);
  EXPECT_GT(length, 0);
  EXPECT_STREQ(buffer, "ほたるひカルタ（縁側シリーズ）のﾊﾞｰｼﾞｮﾝ情報(&A)...");
  // Together with the comparison above this shows that plain literals in this program are
  // Shift_JIS as well; text wanted in UTF-8 is written with u8.
  EXPECT_EQ(static_cast<BYTE>(buffer[0]), 0x82) << "stored as Shift_JIS";
  // Never split a two-byte character when the buffer is short.
  EXPECT_EQ(LoadString(nullptr, 101, buffer, 4), 2);
  // The size includes the terminating zero. Five bytes leave room for two whole characters; four
  // leave three bytes, which hold only one, hence the 2 above.
  EXPECT_EQ(LoadString(nullptr, 101, buffer, 5), 4);
  EXPECT_EQ(LoadString(nullptr, 60000, buffer, sizeof buffer), 0);
  // The buffer still held text from the call before, so a missing string must clear it.
  EXPECT_STREQ(buffer, "");
  CString s;
  EXPECT_FALSE(s.LoadString(60000));
  EXPECT_TRUE(s.LoadString(101));
}

TEST(Resources, FindByTypeAndName) {
  HRSRC version = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
  ASSERT_NE(version, nullptr);
  EXPECT_GT(SizeofResource(nullptr, version), 0u);
  EXPECT_NE(LockResource(LoadResource(nullptr, version)), nullptr);
  // A name of the form "#1" means the numeric id 1. The same resource answers with the same
  // handle, whichever way it is named.
  EXPECT_EQ(FindResource(nullptr, "#1", RT_VERSION), version);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(2), RT_VERSION), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), RT_BITMAP), nullptr);
  EXPECT_EQ(FindResource(AfxGetInstanceHandle(), MAKEINTRESOURCE(1), RT_VERSION), version);
}

}  // namespace
