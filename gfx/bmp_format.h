// The checks a .bmp file image or a packed DIB from outside must pass before any of its bytes are used.
#pragma once

#include "platform/base/windef.h"

#include <cstddef>
#include <vector>

// Largest side and largest pixel block we accept from a file; the program's own pictures are far smaller
// (the largest is 1000 x 5100 at 4 bits).
inline constexpr int kMaxBmpSide = 32768;
inline constexpr size_t kMaxBmpPixelBytes = size_t(64) << 20;
// The largest file LoadFile reads at all.
inline constexpr size_t kMaxBmpFileBytes = kMaxBmpPixelBytes + 4096;

// What a well-formed image says about itself, in the form the surface uses.
struct BmpLayout {
  // A 40-byte BITMAPINFOHEADER (biSize 40 whatever the file had, biHeight positive), then the three
  // colour masks for BI_BITFIELDS or the colour table below 16 bits (colorCount entries).
  std::vector<BYTE> info;
  int width = 0;
  int height = 0;            // always positive
  bool topDown = false;      // the rows run top to bottom in the data
  int bitsPerPixel = 0;
  int colorCount = 0;        // entries kept in info (0 at 16 bits and above)
  size_t pixelOffset = 0;    // from the start of the data handed in
  size_t rowBytes = 0;       // a row padded to 4 bytes
  size_t pixelBytes = 0;     // rowBytes x height, once expanded
  int runLength = 0;         // 8 (BI_RLE8) or 4 (BI_RLE4) when the pixels are run-length encoded
  size_t packedBytes = 0;    // bytes of encoded pixels from pixelOffset
};

// The pixels of a checked layout as rows bottom-up, padded to 4 bytes (layout.pixelBytes of them):
// the data itself, or top-down rows turned over, or run-length codes expanded, in `scratch`. Runs that
// would reach past a row or past the picture are cut off there.
const BYTE* BmpPixels(const BmpLayout& layout, const BYTE* data, std::vector<BYTE>& scratch);

// A complete .bmp file image ("BM", the 14-byte file header, a packed DIB). Rejects, answering false:
// a file shorter than its headers, offsets or sizes beyond the data, a width or height of 0, negative
// (other than a top-down height) or above kMaxBmpSide, more than kMaxBmpPixelBytes of pixels, planes
// other than 1, depths other than 1, 4, 8, 16, 24 and 32, compression other than BI_RGB, BI_RLE8 at 8 bits,
// BI_RLE4 at 4 bits (bottom-up only) and BI_BITFIELDS with the usual masks (5-6-5 and 5-5-5 at 16 bits,
// 8-8-8 at 32), colour-table counts above 256 or above
// what the depth can index, and headers other than the 40, 52, 56, 108 and 124-byte kinds.
bool ParseBmpFile(const BYTE* data, size_t size, BmpLayout* layout);

// A packed DIB (header, colour table, pixels right after the table) of known size.
bool ParsePackedDib(const BYTE* data, size_t size, BmpLayout* layout);
