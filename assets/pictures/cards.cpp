// The reading card's face (205) and back (208), the announcement panels green (214) and red (215),
// the red cross of a fault (217) and the dotted mark of a clicked card (218).
#include "assets/pictures/pictures.h"

#include <cmath>

namespace pictures {

namespace {

// The reading card sits on black (the side panel's window and the turning animation fill with black).
void CardShape(cairo_t* cr) {
  FillRect(cr, 0, 0, 150, 210, Rgb8(0, 0, 0));
  RoundRect(cr, 0.5, 0.5, 149, 209, 7);
}

void DrawFace(const std::string& folder) {
  Canvas c(150, 210);
  cairo_t* cr = c.cr();
  CardShape(cr);
  SetColour(cr, Rgb8(252, 248, 236));
  cairo_fill(cr);
  cairo_save(cr);
  RoundRect(cr, 0.5, 0.5, 149, 209, 7);
  cairo_clip(cr);
  Paper(cr, 0, 0, 150, 210, Rgb8(252, 248, 236), 205);
  FillRect(cr, 0, 0, 150, 210, Rgb8(252, 248, 236, 0.45));  // quiet fibres under the grey writing
  cairo_restore(cr);
  // The saying is written in grey between x 25 and 125; the frame keeps to the margin.
  RoundRect(cr, 4.5, 4.5, 141, 201, 4);
  SetColour(cr, Rgb8(70, 120, 90));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  RoundRect(cr, 7.5, 7.5, 135, 195, 3);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  Firefly(cr, 138, 198, 4, 0.8);
  Save(c, folder, 205, 24);
}

void DrawBack(const std::string& folder) {
  Canvas c(150, 210);
  cairo_t* cr = c.cr();
  CardShape(cr);
  SetColour(cr, Rgb8(28, 38, 84));
  cairo_fill(cr);
  cairo_save(cr);
  RoundRect(cr, 6, 6, 138, 198, 4);
  cairo_clip(cr);
  FillRect(cr, 0, 0, 150, 210, Rgb8(32, 44, 96));
  // Blue waves (seigaiha) in rows of overlapping arcs.
  cairo_set_line_width(cr, 1.1);
  for (int row = 0; row < 24; ++row) {
    double y = row * 10;
    double shift = (row % 2) * 10;
    for (double x = -20 + shift; x < 170; x += 20) {
      for (int ring = 0; ring < 3; ++ring) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 10 - ring * 3.2, M_PI, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.55, 0.65, 0.9, 0.35 - ring * 0.07);
        cairo_stroke(cr);
      }
    }
  }
  cairo_restore(cr);
  RoundRect(cr, 6, 6, 138, 198, 4);
  SetColour(cr, Rgb8(210, 170, 80));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // The crest: a firefly in a gold ring.
  cairo_arc(cr, 75, 105, 32, 0, 2 * M_PI);
  SetColour(cr, Rgb8(20, 26, 60));
  cairo_fill_preserve(cr);
  SetColour(cr, Rgb8(210, 170, 80));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_arc(cr, 75, 105, 27, 0, 2 * M_PI);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  Firefly(cr, 75, 105, 24, 1.0);
  TextStyle s;
  s.font = "IPAMincho";
  s.size = 14;
  s.bold = true;
  s.fill = Rgb8(230, 196, 110);
  DrawTextCentred(cr, "ほたるび", s, 75, 160);
  Save(c, folder, 208, 24);
}

