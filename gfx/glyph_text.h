// Glyph text: one line of Shift_JIS text drawn glyph by glyph from 65-level grey bitmaps, each glyph
// pixel blended into the picture by its coverage, with an optional one-pixel shadow to the lower right.
#pragma once

#include "platform/gdi/wingdi.h"

enum class GlyphPlacement { kBaseline, kBottom };   // common baseline, or black boxes bottom-aligned
enum class GlyphCentring { kInk, kAdvance };        // centred on the inked extent, or on the advances

// The pixel memory of a 24-bit bottom-up image that the DC draws into, with nothing else in the way
// (no clip region, no moved origin): reads and writes then go to memory directly, with the same results
// GetPixel and SetPixelV give on such an image.
struct GlyphPixels {
  BYTE* bits;
  int width;
  int height;
};

void RenderGlyphText(HDC dc, LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, int weight,
                     COLORREF color, COLORREF shadow, GlyphPlacement placement, GlyphCentring centring,
                     const GlyphPixels* direct = nullptr);
