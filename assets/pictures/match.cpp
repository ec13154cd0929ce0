// The match screen: tatami (173), the side panel (221) with its board (135), the study plate (297),
// the おしまい button (274, 275), the level buttons (293), the marker badges (158) and the small
// pieces in the same style (228, 229, 240, 276, 30994, 30996).
#include "assets/pictures/pictures.h"

#include <cmath>

namespace pictures {

namespace {

// Paints the wooden, tatami and button artwork of one screen with cairo and hands each finished
// canvas to Save under its number. DrawMatchPictures runs the sequence: it first stores the floor
// tile and the side panel in Backdrops, because DrawQuitButtons later blends its button edges into
// the panel's pixels. DrawBoard is shared by the side panel and the board strip, and its constant
// seeds give both the same planks. Random details are drawn in sequence from generators with
// constant seeds, so adding or moving one draw changes every later detail of that picture.
std::unique_ptr<Canvas> DrawTatami() {
  // 100 x 99: 33 woven rows of 3 pixels and warp threads every 25 pixels, so the tile repeats cleanly.
  auto canvas = std::make_unique<Canvas>(100, 99);
  cairo_t* cr = canvas->cr();
  Random rng(173);
  // One shade for the whole row, shared by its four segments; blue moves only half as far as red
  // and green. 33 rows of 3 pixels fill the height of 99 exactly.
  for (int row = 0; row < 33; ++row) {
    double shade = rng.Range(-0.025, 0.025);
    Colour base{0.74 + shade, 0.72 + shade, 0.47 + shade * 0.5};
    for (int seg = 0; seg < 4; ++seg) {
      double x = seg * 25;
      // A second, smaller variation per segment makes the weave change where a warp thread crosses
      // it.
      double s = rng.Range(-0.02, 0.02);
      // The gradient spans just this row's 3 pixels, light at the top and dark at the bottom, so
      // each row reads as a rounded rush.
      cairo_pattern_t* g = cairo_pattern_create_linear(0, row * 3, 0, row * 3 + 3);
      cairo_pattern_add_color_stop_rgb(g, 0, base.r + 0.05 + s, base.g + 0.05 + s, base.b + 0.03 + s);
      cairo_pattern_add_color_stop_rgb(g, 0.6, base.r + s, base.g + s, base.b + s);
      cairo_pattern_add_color_stop_rgb(g, 1, base.r - 0.09 + s, base.g - 0.09 + s, base.b - 0.07 + s);
      cairo_set_source(cr, g);
      cairo_rectangle(cr, x, row * 3, 25, 3);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
  }
  // Threads fall at x 0, 25, 50 and 75. None is drawn at the right edge, since the neighbouring
  // tile's x 0 supplies it; another there would double the line.
  for (int x = 0; x < 100; x += 25) FillRect(cr, x, 0, 1, 99, Rgb8(120, 110, 60, 0.22));
  // scattered darker rushes
  for (int i = 0; i < 40; ++i) {
    // The modulo keeps the row within 0..32 even if the draw came out as exactly 1.
    int row = static_cast<int>(rng.Unit() * 33) % 33;
    double x = rng.Range(0, 90), w = rng.Range(4, 14);
    FillRect(cr, x, row * 3 + 1, w, 1, Rgb8(130, 126, 70, 0.35));
  }
  AddGrain(canvas->surface(), 0.025, 1730);
  return canvas;
}

// Bold lettering in one colour; fields not set here keep TextStyle's defaults. It returns a copy,
// so a caller may adjust it, as DrawLevelButtons does with the size.
TextStyle Label(double size, const Colour& fill, const char* font = "IPAGothic") {
  TextStyle s;
  s.font = font;
  s.size = size;
  s.bold = true;
  s.fill = fill;
  return s;
}

// A thin gold frame line around a rectangle.
void GoldFrame(cairo_t* cr, double x, double y, double w, double h, double r = 3) {
  // The stroke is centred on the path, so a 1.5 pixel line at x + 0.5 covers x - 0.25 to x + 1.25,
  // just over the rectangle's edge.
  RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  SetColour(cr, Rgb8(200, 160, 80));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Painted from back to front in the panel's own pixels. The positions are tied to other code:
// DrawQuitButtons takes its background from (64, 580) of this canvas.
std::unique_ptr<Canvas> DrawSidePanel() {
  auto canvas = std::make_unique<Canvas>(181, 600);
  cairo_t* cr = canvas->cr();
  Wood(cr, 0, 0, 181, 600, Rgb8(78, 50, 31), true, 221);
  Bevel(cr, 0, 0, 181, 600, 3, true, 0.3);
  // The garden window at the top: the evening with fireflies.
  RoundRect(cr, 10, 10, 160, 78, 6);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 10, 0, 88);
  cairo_pattern_add_color_stop_rgb(sky, 0, 16 / 255.0, 20 / 255.0, 52 / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 80 / 255.0, 56 / 255.0, 96 / 255.0);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  cairo_save(cr);
  // The fill above consumed the path, so the window's outline is built again, this time as a clip
  // that holds grass, glows and moon inside the rounded corners.
  RoundRect(cr, 10, 10, 160, 78, 6);
  cairo_clip(cr);
  Random rng(2210);
  for (int i = 0; i < 60; ++i) {
    double gx = rng.Range(8, 172), gh = rng.Range(6, 22), lean = rng.Range(-5, 5);
    cairo_set_source_rgb(cr, 18 / 255.0, 24 / 255.0, 30 / 255.0);
    cairo_move_to(cr, gx - 1.4, 89);
    // One curve rises to the leaning tip and the next returns, leaving a blade 2.8 pixels wide at
    // its root. The roots lie at y 89, one pixel below the window's end at 88, so no gap shows
    // under the grass.
    cairo_curve_to(cr, gx, 89 - gh * 0.5, gx + lean * 0.6, 89 - gh * 0.8, gx + lean, 89 - gh);
    cairo_curve_to(cr, gx + lean * 0.5, 89 - gh * 0.7, gx + 1, 89 - gh * 0.4, gx + 1.4, 89);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  for (int i = 0; i < 9; ++i) Firefly(cr, rng.Range(18, 162), rng.Range(24, 80), rng.Range(3, 6), rng.Range(0.6, 1));
  // The moon comes after the fireflies and hides those behind it. Its halo is a larger disc at 15%
  // opacity laid over both the moon and the sky.
  cairo_arc(cr, 140, 30, 11, 0, 2 * M_PI);
  SetColour(cr, Rgb8(250, 238, 196));
  cairo_fill(cr);
  cairo_arc(cr, 140, 30, 16, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.15);
  cairo_fill(cr);
  // The clip has to go before the frame is stroked, or the outer part of the gold line would be
  // cut away.
  cairo_restore(cr);
  GoldFrame(cr, 10, 10, 160, 78, 6);
  // The score board (labels and counts are written on it in white).
  FillRect(cr, 10, 97, 160, 44, Rgb8(0, 0, 0));
  // The frame starts 2 pixels outside the black field on each side: 8..172 by 95..143 around
  // 10..170 by 97..141.
  GoldFrame(cr, 8, 95, 164, 48);
  FillRect(cr, 89, 101, 1, 36, Rgb8(200, 160, 80, 0.6));
  // The reading-card window, closed by its board.
  FillRect(cr, 6, 197, 168, 233, Rgb8(30, 18, 10));
  GoldFrame(cr, 7, 198, 166, 231);
  // The board covers x 10..168 and y 201..426, so a dark gap remains around it inside the opening:
  // 4 pixels left, above and below, 6 on the right.
  DrawBoard(cr, 10, 201);
  // The deck label plate.
  RoundRect(cr, 10, 441, 160, 66, 4);
  SetColour(cr, Rgb8(38, 24, 16));
  cairo_fill(cr);
  // Not raised: the shadow falls on the top and left edges, so the plate looks let into the wood.
  Bevel(cr, 10, 441, 160, 66, 2, false, 0.3);
  GoldFrame(cr, 10, 441, 160, 66, 4);
  // Reeds carved low on the panel, either side of the おしまい button, with fireflies among them.
  for (int i = 0; i < 26; ++i) {
    // Thirteen reeds go to each side, and the middle stays free for the button at x 64..117. The
    // tips keep out as well: 54 + 9 = 63 on the left and 126 - 9 = 117 on the right.
    double gx = i < 13 ? rng.Range(8, 54) : rng.Range(126, 174), gh = rng.Range(20, 58), lean = rng.Range(-9, 9);
    cairo_set_source_rgba(cr, 24 / 255.0, 14 / 255.0, 8 / 255.0, 0.8);
    cairo_move_to(cr, gx - 1.5, 598);
    cairo_curve_to(cr, gx, 598 - gh * 0.5, gx + lean * 0.6, 598 - gh * 0.8, gx + lean, 598 - gh);
    cairo_curve_to(cr, gx + lean * 0.5, 598 - gh * 0.7, gx + 1, 598 - gh * 0.4, gx + 1.5, 598);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  for (int i = 0; i < 5; ++i) {
    // Odd numbers go left and even ones right, giving two fireflies on the left and three on the
    // right.
    double fx = i % 2 ? rng.Range(14, 50) : rng.Range(130, 168);
    Firefly(cr, fx, rng.Range(526, 572), rng.Range(4, 6), 0.7);
  }
  AddGrain(canvas->surface(), 0.02, 2211);
  return canvas;
}

// The board is 158 wide, so at x 165 it ends at 323 and leaves 2 black pixels on the right; its
// height of 225 fills the canvas.
void DrawBoardStrip(const std::string& folder) {
  Canvas c(325, 225);
  cairo_t* cr = c.cr();
  FillRect(cr, 0, 0, 325, 225, Rgb8(0, 0, 0));
  DrawBoard(cr, 165, 0);
  Save(c, folder, 135, 8);
}

// The gold border is not stroked: the whole canvas is filled with gold and the wood is laid 2
// pixels inside it.
void DrawStudyPlate(const std::string& folder) {
  Canvas c(160, 44);
  cairo_t* cr = c.cr();
  FillRect(cr, 0, 0, 160, 44, Rgb8(200, 160, 80));
  Wood(cr, 2, 2, 156, 40, Rgb8(206, 172, 120), false, 297);
  Bevel(cr, 2, 2, 156, 40, 2, true, 0.35);
  Save(c, folder, 297, 24);
}

// A lacquered pill button lettered in white; pressed, it sinks and darkens.
void Pill(Canvas& c, const std::string& text, double textSize, const Colour& face, bool pressed) {
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height();
  // The radius is half the outline's height, so the ends are semicircles: a 16 pixel canvas gives
  // a 15 pixel outline and a radius of 7.5. The corners outside it stay transparent, which
  // MatteOverTile relies on.
  RoundRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2 - 0.5);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  // Pressing scales the face before the highlight is added. For a red of 186 (0.73) the gradient
  // runs from 0.91 to 0.58 normally, and from 0.69 to 0.41 when pressed.
  double k = pressed ? 0.7 : 1.0;
  cairo_pattern_add_color_stop_rgb(g, 0, std::min(1.0, face.r * k + 0.18), std::min(1.0, face.g * k + 0.14),
                                   std::min(1.0, face.b * k + 0.12));
  cairo_pattern_add_color_stop_rgb(g, 1, face.r * k * 0.8, face.g * k * 0.8, face.b * k * 0.8);
  cairo_set_source(cr, g);
  // The path is kept because the rim below strokes the same outline.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, pressed ? Rgb8(250, 220, 140) : Rgb8(40, 16, 8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle s = Label(textSize, Rgb8(255, 250, 236));
  DrawTextCentred(cr, text, s, w / 2 + (pressed ? 1 : 0), h / 2 + (pressed ? 1 : 0));
}

// Needs b.panel to be drawn already, since its pixels are read for both button states.
void DrawQuitButtons(const std::string& folder, Backdrops& b) {
  for (int pressed = 0; pressed < 2; ++pressed) {
    Canvas c(53, 16);
    Pill(c, "おしまい", 11, Rgb8(186, 52, 36), pressed != 0);
    // (64, 580) is the button's place on the panel. Half-transparent edge pixels are mixed with
    // the wood found there, so moving the button means changing these numbers too. Pixels with
    // alpha below 15 (0.06 x 255) are cleared instead.
    MatteOverTile(c.surface(), b.panel->surface(), 64, 580, 0.06);
    Save(c, folder, pressed ? 275 : 274, pressed ? 8 : 24);
  }
}

// Five cells of 98 pixels make one strip 490 wide. The level table, the numerals and the loop
// bound must keep the same length and order.
void DrawLevelButtons(const std::string& folder) {
  Canvas c(490, 138);
  cairo_t* cr = c.cr();
  struct Level {
    const char* animal;
    const char* line1;
    const char* line2;
    Colour band;
  };
  const Level levels[] = {
      {"🐢", "ゆっくり", "", Rgb8(60, 130, 80)},
      {"🐈", "すこし", "ゆっくり", Rgb8(60, 110, 150)},
      {"🐕", "ふつう", "", Rgb8(190, 150, 40)},
      {"🐇", "すこし", "はやい", Rgb8(210, 110, 40)},
      {"🐎", "はやい", "", Rgb8(190, 40, 36)},
  };
  const char* numbers[] = {"１", "２", "３", "４", "５"};
  for (int i = 0; i < 5; ++i) {
    double x = 98.0 * i;
    const Level& lv = levels[i];
    // The wood uses seeds 2930..2934 and the paper 2935..2939, so no two cells show the same grain
    // or fibres.
    Wood(cr, x, 0, 98, 138, Rgb8(104, 66, 38), true, 2930 + i);
    Bevel(cr, x, 0, 98, 138, 3, true, 0.35);
    Paper(cr, x + 7, 7, 84, 124, Rgb8(250, 244, 228), 2935 + i);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_rectangle(cr, x + 7, 7, 84, 124);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    FillRect(cr, x + 7, 7, 84, 20, lv.band);
    DrawTextCentred(cr, std::string("レベル") + numbers[i], Label(13, Rgb8(255, 252, 240)), x + 49, 17);
    DrawEmoji(cr, lv.animal, 44, x + 49, 54);
    TextStyle name = Label(17, Rgb8(40, 24, 12), "IPAMincho");
    // An empty second line selects the other layout: a single, larger line at y 98 instead of two
    // lines at 89 and 109.
    if (lv.line2[0]) {
      DrawTextCentred(cr, lv.line1, name, x + 49, 89);
      DrawTextCentred(cr, lv.line2, name, x + 49, 109);
    } else {
      name.size = 19;
      DrawTextCentred(cr, lv.line1, name, x + 49, 98);
    }
    std::string stars;
    // Cell i gets i + 1 filled stars, so the third (i = 2) shows ★★★☆☆. The stars are strings
    // because each takes several bytes in UTF-8.
    for (int s = 0; s < 5; ++s) stars += s <= i ? "★" : "☆";
    DrawTextCentred(cr, stars, Label(10, lv.band), x + 49, 124);
  }
  Save(c, folder, 293, 8);
}

// Marker badges: A and B on red, A and B on blue, then on green. The colours sit on the 6 x 6 x 6
// cube of the engine's 8-bit badge surfaces, so copying them there changes nothing.
void DrawBadges(const std::string& folder) {
  Canvas c(220, 32);
  cairo_t* cr = c.cr();
  struct Badge {
    const char* letter;
    Colour disc, rim, shine;
  };
  // Channels are multiples of 51, the step between the cube's six levels (204 = 4 x 51). A shade
  // off those steps would shift when copied.
  const Badge red{"", Rgb8(204, 0, 0), Rgb8(102, 0, 0), Rgb8(255, 102, 102)};
  const Badge blue{"", Rgb8(0, 51, 204), Rgb8(0, 0, 102), Rgb8(102, 153, 255)};
  const Badge green{"", Rgb8(0, 153, 51), Rgb8(0, 51, 0), Rgb8(102, 204, 102)};
  // Read in step with letters: k = 3 gives a blue B centred at x 112.
  const Badge* kinds[] = {&red, &red, &blue, &blue, &green, &green};
  const char* letters[] = {"A", "B", "A", "B", "A", "B"};
  for (int k = 0; k < 6; ++k) {
    double cx = 32 * k + 16, cy = 16;
    const Badge& b = *kinds[k];
    // The rim is a full disc of radius 15; the radius 13 disc painted over it leaves a ring of 2
    // pixels.
    cairo_arc(cr, cx, cy, 15, 0, 2 * M_PI);
    SetColour(cr, b.rim);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
    SetColour(cr, b.disc);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    SetColour(cr, b.shine);
    // Cairo's angles run clockwise on screen from the right, so this arc lies at the upper left,
    // between nine and twelve o'clock.
    cairo_arc(cr, cx, cy, 10, M_PI * 1.05, M_PI * 1.45);
    cairo_stroke(cr);
    TextStyle s;
    s.font = "IPAGothic";
    s.size = 19;
    s.bold = true;
    s.fill = Rgb8(255, 255, 255);
    s.outline = 1;
    s.outlineColour = b.rim;
    DrawTextCentred(cr, letters[k], s, cx, cy + 0.5);
  }
  Save(c, folder, 158, 24);
}

void SmallWoodButton(const std::string& folder, int id, bool pressed) {
  Canvas c(64, 29);
  cairo_t* cr = c.cr();
  // Both states use one seed, so the grain stays put and only the tone, bevel and label change on
  // pressing.
  Wood(cr, 0, 0, 64, 29, pressed ? Rgb8(176, 140, 92) : Rgb8(214, 182, 130), false, 228);
  Bevel(cr, 0, 0, 64, 29, 2, !pressed, 0.4);
  cairo_rectangle(cr, 0.5, 0.5, 63, 28);
  SetColour(cr, Rgb8(70, 44, 24));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The bool counts as 0 or 1, moving the pressed label one pixel right and down.
  DrawTextCentred(cr, "もどる", Label(14, pressed ? Rgb8(0, 120, 0) : Rgb8(40, 24, 12)), 32 + pressed, 14.5 + pressed);
  Save(c, folder, id, 8);
}

void DrawSmallPieces(const std::string& folder) {
  SmallWoodButton(folder, 228, false);
  SmallWoodButton(folder, 229, true);
  {
    // A small name plate of the game.
    Canvas c(109, 45);
    cairo_t* cr = c.cr();
    Wood(cr, 0, 0, 109, 45, Rgb8(78, 50, 31), false, 240);
    GoldFrame(cr, 2, 2, 105, 41);
    TextStyle t = Label(15, Rgb8(252, 218, 120), "IPAMincho");
    DrawTextCentred(cr, "ほたるびカルタ", t, 54.5, 16);
    DrawTextCentred(cr, "縁側シリーズ", Label(9, Rgb8(240, 220, 190)), 54.5, 33);
    Firefly(cr, 98, 30, 5, 0.8);
    Save(c, folder, 240, 8);
  }
  {
    // A caption-strip button with a question mark, in the caption's brown.
    Canvas c(16, 14);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, 16, 14, Rgb8(108, 95, 55));
    RoundRect(cr, 0.5, 0.5, 15, 13, 2);
    SetColour(cr, Rgb8(150, 134, 88));
    cairo_fill_preserve(cr);
    SetColour(cr, Rgb8(50, 40, 20));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawTextCentred(cr, "?", Label(11, Rgb8(255, 255, 255), "IPAGothic"), 8, 7);
    Save(c, folder, 276, 4);
  }
  {
    // A tiny gold arrow pointing down.
    Canvas c(12, 10);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 0.5, 1);
    cairo_line_to(cr, 11.5, 1);
    cairo_line_to(cr, 6, 9.5);
    cairo_close_path(cr);
    SetColour(cr, Rgb8(230, 180, 60));
    cairo_fill_preserve(cr);
    SetColour(cr, Rgb8(90, 50, 16));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Save(c, folder, 30994, 4);
  }
  {
    // Three fireflies in a row: "more to come".
    Canvas c(33, 11);
    cairo_t* cr = c.cr();
    for (int i = 0; i < 3; ++i) {
      // Centres fall at 5.5, 16.5 and 27.5, the middles of three 11 pixel cells. The stroke clears
      // the path, so no line joins one circle to the next.
      cairo_arc(cr, 5.5 + 11 * i, 5.5, 3.5, 0, 2 * M_PI);
      SetColour(cr, Rgb8(200, 240, 90));
      cairo_fill_preserve(cr);
      SetColour(cr, Rgb8(60, 90, 20));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    Save(c, folder, 30996, 4);
  }
}

}  // namespace

// All positions are offsets from (x, y), and the clip and restore keep the caller's other artwork
// and drawing state out of it. A change here alters both the side panel and picture 135.
void DrawBoard(cairo_t* cr, double x, double y) {
  // A sliding wooden shutter over the reading card, with its recessed pull and a paper label.
  const double w = 158, h = 225;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // Four planks of 35.5 fill the 142 pixels between the 8 pixel side rails. Every second one is
  // slightly lighter, and a dark line marks each joint.
  for (int i = 0; i < 4; ++i) {
    Wood(cr, x + 8 + i * 35.5, y + 8, 35.5, h - 16, Rgb8(150 + i % 2 * 8, 100 + i % 2 * 6, 58), true, 1350 + i);
    FillRect(cr, x + 8 + i * 35.5, y + 8, 1, h - 16, Rgb8(60, 36, 18, 0.7));
  }
  // The rails go on after the planks and cover their ends. The uprights come last, so they run
  // unbroken through the corners.
  Wood(cr, x, y, w, 8, Rgb8(92, 58, 32), false, 1360);
  Wood(cr, x, y + h - 8, w, 8, Rgb8(92, 58, 32), false, 1361);
  Wood(cr, x, y, 8, h, Rgb8(92, 58, 32), true, 1362);
  Wood(cr, x + w - 8, y, 8, h, Rgb8(92, 58, 32), true, 1363);
  Wood(cr, x + 8, y + 104, w - 16, 10, Rgb8(110, 70, 38), false, 1364);
  Bevel(cr, x, y, w, h, 2, true, 0.4);
  Bevel(cr, x + 8, y + 104, w - 16, 10, 1.5, true, 0.35);
  // the pull
  RoundRect(cr, x + w - 26, y + 92, 10, 34, 5);
  SetColour(cr, Rgb8(40, 24, 12));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(200, 160, 80));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // the label: よみふだ on a paper slip
  Paper(cr, x + 56, y + 28, 40, 150, Rgb8(246, 238, 218), 1365);
  cairo_rectangle(cr, x + 56.5, y + 28.5, 39, 149);
  SetColour(cr, Rgb8(120, 80, 40));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle s;
  s.font = "IPAMincho";
  s.size = 26;
  s.bold = true;
  s.fill = Rgb8(30, 20, 14);
  // Four characters of 32 pixels each take y + 36 to y + 164, inside the slip's y + 28 to y + 178.
  DrawTextVertical(cr, "よみふだ", s, x + 76, y + 36, 32);
  Firefly(cr, x + 76, y + 194, 7, 0.9);
  cairo_restore(cr);
}

// The order matters: the panel must be stored before DrawQuitButtons reads it. Both backdrops stay
// in the caller's structure after the return, for pictures that are blended onto them later.
void DrawMatchPictures(const std::string& folder, Backdrops& backdrops) {
  backdrops.tatami = DrawTatami();
  Save(*backdrops.tatami, folder, 173, 8);
  backdrops.panel = DrawSidePanel();
  Save(*backdrops.panel, folder, 221, 8, 0.3f);
  DrawBoardStrip(folder);
  DrawStudyPlate(folder);
  DrawQuitButtons(folder, backdrops);
  DrawLevelButtons(folder);
  DrawBadges(folder);
  DrawSmallPieces(folder);
}

}  // namespace pictures
