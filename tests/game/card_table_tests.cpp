// The card table without a window: vertical writing layouts and glyphs, the score board digits, the
// card list, and the reader thread's handshake with the game thread.
#include "game/card_table.h"

#include "content/deck.h"
#include "engine/scene.h"
#include "platform/base/crt.h"
#include "platform/base/kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The table's owner: a scene without an engine, so that every drawing does nothing.
CScene g_owner(nullptr);

// Top left corner and edge length of a glyph's square, in card pixels.
struct Box {
  int x, y, g;
};

// One card text and the boxes to check. The index runs on from column to column, and only telling
// characters are listed, mostly the first and last of a column.
struct LayoutCase {
  const char* name;
  const char* columns[3];
  std::vector<std::pair<int, Box>> boxes;   // character index → glyph box
};

// Columns run from right to left, so with three of them x goes 105, 65, 25. Worked through for
// OneColumnOfNine: the pitch is 170 / 9 = 18 and the glyph 18 - 2 = 16, so x = (150 - 16) / 2 =
// 67, the first y = ((1 - 9) × 18 - 16 + 210) / 2 = 25 and the last 25 + 8 × 18 = 169.
const LayoutCase kLayouts[] = {
    // h = 170 / 5 = 34, g = 30, centred: ((1 - 5) × 34 - 30 + 210) / 2 = 22.
    {"OneColumnOfFive", {"いろはにほ", "", ""}, {{0, {60, 22, 30}}, {1, {60, 56, 30}}, {4, {60, 158, 30}}}},
    // Short columns keep a pitch of 40 and the 30-pixel glyph.
    {"OneColumnOfFour", {"タンヤオ", "", ""}, {{0, {60, 30, 30}}, {3, {60, 150, 30}}}},
    // h = 28 is not above 30: the glyph shrinks to h - 2.
    {"OneColumnOfSix", {"タンヤオのみ", "", ""}, {{0, {62, 22, 26}}, {5, {62, 162, 26}}}},
    {"OneColumnOfNine", {"あいうえおかきくけ", "", ""}, {{0, {67, 25, 16}}, {8, {67, 169, 16}}}},
    // The い card: h = min(34, 42, 28) = 28, g = 20; F = 50 for the last column.
    {"ThreeColumns",
     {"いみのない", "イメ｜ジ", "トレ｜ニング"},
     {{0, {105, 30, 20}}, {4, {105, 142, 20}}, {5, {65, 53, 20}}, {8, {65, 137, 20}}, {9, {25, 38, 20}},
      {14, {25, 178, 20}}}},
    // The ろ card: h = min(28, 34) = 28; the second column's free space 78 leaves a margin of 19.
    {"TwoColumns", {"ろくでなしと", "ののしられ", ""}, {{0, {90, 30, 20}}, {5, {90, 170, 20}}, {6, {40, 59, 20}}}},
    // Two columns of ten: 170 / 10 = 17 is too tight, 190 / 10 = 19 gives g = 17.
    {"LongTwoColumns",
     {"あいうえおかきくけこ", "さしすせそたちつてと", ""},
     {{0, {91, 30, 17}}, {9, {91, 201, 17}}, {10, {41, 17, 17}}, {19, {41, 188, 17}}}},
    // Short columns everywhere: the pitch stays at 30.
    {"ShortThreeColumns", {"あい", "うえ", "お"}, {{0, {105, 30, 20}}, {1, {105, 60, 20}}, {2, {65, 80, 20}},
                                                  {4, {25, 160, 20}}}},
};

class CardCharLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(CardCharLayout, PlacesEachCharacter) {
  const LayoutCase& c = GetParam();
  CString columns[3] = {c.columns[0], c.columns[1], c.columns[2]};
  for (const auto& [index, expected] : c.boxes) {
    CardCharBox box{};
    ASSERT_TRUE(LayoutCardChar(columns, index, box)) << index;
    EXPECT_EQ(box.x, expected.x) << index;
    EXPECT_EQ(box.y, expected.y) << index;
    EXPECT_EQ(box.g, expected.g) << index;
  }
  CardCharBox box{};
  // The count is the first index with no character, so this checks the exact upper edge; -1 checks
  // the lower one.
  EXPECT_FALSE(LayoutCardChar(columns, CardCharCount(columns), box)) << "past the last character";
  EXPECT_FALSE(LayoutCardChar(columns, -1, box));
}

