// The stroke table and the kana-writing sheet (bitmap 298): the table's shape, and the writing
// animation of the study screen run on the embedded sheet for every kana.
#include "content/strokes.h"
#include "platform/base/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Sweeps per cardNumber; positions 37, 39 and 48 hold no kana.
const std::map<int, int> kSweepCounts = {
    {1, 7},  {2, 3},  {3, 4},  {4, 6},  {5, 6},  {6, 5},  {7, 6},  {8, 2},  {9, 3},  {10, 3}, {11, 5}, {12, 3},
    {13, 5}, {14, 5}, {15, 6}, {16, 5}, {17, 5}, {18, 3}, {19, 4}, {20, 4}, {21, 7}, {22, 4}, {23, 8}, {24, 8},
    {25, 5}, {26, 6}, {27, 5}, {28, 5}, {29, 2}, {30, 7}, {31, 6}, {32, 6}, {33, 9}, {34, 6}, {35, 5}, {36, 5},
    {38, 8}, {40, 5}, {41, 5}, {42, 4}, {43, 7}, {44, 6}, {45, 5}, {46, 7}, {47, 9}, {49, 8}, {50, 7}, {51, 4}};

// Walks the records from the first one of a card until the number changes, so it counts correctly
// only while a card's records lie side by side in the table. A card without records gives a null
// start and counts 0; for the last card, the end record with number 0 stops the walk.
int CountOf(int cardNumber) {
  int n = 0;
  for (const StrokeRecord* r = FirstStrokeOf(cardNumber); r && r->cardNumber == cardNumber; ++r) ++n;
  return n;
}

// The numbers may repeat but must not fall, which keeps each card's sweeps adjacent, as CountOf
// needs. The closing record with number 0 is not part of the total.
TEST(StrokeTable, HoldsTheSweepsOfEveryKanaInOrderAndEnds) {
  int total = 0;
  int previous = 0;
  for (const StrokeRecord* r = kStrokeTable; r->cardNumber != 0; ++r, ++total) {
    ASSERT_GE(r->cardNumber, previous) << "record " << total;
    previous = r->cardNumber;
  }
  EXPECT_EQ(total, kStrokeRecordCount);
  for (const auto& [cardNumber, count] : kSweepCounts) EXPECT_EQ(CountOf(cardNumber), count) << cardNumber;
  // 0 is the number of the end record, so a lookup must not return that record as a stroke. 52 and
  // -1 lie just outside the numbers in kSweepCounts.
  for (int empty : {0, 37, 39, 48, 52, -1}) EXPECT_EQ(FirstStrokeOf(empty), nullptr) << empty;
}

TEST(StrokeTable, EveryRecordIsOneOfTheFourSweeps) {
  struct Sweep {
    int xStart, yStart, xStep, yStep;
  };
  // In order: left to right, right to left, top to bottom, bottom to top. Sweep adds the step
  // before it reads, so with a 100-pixel cell a start of 100 and a step of -1 begins at strip 99,
  // while a start of 0 and a step of 1 begins at strip 1.
  const Sweep kinds[] = {{0, 0, 1, 0}, {100, 0, -1, 0}, {0, 0, 0, 1}, {0, 100, 0, -1}};
  for (const StrokeRecord* r = kStrokeTable; r->cardNumber != 0; ++r) {
    bool known = false;
    for (const Sweep& k : kinds) {
      // All four values must match the same row. A match also means that exactly one of the two
      // steps is nonzero, which is what lets Sweep take its direction from xStep alone.
      known = known || (r->xStart == k.xStart && r->yStart == k.yStart && r->xStep == k.xStep && r->yStep == k.yStep);
    }
    EXPECT_TRUE(known) << "record " << r - kStrokeTable;
    EXPECT_TRUE(r->delay == 0 || r->delay == 500) << "record " << r - kStrokeTable;
  }
}

TEST(StrokeTable, WritesAAsSevenSweeps) {
  // The values run card, delay, start x and y, step x and y. {1, 500, 0, 0, 0, 1} is thus a
  // downward sweep with delay 500, and {1, 0, 0, 100, 0, -1} an upward one without delay.
  const StrokeRecord expected[] = {{1, 0, 0, 0, 1, 0},    {1, 500, 0, 0, 0, 1}, {1, 500, 0, 0, 0, 1},
                                   {1, 0, 0, 100, 0, -1}, {1, 0, 0, 0, 1, 0},   {1, 0, 0, 0, 0, 1},
                                   {1, 0, 100, 0, -1, 0}};
  // Card 1 must open the table, because the loop below indexes kStrokeTable directly from 0.
  ASSERT_EQ(FirstStrokeOf(1), kStrokeTable);
  for (int i = 0; i < 7; ++i) {
    const StrokeRecord& r = kStrokeTable[i];
    const StrokeRecord& e = expected[i];
    EXPECT_TRUE(r.cardNumber == e.cardNumber && r.delay == e.delay && r.xStart == e.xStart &&
                r.yStart == e.yStart && r.xStep == e.xStep && r.yStep == e.yStep)
        << "sweep " << i;
  }
}

