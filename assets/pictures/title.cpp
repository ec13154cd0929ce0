// The title screen: its evening veranda pattern (171), the title lettering (133), the menu icons (170),
// the New-Year greeting (267), the start-up picture (219) and the small marker (157).
#include "assets/pictures/pictures.h"

#include <cmath>

namespace pictures {

namespace {

// Paints the title screen's pictures with cairo and saves each under its number. DrawTitlePictures
// is the way in: it first draws the veranda tile and leaves it in the shared backdrops, because
// the lettering, the menu and the start-up picture read the tile from there and would follow an
// empty pointer without it. The greeting and the pointer do not use it. What is laid on the tile
// has to repeat after kTileWidth pixels, either by waves with whole numbers of cycles or by being
// drawn again a tile away through Wrapped.
constexpr int kTileWidth = 235;

// Horizontal boards whose grain repeats every kTileWidth pixels, so the pattern tiles seamlessly.
void PeriodicBoards(cairo_t* cr, double y, double h, int boards, const Colour& base, uint32_t seed) {
  // A generator per call keeps one band's grain independent of how many numbers the other bands
  // draw.
  Random rng(seed);
  double bh = h / boards;
  for (int b = 0; b < boards; ++b) {
    double top = y + b * bh;
    // One shift per board sets it off from its neighbours; green and blue move less than red, so
    // the tint changes a little along with the brightness.
    double shade = rng.Range(-0.06, 0.06);
    FillRect(cr, 0, top, kTileWidth, bh, Colour{base.r + shade, base.g + shade * 0.8, base.b + shade * 0.6});
    // The number of grain lines follows the board's height: a board 22 pixels high gets 30, one of
    // 14 gets 19.
    for (int i = 0; i < static_cast<int>(bh * 1.4); ++i) {
      double pos = top + rng.Range(0, bh);
      // Cutting these to whole numbers is what closes the pattern: each wave then completes full
      // cycles over the tile, and the line leaves at the right edge at the height where it entered
      // at the left.
      int k1 = 1 + static_cast<int>(rng.Unit() * 3), k2 = 2 + static_cast<int>(rng.Unit() * 4);
      double a1 = rng.Range(0.3, 2.0), a2 = rng.Range(0.2, 0.8), p1 = rng.Range(0, 6.28), p2 = rng.Range(0, 6.28);
      bool dark = rng.Unit() < 0.7;
      cairo_set_source_rgba(cr, dark ? 0.15 : 1.0, dark ? 0.08 : 0.9, dark ? 0.02 : 0.7, rng.Range(0.05, 0.2));
      cairo_set_line_width(cr, rng.Range(0.5, 1.4));
      // The last step is x = kTileWidth itself, where t is 2 pi, so the line reaches the tile's
      // edge.
      for (int x = 0; x <= kTileWidth; x += 1) {
        double t = 2 * M_PI * x / kTileWidth;
        double py = pos + a1 * std::sin(k1 * t + p1) + a2 * std::sin(k2 * t + p2);
        if (x == 0) cairo_move_to(cr, x, py);
        else cairo_line_to(cr, x, py);
      }
      cairo_stroke(cr);
    }
    // the joint between two boards
    FillRect(cr, 0, top, kTileWidth, 1, Rgb8(30, 18, 10, 0.8));
    // A light edge just under the dark joint. Both come after the grain, which would otherwise run
    // across them.
    FillRect(cr, 0, top + 1, kTileWidth, 1, Rgb8(255, 230, 190, 0.18));
  }
}

// Draws something at x and at its two neighbours a tile away, so that it wraps around the tile.
template <typename F>
void Wrapped(F draw) {
  // What sticks out at one edge comes in at the other: a star at x = 234.5 with radius 1 is cut
  // off on the right, and its copy at -0.5 supplies the rest on the left. This holds for shapes
  // that reach less than a tile beyond their position.
  draw(-kTileWidth);
  draw(0);
  draw(kTileWidth);
}

// Works from back to front: sky, stars, hills, grass, fireflies, then the woodwork, which covers
// the lower ends of the garden. The caller owns the canvas returned and has to keep it for as long
// as other pictures read from it.
std::unique_ptr<Canvas> DrawTitlePattern() {
  auto canvas = std::make_unique<Canvas>(kTileWidth, 602);
  cairo_t* cr = canvas->cr();
  // Dusk sky over the garden.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 318);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 12 / 255.0, 16 / 255.0, 44 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 36 / 255.0, 36 / 255.0, 86 / 255.0);
  // The warm colours are kept low: 0.82 of 318 is about y = 261, where the far ridge stands.
  cairo_pattern_add_color_stop_rgb(sky, 0.82, 92 / 255.0, 62 / 255.0, 104 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 168 / 255.0, 96 / 255.0, 84 / 255.0);
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, 0, 0, kTileWidth, 318);
  cairo_fill(cr);
  // cairo_set_source took its own reference, so this gives up just the one from creating the
  // pattern.
  cairo_pattern_destroy(sky);
  // Stars, grass and both groups of fireflies draw from this one sequence, so changing a count or
  // adding a call alters everything random that follows, except the boards with their own seeds.
  Random rng(171);
  for (int i = 0; i < 26; ++i) {
    // Random values are taken before Wrapped; drawn inside the lambda they would differ between
    // the three copies and break the seam. Stars start at y = 18 because the lintel and its shadow
    // take the top 16 rows.
    double sx = rng.Range(0, kTileWidth), sy = rng.Range(18, 200), r = rng.Range(0.4, 1.1);
    double a = rng.Range(0.3, 0.8);
    Wrapped([&](double dx) {
      cairo_set_source_rgba(cr, 1, 1, 0.9, a);
      cairo_arc(cr, sx + dx, sy, r, 0, 2 * M_PI);
      cairo_fill(cr);
    });
  }
  // Far hills and the garden's grass, periodic across the tile.
  auto ridge = [&](double base, double a1, double a2, double p, const Colour& c) {
    // The outline runs from the lower left corner over the crest to the lower right one, and
    // closing it gives a filled shape. The crest uses one and three whole cycles, so both edges of
    // the tile meet at the same height.
    SetColour(cr, c);
    cairo_move_to(cr, 0, 318);
    for (int x = 0; x <= kTileWidth; ++x) {
      double t = 2 * M_PI * x / kTileWidth;
      cairo_line_to(cr, x, base + a1 * std::sin(t + p) + a2 * std::sin(3 * t + 2 * p));
    }
    cairo_line_to(cr, kTileWidth, 318);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  // The far ridge goes first and lies between y = 248 and 276; the nearer, darker one, between 275
  // and 293, then covers its foot.
  ridge(262, 10, 4, 0.7, Rgb8(44, 36, 72));
  ridge(284, 6, 3, 2.1, Rgb8(30, 28, 50));
  for (int i = 0; i < 90; ++i) {
    double gx = rng.Range(0, kTileWidth), gh = rng.Range(10, 34), lean = rng.Range(-8, 8);
    Wrapped([&](double dx) {
      cairo_set_source_rgb(cr, 18 / 255.0, 24 / 255.0, 30 / 255.0);
      // A blade is two curves that meet at the tip, 3.2 pixels apart at the root. The root is at
      // 319, one pixel below the garden's edge, and the edge beam drawn later hides it.
      cairo_move_to(cr, gx + dx - 1.6, 319);
      // The control point takes 0.6 of the lean at 0.8 of the height, so a blade rises nearly
      // straight and bends towards its tip.
      cairo_curve_to(cr, gx + dx, 319 - gh * 0.5, gx + dx + lean * 0.6, 319 - gh * 0.8, gx + dx + lean, 319 - gh);
      cairo_curve_to(cr, gx + dx + lean * 0.5, 319 - gh * 0.7, gx + dx + 1.2, 319 - gh * 0.4, gx + dx + 1.6, 319);
      cairo_close_path(cr);
      cairo_fill(cr);
    });
  }
  for (int i = 0; i < 12; ++i) {
    // The first eight hover low over the grass, the other four higher before the sky.
    double fx = rng.Range(0, kTileWidth), fy = i < 8 ? rng.Range(230, 312) : rng.Range(150, 240);
    double r = rng.Range(4, 8), s = rng.Range(0.5, 1.0);
    Wrapped([&](double dx) { Firefly(cr, fx + dx, fy, r, s); });
  }
  // The lintel above (鴨居) and the veranda: its edge beam, boards, sill and the floor inside.
  Wood(cr, 0, 0, kTileWidth, 14, Rgb8(52, 33, 20), false, 1);
  PeriodicBoards(cr, 0, 14, 1, Rgb8(52, 33, 20), 2);
  FillRect(cr, 0, 14, kTileWidth, 2, Rgb8(20, 12, 8));
  // The bands are painted downwards. Grain can stray up to 2.8 pixels past a band's lower edge
  // (2.0 + 0.8), and the fill of whatever comes next covers that.
  PeriodicBoards(cr, 318, 12, 1, Rgb8(76, 46, 26), 3);
  FillRect(cr, 0, 318, kTileWidth, 1, Rgb8(210, 160, 110, 0.6));
  PeriodicBoards(cr, 330, 132, 6, Rgb8(118, 76, 44), 4);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 330, 0, 462);
  // Darkens the boards by a quarter where they meet the edge beam and fades to nothing at the
  // sill.
  cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.25);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.0);
  cairo_set_source(cr, shade);
  cairo_rectangle(cr, 0, 330, kTileWidth, 132);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  PeriodicBoards(cr, 462, 56, 1, Rgb8(222, 196, 150), 5);
  FillRect(cr, 0, 462, kTileWidth, 2, Rgb8(250, 236, 205));
  FillRect(cr, 0, 516, kTileWidth, 2, Rgb8(60, 38, 22));
  // Two boards of 42 pixels, ending at 518 + 84 = 602, the tile's full height.
  PeriodicBoards(cr, 518, 84, 2, Rgb8(66, 42, 27), 6);
  // fireflies mirrored faintly in the polished floor
  for (int i = 0; i < 4; ++i) {
    double fx = rng.Range(0, kTileWidth), fy = rng.Range(530, 596);
    Wrapped([&](double dx) { Firefly(cr, fx + dx, fy, 6, 0.22); });
  }
  // Done last and on the tile itself, so that the grain lies over all layers and is already there
  // when later pictures take their background from this surface.
  AddGrain(canvas->surface(), 0.03, 1710);
  return canvas;
}

