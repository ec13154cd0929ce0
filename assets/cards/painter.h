// Painting one picture card at full size (600 x 840) and reducing it to the sheets' cell sizes.
#pragma once

#include "assets/cards/recipe.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace cards {

inline constexpr int kArtWidth = 600;
inline constexpr int kArtHeight = 840;

// Whether the fonts of the cards resolve to themselves (fontconfig silently substitutes a missing
// family): IPAMincho for the kana, IPAGothic for signs, Noto Color Emoji for the figures.
bool CardFontsAvailable(std::string* error);

// The card of head kana `head` drawn from its recipe, as a new RGB24 surface of kArtWidth x kArtHeight.
cairo_surface_t* PaintCard(const std::string& head, const Recipe& recipe);

// Area-average reduction of an RGB24 or ARGB32 surface to width x height (a new RGB24 surface):
// every target pixel is the mean of the source area it covers, partial pixels weighed by coverage.
cairo_surface_t* Shrink(cairo_surface_t* source, int width, int height);

// A sheet of 5 x 11 cells of cellWidth x cellHeight, black where no card lies; pictures[n - 1] is
// the full-size picture of cardNumber n or null.
cairo_surface_t* BuildSheet(const std::vector<cairo_surface_t*>& pictures, int cellWidth, int cellHeight);

}  // namespace cards