// The popup over the table: a lacquered panel with a band for the two white lines at the top
// (written around x 165, y 25 to 61, the marker at the right of the first line) and a tray under
// the large card at (100, 65).
void DrawPanel(const std::string& folder, int id, const Colour& lacquer, const Colour& band, uint32_t seed) {
  Canvas c(349, 300);
  cairo_t* cr = c.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 300);
  cairo_pattern_add_color_stop_rgb(g, 0, lacquer.r * 1.2, lacquer.g * 1.2, lacquer.b * 1.2);
  cairo_pattern_add_color_stop_rgb(g, 1, lacquer.r * 0.7, lacquer.g * 0.7, lacquer.b * 0.7);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  // gold frame
  cairo_rectangle(cr, 2, 2, 345, 296);
  SetColour(cr, Rgb8(214, 176, 86));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_rectangle(cr, 7.5, 7.5, 334, 285);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // the text band
  FillRect(cr, 12, 14, 325, 46, band);
  FillRect(cr, 12, 60, 325, 1, Rgb8(214, 176, 86, 0.7));
  // the tray under the card
  FillRect(cr, 94, 61, 162, 222, Rgb8(0, 0, 0, 0.45));
  cairo_rectangle(cr, 94.5, 61.5, 161, 221);
  SetColour(cr, Rgb8(214, 176, 86, 0.8));
  cairo_stroke(cr);
  Random rng(seed);
  for (int i = 0; i < 10; ++i) {
    double x = i % 2 ? rng.Range(264, 334) : rng.Range(16, 86);
    Firefly(cr, x, rng.Range(76, 280), rng.Range(4, 9), rng.Range(0.35, 0.8));
  }
  AddGrain(c.surface(), 0.02, seed + 1);
  Save(c, folder, id, 8, 0.4f);
}

// A brush stroke: a band that swells in the middle and tapers at both ends.
void BrushStroke(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  double nx = -dy / len, ny = dx / len;
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    double w = width * (0.45 + 0.55 * std::sin(M_PI * (0.1 + 0.8 * t)));
    double px = x0 + dx * t + nx * w / 2, py = y0 + dy * t + ny * w / 2;
    if (i == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  for (int i = steps; i >= 0; --i) {
    double t = static_cast<double>(i) / steps;
    double w = width * (0.45 + 0.55 * std::sin(M_PI * (0.1 + 0.8 * t)));
    cairo_line_to(cr, x0 + dx * t - nx * w / 2, y0 + dy * t - ny * w / 2);
  }
  cairo_close_path(cr);
}

void DrawCross(const std::string& folder) {
  Canvas c(150, 212);
  cairo_t* cr = c.cr();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int pass = 0; pass < 2; ++pass) {
    BrushStroke(cr, 22, 34, 128, 178, 30);
    BrushStroke(cr, 128, 34, 22, 178, 30);
    if (pass == 0) {
      SetColour(cr, Rgb8(110, 0, 0));
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
      BrushStroke(cr, 22, 34, 128, 178, 30);
      BrushStroke(cr, 128, 34, 22, 178, 30);
      SetColour(cr, Rgb8(110, 0, 0));
      cairo_fill(cr);
    } else {
      SetColour(cr, Rgb8(226, 28, 22));
      cairo_fill(cr);
    }
  }
  // a lighter streak along each stroke
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, Rgb8(255, 120, 100));
  cairo_move_to(cr, 34, 44);
  cairo_line_to(cr, 70, 94);
  cairo_move_to(cr, 116, 44);
  cairo_line_to(cr, 92, 78);
  cairo_stroke(cr);
  Save(c, folder, 217, 4);
}

void DrawDottedMark(const std::string& folder) {
  Canvas c(150, 212);
  cairo_t* cr = c.cr();
  // Every other pixel dark: the card shows through, dimmed, as through a screen.
  for (int y = 0; y < 212; ++y) {
    for (int x = (y % 2); x < 150; x += 2) FillRect(cr, x, y, 1, 1, Rgb8(16, 20, 56));
  }
  // A bright edge round the board card's 128 x 180.
  cairo_rectangle(cr, 1, 1, 126, 178);
  SetColour(cr, Rgb8(250, 220, 70));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Save(c, folder, 218, 4);
}

}  // namespace

void DrawCardPictures(const std::string& folder, Backdrops&) {
  DrawFace(folder);
  DrawBack(folder);
  DrawPanel(folder, 214, Rgb8(26, 100, 56), Rgb8(12, 60, 30), 2140);
  DrawPanel(folder, 215, Rgb8(150, 30, 26), Rgb8(90, 14, 12), 2150);
  DrawCross(folder);
  DrawDottedMark(folder);
}

}  // namespace pictures