TextStyle Gold(double size) {
  TextStyle s;
  s.font = "IPAMincho";
  s.size = size;
  s.bold = true;
  s.fill = Rgb8(255, 240, 170);
  s.gradient = true;
  s.fillBottom = Rgb8(236, 168, 60);
  // The outline grows with the letters: 2.3 at size 70, 1.2 at size 36.
  s.outline = size / 30;
  s.outlineColour = Rgb8(56, 26, 10);
  return s;
}

// Lettering with a soft yellow-green halo, as if lit by fireflies.
void GlowText(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy) {
  // The outlines go from widest (10 extra) to narrowest (2.5 extra). Each is nearly transparent,
  // but they add up: 0.07 at the outer rim, about 0.25 where all four overlap, which makes a soft
  // falloff without a blur.
  for (int i = 4; i >= 1; --i) {
    TextStyle halo = style;
    halo.fill = Rgb8(200, 240, 120, 0.0);
    halo.outline = style.outline + i * 2.5;
    halo.outlineColour = Rgb8(190, 235, 110, 0.07);
    DrawTextCentred(cr, text, halo, cx, cy);
  }
  // The lettering itself goes on top, or the halo would tint it.
  DrawTextCentred(cr, text, style, cx, cy);
}

// A vermilion seal with white lettering, top to bottom.
void Seal(cairo_t* cr, double x, double y, double w, const std::string& text, double size) {
  size_t chars = 0;
  // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are skipped,
  // so the six bytes of 縁側 count as 2.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  // The step of 1.05 times the size must match the one given to DrawTextVertical below; the 8 is a
  // margin of 4 above and below. Two characters at size 14 make 37.4.
  double h = chars * size * 1.05 + 8;
  RoundRect(cr, x, y, w, h, 3);
  SetColour(cr, Rgb8(196, 50, 36));
  cairo_fill(cr);
  TextStyle s;
  s.font = "IPAMincho";
  s.size = size;
  s.bold = true;
  s.fill = Rgb8(255, 244, 230);
  DrawTextVertical(cr, text, s, x + w / 2, y + 4, size * 1.05);
}