// Bitmap 298 decoded from its packed DIB: palette indices, top row first.
struct Sheet {
  // Both stay 0 when loading fails, so a test that asserts the width also stops before it reads
  // from an empty pixel vector.
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t magenta = 0xFF;   // palette index of magenta, 0xFF when there is none

  // There is no bounds check: the caller keeps x and y inside the sheet.
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a little-endian value byte by byte, so the pointer needs no alignment. The top byte is
// widened to unsigned first, because shifting a value of 128 or more by 24 would not fit a signed
// int.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Decodes a bitmap resource, which has no file header: a 40-byte info header, 16 palette entries
// of 4 bytes, then the pixel rows. Any failed check returns the sheet with width 0, and the size
// is filled in only after the last check.
Sheet LoadSheet() {
  Sheet sheet;
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(kKanaSheetBitmap), RT_BITMAP);
  if (!found) return sheet;
  const uint8_t* dib = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  DWORD size = SizeofResource(nullptr, found);
  // The order matters: the pointer and the size are tested before the first header field is read.
  if (!dib || size < 40 + 64 || Read32(dib) != 40) return sheet;
  int width = static_cast<int>(Read32(dib + 4));
  int height = static_cast<int>(Read32(dib + 8));
  int bits = dib[14] | dib[15] << 8;
  // A colour count of 0 in the header means the full palette for the depth, 16 at 4 bits.
  uint32_t colours = Read32(dib + 32) ? Read32(dib + 32) : 16;
  // DIB rows are padded to a multiple of 4 bytes. For a width of 1000, that is 4000 bits, (4000 +
  // 31) / 32 = 125 units, 500 bytes.
  size_t stride = ((static_cast<size_t>(width) * 4 + 31) / 32) * 4;
  if (bits != 4 || colours != 16 || width <= 0 || height <= 0 || size < 40 + 64 + stride * height) return sheet;
  const uint8_t* palette = dib + 40;
  for (uint8_t i = 0; i < 16; ++i) {
    // Palette entries are stored blue, green, red, reserved. If several were magenta, the last
    // index would be kept.
    if (palette[4 * i] == 255 && palette[4 * i + 1] == 0 && palette[4 * i + 2] == 255) sheet.magenta = i;
  }
  sheet.width = width;
  sheet.height = height;
  sheet.pixels.resize(static_cast<size_t>(width) * height);
  const uint8_t* rows = palette + 64;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + stride * (height - 1 - y);   // bottom-up
    for (int x = 0; x < width; ++x) {
      // Each byte holds two pixels with the left one in the high half: 0x3A gives index 3 at the
      // even x and 10 at the odd x after it.
      uint8_t two = row[x / 2];
      sheet.pixels[static_cast<size_t>(y) * width + x] = x % 2 == 0 ? two >> 4 : two & 0x0F;
    }
  }
  return sheet;
}

// The sheet is decoded on the first call and then shared by the tests in the process. A failed
// load is kept as well, so every caller has to check the width.
const Sheet& TheSheet() {
  static const Sheet sheet = LoadSheet();
  return sheet;
}

constexpr int kCell = kKanaCellSize;
using Cell = std::vector<uint8_t>;

// Copies one cell out of the sheet. Card n lies in row n - 1, and the column and row must be
// inside the sheet since At does not check them.
Cell CellAt(const Sheet& sheet, int column, int row) {
  Cell cell(kCell * kCell);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) cell[y * kCell + x] = sheet.At(column * kCell + x, row * kCell + y);
  }
  return cell;
}

// What one sweep of the animation does to the animation cell: the strips it copies, in order.
std::vector<int> Sweep(const Sheet& sheet, const StrokeRecord& r, int frameX, int rowY, Cell& cell) {
  std::vector<int> copied;
  bool horizontal = r.xStep != 0;
  int step = horizontal ? r.xStep : r.yStep;
  // With a step of 0 the loop below would stay on the same strip for ever.
  if (step == 0) return copied;
  bool drawn = false;
  // p moves one step before the first read, so strip 0 is not copied by a sweep that starts at 0.
  for (int p = (horizontal ? r.xStart : r.yStart) + step; p >= 0 && p < kCell; p += step) {
    // One pixel decides for the whole strip: the top pixel of a column or the leftmost pixel of a
    // row.
    uint8_t test = horizontal ? sheet.At(frameX + p, rowY) : sheet.At(frameX, rowY + p);
    // Masked strips before the first copied one are skipped; the first masked strip after it ends
    // the sweep. With the mask on strips 1 to 29 and again from 60, strips 30 to 59 are copied.
    if (test == sheet.magenta) {
      if (drawn) break;
      continue;
    }
    for (int q = 0; q < kCell; ++q) {
      int x = horizontal ? p : q, y = horizontal ? q : p;
      cell[y * kCell + x] = sheet.At(frameX + x, rowY + y);
    }
    copied.push_back(p);
    drawn = true;
  }
  return copied;
}

