// Writing a cairo drawing as a .bmp file of 4, 8 or 24 bits per pixel, bottom-up, rows padded to
// 4 bytes, with a full colour table (16 or 256 entries) for the palettised depths.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assets {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kMagenta{255, 0, 255};

struct BmpOptions {
  int bitsPerPixel = 8;              // 4, 8 or 24
  float dither = 0.0f;               // 0 (none) .. 1 (full Floyd-Steinberg) for 4 and 8 bits
  std::vector<Rgb> fixedColors;      // colours the palette must hold exactly
  // Transparent key: pixels with alpha below one half become exactly this colour, and no other
  // pixel is ever given it. Without a key, the drawing is taken as opaque.
  std::optional<Rgb> key;
};

// Writes the surface (ARGB32 or RGB24) to path. Answers false and sets error on failure.
bool WriteBmp(const std::string& path, cairo_surface_t* surface, const BmpOptions& options, std::string* error);

}  // namespace assets
