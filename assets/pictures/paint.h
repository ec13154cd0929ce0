// Drawing helpers shared by the program's pictures: canvases, lettering, wood, paper, tatami and
// firefly light, all deterministic so that every build draws the same pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace pictures {

struct Colour {
  double r, g, b, a = 1.0;
};

// 0..255 components, as the pictures are designed.
inline Colour Rgb8(int r, int g, int b, double a = 1.0) { return Colour{r / 255.0, g / 255.0, b / 255.0, a}; }

// A cairo ARGB32 image with its drawing context; transparent at first.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// A small linear congruential generator: the same numbers on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  double Unit() { return (Next() & 0xFFFF) / 65535.0; }            // 0..1
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint32_t state_;
};

void SetColour(cairo_t* cr, const Colour& c);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void FillRect(cairo_t* cr, double x, double y, double w, double h, const Colour& c);

// Answers false, naming the first family that is missing, when one of the fonts the pictures are
// lettered in would be replaced by another (fontconfig substitutes silently).
bool FontsPresent(std::string* missing);

// Lettering. font is a Pango family ("IPAMincho", "IPAGothic", "Noto Color Emoji"); size in pixels.
struct TextStyle {
  std::string font = "IPAMincho";
  double size = 16;
  bool bold = false;
  Colour fill = {0, 0, 0, 1};
  bool gradient = false;           // fill runs from fill (top of the ink) to fillBottom
  Colour fillBottom = {0, 0, 0, 1};
  double outline = 0;              // width of an outline stroked under the fill; 0 for none
  Colour outlineColour = {0, 0, 0, 1};
  double spacing = 0;              // extra pixels between characters
};
// Width and height of the ink box that DrawText would cover (logical extents).
void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double* width, double* height);
// Draws text with its logical box centred on (cx, cy).
void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy);
// Draws text one character under the other, the column centred on cx, starting at top.
void DrawTextVertical(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double top,
                      double advance);
// One emoji picture of the given pixel size centred on (cx, cy).
void DrawEmoji(cairo_t* cr, const std::string& emoji, double size, double cx, double cy);

// Materials. Each fills the rectangle; the seed picks the grain.
void Wood(cairo_t* cr, double x, double y, double w, double h, const Colour& base, bool vertical, uint32_t seed);
void Paper(cairo_t* cr, double x, double y, double w, double h, const Colour& base, uint32_t seed);
// A soft glowing firefly of radius r (the light, not the insect).
void Firefly(cairo_t* cr, double x, double y, double r, double strength = 1.0);
// Raised (or pressed) edge of a rectangle: light top-left, dark bottom-right.
void Bevel(cairo_t* cr, double x, double y, double w, double h, double width, bool raised, double strength = 0.35);

// Per-pixel grain of the given strength (0..1) over the whole surface, alpha untouched.
void AddGrain(cairo_surface_t* surface, double strength, uint32_t seed);

// Copies part of one surface onto another (plain source-over).
void Blit(cairo_t* cr, cairo_surface_t* source, double x, double y, double sx, double sy, double w, double h);

// The picture composited over the background it will be drawn on (the background's pixel (x mod bw,
// y mod bh) under canvas point (ox + x, oy + y)); pixels whose coverage is below threshold stay fully
// transparent and become the key colour. So the edges blend with the real scene, not with magenta.
void MatteOverTile(cairo_surface_t* picture, cairo_surface_t* background, int ox, int oy, double threshold);

// Writes a .bmp at bitsPerPixel 4, 8 or 24. Palettised pictures always keep exact magenta in their
// colour table (the engine's key lookup takes the nearest entry to magenta, so some entry must be it).
void Save(const Canvas& canvas, const std::string& folder, int id, int bitsPerPixel, float dither = 0.0f);

}  // namespace pictures