void DrawTitleLettering(const std::string& folder, Backdrops& b) {
  Canvas c(660, 87);
  cairo_t* cr = c.cr();
  TextStyle title = Gold(70);
  title.spacing = 6;
  GlowText(cr, "ほたるびカルタ", title, 318, 46);
  Seal(cr, 626, 6, 22, "縁側シリーズ", 12);
  Random rng(133);
  for (int i = 0; i < 7; ++i) Firefly(cr, rng.Range(20, 600), rng.Range(6, 82), rng.Range(4, 7), 0.9);
  // Comes after all drawing and before Save, since it works on the finished picture together with
  // the tile.
  MatteOverTile(c.surface(), b.title->surface(), 170, 60, 0.06);
  Save(c, folder, 133, 8);
}

// A karuta card standing slightly turned: cream face with a picture and its head kana in a circle.
void MenuCard(cairo_t* cr, double cx, double cy, double angle, const Colour& back, const std::string& picture,
              const std::string& kana, bool firefly) {
  // Moves the origin to the card's centre, so that the measures below are relative to it and turn
  // with the card. Both ways out of the method have to restore this.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  const double w = 46, h = 62;
  RoundRect(cr, -w / 2 + 1.5, -h / 2 + 2, w, h, 3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_fill(cr);
  RoundRect(cr, -w / 2, -h / 2, w, h, 3);
  SetColour(cr, back);
  cairo_fill(cr);
  // Inset by 3, which leaves a rim of the back colour around the face.
  RoundRect(cr, -w / 2 + 3, -h / 2 + 3, w - 6, h - 6, 2);
  SetColour(cr, firefly ? Rgb8(28, 34, 76) : Rgb8(250, 244, 226));
  cairo_fill(cr);
  // Fireflies take precedence over a picture. With neither, the face stays blank, as for the cards
  // at the back of a fan.
  if (firefly) {
    Firefly(cr, 2, 6, 12, 1.0);
    Firefly(cr, -8, 16, 6, 0.7);
  } else if (!picture.empty()) {
    DrawEmoji(cr, picture, 28, 2, 8);
  }
  if (kana.empty()) {
    // An early return needs its own restore, or the next card would be placed relative to this
    // one.
    cairo_restore(cr);
    return;
  }
  // The circle's left edge is at -23 + 10 - 7 = -20, exactly the inner edge of the rim.
  cairo_arc(cr, -w / 2 + 10, -h / 2 + 10, 7, 0, 2 * M_PI);
  SetColour(cr, Rgb8(250, 244, 226));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(190, 40, 30));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  TextStyle k;
  k.font = "IPAGothic";
  k.size = 10;
  k.bold = true;
  k.fill = Rgb8(30, 20, 10);
  DrawTextCentred(cr, kana, k, -w / 2 + 10, -h / 2 + 10);
  cairo_restore(cr);
}

