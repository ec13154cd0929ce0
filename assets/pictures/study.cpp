// The study screen: kana button faces (235), おわり button faces (237), the page panel (239), the
// list panel with its scroll bar (241) and thumb (242), the speaker mark (269) and the old teacher (296).
#include "assets/pictures/pictures.h"

#include <cmath>

namespace pictures {

namespace {

// A wooden tile face; the label is written on it by the game (black, or green when pressed).
void TileFace(cairo_t* cr, double x, double y, double w, double h, bool pressed, uint32_t seed) {
  Colour face = pressed ? Rgb8(206, 178, 130) : Rgb8(236, 214, 170);
  Wood(cr, x, y, w, h, face, false, seed);
  face.a = 0.55;  // a pale, fine-grained wood, so the kana stands out
  FillRect(cr, x, y, w, h, face);
  Bevel(cr, x, y, w, h, 3, !pressed, 0.45);
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  SetColour(cr, Rgb8(88, 56, 28));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void DrawKanaFaces(const std::string& folder) {
  Canvas c(96, 144);
  cairo_t* cr = c.cr();
  TileFace(cr, 0, 0, 48, 48, false, 2350);
  TileFace(cr, 48, 0, 48, 48, true, 2351);
  TileFace(cr, 0, 48, 96, 48, false, 2352);
  TileFace(cr, 0, 96, 96, 48, true, 2353);
  Save(c, folder, 235, 8);
}

// A rounded button of the おわり kind, blended with the tatami at its place on the screen.
void RoundButton(Canvas& sheet, double x, double y, double w, double h, const Colour& face, bool pressed,
                 const Canvas* tatami, int screenX, int screenY, uint32_t seed) {
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  cairo_t* cr = c.cr();
  double fx = pressed ? 2 : 1, fy = pressed ? 2 : 1, fw = w - 4, fh = h - 4;
  if (!pressed) {
    RoundRect(cr, 3, 3, fw, fh, 10);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
  }
  RoundRect(cr, fx, fy, fw, fh, 10);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  Colour base = pressed ? Colour{face.r * 0.88, face.g * 0.88, face.b * 0.88} : face;
  Wood(cr, 0, 0, w, h, base, false, seed);
  base.a = 0.6;
  SetColour(cr, base);
  cairo_paint(cr);
  cairo_restore(cr);
  RoundRect(cr, fx, fy, fw, fh, 10);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, fy, 0, fy + fh);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, pressed ? 0.0 : 0.4);
  cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, pressed ? 0.05 : 0.2);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetColour(cr, Rgb8(72, 40, 20));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  RoundRect(cr, fx + 4, fy + 4, fw - 8, fh - 8, 7);
  SetColour(cr, Rgb8(186, 52, 36, 0.8));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  if (tatami) MatteOverTile(c.surface(), tatami->surface(), screenX, screenY, 0.06);
  Blit(sheet.cr(), c.surface(), x, y, 0, 0, w, h);
}

void DrawExitFaces(const std::string& folder, Backdrops& b) {
  Canvas c(200, 480);
  // Rows of 48: three spare colourings, then the faces the study screen uses at y 144
  // (drawn at (62, 535) of the screen, over the tatami); the rest is transparent.
  const Colour faces[] = {Rgb8(236, 214, 170), Rgb8(200, 226, 200), Rgb8(206, 220, 240), Rgb8(240, 220, 176)};
  for (int row = 0; row < 4; ++row) {
    for (int pressed = 0; pressed < 2; ++pressed) {
      RoundButton(c, 100 * pressed, 48 * row, 100, 48, faces[row], pressed != 0, row == 3 ? b.tatami.get() : nullptr,
                  62, 535, 2370 + row * 2 + pressed);
    }
  }
  Save(c, folder, 237, 8);
}

