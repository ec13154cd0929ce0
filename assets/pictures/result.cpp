// The result screen: the win (136) and lose (137) pictures, the score history frame (177) and its
// two badges じょういにゅうしょう (178) and さいこうとくてん (179).
#include "assets/pictures/pictures.h"

#include <cmath>

namespace pictures {

namespace {

// Outline and letter spacing scale with the type size, so large and small lines keep the same
// look: at size 84 the outline is 3.5 and the spacing 8.4 pixels, at 72 they are 3 and 7.2.
TextStyle Brush(double size, const Colour& fill, const Colour& outline) {
  TextStyle s;
  s.font = "IPAMincho";
  s.size = size;
  s.bold = true;
  s.fill = fill;
  s.outline = size / 24;
  s.outlineColour = outline;
  s.spacing = size / 10;
  return s;
}

// The garden seen from the veranda, as on the title: sky, grass, the veranda's boards in front.
void Garden(cairo_t* cr, const Colour& top, const Colour& horizon, const Colour& boards, uint32_t seed) {
  // The layers go down back to front, sky, hills, grass, veranda, each covering the lower edge of
  // the one before. The opaque sky ends at 470, so the canvas beneath is covered only once the
  // boards are laid too.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 470);
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, horizon.r, horizon.g, horizon.b);
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, 0, 0, 980, 470);
  cairo_fill(cr);
  // The context holds its own reference to the source pattern, so this gives up only the one taken
  // at creation.
  cairo_pattern_destroy(sky);
  Random rng(seed);
  SetColour(cr, Colour{top.r * 0.6 + 0.04, top.g * 0.6 + 0.04, top.b * 0.6 + 0.08});
  cairo_move_to(cr, 0, 470);
  // The two sines keep the ridge between 396 and 444, above the base line at 470, so the outline
  // never crosses itself. Steps of 5 land exactly on 980.
  for (int x = 0; x <= 980; x += 5) cairo_line_to(cr, x, 420 + 16 * std::sin(x / 150.0) + 8 * std::sin(x / 47.0 + 1));
  cairo_line_to(cr, 980, 470);
  cairo_close_path(cr);
  cairo_fill(cr);
  for (int i = 0; i < 420; ++i) {
    double gx = rng.Range(0, 980), gh = rng.Range(14, 50), lean = rng.Range(-12, 12);
    cairo_set_source_rgb(cr, 0.06, 0.08, 0.1);
    // Blades are rooted at 472, two pixels below the beam's top edge, so the beam painted next
    // hides their cut ends.
    cairo_move_to(cr, gx - 2, 472);
    cairo_curve_to(cr, gx, 472 - gh * 0.5, gx + lean * 0.6, 472 - gh * 0.8, gx + lean, 472 - gh);
    cairo_curve_to(cr, gx + lean * 0.5, 472 - gh * 0.7, gx + 1.5, 472 - gh * 0.4, gx + 2, 472);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  FillRect(cr, 0, 470, 980, 14, Rgb8(60, 36, 20));
  FillRect(cr, 0, 470, 980, 1, Rgb8(210, 160, 110, 0.6));
  // Five boards of 23.2 pixels from 484 end exactly at 600, the height of both canvases. Each is
  // slightly darker in red and green than the last and has its own seed, so the grain does not
  // repeat.
  for (int b = 0; b < 5; ++b) {
    Wood(cr, 0, 484 + b * 23.2, 980, 23.2, Colour{boards.r - b * 0.01, boards.g - b * 0.01, boards.b}, false,
         seed + 10 + b);
    FillRect(cr, 0, 484 + b * 23.2, 980, 1, Rgb8(30, 18, 10, 0.8));
  }
}

void DrawWin(const std::string& folder) {
  Canvas c(980, 600);
  cairo_t* cr = c.cr();
  Garden(cr, Rgb8(14, 18, 52), Rgb8(70, 60, 120), Rgb8(128, 84, 48), 1360);
  // Stars, fireworks and fireflies draw from this one sequence in turn, so changing the number of
  // stars also moves everything after them. The garden has its own generator and stays as it is.
  Random rng(136);
  for (int i = 0; i < 60; ++i) {
    cairo_set_source_rgba(cr, 1, 1, 0.9, rng.Range(0.3, 0.8));
    cairo_arc(cr, rng.Range(0, 980), rng.Range(0, 300), rng.Range(0.5, 1.3), 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // Fireworks over the garden.
  struct Burst {
    double x, y, r;
    Colour c;
  };
  const Burst bursts[] = {{150, 150, 100, Rgb8(255, 200, 80)}, {830, 130, 110, Rgb8(255, 120, 90)},
                          {720, 330, 70, Rgb8(140, 220, 255)}, {250, 360, 60, Rgb8(200, 255, 140)}};
  for (const Burst& b : bursts) {
    for (int i = 0; i < 48; ++i) {
      // The 48 rays stand 7.5 degrees apart and the jitter is at most about 1.7 degrees either
      // way, so neighbours never swap places. Lengths vary from 75 to 100 percent of the burst's
      // radius.
      double a = i * 2 * M_PI / 48 + rng.Range(-0.03, 0.03), len = b.r * rng.Range(0.75, 1.0);
      cairo_pattern_t* trail = cairo_pattern_create_linear(b.x, b.y, b.x + std::cos(a) * len, b.y + std::sin(a) * len);
      // The stops match the ends of the line stroked below, from 10 to 95 percent of the ray, so
      // it fades in from nothing near the centre.
      cairo_pattern_add_color_stop_rgba(trail, 0.1, b.c.r, b.c.g, b.c.b, 0.0);
      cairo_pattern_add_color_stop_rgba(trail, 0.95, b.c.r, b.c.g, b.c.b, 0.45);
      cairo_set_source(cr, trail);
      cairo_set_line_width(cr, 1.0);
      cairo_move_to(cr, b.x + std::cos(a) * len * 0.1, b.y + std::sin(a) * len * 0.1);
      cairo_line_to(cr, b.x + std::cos(a) * len * 0.95, b.y + std::sin(a) * len * 0.95);
      cairo_stroke(cr);
      cairo_pattern_destroy(trail);
      for (int d = 0; d < 6; ++d) {
        // Sparks sit at 0.3 to 1.0 of the ray, growing from radius 1 to 2.75 and from alpha 0.25
        // to 0.85 towards the tip.
        double t = 0.3 + d * 0.14;
        cairo_set_source_rgba(cr, b.c.r, b.c.g, b.c.b, 0.25 + 0.12 * d);
        cairo_arc(cr, b.x + std::cos(a) * len * t, b.y + std::sin(a) * len * t, 1.0 + d * 0.35, 0, 2 * M_PI);
        cairo_fill(cr);
      }
    }
    Firefly(cr, b.x, b.y, b.r * 0.35, 0.5);
  }
  for (int i = 0; i < 70; ++i) Firefly(cr, rng.Range(0, 980), rng.Range(300, 470), rng.Range(5, 12), rng.Range(0.5, 1));
  TextStyle win = Brush(84, Rgb8(255, 242, 170), Rgb8(80, 30, 10));
  win.gradient = true;
  win.fillBottom = Rgb8(240, 160, 50);
  DrawTextCentred(cr, "あなたの かち！", win, 490, 96);
  DrawTextCentred(cr, "おみごと！ ほたるも およろこびじゃ", Brush(34, Rgb8(255, 246, 220), Rgb8(40, 20, 10)), 490, 538);
  // Eight bits allow at most 256 colours for the smooth sky and glows, hence the dither; the frame
  // and badges keep the default of 0.
  Save(c, folder, 136, 8, 0.7f);
}

void DrawLose(const std::string& folder) {
  Canvas c(980, 600);
  cairo_t* cr = c.cr();
  Garden(cr, Rgb8(40, 48, 64), Rgb8(96, 110, 124), Rgb8(96, 70, 50), 1370);
  Random rng(137);
  // Evening rain.
  cairo_set_line_width(cr, 1.2);
  for (int i = 0; i < 700; ++i) {
    // Starting points reach past the left, right and top edges so the rain does not thin out
    // there. The sideways drift is always a quarter of the length, which keeps the streaks
    // parallel.
    double x = rng.Range(-40, 1000), y = rng.Range(-20, 480), len = rng.Range(10, 26);
    cairo_set_source_rgba(cr, 0.85, 0.9, 1.0, rng.Range(0.15, 0.4));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - len * 0.25, y + len);
    cairo_stroke(cr);
  }
  // Ripples on the veranda's edge and one firefly still glowing under the eaves.
  for (int i = 0; i < 18; ++i) {
    double x = rng.Range(20, 960), y = rng.Range(490, 590);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 3, 1);
    cairo_arc(cr, 0, 0, rng.Range(2, 5), 0, 2 * M_PI);
    // The path survives the restore but the scale does not, so the ellipse is stroked with an even
    // one-pixel pen instead of one stretched threefold.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.8, 0.85, 0.95, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  Firefly(cr, 860, 420, 14, 0.8);
  DrawTextCentred(cr, "コンピュータの かち", Brush(72, Rgb8(210, 226, 255), Rgb8(20, 30, 60)), 490, 96);
  DrawTextCentred(cr, "ざんねん！ また いどんでくれい", Brush(34, Rgb8(240, 244, 255), Rgb8(20, 30, 60)), 490, 538);
  Save(c, folder, 137, 8, 0.7f);
}

std::unique_ptr<Canvas> DrawHistoryFrame() {
  // Lines are written from x -3 and y 45, 16 pixels apart; the placing sits at the top centre.
  auto canvas = std::make_unique<Canvas>(420, 222);
  cairo_t* cr = canvas->cr();
  Wood(cr, 0, 0, 420, 222, Rgb8(92, 58, 32), false, 1770);
  FillRect(cr, 5, 5, 410, 212, Rgb8(250, 246, 234));
  // Half-pixel coordinates put the one-pixel stroke on whole pixels, which keeps it sharp.
  cairo_rectangle(cr, 7.5, 7.5, 405, 207);
  SetColour(cr, Rgb8(190, 150, 70));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The rule fills row 41, clear of the first written line at 45.
  FillRect(cr, 12, 41, 396, 1, Rgb8(190, 150, 70));
  // small gold lozenges in the header's corners
  for (double x : {24.0, 396.0}) {
    cairo_move_to(cr, x, 16);
    cairo_line_to(cr, x + 7, 24);
    cairo_line_to(cr, x, 32);
    cairo_line_to(cr, x - 7, 24);
    cairo_close_path(cr);
    SetColour(cr, Rgb8(210, 160, 60));
    cairo_fill(cr);
  }
  return canvas;
}

// Needs b.history to be set already, since the ribbon's edges are blended with that frame.
void Ribbon(const std::string& folder, int id, const std::string& text, const Colour& face, const Colour& ink,
            const Colour& edge, Backdrops& b) {
  Canvas c(210, 21);
  cairo_t* cr = c.cr();
  // a ribbon with notched ends
  cairo_move_to(cr, 0, 0.5);
  cairo_line_to(cr, 210, 0.5);
  cairo_line_to(cr, 203, 10.5);
  cairo_line_to(cr, 210, 20.5);
  cairo_line_to(cr, 0, 20.5);
  cairo_line_to(cr, 7, 10.5);
  cairo_close_path(cr);
  SetColour(cr, face);
  cairo_fill_preserve(cr);
  SetColour(cr, edge);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  TextStyle s;
  s.font = "IPAGothic";
  s.size = 15;
  s.bold = true;
  s.fill = ink;
  DrawTextCentred(cr, text, s, 105, 10.5);
  // The offset centres the ribbon in the frame's header: 105 + 210 + 105 = 420 across, and rows 14
  // to 34 stay above the rule at 41.
  MatteOverTile(c.surface(), b.history->surface(), 105, 14, 0.06);
  Save(c, folder, id, 4);
}

}  // namespace

void DrawResultPictures(const std::string& folder, Backdrops& backdrops) {
  DrawWin(folder);
  DrawLose(folder);
  // Must come before the ribbons, which read this canvas; it stays in backdrops after the function
  // returns.
  backdrops.history = DrawHistoryFrame();
  Save(*backdrops.history, folder, 177, 4);
  Ribbon(folder, 178, "じょういにゅうしょう", Rgb8(196, 46, 34), Rgb8(255, 250, 236), Rgb8(110, 20, 10), backdrops);
  Ribbon(folder, 179, "★ さいこうとくてん ★", Rgb8(236, 190, 70), Rgb8(150, 20, 16), Rgb8(130, 80, 10), backdrops);
}

}  // namespace pictures