// A paper tag with the caption of an icon.
void Caption(cairo_t* cr, double cx, double width, const std::string& text) {
  // The vertical place is fixed, as all tags share one row: 74 to 96, with the text centred on 85.
  double x = cx - width / 2;
  RoundRect(cr, x, 74, width, 22, 4);
  SetColour(cr, Rgb8(246, 236, 212));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(120, 80, 40));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  TextStyle s;
  s.font = "IPAGothic";
  s.size = 13;
  s.bold = true;
  s.fill = Rgb8(60, 34, 14);
  DrawTextCentred(cr, text, s, cx, 85);
}

void DrawMenu(const std::string& folder, Backdrops& b) {
  Canvas c(597, 101);
  cairo_t* cr = c.cr();
  // Icon centres and widths follow the menu's click areas (x 4-96, 111-211, 232-326, 340-464, 476-588).
  struct Deck {
    double cx, width;
    Colour back;
    // No picture is written as "" and not as null, because MenuCard takes a std::string, which
    // cannot be built from a null pointer.
    const char* picture;
    const char* kana;
    const char* caption;
  };
  // Each tag ends one pixel inside its click area: 50 with width 90 spans 5 to 95 within 4 to 96.
  // Centre and width have to change together with that area.
  const Deck decks[] = {
      {50, 90, Rgb8(40, 70, 130), "", "ほ", "ほたるびカルタ"},
      {161, 98, Rgb8(60, 120, 60), "🐈", "ね", "どうぶつカルタ"},
      {279, 92, Rgb8(90, 70, 120), "👻", "お", "おばけカルタ"},
      {402, 122, Rgb8(170, 60, 40), "🍑", "も", "むかしばなしカルタ"},
  };
  // Counts the decks and seeds nothing; it marks the first one, whose card shows fireflies.
  int seed = 0;
  for (const Deck& d : decks) {
    // The two tilted cards come first so that the upright one covers their middle and they look
    // like a fan behind it.
    MenuCard(cr, d.cx - 12, 38, -0.22, d.back, "", "", false);
    MenuCard(cr, d.cx + 12, 38, 0.2, d.back, "", "", false);
    MenuCard(cr, d.cx, 35, 0.0, d.back, d.picture, d.kana, seed == 0);
    Caption(cr, d.cx, d.width, d.caption);
    ++seed;
  }
  // The study: a writing brush over a practice sheet with あ.
  cairo_save(cr);
  cairo_translate(cr, 532, 36);
  cairo_rotate(cr, -0.08);
  RoundRect(cr, -26, -30, 52, 60, 2);
  SetColour(cr, Rgb8(252, 250, 240));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(150, 110, 70));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.85, 0.3, 0.2, 0.5);
  cairo_set_line_width(cr, 0.7);
  // Both guide lines go into one path and are stroked before the character, so the ink lies over
  // them.
  cairo_move_to(cr, 0, -26);
  cairo_line_to(cr, 0, 26);
  cairo_move_to(cr, -22, 0);
  cairo_line_to(cr, 22, 0);
  cairo_stroke(cr);
  TextStyle ink;
  ink.font = "IPAMincho";
  ink.size = 40;
  ink.bold = true;
  ink.fill = Rgb8(20, 16, 14);
  DrawTextCentred(cr, "あ", ink, 0, 0);
  cairo_restore(cr);
  // Drawn after the restore, so its position is in the strip's own coordinates and it does not
  // share the sheet's tilt.
  DrawEmoji(cr, "🖌", 30, 566, 30);
  Caption(cr, 532, 110, "ひらがなの勉強");
  MatteOverTile(c.surface(), b.title->surface(), 191, 190, 0.06);
  Save(c, folder, 170, 8);
}

