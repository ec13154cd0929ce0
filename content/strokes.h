// The stroke table of the kana-writing animation and the geometry of the kana-writing sheet.
#pragma once

#include <cstdint>

// One sweep of a stroke. Only four sweeps occur: left to right (xStart 0, xStep 1), right to left
// (xStart 100, xStep -1), top to bottom (yStart 0, yStep 1) and bottom to top (yStart 100, yStep -1).
struct StrokeRecord {
  int32_t cardNumber;  // 1..51; 0 ends the table
  int32_t delay;       // milliseconds before the sweep: 500 starts a new stroke, 0 goes on
  int32_t xStart;
  int32_t yStart;
  int32_t xStep;       // -1, 0, 1; 0 = not horizontal
  int32_t yStep;       // -1, 0, 1; used when xStep is 0
};

// 259 records for the 48 kana, grouped by cardNumber ascending, then one record with cardNumber 0.
extern const StrokeRecord kStrokeTable[];
inline constexpr int kStrokeRecordCount = 259;

// The first record of cardNumber, or null when the table has none.
const StrokeRecord* FirstStrokeOf(int cardNumber);

// Bitmap 298: one row of 100 x 100 frames per cardNumber (row n - 1), frame i in column i, the
// finished kana in the column after the last sweep, the empty writing square at row 0, column 9.
inline constexpr int kKanaSheetBitmap = 298;
inline constexpr int kKanaCellSize = 100;
inline constexpr int kEmptySquareColumn = 9;