// A wooden frame around a white area (the game fills it), with a title in the top border.
void FramedPanel(Canvas& c, double ix, double iy, double iw, double ih, const std::string& title,
                 double titleX, uint32_t seed) {
  cairo_t* cr = c.cr();
  Wood(cr, 0, 0, c.width(), c.height(), Rgb8(112, 72, 40), false, seed);
  Bevel(cr, 0, 0, c.width(), c.height(), 3, true, 0.35);
  FillRect(cr, ix - 3, iy - 3, iw + 6, ih + 6, Rgb8(200, 160, 80));
  FillRect(cr, ix - 1, iy - 1, iw + 2, ih + 2, Rgb8(60, 36, 18));
  FillRect(cr, ix, iy, iw, ih, Rgb8(255, 255, 255));
  TextStyle s;
  s.font = "IPAMincho";
  s.size = 17;
  s.bold = true;
  s.fill = Rgb8(255, 236, 190);
  s.outline = 1;
  s.outlineColour = Rgb8(40, 20, 8);
  DrawTextCentred(cr, title, s, titleX, iy / 2 - 1);
  Firefly(cr, titleX - 90, iy / 2, 5, 0.9);
  Firefly(cr, titleX + 90, iy / 2, 5, 0.9);
}

void DrawPagePanel(const std::string& folder) {
  Canvas c(400, 280);
  FramedPanel(c, 30, 30, 340, 230, "ことわざの せつめい", 200, 2390);
  Save(c, folder, 239, 8);
}

void Arrow(cairo_t* cr, double cx, double cy, bool up) {
  double d = up ? -1 : 1;
  cairo_move_to(cr, cx - 4.5, cy - 2.5 * d);
  cairo_line_to(cr, cx + 4.5, cy - 2.5 * d);
  cairo_line_to(cr, cx, cy + 3 * d);
  cairo_close_path(cr);
  SetColour(cr, Rgb8(60, 34, 14));
  cairo_fill(cr);
}

constexpr double kTrackLeft = 303, kTrackRight = 319, kTrackTop = 12, kTrackBottom = 268;

void DrawListPanel(const std::string& folder) {
  // The list lines fill (32, 32)-(280, 255); the scroll bar's track is x 304-317, y 12-268, with the
  // arrow zones in its top 15 and bottom 16 pixels, and the thumb drawn from x 303.
  Canvas c(331, 280);
  FramedPanel(c, 32, 32, 248, 223, "ことわざ いちらん", 156, 2410);
  cairo_t* cr = c.cr();
  FillRect(cr, kTrackLeft - 1, kTrackTop - 1, kTrackRight - kTrackLeft + 2, kTrackBottom - kTrackTop + 2,
           Rgb8(60, 36, 18));
  FillRect(cr, kTrackLeft, kTrackTop, kTrackRight - kTrackLeft, kTrackBottom - kTrackTop, Rgb8(90, 58, 32));
  FillRect(cr, kTrackLeft + 6, kTrackTop + 18, 4, kTrackBottom - kTrackTop - 36, Rgb8(50, 30, 16));
  for (int end = 0; end < 2; ++end) {
    double y = end == 0 ? kTrackTop : kTrackBottom - 16;
    Wood(cr, kTrackLeft, y, 16, 16, Rgb8(236, 214, 170), false, 2411 + end);
    Bevel(cr, kTrackLeft, y, 16, 16, 2, true, 0.45);
    Arrow(cr, kTrackLeft + 8, y + 8, end == 0);
  }
  Save(c, folder, 241, 8);
}

void DrawThumb(const std::string& folder) {
  Canvas c(16, 22);
  cairo_t* cr = c.cr();
  FillRect(cr, 0, 0, 16, 22, Rgb8(90, 58, 32));
  RoundRect(cr, 0.5, 0.5, 15, 21, 3);
  cairo_clip_preserve(cr);
  Wood(cr, 0, 0, 16, 22, Rgb8(226, 200, 150), true, 2420);
  cairo_reset_clip(cr);
  SetColour(cr, Rgb8(60, 34, 14));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Bevel(cr, 1, 1, 14, 20, 1.5, true, 0.45);
  for (int i = 0; i < 3; ++i) FillRect(cr, 4, 7.5 + 3 * i, 8, 1, Rgb8(120, 80, 40));
  Save(c, folder, 242, 8);
}