// Plum blossom of five petals.
void Blossom(cairo_t* cr, double x, double y, double r, const Colour& petal) {
  for (int i = 0; i < 5; ++i) {
    // The quarter turn back makes the first petal point straight up, as y grows downwards; the
    // others follow every 72 degrees.
    double a = i * 2 * M_PI / 5 - M_PI / 2;
    cairo_arc(cr, x + r * 0.6 * std::cos(a), y + r * 0.6 * std::sin(a), r * 0.48, 0, 2 * M_PI);
    SetColour(cr, petal);
    cairo_fill(cr);
  }
  // The petals begin 0.12 r from the middle, and this disc of 0.22 r closes the gap between them.
  cairo_arc(cr, x, y, r * 0.22, 0, 2 * M_PI);
  SetColour(cr, Rgb8(240, 200, 60));
  cairo_fill(cr);
}

// Fills its whole canvas with opaque colour, so unlike the lettering and the menu it needs no tile
// behind it.
void DrawGreeting(const std::string& folder) {
  Canvas c(424, 292);
  cairo_t* cr = c.cr();
  // Three nested rectangles make the frame: 6 pixels of red, 4 of gold, then the paper.
  FillRect(cr, 0, 0, 424, 292, Rgb8(176, 34, 30));
  FillRect(cr, 6, 6, 412, 280, Rgb8(226, 184, 84));
  FillRect(cr, 10, 10, 404, 272, Rgb8(250, 244, 228));
  // the first sunrise behind a line of hills
  cairo_arc(cr, 212, 214, 54, M_PI, 2 * M_PI);
  // From pi to 2 pi is the upper half of the circle, its flat side on the horizon at 214.
  SetColour(cr, Rgb8(214, 52, 40));
  cairo_fill(cr);
  FillRect(cr, 10, 214, 404, 68, Rgb8(70, 110, 140));
  FillRect(cr, 10, 214, 404, 3, Rgb8(226, 184, 84));
  cairo_save(cr);
  // Keeps the waves off the frame: the last one of the lower row is centred at 421, while the
  // paper ends at 414.
  cairo_rectangle(cr, 10, 214, 404, 68);
  cairo_clip(cr);
  for (double x = 30; x < 430; x += 46) {
    SetColour(cr, Rgb8(250, 244, 228));
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, x, 250, 12, M_PI, 2 * M_PI);
    // Stroking each arc by itself empties the path; otherwise cairo would join it to the next arc
    // with a straight line.
    cairo_stroke(cr);
    cairo_arc(cr, x + 23, 268, 12, M_PI, 2 * M_PI);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  TextStyle big;
  big.font = "IPAMincho";
  big.size = 62;
  big.bold = true;
  big.fill = Rgb8(30, 20, 16);
  big.spacing = 8;
  DrawTextCentred(cr, "謹賀新年", big, 212, 62);
  TextStyle line;
  line.font = "IPAMincho";
  line.size = 22;
  line.bold = true;
  line.fill = Rgb8(150, 24, 24);
  DrawTextCentred(cr, "あけまして おめでとう ございます", line, 212, 122);
  line.size = 17;
  line.fill = Rgb8(30, 20, 16);
  DrawTextCentred(cr, "ことしも ほたるびカルタを よろしくの", line, 212, 152);
  Blossom(cr, 40, 40, 16, Rgb8(214, 52, 40));
  Blossom(cr, 66, 26, 10, Rgb8(214, 52, 40));
  Blossom(cr, 384, 40, 16, Rgb8(214, 52, 40));
  Blossom(cr, 360, 24, 10, Rgb8(214, 52, 40));
  Save(c, folder, 267, 4);
}

