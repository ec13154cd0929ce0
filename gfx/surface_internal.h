// Small rules shared by the surface's source files: row sizes, colour counts, description sizes.
#pragma once

#include "platform/gdi/wingdi.h"

#include <cstddef>

namespace surface_rules {

inline constexpr size_t kOwnedInfoBytes = 1068;   // header, 256 colour entries and room for the masks

inline int RowBytes(int bitsPerPixel, int width) { return ((bitsPerPixel * width + 31) / 32) * 4; }

// The used count when given, else 2 to the depth; 16 bits and more always count as more than 256.
inline int ColorCountOf(const BITMAPINFOHEADER& h) {
  if (h.biBitCount >= 16) return 1 << (h.biBitCount > 24 ? 24 : h.biBitCount);
  if (h.biClrUsed != 0) return static_cast<int>(h.biClrUsed);
  return 1 << h.biBitCount;
}

// Bytes of a description: the header, then the three masks of BI_BITFIELDS or the colour entries.
inline size_t DescriptionBytes(const BITMAPINFOHEADER& h, int colorCount) {
  if (h.biBitCount >= 16) return sizeof(BITMAPINFOHEADER) + (h.biCompression == BI_BITFIELDS ? 12 : 0);
  return sizeof(BITMAPINFOHEADER) + static_cast<size_t>(colorCount) * sizeof(RGBQUAD);
}

}  // namespace surface_rules