// The case name becomes part of the test's name, which googletest limits to letters, digits and
// underscores, so names in the table have no spaces.
INSTANTIATE_TEST_SUITE_P(Reader, CardCharLayout, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(CardChar, TheDecksFirstCardSplitsIntoThreeColumnsOfFifteenCharacters) {
  CString columns[3];
  ASSERT_EQ(ReadingColumns(CardText(0, CARD_PHRASE_KANA), columns), 3);
  EXPECT_EQ(CardCharCount(columns), 15);
  CardCharBox box{};
  // Index 9 follows the 5 and 4 characters of the first two columns, so it is the top of the
  // third, in the same place as in the ThreeColumns case.
  ASSERT_TRUE(LayoutCardChar(columns, 9, box));
  EXPECT_EQ(box.x, 25);
  EXPECT_EQ(box.y, 38);
}

// Counts the pixels of r that are not white. The rectangle is clipped to the 150 by 210 card
// first, so a part that hangs over the edge adds nothing.
int InkedPixels(CSurface& surface, const RECT& r) {
  int inked = 0;
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, 210); ++y) {
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, 150); ++x) {
      if (surface.GetPixel(x, y) != RGB(255, 255, 255)) ++inked;
    }
  }
  return inked;
}

TEST(CardChar, DrawsTheGlyphInsideTheRectangleItAnswers) {
  CCardTable table(&g_owner);
  table.m_columns[0] = "いみのない";
  table.m_columns[1] = "イメ｜ジ";
  table.m_columns[2] = "トレ｜ニング";
  CSurface card(24, 150, 210, CLR_INVALID);
  card.FillSolidRect(0, 0, 150, 210, RGB(255, 255, 255));
  // Character 5 is the first of the second column, with its glyph box at (65, 53) and 20 wide. The
  // returned rectangle is larger: 4 pixels to the left and above, 8 to the right and below, which
  // gives 61, 49, 93, 81.
  RECT r = table.DrawCardChar(&card, 5);
  EXPECT_EQ(r.left, 61);
  EXPECT_EQ(r.top, 49);
  EXPECT_EQ(r.right, 93);
  EXPECT_EQ(r.bottom, 81);
  RECT glyph = {65, 53, 85, 73};
  EXPECT_GT(InkedPixels(card, glyph), 20) << "the character イ in grey";
  RECT whole = {0, 0, 150, 210};
  // Equal counts mean that no ink lies outside r, so a caller that refreshes just this rectangle
  // shows the whole character.
  EXPECT_EQ(InkedPixels(card, whole), InkedPixels(card, r)) << "nothing outside the rectangle";
  bool grey = false;
  for (int y = glyph.top; y < glyph.bottom; ++y) {
    for (int x = glyph.left; x < glyph.right; ++x) grey = grey || card.GetPixel(x, y) == RGB(96, 96, 96);
  }
  EXPECT_TRUE(grey) << "the ink is RGB 96, 96, 96 where the glyph covers fully";
}

TEST(CardChar, AnEmptyFirstColumnDrawsNothing) {
  CCardTable table(&g_owner);
  table.m_columns[0] = "";
  table.m_columns[1] = "イメ｜ジ";
  CSurface card(24, 150, 210, CLR_INVALID);
  card.FillSolidRect(0, 0, 150, 210, RGB(255, 255, 255));
  // The second column has four characters, yet each of these indices draws nothing and answers an
  // empty rectangle, because the first column decides.
  for (int i = 0; i < 4; ++i) {
    RECT r = table.DrawCardChar(&card, i);
    EXPECT_EQ(r.right - r.left, 0) << i;
    EXPECT_EQ(r.bottom - r.top, 0) << i;
  }
  RECT whole = {0, 0, 150, 210};
  EXPECT_EQ(InkedPixels(card, whole), 0);
}