void DrawStartup(const std::string& folder, Backdrops& b) {
  Canvas c(300, 320);
  cairo_t* cr = c.cr();
  // The canvas is wider than the tile, so the tile is laid twice: 235 columns, then its first 65
  // again, which fit on without a seam. Starting at row 30 leaves out the lintel.
  Blit(cr, b.title->surface(), 0, 0, 0, 30, 235, 290);
  Blit(cr, b.title->surface(), 235, 0, 0, 30, 65, 290);
  Wood(cr, 0, 290, 300, 30, Rgb8(118, 76, 44), false, 219);
  cairo_arc(cr, 236, 58, 24, 0, 2 * M_PI);
  SetColour(cr, Rgb8(250, 238, 196));
  cairo_fill(cr);
  // A wider, faint disc over the moon gives it a halo.
  cairo_arc(cr, 236, 58, 34, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.12);
  cairo_fill(cr);
  TextStyle title = Gold(36);
  GlowText(cr, "ほたるびカルタ", title, 150, 150);
  Seal(cr, 139, 182, 22, "縁側", 14);
  TextStyle note;
  note.font = "IPAGothic";
  note.size = 13;
  note.fill = Rgb8(255, 240, 210);
  DrawTextCentred(cr, "じゅんびちゅう……", note, 150, 305);
  Random rng(219);
  for (int i = 0; i < 10; ++i) Firefly(cr, rng.Range(10, 290), rng.Range(90, 270), rng.Range(4, 8));
  cairo_set_line_width(cr, 4);
  SetColour(cr, Rgb8(60, 36, 20));
  cairo_rectangle(cr, 2, 2, 296, 316);
  cairo_stroke(cr);
  Save(c, folder, 219, 8, 0.6f);
}

// A small gold pointer, pointing down.
void DrawPointer(const std::string& folder) {
  Canvas c(14, 21);
  cairo_t* cr = c.cr();
  Firefly(cr, 7, 5, 5, 0.9);
  cairo_move_to(cr, 1, 9);
  cairo_line_to(cr, 13, 9);
  cairo_line_to(cr, 7, 20);
  cairo_close_path(cr);
  SetColour(cr, Rgb8(240, 196, 80));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(90, 50, 16));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Save(c, folder, 157, 4);
}

}  // namespace

void DrawTitlePictures(const std::string& folder, Backdrops& backdrops) {
  // Stays in backdrops after the return, so the caller decides how long the tile lives.
  backdrops.title = DrawTitlePattern();
  Save(*backdrops.title, folder, 171, 8, 0.5f);
  DrawTitleLettering(folder, backdrops);
  DrawMenu(folder, backdrops);
  DrawGreeting(folder);
  DrawStartup(folder, backdrops);
  DrawPointer(folder);
}

}  // namespace pictures