TEST(KanaSheet, IsASixteenColourSheetOfFiftyOneRowsWithMagentaMasks) {
  const Sheet& sheet = TheSheet();
  ASSERT_EQ(sheet.width, 1000);
  ASSERT_EQ(sheet.height, 5100);
  // Pixels are 4-bit values, at most 15, so 0xFF can only mean that the palette has no magenta.
  ASSERT_NE(sheet.magenta, 0xFF);
  Cell square = CellAt(sheet, kEmptySquareColumn, 0);
  for (uint8_t p : square) ASSERT_NE(p, sheet.magenta) << "the empty writing square shows everywhere";
  // A frame round plain paper.
  EXPECT_NE(square[0], square[kCell / 4 * kCell + kCell / 4]);
}

// The study screen's writing animation on the sheet, for every kana: the square first, then each
// sweep; at the end the cell must already be the finished kana, every sweep must have written ink,
// and each pixel may only ever change from the empty square to the finished kana.
TEST(KanaSheet, TheAnimationWritesEveryKanaStrokeByStroke) {
  const Sheet& sheet = TheSheet();
  ASSERT_EQ(sheet.width, 1000);
  const Cell square = CellAt(sheet, kEmptySquareColumn, 0);
  for (const auto& [n, count] : kSweepCounts) {
    SCOPED_TRACE(testing::Message() << "cardNumber " << n);
    // Columns 0 to count - 1 hold one frame per sweep and the next column holds the finished kana.
    // Card 33 has 9 sweeps, so its finished cell is column 9 of row 32.
    const Cell finished = CellAt(sheet, count, n - 1);
    ASSERT_EQ(std::count(finished.begin(), finished.end(), sheet.magenta), 0) << "the finished kana is whole";
    int inked = 0;
    for (int i = 0; i < kCell * kCell; ++i) inked += finished[i] != square[i];
    EXPECT_GT(inked, 200) << "the finished kana is written in the square";

    Cell cell = square;
    const StrokeRecord* r = FirstStrokeOf(n);
    ASSERT_NE(r, nullptr);
    // r simply moves on to the next record; the count from kSweepCounts is what keeps it within
    // this card's records.
    for (int i = 0; i < count; ++i, ++r) {
      // The copy separates what this sweep changes from what earlier sweeps wrote.
      Cell before = cell;
      std::vector<int> copied = Sweep(sheet, *r, kCell * i, kCell * (n - 1), cell);
      EXPECT_FALSE(copied.empty()) << "sweep " << i << " copies strips";
      int written = 0;
      for (int p = 0; p < kCell * kCell; ++p) {
        // A strip may run over ink already written, as long as it puts the same value there.
        if (cell[p] == before[p]) continue;
        ++written;
        // Together with the next check this allows each pixel one change at most, from the
        // square's value to the finished one. Magenta copied into the cell would fail too, since
        // the finished kana has none.
        ASSERT_EQ(before[p], square[p]) << "sweep " << i << " changes written ink at " << p % kCell << "," << p / kCell;
        ASSERT_EQ(cell[p], finished[p]) << "sweep " << i << " writes a pixel the kana does not have at " << p % kCell
                                        << "," << p / kCell;
      }
      EXPECT_GT(written, 0) << "sweep " << i << " writes ink";
    }
    for (int p = 0; p < kCell * kCell; ++p) {
      ASSERT_EQ(cell[p], finished[p]) << "the sweeps leave " << p % kCell << "," << p / kCell << " unwritten";
    }
  }
}

TEST(KanaSheet, TheFinishedKanaSitsAfterItsLastStroke) {
  const Sheet& sheet = TheSheet();
  ASSERT_EQ(sheet.width, 1000);
  struct Case {
    int cardNumber, finishedColumn;
  };
  // Nine sweeps put the finished kana in the last column of the sheet, and card 51 is the last
  // row.
  for (const Case& c : {Case{1, 7}, Case{33, 9}, Case{47, 9}, Case{51, 4}}) {
    Cell finished = CellAt(sheet, c.finishedColumn, c.cardNumber - 1);
    EXPECT_EQ(std::count(finished.begin(), finished.end(), sheet.magenta), 0) << c.cardNumber;
    // The frame before it hides what its sweep does not reveal.
    Cell last = CellAt(sheet, c.finishedColumn - 1, c.cardNumber - 1);
    EXPECT_GT(std::count(last.begin(), last.end(), sheet.magenta), 0) << c.cardNumber;
  }
  // The rows of the grid positions without a kana hold nothing.
  for (int row : {36, 38, 47}) {
    Cell empty = CellAt(sheet, 0, row);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), sheet.magenta), kCell * kCell) << row;
  }
}

}  // namespace