TEST(ScoreBoard, CountsAreFullWidthAndRightAligned) {
  // lastX is the place of the units digit, and each glyph before it sits 12 pixels further left:
  // 10 at 828 puts its 1 at 816. A minus sign takes a place of its own in the same way.
  struct {
    int count, lastX;
    std::vector<std::pair<int, const char*>> glyphs;
  } cases[] = {
      {9, 828, {{828, "９"}}},
      {10, 828, {{816, "１"}, {828, "０"}}},
      {0, 920, {{920, "０"}}},
      {18, 920, {{908, "１"}, {920, "８"}}},
      {-3, 828, {{816, "－"}, {828, "３"}}},
  };
  for (const auto& c : cases) {
    std::vector<CountGlyph> glyphs = CountGlyphs(c.count, c.lastX);
    ASSERT_EQ(glyphs.size(), c.glyphs.size()) << c.count;
    for (size_t k = 0; k < glyphs.size(); ++k) {
      EXPECT_EQ(glyphs[k].x, c.glyphs[k].first) << c.count;
      // Compares the characters; comparing the two pointers would say nothing about the text.
      EXPECT_EQ(std::string(glyphs[k].text), std::string(c.glyphs[k].second)) << c.count;
    }
  }
}

TEST(CardList, SetFindCopyAndShuffle) {
  CCardTable table(&g_owner);
  // Marks left from an earlier round, which SetCards must clear.
  table.m_taken[0] = 4;
  table.m_taken[1] = 5;
  table.SetCards(kDeckCardNumbers, 48);
  EXPECT_EQ(table.m_count, 48);
  EXPECT_EQ(table.m_taken[0], 0);
  EXPECT_EQ(table.m_taken[1], 0);
  EXPECT_EQ(table.FindCard(1), 0);
  // The position is an index into the list, not the card number. Number 37 is missing, so 38 comes
  // right after the first 36 cards, at index 36.
  EXPECT_EQ(table.FindCard(38), 36);
  EXPECT_EQ(table.FindCard(37), -1) << "no card at grid position 37";
  EXPECT_EQ(table.FindCard(0), -1) << "the two zeros lie beyond the count";

  // A fixed seed gives the same order on every run, so the check that the order changed cannot
  // fail by chance.
  crt::srand(1);
  table.ShuffleAll();
  std::vector<int> shuffled(table.m_cards, table.m_cards + 48);
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, std::vector<int>(kDeckCardNumbers, kDeckCardNumbers + 48)) << "a permutation of the deck";
  EXPECT_NE(shuffled, sorted);
  // The shuffle covers just the 48 counted entries and leaves the zero behind them in place.
  EXPECT_EQ(table.m_cards[48], 0);

  int order[100] = {};
  table.CopyCards(order, 0, 18);
  EXPECT_TRUE(std::equal(order, order + 18, table.m_cards));
  // The entry after the 18 copied ones keeps its zero, so the copy did not run over.
  EXPECT_EQ(order[18], 0);
}

TEST(CardList, AShuffleDrawsTwentyThousandNumbersAndStaysInItsRange) {
  // Each swap draws a, then b, and swaps entries offset + a % n and offset + b % n.
  CCardTable table(&g_owner);
  int array[9] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  crt::srand(1);
  // Offset 2 and count 5 cover indices 2 to 6; the neighbours on both sides must keep their
  // values, and the five inside may change only their order.
  table.ShuffleRange(array, 2, 5);
  EXPECT_EQ(array[0], 10);
  EXPECT_EQ(array[1], 11);
  EXPECT_EQ(array[7], 17);
  EXPECT_EQ(array[8], 18);
  std::vector<int> inside(array + 2, array + 7);
  std::sort(inside.begin(), inside.end());
  EXPECT_EQ(inside, (std::vector<int>{12, 13, 14, 15, 16}));
  crt::srand(1);
  // Skips as many numbers as 10000 swaps of two draws use. If the shuffle drew more or fewer, the
  // number after it would differ from next, and so would everything drawn later from the same
  // seed.
  for (int k = 0; k < 20000; ++k) crt::rand();
  int next = crt::rand();
  crt::srand(1);
  table.ShuffleRange(array, 2, 5);
  EXPECT_EQ(crt::rand(), next);
}