void DrawSpeaker(const std::string& folder) {
  // Drawn on the white page; its 20 x 20 corner is what the player clicks.
  Canvas c(21, 22);
  cairo_t* cr = c.cr();
  FillRect(cr, 0, 0, 21, 22, Rgb8(255, 255, 255));
  RoundRect(cr, 0.5, 0.5, 19, 20, 4);
  SetColour(cr, Rgb8(250, 236, 200));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(150, 100, 50));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 3.5, 8);
  cairo_line_to(cr, 6.5, 8);
  cairo_line_to(cr, 10.5, 4);
  cairo_line_to(cr, 10.5, 17);
  cairo_line_to(cr, 6.5, 13);
  cairo_line_to(cr, 3.5, 13);
  cairo_close_path(cr);
  SetColour(cr, Rgb8(30, 40, 100));
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.3);
  cairo_arc(cr, 11, 10.5, 3.5, -0.8, 0.8);
  cairo_stroke(cr);
  cairo_arc(cr, 11, 10.5, 6.5, -0.8, 0.8);
  cairo_stroke(cr);
  Save(c, folder, 269, 4);
}

// The old teacher of the study screen, seated on a cushion with a karuta card in his hands.
void DrawTeacher(const std::string& folder, Backdrops& b) {
  Canvas c(120, 168);
  cairo_t* cr = c.cr();
  // cushion
  RoundRect(cr, 6, 136, 108, 28, 10);
  SetColour(cr, Rgb8(120, 36, 44));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(70, 16, 20));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_arc(cr, 60, 150, 3, 0, 2 * M_PI);
  SetColour(cr, Rgb8(230, 190, 90));
  cairo_fill(cr);
  // kneeling body: a wide kimono, then the dark haori over it
  cairo_move_to(cr, 60, 62);
  cairo_curve_to(cr, 30, 66, 14, 90, 12, 146);
  cairo_line_to(cr, 108, 146);
  cairo_curve_to(cr, 106, 90, 90, 66, 60, 62);
  cairo_close_path(cr);
  SetColour(cr, Rgb8(44, 52, 84));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(20, 24, 40));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // collar
  cairo_move_to(cr, 48, 66);
  cairo_line_to(cr, 60, 96);
  cairo_line_to(cr, 72, 66);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Rgb8(240, 236, 226));
  cairo_stroke(cr);
  cairo_move_to(cr, 52, 68);
  cairo_line_to(cr, 60, 88);
  cairo_line_to(cr, 68, 68);
  SetColour(cr, Rgb8(120, 90, 60));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // haori tie and family crest
  FillRect(cr, 55, 98, 10, 4, Rgb8(240, 236, 226));
  cairo_arc(cr, 32, 84, 4, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 88, 84, 4, 0, 2 * M_PI);
  SetColour(cr, Rgb8(240, 236, 226));
  cairo_fill(cr);
  // sleeves meeting in front, hands holding a card
  cairo_move_to(cr, 18, 112);
  cairo_curve_to(cr, 30, 130, 50, 132, 60, 124);
  cairo_curve_to(cr, 70, 132, 90, 130, 102, 112);
  cairo_line_to(cr, 98, 136);
  cairo_line_to(cr, 22, 136);
  cairo_close_path(cr);
  SetColour(cr, Rgb8(34, 40, 66));
  cairo_fill(cr);
  RoundRect(cr, 46, 92, 28, 38, 2);
  SetColour(cr, Rgb8(252, 246, 230));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(190, 40, 30));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 60, 104, 8, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle k;
  k.font = "IPAMincho";
  k.size = 12;
  k.bold = true;
  k.fill = Rgb8(20, 16, 14);
  DrawTextCentred(cr, "ほ", k, 60, 104);
  Firefly(cr, 62, 120, 6, 0.9);
  cairo_new_path(cr);
  cairo_arc(cr, 44, 126, 5.5, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 76, 126, 5.5, 0, 2 * M_PI);
  SetColour(cr, Rgb8(240, 200, 160));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(150, 100, 70));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // the face
  DrawEmoji(cr, "👴", 62, 60, 36);
  MatteOverTile(c.surface(), b.tatami->surface(), 70, 346, 0.06);
  Save(c, folder, 296, 24);
}

}  // namespace

void DrawStudyPictures(const std::string& folder, Backdrops& backdrops) {
  DrawKanaFaces(folder);
  DrawExitFaces(folder, backdrops);
  DrawPagePanel(folder);
  DrawListPanel(folder);
  DrawThumb(folder);
  DrawSpeaker(folder);
  DrawTeacher(folder, backdrops);
}

}  // namespace pictures