// Waits up to `milliseconds` for a condition, in 10 ms steps.
template <class Condition>
bool Eventually(Condition condition, int milliseconds) {
  for (int t = 0; t < milliseconds; t += 10) {
    if (condition()) return true;
    Sleep(10);
  }
  // One last look after the final sleep, so a condition that came true during it still counts.
  return condition();
}

TEST(Reader, TurnsThePickedUpCardAndMakesItTakeableThenLetsGoOnAStop) {
  CCardTable table(&g_owner);
  table.StartReaderThread();
  // State 2 is reached once the reader thread runs, and StopReaderThread brings it back to 0.
  EXPECT_TRUE(Eventually([&] { return table.m_threadState.load() == 2; }, 2000));
  table.ReadCard(1, 2);
  // The request goes back to 0 when the reader has picked the card up; until then the card is only
  // asked for.
  EXPECT_TRUE(Eventually([&] { return table.m_requestCard.load() == 0; }, 2000)) << "picked up within 300 ms";
  EXPECT_EQ(table.IsTakeable(), 0) << "not before the turn and the second's pause";
  EXPECT_TRUE(Eventually([&] { return table.IsTakeable() == 1; }, 10000));
  table.StopReading(1);
  // Checked without waiting: StopReading must not return before the reader has answered by
  // clearing the flag. Otherwise a caller could change the table while the old card is still being
  // read.
  EXPECT_EQ(table.m_stopReading.load(), 0) << "the reader let go of the card";
  EXPECT_EQ(table.IsTakeable(), 0);
  table.StopReaderThread();
  EXPECT_EQ(table.m_threadState.load(), 0);
}

TEST(Reader, AReadingWithoutAnyoneTakingEndsAndTheNextCardIsReadAgain) {
  CCardTable table(&g_owner);
  table.StartReaderThread();
  table.ReadCard(1, 2);
  ASSERT_TRUE(Eventually([&] { return table.IsTakeable() == 1; }, 10000));
  // Without a voice file the reading ends once the 15 characters are written out.
  EXPECT_TRUE(Eventually([&] { return table.IsTakeable() == 0; }, 20000));
  // The same thread serves the second card, with no new start: the end of a reading ends only that
  // card. The table's destructor ends the thread when the test leaves.
  table.ReadCard(1, 45);
  EXPECT_TRUE(Eventually([&] { return table.IsTakeable() == 1; }, 10000));
}

TEST(Reader, PausingHoldsTheWritingUntilResumed) {
  CCardTable table(&g_owner);
  table.StartReaderThread();
  table.ReadCard(1, 2);
  ASSERT_TRUE(Eventually([&] { return table.IsTakeable() == 1; }, 10000));
  table.PauseReading();
  // Held for well over the whole writing time: the reading does not end meanwhile.
  Sleep(4000);
  // An unpaused reading would have finished by now and made the card untakeable, so a 1 shows that
  // the writing stood still.
  EXPECT_EQ(table.IsTakeable(), 1);
  table.ResumeReading();
  EXPECT_TRUE(Eventually([&] { return table.IsTakeable() == 0; }, 20000));
}

TEST(Reader, DestroyingTheTableEndsItsThreadEvenInTheMiddleOfAReading) {
  auto* table = new CCardTable(&g_owner);
  table->StartReaderThread();
  table->ReadCard(1, 2);
  // Deleting before the pickup would only test an idle reader; after it, the thread is busy with
  // the card, and the destructor has to interrupt it and wait for its end.
  ASSERT_TRUE(Eventually([&] { return table->m_requestCard.load() == 0; }, 2000));
  delete table;   // the sanitizers watch that nothing touches it afterwards
  SUCCEED();
}

}  // namespace
