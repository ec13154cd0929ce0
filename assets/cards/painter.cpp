// The look of the picture cards: a dark rim, a washed scene on soft paper, emoji figures with
// ground shadows, bubbles, and the head kana in a red disc at the top-left corner.
#include "assets/cards/painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace cards {

namespace {

// Paints picture cards with cairo and Pango, and scales finished cards down into a sheet.
// PaintCard works from back to front: rim, one scene or two half scenes, edge darkening, the
// recipe's elements in list order, frame line, then the kana disc, so later things cover earlier
// ones. Scene takes gradients and horizon from the kScenes table and lets SceneDetails draw over
// them, while DrawElement hands an element to the painter for its kind. The painters share one
// cairo context and leave colours and line widths changed, so a new one must set its own.
// BuildSheet goes through Shrink, which works on raw pixels.
struct Colour {
  double r, g, b;
};

constexpr Colour kPaper{0.965, 0.925, 0.835};
constexpr Colour kRim{0.16, 0.17, 0.27};
constexpr Colour kFrameLine{0.72, 0.58, 0.32};
constexpr Colour kDisc{0.78, 0.15, 0.13};
constexpr Colour kDiscLine{0.98, 0.86, 0.70};
constexpr Colour kKana{1.0, 0.97, 0.90};
constexpr Colour kInk{0.20, 0.17, 0.16};

// The rim is taken off all four sides of the canvas; the clip, the scenes and the frame line are
// measured from the inner edges below.
constexpr double kRimWidth = 22;
constexpr double kInnerLeft = kRimWidth, kInnerTop = kRimWidth;
constexpr double kInnerRight = kArtWidth - kRimWidth, kInnerBottom = kArtHeight - kRimWidth;
constexpr double kCornerRadius = 26;
// With its 8 px ring the disc spans 146 - 120 = 26 to 266 both ways, just inside the rim. Wall
// details that begin at x 300 or 320 do so to stay clear of it, so moving or enlarging the disc
// means checking those numbers too.
constexpr double kDiscX = 146, kDiscY = 146, kDiscRadius = 112;

// Every scene colour is pulled a little towards the paper so that the deck shares one palette.
Colour Washed(Colour c, double amount = 0.22) {
  // A straight mix per channel: amount 0 keeps the colour, 1 gives plain paper. At 0.22 a red of 0
  // becomes 0.965 * 0.22 = 0.212 and a red of 1 becomes 0.992, so darks are lifted far more than
  // lights change.
  return Colour{c.r + (kPaper.r - c.r) * amount, c.g + (kPaper.g - c.g) * amount, c.b + (kPaper.b - c.b) * amount};
}

// Replaces the whole cairo source, so a gradient set earlier is gone after this call.
void SetColour(cairo_t* cr, Colour c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Only adds a path; the caller fills, strokes or clips it. The radius should be at most half the
// shorter side, or the corner arcs run into each other.
void RoundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  // Without a new sub-path cairo would draw a line from the current point to the first corner.
  cairo_new_sub_path(cr);
  // With y pointing down, growing angles turn clockwise, so -90 to 0 degrees is the top-right
  // corner. Cairo joins one arc to the next with a straight line, which gives the sides.
  cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Both colours are washed here, so callers pass them raw. The order is x0, x1, y0, y1, unlike
// RoundedRect, which takes corner points.
void Gradient(cairo_t* cr, double x0, double x1, double y0, double y1, Colour top, Colour bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  Colour a = Washed(top), b = Washed(bottom);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  // The context holds its own reference to the pattern while it is the source; this drops ours.
  cairo_pattern_destroy(p);
}

// A small fixed sequence for stars, snow and rain, the same on every build.
struct Scatter {
  uint32_t seed;
  // Steps a linear congruential generator; unsigned overflow wraps by design. Bits 8 to 23 are
  // used because the lowest bits of such a sequence repeat quickly. From seed 3 the state becomes
  // 3310558080, the 16 bits are 21275, and Next(-18, 18) gives about -6.3. Both ends of the range
  // can occur. An added or dropped call shifts every later value from the same Scatter.
  double Next(double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 8) & 0xFFFF) / 65535.0;
  }
};

// Sky runs from top at the upper edge to middle at the horizon, ground from groundTop there to
// groundBottom at the lower edge. The horizon is a y in card pixels.
struct SceneLook {
  const char* name;
  Colour top, middle, groundTop, groundBottom;
  double horizon;
};

// Colours stand here unwashed, since Gradient washes them. The first row doubles as the fallback
// in Look, so it has to stay first. A new name gets only its two gradients until SceneDetails has
// a branch for it.
const SceneLook kScenes[] = {
    {"paper", {0.97, 0.94, 0.86}, {0.95, 0.90, 0.80}, {0.93, 0.87, 0.75}, {0.90, 0.84, 0.72}, 700},
    {"parlor", {0.42, 0.22, 0.48}, {0.78, 0.42, 0.62}, {0.58, 0.20, 0.26}, {0.44, 0.14, 0.22}, 630},
    {"track", {0.55, 0.76, 0.93}, {0.86, 0.92, 0.92}, {0.48, 0.70, 0.36}, {0.34, 0.56, 0.26}, 520},
    {"izakaya", {0.52, 0.32, 0.20}, {0.86, 0.62, 0.38}, {0.55, 0.35, 0.20}, {0.40, 0.24, 0.13}, 640},
    {"room", {0.93, 0.86, 0.70}, {0.90, 0.81, 0.64}, {0.80, 0.80, 0.52}, {0.68, 0.70, 0.42}, 610},
    {"office", {0.80, 0.86, 0.90}, {0.86, 0.88, 0.88}, {0.66, 0.67, 0.68}, {0.56, 0.57, 0.59}, 630},
    {"night", {0.08, 0.11, 0.28}, {0.24, 0.27, 0.50}, {0.20, 0.22, 0.30}, {0.14, 0.15, 0.22}, 680},
    {"street", {0.08, 0.11, 0.28}, {0.30, 0.26, 0.50}, {0.24, 0.24, 0.30}, {0.16, 0.16, 0.22}, 650},
    {"day", {0.55, 0.78, 0.95}, {0.88, 0.94, 0.93}, {0.60, 0.78, 0.42}, {0.46, 0.66, 0.32}, 620},
    {"snow", {0.62, 0.70, 0.82}, {0.86, 0.89, 0.93}, {0.97, 0.98, 1.00}, {0.86, 0.89, 0.95}, 640},
    {"mahjong", {0.26, 0.19, 0.16}, {0.46, 0.34, 0.26}, {0.14, 0.50, 0.34}, {0.09, 0.38, 0.25}, 470},
    {"bedroom", {0.24, 0.26, 0.44}, {0.38, 0.38, 0.56}, {0.78, 0.74, 0.84}, {0.64, 0.60, 0.72}, 600},
    {"train", {0.86, 0.86, 0.80}, {0.80, 0.80, 0.74}, {0.56, 0.56, 0.54}, {0.46, 0.46, 0.45}, 700},
    {"dusk", {0.40, 0.30, 0.56}, {0.98, 0.66, 0.40}, {0.40, 0.32, 0.36}, {0.28, 0.22, 0.28}, 660},
    {"dawn", {0.64, 0.78, 0.96}, {1.00, 0.86, 0.64}, {0.60, 0.74, 0.46}, {0.48, 0.64, 0.36}, 650},
    {"rain", {0.50, 0.55, 0.64}, {0.76, 0.79, 0.83}, {0.46, 0.50, 0.55}, {0.36, 0.40, 0.45}, 640},
    {"park", {0.60, 0.80, 0.95}, {0.90, 0.94, 0.90}, {0.62, 0.78, 0.44}, {0.50, 0.68, 0.34}, 600},
    {"shrine", {0.60, 0.80, 0.95}, {0.92, 0.93, 0.88}, {0.86, 0.82, 0.74}, {0.76, 0.72, 0.64}, 640},
};

// An unknown name quietly gets the first row, "paper". The reference points into the static table,
// so it stays valid.
const SceneLook& Look(const std::string& name) {
  for (const SceneLook& look : kScenes) {
    if (name == look.name) return look;
  }
  return kScenes[0];
}

// The seed fixes the whole pattern: the same seed, range and count give the same stars. They are
// spread from the inner top edge down to y1.
void Stars(cairo_t* cr, double x0, double x1, double y1, uint32_t seed, int count) {
  Scatter s{seed};
  SetColour(cr, Colour{1.0, 0.96, 0.78}, 0.9);
  for (int i = 0; i < count; ++i) {
    // Declarators are evaluated left to right, so x, y and r take their numbers from the sequence
    // in a fixed order.
    double x = s.Next(x0, x1), y = s.Next(kInnerTop, y1), r = s.Next(2.0, 5.0);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// Scene details drawn over the sky and ground of one scene, within x0..x1.
void SceneDetails(cairo_t* cr, const std::string& name, double x0, double x1, double horizon) {
  double width = x1 - x0;
  if (name == "parlor") {
    // A row of machines along the back wall under a string of little gold lamps.
    Scatter s{3};
    // The bound lets the last machine reach up to 52 px past x1, so the row runs off the edge
    // instead of leaving a gap; the clip set in Scene cuts it.
    for (double x = x0 + 14; x + 70 < x1 + 40; x += 96) {
      RoundedRect(cr, x, 120, x + 82, horizon - 30, 10);
      SetColour(cr, Washed(Colour{0.86, 0.82, 0.88}));
      cairo_fill(cr);
      cairo_arc(cr, x + 41, 200, 30, 0, 2 * M_PI);
      SetColour(cr, Washed(Colour{0.30, 0.50, 0.78}));
      cairo_fill(cr);
      SetColour(cr, Colour{1.0, 0.96, 0.80}, 0.9);
      for (int i = 0; i < 6; ++i) {
        // Offsets of up to 18 each way put a dot's centre at most 25.5 from the middle; with its
        // radius of 3.5 it reaches 29, still inside the window of radius 30.
        cairo_arc(cr, x + 41 + s.Next(-18, 18), 200 + s.Next(-18, 18), 3.5, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      SetColour(cr, Washed(Colour{0.95, 0.35, 0.45}));
      cairo_rectangle(cr, x + 12, 250, 58, 14);
      cairo_fill(cr);
      SetColour(cr, Washed(Colour{0.62, 0.60, 0.66}));
      cairo_rectangle(cr, x + 8, horizon - 110, 66, 26);
      cairo_fill(cr);
    }
    SetColour(cr, Colour{1.0, 0.86, 0.40});
    for (double x = x0 + 18; x < x1; x += 36) {
      cairo_arc(cr, x, 96, 7, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else if (name == "track") {
    // The white inner rail with its posts, the grandstand's roof far off.
    SetColour(cr, Washed(Colour{0.60, 0.66, 0.70}));
    cairo_rectangle(cr, x0, horizon - 70, width, 40);
    cairo_fill(cr);
    SetColour(cr, Colour{1, 1, 1});
    cairo_rectangle(cr, x0, horizon + 40, width, 12);
    cairo_fill(cr);
    for (double x = x0 + 30; x < x1; x += 90) {
      cairo_rectangle(cr, x, horizon + 40, 8, 50);
      cairo_fill(cr);
    }
  } else if (name == "izakaya") {
    // An indigo noren across the top and the wooden counter's edge.
    SetColour(cr, Washed(Colour{0.16, 0.20, 0.42}, 0.1));
    cairo_rectangle(cr, x0, kInnerTop, width, 110);
    cairo_fill(cr);
    SetColour(cr, Washed(Colour{0.86, 0.62, 0.38}));
    // The strips start 30 px below the top, so the cloth hangs from one unbroken band. Their
    // colour is the scene's own middle tone, which makes them read as slits.
    for (double x = x0 + 110; x < x1; x += 110) {
      cairo_rectangle(cr, x, kInnerTop + 30, 6, 80);
      cairo_fill(cr);
    }
    // Menu slips on the wall, and the counter's edge.
    for (double x = std::max(x0 + 30, 300.0); x + 30 < x1; x += 52) {
      // The slips start at x 300 or further right, beyond the disc's edge at 266. The colour is
      // set anew for every slip because the marks below change it.
      SetColour(cr, Colour{0.98, 0.95, 0.86});
      cairo_rectangle(cr, x, 170, 34, 130);
      cairo_fill(cr);
      SetColour(cr, kInk, 0.55);
      // Gives five marks, at y 184, 206, 228, 250 and 272; the last ends at 284, within the slip's
      // end at 300.
      for (double y = 184; y < 280; y += 22) {
        cairo_rectangle(cr, x + 12, y, 10, 12);
        cairo_fill(cr);
      }
    }
    SetColour(cr, Washed(Colour{0.70, 0.48, 0.28}));
    cairo_rectangle(cr, x0, horizon, width, 24);
    cairo_fill(cr);
  } else if (name == "room") {
    // A shoji window on the wall and the skirting board.
    double sx0 = std::max(x0 + 40, 320.0), sx1 = x1 - 40;
    // In a narrow scene little or nothing is left between the disc and the right margin, and sx1 -
    // sx0 can even be negative; the window is then left out.
    if (sx1 - sx0 > 120) {
      SetColour(cr, Colour{0.99, 0.97, 0.90});
      cairo_rectangle(cr, sx0, 110, sx1 - sx0, 300);
      cairo_fill(cr);
      SetColour(cr, Washed(Colour{0.62, 0.46, 0.30}));
      cairo_set_line_width(cr, 9);
      cairo_rectangle(cr, sx0, 110, sx1 - sx0, 300);
      cairo_stroke(cr);
      cairo_set_line_width(cr, 4);
      // Two uprights make three columns and three crossbars make four rows of 75 px. They form one
      // path, stroked once after both loops.
      for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, sx0 + (sx1 - sx0) * i / 3, 110);
        cairo_line_to(cr, sx0 + (sx1 - sx0) * i / 3, 410);
      }
      for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, sx0, 110 + 75 * i);
        cairo_line_to(cr, sx1, 110 + 75 * i);
      }
      cairo_stroke(cr);
    }
    SetColour(cr, Washed(Colour{0.58, 0.42, 0.26}));
    cairo_rectangle(cr, x0, horizon - 14, width, 14);
    cairo_fill(cr);
    SetColour(cr, Washed(Colour{0.50, 0.54, 0.30}), 0.7);
    cairo_set_line_width(cr, 5);
    for (double y = horizon + 70; y < kInnerBottom; y += 90) {
      cairo_move_to(cr, x0, y);
      cairo_line_to(cr, x1, y);
    }
    cairo_stroke(cr);
  } else if (name == "office") {
    // A window of four panes on the wall.
    double wx0 = std::max(x0 + 40, 300.0), wx1 = x1 - 40;
    // As in the room, the window is dropped when the space beside the disc is too narrow for it.
    if (wx1 - wx0 > 120) {
      SetColour(cr, Washed(Colour{0.66, 0.84, 0.98}));
      cairo_rectangle(cr, wx0, 90, wx1 - wx0, 280);
      cairo_fill(cr);
      SetColour(cr, Washed(Colour{0.55, 0.58, 0.62}));
      cairo_set_line_width(cr, 10);
      cairo_rectangle(cr, wx0, 90, wx1 - wx0, 280);
      // The crossbars are added to the same path as the frame, so one stroke draws both at equal
      // width; x is the window's middle and y 230 is halfway between 90 and 370.
      cairo_move_to(cr, (wx0 + wx1) / 2, 90);
      cairo_line_to(cr, (wx0 + wx1) / 2, 370);
      cairo_move_to(cr, wx0, 230);
      cairo_line_to(cr, wx1, 230);
      cairo_stroke(cr);
    }
  } else if (name == "night" || name == "street") {
    // Mixing x0 into the seed gives the two halves of a split card different skies; at x0 = 22 the
    // seed is 29. The street gets fewer stars, and its houses are drawn over them afterwards.
    Stars(cr, x0, x1, horizon - 120, 7 + static_cast<uint32_t>(x0), name == "night" ? 26 : 14);
    if (name == "street") {
      Scatter s{99};
      // The step is the house's random width, added at the end of the body. It is at least 70, so
      // the loop ends; the last house may pass x1 and is clipped.
      for (double x = x0; x < x1;) {
        double w = s.Next(70, 120), h = s.Next(120, 260);
        SetColour(cr, Washed(Colour{0.14, 0.14, 0.26}, 0.1));
        // The house is drawn 8 px narrower than its plot, which leaves a gap to the next one.
        cairo_rectangle(cr, x, horizon - h, w - 8, h);
        cairo_fill(cr);
        SetColour(cr, Colour{1.0, 0.86, 0.46}, 0.8);
        for (double wy = horizon - h + 20; wy < horizon - 30; wy += 40) {
          // The bound keeps the 14 px windows off the right wall: a plot 70 wide gets one column,
          // at 12, and one 120 wide gets three, at 12, 42 and 72.
          for (double wx = x + 12; wx < x + w - 30; wx += 30) {
            // About 55 in 100 windows are lit. A number is drawn for dark ones as well, so
            // changing the window grid also changes the houses that follow.
            if (s.Next(0, 1) < 0.55) {
              cairo_rectangle(cr, wx, wy, 14, 18);
              cairo_fill(cr);
            }
          }
        }
        x += w;
      }
    }
  } else if (name == "snow") {
    Scatter s{31};
    SetColour(cr, Colour{1, 1, 1}, 0.95);
    for (int i = 0; i < 40; ++i) {
      double x = s.Next(x0, x1), y = s.Next(kInnerTop, horizon), r = s.Next(4, 9);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else if (name == "mahjong") {
    // Lamplight falling on the green table.
    cairo_pattern_t* p = cairo_pattern_create_radial((x0 + x1) / 2, horizon + 120, 20, (x0 + x1) / 2, horizon + 120, 360);
    cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.95, 0.70, 0.35);
    // The same colour with alpha 0 lets the light fade out without an edge, and beyond the outer
    // radius nothing is added.
    cairo_pattern_add_color_stop_rgba(p, 1, 1.0, 0.95, 0.70, 0.0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x0, horizon, width, kInnerBottom - horizon);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Painted after the light so that the table's edge keeps its own colour.
    SetColour(cr, Washed(Colour{0.42, 0.26, 0.14}));
    cairo_rectangle(cr, x0, horizon, width, 18);
    cairo_fill(cr);
  } else if (name == "bedroom") {
    SetColour(cr, Washed(Colour{0.55, 0.62, 0.86}));
    double wx0 = std::max(x0 + 40, 320.0);
    // Left out when 100 px or less remain between the disc and the right margin.
    if (x1 - 40 - wx0 > 100) {
      cairo_rectangle(cr, wx0, 110, x1 - 40 - wx0, 200);
      cairo_fill(cr);
      Stars(cr, wx0 + 10, x1 - 50, 300, 5, 6);
    }
  } else if (name == "train") {
    // Dark windows of a night train, the rail of hand straps above.
    SetColour(cr, Washed(Colour{0.16, 0.20, 0.34}, 0.1));
    // A window is 160 wide but needs only 120 before x1, so the last can be cut off by up to 40 px
    // at the edge.
    for (double x = x0 + 20; x + 120 < x1; x += 190) {
      RoundedRect(cr, x, 170, x + 160, 400, 14);
      cairo_fill(cr);
    }
    SetColour(cr, Washed(Colour{0.55, 0.55, 0.52}));
    cairo_rectangle(cr, x0, 80, width, 10);
    cairo_fill(cr);
    cairo_set_line_width(cr, 6);
    for (double x = x0 + 60; x < x1; x += 120) {
      cairo_move_to(cr, x, 90);
      cairo_line_to(cr, x, 130);
      // Stroking here empties the path; otherwise the arc below would be joined to the strap's end
      // by an extra line.
      cairo_stroke(cr);
      cairo_arc(cr, x, 145, 15, 0, 2 * M_PI);
      cairo_stroke(cr);
    }
  } else if (name == "dusk" || name == "dawn") {
    SetColour(cr, name == "dusk" ? Colour{0.98, 0.52, 0.28} : Colour{1.0, 0.78, 0.40}, 0.9);
    // From 180 to 360 degrees is the upper half with y pointing down, so half a sun sits on the
    // horizon.
    cairo_arc(cr, (x0 + x1) / 2, horizon, 70, M_PI, 2 * M_PI);
    cairo_fill(cr);
  } else if (name == "rain") {
    Scatter s{17};
    SetColour(cr, Colour{0.88, 0.92, 0.98}, 0.8);
    cairo_set_line_width(cr, 4);
    for (int i = 0; i < 36; ++i) {
      double x = s.Next(x0, x1), y = s.Next(kInnerTop, horizon);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x - 10, y + 40);
    }
    // All drops are stroked as one path, so where they cross, the 0.8 alpha is not laid on twice.
    cairo_stroke(cr);
  } else if (name == "park") {
    SetColour(cr, Washed(Colour{0.84, 0.74, 0.56}));
    // The path is 30% of the scene's width at the horizon and the full width at the bottom, which
    // gives it depth.
    cairo_move_to(cr, x0 + width * 0.35, horizon);
    cairo_line_to(cr, x0 + width * 0.65, horizon);
    cairo_line_to(cr, x1, kInnerBottom);
    cairo_line_to(cr, x0, kInnerBottom);
    cairo_close_path(cr);
    cairo_fill(cr);
  } else if (name == "day" || name == "shrine") {
    SetColour(cr, Colour{1, 1, 1}, 0.85);
    // Each cloud is three overlapping circles filled in one go, so the 0.85 alpha stays even where
    // they overlap.
    for (double cx : {x0 + width * 0.3, x0 + width * 0.75}) {
      cairo_arc(cr, cx, 230, 34, 0, 2 * M_PI);
      cairo_arc(cr, cx + 40, 220, 42, 0, 2 * M_PI);
      cairo_arc(cr, cx + 84, 232, 30, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
}

// The clip lets SceneDetails draw past x0 and x1 without spilling into the other half of a split
// card. It narrows the clip PaintCard has already set, and the restore brings that one back.
void Scene(cairo_t* cr, const std::string& name, double x0, double x1) {
  const SceneLook& look = Look(name);
  cairo_save(cr);
  cairo_rectangle(cr, x0, kInnerTop, x1 - x0, kInnerBottom - kInnerTop);
  cairo_clip(cr);
  Gradient(cr, x0, x1, kInnerTop, look.horizon, look.top, look.middle);
  Gradient(cr, x0, x1, look.horizon, kInnerBottom, look.groundTop, look.groundBottom);
  // Passes the name as given, not look.name, so an unknown scene gets the paper gradients and no
  // details.
  SceneDetails(cr, name, x0, x1, look.horizon);
  cairo_restore(cr);
}

// The caller owns the layout and must release it with g_object_unref.
PangoLayout* EmojiLayout(cairo_t* cr, const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Color Emoji");
  // A fixed layout size; DrawEmoji scales from the measured ink, so this number does not set the
  // drawn size.
  pango_font_description_set_absolute_size(font, 128 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the description, so it can be freed at once.
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// Draws an emoji with the centre of its ink at (x, y) and its ink `size` high.
void DrawEmoji(cairo_t* cr, const std::string& text, double x, double y, double size, bool flip, double rotate,
               double alpha) {
  PangoLayout* layout = EmojiLayout(cr, text);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  double iw = ink.width / double(PANGO_SCALE), ih = ink.height / double(PANGO_SCALE);
  // Text without ink, such as an empty string, draws nothing; this also keeps the division below
  // away from zero.
  if (iw > 0 && ih > 0) {
    // It is the longer side of the ink that becomes size: ink of 150 by 120 at size 300 gives k =
    // 2 and a picture of 300 by 240.
    double k = size / std::max(iw, ih);
    cairo_save(cr);
    // The emoji is first drawn into a group at full strength and then faded as a whole, so
    // overlapping glyphs do not show through each other.
    if (alpha < 1) cairo_push_group(cr);
    // The steps act on the drawing in reverse order: the last translate brings the ink's centre to
    // the origin, then come scale and mirroring, then rotation, then the move to (x, y). So the
    // emoji turns and flips about its own centre. Rotation is in degrees, clockwise when positive.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotate * M_PI / 180);
    cairo_scale(cr, flip ? -k : k, k);
    cairo_translate(cr, -(ink.x / double(PANGO_SCALE) + iw / 2), -(ink.y / double(PANGO_SCALE) + ih / 2));
    pango_cairo_show_layout(cr, layout);
    if (alpha < 1) {
      // Popping the group also undoes the transforms made since the push, so the paint below works
      // in card coordinates.
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }
  g_object_unref(layout);
}

// Scales a unit circle to a flat ellipse. At size 200 it reaches 84 px to each side and 14 px up
// and down, with its centre 4 px above bottom.
void GroundShadow(cairo_t* cr, double x, double bottom, double size) {
  cairo_save(cr);
  cairo_translate(cr, x, bottom - size * 0.02);
  cairo_scale(cr, size * 0.42, size * 0.07);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.18, 0.12, 0.08, 0.32);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.18, 0.12, 0.08, 0.0);
  // Set while the scale is in force, because cairo fixes a pattern to the matrix of that moment;
  // this flattens the gradient along with the circle.
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// The contents of a bubble in one row, as large as the bubble allows.
void BubbleContents(cairo_t* cr, const Element& e) {
  size_t n = e.emoji.size();
  // An empty bubble is fine, and n is at least 1 for the division and for the unsigned n - 1
  // below.
  if (n == 0) return;
  // Height or shared width sets the limit. For a bubble of 300 by 200 with two emoji it is
  // min(116, 108) = 108; the step is then 118.8 and the first centre lies 59.4 left of the middle.
  double size = std::min(e.h * 0.58, e.w * 0.72 / n);
  double step = size * 1.1;
  double x = e.x - step * (n - 1) / 2;
  for (const std::string& text : e.emoji) {
    DrawEmoji(cr, text, x, e.y, size, false, 0, 1.0);
    x += step;
  }
}

// Outline and fill of a shape made of several parts: all parts stroked wide first, then all filled,
// so only the outer edge keeps its line.
template <typename Parts>
void OutlinedShape(cairo_t* cr, Parts parts) {
  cairo_set_line_width(cr, 10);
  SetColour(cr, kInk);
  // The stroke uses up the path, so parts runs twice and must only add to the path, giving the
  // same shape both times. The fill then hides the inner half of the 10 px line and leaves 5 px
  // outside.
  parts();
  cairo_stroke(cr);
  SetColour(cr, Colour{1.0, 0.99, 0.96});
  parts();
  cairo_fill(cr);
}

void Thought(cairo_t* cr, const Element& e) {
  // Little puffs leading from the thinker to the cloud.
  for (int i = 0; i < 3; ++i) {
    // The puffs sit at 0.25, 0.47 and 0.69 of the way from (tx, ty) to the cloud's centre, with
    // radii 9, 15 and 21. The cloud is drawn after them and covers any that reach into it.
    double t = 0.25 + 0.22 * i;
    double px = e.tx + (e.x - e.tx) * t, py = e.ty + (e.y - e.ty) * t;
    double r = 9 + 6 * i;
    OutlinedShape(cr, [&] { cairo_new_sub_path(cr); cairo_arc(cr, px, py, r, 0, 2 * M_PI); });
  }
  OutlinedShape(cr, [&] {
    const int puffs = 9;
    double r = std::min(e.w, e.h) * 0.26;
    for (int i = 0; i < puffs; ++i) {
      double a = 2 * M_PI * i / puffs;
      cairo_new_sub_path(cr);
      // Puff centres lie on an ellipse pulled in by 0.8 r, so the cloud slightly exceeds its box:
      // at 300 by 200, r is 52 and the first puff reaches 108.4 + 52 = 160.4 from the centre
      // instead of 150.
      cairo_arc(cr, e.x + std::cos(a) * (e.w / 2 - r * 0.8), e.y + std::sin(a) * (e.h / 2 - r * 0.8), r, 0, 2 * M_PI);
    }
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, e.x, e.y);
    // This ellipse fills the middle that the ring of puffs leaves open.
    cairo_scale(cr, e.w / 2 - r * 0.5, e.h / 2 - r * 0.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its stretched shape after the restore, but the pen is round again; stroking
    // under the scale would distort the line.
    cairo_restore(cr);
  });
  BubbleContents(cr, e);
}

void Speech(cairo_t* cr, const Element& e) {
  OutlinedShape(cr, [&] {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, e.x, e.y);
    cairo_scale(cr, e.w / 2, e.h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    // The tail: a narrow wedge from inside the bubble to the speaker.
    double dx = e.tx - e.x, dy = e.ty - e.y, length = std::hypot(dx, dy);
    // A target on the bubble's own centre gives no direction, so the tail is left out and nothing
    // is divided by zero.
    if (length > 1) {
      double nx = -dy / length * e.h * 0.16, ny = dx / length * e.h * 0.16;
      double bx = e.x + dx * 0.3, by = e.y + dy * 0.3;
      cairo_new_sub_path(cr);
      cairo_move_to(cr, bx + nx, by + ny);
      cairo_line_to(cr, e.tx, e.ty);
      cairo_line_to(cr, bx - nx, by - ny);
      cairo_close_path(cr);
    }
  });
  BubbleContents(cr, e);
}

// Speed lines trailing behind something that moves towards (tx, ty).
void Motion(cairo_t* cr, const Element& e) {
  double dx = e.tx - e.x, dy = e.ty - e.y, length = std::hypot(dx, dy);
  // Without a direction there is nothing to draw, and the division below would fail.
  if (length < 1) return;
  dx /= length;
  dy /= length;
  SetColour(cr, kInk, 0.55);
  cairo_set_line_width(cr, 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Five parallel lines, set apart by a fifth of e.h along the normal (-dy, dx). The target gives
  // only the direction; its distance has no effect on the length.
  for (int i = -2; i <= 2; ++i) {
    double ox = e.x - dy * i * e.h / 5, oy = e.y + dx * i * e.h / 5;
    // For i = -1 the remainder is -1, which still counts as true, so both odd lines are the short
    // ones.
    double len = e.w * (i % 2 ? 0.7 : 1.0);
    cairo_move_to(cr, ox - dx * len / 2, oy - dy * len / 2);
    cairo_line_to(cr, ox + dx * len / 2, oy + dy * len / 2);
  }
  cairo_stroke(cr);
  // The cap is put back because later elements draw with the same context.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Silver balls packed in rows inside the ellipse, each shaded as a small polished sphere.
void Balls(cairo_t* cr, const Element& e) {
  // Seven radii to the shorter side, held between 12 and 22: 105 px gives 15, while anything under
  // 84 gives 12 and over 154 gives 22.
  double r = std::clamp(std::min(e.w, e.h) / 7, 12.0, 22.0);
  // Less than a full diameter, so a row settles into the hollows of the one below.
  double rowStep = r * 1.75;
  int row = 0;
  // Rows are stacked from the bottom up, so any space left over is at the top.
  for (double y = e.y + e.h / 2 - r; y > e.y - e.h / 2 + r * 0.5; y -= rowStep, ++row) {
    double dy = (y - e.y) / (e.h / 2);
    // Half the ellipse's width at this height; the max keeps rounding from taking the root of a
    // negative number.
    double half = e.w / 2 * std::sqrt(std::max(0.0, 1 - dy * dy));
    // Every second row moves by one radius, which puts its balls over the gaps.
    double offset = (row % 2) ? r : 0;
    for (double x = e.x - half + r + offset; x <= e.x + half - r; x += r * 2) {
      // The inner circle is moved up and to the left, which places the highlight there.
      cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
      cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 1.0, 1.0);
      cairo_pattern_add_color_stop_rgb(p, 0.45, 0.78, 0.80, 0.84);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.42, 0.44, 0.50);
      cairo_set_source(cr, p);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      // Keeps the circle so that the outline below can use it.
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(p);
      SetColour(cr, Colour{0.30, 0.31, 0.36});
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
}

// Uses e.w as the radius, not the full width, and ignores e.h. Alpha reaches 0 at the radius, so
// the circle shows no edge.
void Glow(cairo_t* cr, const Element& e) {
  cairo_pattern_t* p = cairo_pattern_create_radial(e.x, e.y, 0, e.x, e.y, e.w);
  cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 1.0, 0.80, 1.0);
  cairo_pattern_add_color_stop_rgba(p, 0.18, 0.85, 1.0, 0.35, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.60, 0.95, 0.20, 0.0);
  cairo_set_source(cr, p);
  cairo_arc(cr, e.x, e.y, e.w, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Shoulders and chest for a face emoji: the face of size s centred at (x, y) sits on a neck at
// y + 0.36 s and the body reaches y + 1.3 s. Drawn before the face so that the chin overlaps it.
void Body(cairo_t* cr, const Element& e) {
  struct Clothes {
    const char* style;
    Colour cloth, inner;
    bool tie, apron;
  };
  static const Clothes kClothes[] = {
      {"suit", {0.22, 0.27, 0.42}, {0.98, 0.98, 0.96}, true, false},
      {"shirt", {0.96, 0.96, 0.93}, {0.96, 0.96, 0.93}, true, false},
      {"apron", {0.86, 0.42, 0.50}, {0.98, 0.92, 0.86}, false, true},
      {"jacket", {0.55, 0.40, 0.28}, {0.93, 0.86, 0.66}, false, false},
      {"happi", {0.18, 0.26, 0.55}, {0.98, 0.96, 0.90}, false, false},
      {"pyjama", {0.58, 0.72, 0.90}, {0.58, 0.72, 0.90}, false, false},
  };
  // An empty or unknown style falls back to the first row, the suit.
  const Clothes* c = &kClothes[0];
  for (const Clothes& k : kClothes) {
    if (e.style == k.style) c = &k;
  }
  // With s = 200 and the face at y = 400 the body runs from 472 to 660. All measures below are
  // fractions of s, so it scales with the face.
  double s = e.size, x = e.x, top = e.y + 0.36 * s, bottom = e.y + 1.3 * s;
  // Drawn before the torso, which then covers the upper part of the shadow.
  if (e.shadow) GroundShadow(cr, x, bottom + 0.02 * s, s * 1.3);
  auto torso = [&] {
    cairo_move_to(cr, x - 0.16 * s, top);
    cairo_curve_to(cr, x - 0.40 * s, top + 0.02 * s, x - 0.62 * s, top + 0.10 * s, x - 0.66 * s, top + 0.40 * s);
    cairo_line_to(cr, x - 0.70 * s, bottom);
    cairo_line_to(cr, x + 0.70 * s, bottom);
    cairo_line_to(cr, x + 0.66 * s, top + 0.40 * s);
    cairo_curve_to(cr, x + 0.62 * s, top + 0.10 * s, x + 0.40 * s, top + 0.02 * s, x + 0.16 * s, top);
    cairo_close_path(cr);
  };
  torso();
  SetColour(cr, c->cloth);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 0.03 * s);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // The opening of the collar, and a tie or a collar band.
  cairo_move_to(cr, x - 0.17 * s, top);
  cairo_line_to(cr, x, top + 0.50 * s);
  cairo_line_to(cr, x + 0.17 * s, top);
  cairo_close_path(cr);
  // For "shirt" and "pyjama" this equals the cloth, so only the outline of the collar shows.
  SetColour(cr, c->inner);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 0.02 * s);
  cairo_stroke(cr);
  if (c->tie) {
    cairo_move_to(cr, x - 0.05 * s, top + 0.03 * s);
    // The tie starts just below the neck and ends at 0.52 s, a little past the collar's point at
    // 0.50 s.
    cairo_line_to(cr, x + 0.05 * s, top + 0.03 * s);
    cairo_line_to(cr, x + 0.07 * s, top + 0.42 * s);
    cairo_line_to(cr, x, top + 0.52 * s);
    cairo_line_to(cr, x - 0.07 * s, top + 0.42 * s);
    cairo_close_path(cr);
    SetColour(cr, Colour{0.80, 0.18, 0.16});
    cairo_fill(cr);
  }
  if (c->apron) {
    // Starts at 0.45 s, so it covers the tip of the collar opening at 0.50 s.
    RoundedRect(cr, x - 0.42 * s, top + 0.45 * s, x + 0.42 * s, bottom, 0.06 * s);
    SetColour(cr, Colour{0.99, 0.98, 0.94});
    cairo_fill(cr);
  }
  if (e.style == "happi") {
    SetColour(cr, c->inner);
    cairo_set_line_width(cr, 0.07 * s);
    cairo_move_to(cr, x - 0.20 * s, top);
    // The bands lean inwards from 0.20 s to 0.02 s off the middle; being 0.07 s wide, they overlap
    // at the hem.
    cairo_line_to(cr, x - 0.02 * s, bottom);
    cairo_move_to(cr, x + 0.20 * s, top);
    cairo_line_to(cr, x + 0.02 * s, bottom);
    cairo_stroke(cr);
  }
}

// A shop sign: a dark board with neon lettering in a heavy Gothic, centred at (x, y).
void Sign(cairo_t* cr, const Element& e) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("IPAGothic");
  pango_font_description_set_absolute_size(font, e.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, e.text.c_str(), -1);
  PangoRectangle ink;
  // The ink box is relative to the layout's origin and may start away from it, so its x and y are
  // needed for centring as well as its size.
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  double pad = e.size * 0.28;
  RoundedRect(cr, e.x - ink.width / 2.0 - pad, e.y - ink.height / 2.0 - pad, e.x + ink.width / 2.0 + pad,
              e.y + ink.height / 2.0 + pad, pad * 0.8);
  SetColour(cr, Colour{0.12, 0.08, 0.20});
  cairo_fill_preserve(cr);
  SetColour(cr, Colour{1.0, 0.80, 0.30});
  cairo_set_line_width(cr, e.size * 0.06);
  cairo_stroke(cr);
  // Taking off the ink's offset and half its size puts the middle of the visible letters, not of
  // the layout box, on (e.x, e.y).
  cairo_move_to(cr, e.x - ink.x - ink.width / 2.0, e.y - ink.y - ink.height / 2.0);
  // The letters are added as a path, since plain text drawing could not be stroked for the neon
  // effect.
  pango_cairo_layout_path(cr, layout);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, Colour{1.0, 0.30, 0.60}, 0.45);
  cairo_set_line_width(cr, e.size * 0.22);
  cairo_stroke_preserve(cr);
  SetColour(cr, Colour{1.0, 0.45, 0.70});
  cairo_set_line_width(cr, e.size * 0.09);
  cairo_stroke_preserve(cr);
  SetColour(cr, Colour{1.0, 0.93, 0.97});
  cairo_fill(cr);
  g_object_unref(layout);
}

void DrawElement(cairo_t* cr, const Element& e) {
  switch (e.kind) {
    case Element::kEmoji:
      // The shadow lies under the lower edge of the size box; a faded emoji gets none.
      if (e.shadow && !e.fade) GroundShadow(cr, e.x, e.y + e.size / 2, e.size);
      // An emoji element must carry at least one string, and only the first is drawn.
      DrawEmoji(cr, e.emoji[0], e.x, e.y, e.size, e.flip, e.rotate, e.fade ? 0.55 : 1.0);
      break;
    case Element::kThought:
      Thought(cr, e);
      break;
    case Element::kSpeech:
      Speech(cr, e);
      break;
    case Element::kMotion:
      Motion(cr, e);
      break;
    case Element::kBalls:
      Balls(cr, e);
      break;
    case Element::kGlow:
      Glow(cr, e);
      break;
    // Draws no face; that has to be a separate emoji element later in the list.
    case Element::kBody:
      Body(cr, e);
      break;
    case Element::kSign:
      Sign(cr, e);
      break;
  }
}

// The head kana in a red disc with a light ring, lettered in Mincho made heavier by a stroke of
// its own colour so that it stays legible on the smallest card.
void KanaDisc(cairo_t* cr, const std::string& head) {
  cairo_set_source_rgba(cr, 0.10, 0.05, 0.04, 0.25);
  // A shadow as large as the disc with its ring, moved 5 right and 7 down, so a sliver of it shows
  // at the lower right.
  cairo_arc(cr, kDiscX + 5, kDiscY + 7, kDiscRadius + 8, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColour(cr, kDiscLine);
  cairo_arc(cr, kDiscX, kDiscY, kDiscRadius + 8, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColour(cr, kDisc);
  cairo_arc(cr, kDiscX, kDiscY, kDiscRadius, 0, 2 * M_PI);
  cairo_fill(cr);
  SetColour(cr, kDiscLine, 0.85);
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, kDiscX, kDiscY, kDiscRadius - 10, 0, 2 * M_PI);
  cairo_stroke(cr);

  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("IPAMincho");
  pango_font_description_set_absolute_size(font, 176 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, head.c_str(), -1);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  // Centres the kana by its ink, since kana fill their layout boxes unevenly.
  cairo_move_to(cr, kDiscX - ink.x - ink.width / 2.0, kDiscY - ink.y - ink.height / 2.0);
  pango_cairo_layout_path(cr, layout);
  SetColour(cr, kKana);
  // Adds 4.5 px on either side of each stroke of the kana. The colour is the same as the fill's,
  // so the two merge.
  cairo_set_line_width(cr, 9);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_fill_preserve(cr);
  cairo_stroke(cr);
  g_object_unref(layout);
}

}  // namespace

// Meant to be asked before painting, because Pango silently puts another font in place of a
// missing one. It loads each family and compares the name it really got, stopping at the first
// that differs; error may be null.
bool CardFontsAvailable(std::string* error) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  bool ok = true;
  for (const char* family : {"IPAMincho", "IPAGothic", "Noto Color Emoji"}) {
    PangoFontDescription* wanted = pango_font_description_from_string(family);
    pango_font_description_set_absolute_size(wanted, 40 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(map, context, wanted);
    std::string found;
    if (font) {
      PangoFontDescription* got = pango_font_describe(font);
      found = pango_font_description_get_family(got) ? pango_font_description_get_family(got) : "";
      pango_font_description_free(got);
      g_object_unref(font);
    }
    pango_font_description_free(wanted);
    // Case is ignored. If no font was loaded, found is still empty and counts as missing.
    if (g_ascii_strcasecmp(found.c_str(), family) != 0) {
      if (error) *error = std::string("the font ") + family + " is not installed (found '" + found + "')";
      ok = false;
      break;
    }
  }
  // Reached after the break too. The default font map belongs to Pango and is not released here.
  g_object_unref(context);
  return ok;
}

// The caller owns the returned surface and releases it with cairo_surface_destroy.
cairo_surface_t* PaintCard(const std::string& head, const Recipe& recipe) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kArtWidth, kArtHeight);
  cairo_t* cr = cairo_create(surface);
  SetColour(cr, kRim);
  cairo_paint(cr);

  cairo_save(cr);
  // The rounded clip holds for scenes, darkening and elements; outside it the rim painted above
  // stays visible, also at the corners.
  RoundedRect(cr, kInnerLeft, kInnerTop, kInnerRight, kInnerBottom, kCornerRadius);
  cairo_clip(cr);
  SetColour(cr, kPaper);
  cairo_paint(cr);
  if (recipe.rightScene.empty()) {
    Scene(cr, recipe.scene, kInnerLeft, kInnerRight);
  } else {
    // The halves meet in the middle, and the 8 px paper strip drawn afterwards covers the seam.
    double middle = kArtWidth / 2.0;
    Scene(cr, recipe.scene, kInnerLeft, middle);
    Scene(cr, recipe.rightScene, middle, kInnerRight);
    SetColour(cr, kPaper);
    cairo_rectangle(cr, middle - 4, kInnerTop, 8, kInnerBottom - kInnerTop);
    cairo_fill(cr);
  }
  // A soft darkening towards the edges, as of old paper.
  cairo_pattern_t* vignette = cairo_pattern_create_radial(kArtWidth / 2.0, kArtHeight / 2.0, 200, kArtWidth / 2.0,
                                                          kArtHeight / 2.0, 560);
  cairo_pattern_add_color_stop_rgba(vignette, 0, 0.35, 0.25, 0.10, 0.0);
  cairo_pattern_add_color_stop_rgba(vignette, 1, 0.35, 0.25, 0.10, 0.22);
  cairo_set_source(cr, vignette);
  // Comes before the elements, so figures keep their full colours while the scene darkens. It is
  // clear up to 200 px from the centre and reaches 0.22 at 560.
  cairo_paint(cr);
  cairo_pattern_destroy(vignette);
  for (const Element& e : recipe.elements) DrawElement(cr, e);
  // Lifts the clip, so the frame line and the disc are drawn over everything without being cut.
  cairo_restore(cr);

  SetColour(cr, kFrameLine);
  cairo_set_line_width(cr, 5);
  // Inset by half the 5 px line width, so the line lies wholly inside the inner edge.
  RoundedRect(cr, kInnerLeft + 2.5, kInnerTop + 2.5, kInnerRight - 2.5, kInnerBottom - 2.5, kCornerRadius - 2);
  cairo_stroke(cr);
  KanaDisc(cr, head);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// Averages source pixels by the area each target pixel covers, first along the rows and then down
// the columns. The source must be an image surface with 32-bit pixels and both target sizes must
// be above zero. The caller owns the result, and the source is left as it was.
cairo_surface_t* Shrink(cairo_surface_t* source, int width, int height) {
  // Pending drawing must reach the memory before the pixels are read directly.
  cairo_surface_flush(source);
  int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
  int sstride = cairo_image_surface_get_stride(source);
  const uint8_t* sdata = cairo_image_surface_get_data(source);
  // Weights of the source columns (rows) that each target column (row) covers.
  struct Span {
    int first;
    std::vector<double> weights;
  };
  auto spans = [](int from, int to) {
    std::vector<Span> out(to);
    double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
      // Going from 5 to 2 pixels the scale is 2.5: target 0 covers 0 to 2.5 with weights 0.4, 0.4,
      // 0.2, and target 1 starts at source 2 with 0.2, 0.4, 0.4. Weights add up to 1, so
      // brightness is kept.
      double a = i * scale, b = (i + 1) * scale;
      Span& s = out[i];
      s.first = static_cast<int>(std::floor(a));
      // The second test stops rounding in b from reaching past the last source pixel.
      for (int j = s.first; j < b && j < from; ++j) {
        double cover = std::min<double>(b, j + 1) - std::max<double>(a, j);
        s.weights.push_back(cover / scale);
      }
    }
    return out;
  };
  std::vector<Span> columns = spans(sw, width), rows = spans(sh, height);
  // Holds the picture at its new width but old height, as doubles, so that rounding happens only
  // once, at the end.
  std::vector<double> across(static_cast<size_t>(sh) * width * 3);
  for (int y = 0; y < sh; ++y) {
    // The stride is in bytes and may include padding, so rows are found through it and not through
    // the width.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(sdata + static_cast<size_t>(y) * sstride);
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      const Span& s = columns[x];
      for (size_t k = 0; k < s.weights.size(); ++k) {
        // A pixel is one 32-bit word with red in bits 16 to 23, then green, then blue; the top
        // byte is ignored.
        uint32_t p = row[s.first + k];
        sum[0] += ((p >> 16) & 0xFF) * s.weights[k];
        sum[1] += ((p >> 8) & 0xFF) * s.weights[k];
        sum[2] += (p & 0xFF) * s.weights[k];
      }
      std::copy(sum, sum + 3, &across[(static_cast<size_t>(y) * width + x) * 3]);
    }
  }
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  uint8_t* tdata = cairo_image_surface_get_data(target);
  int tstride = cairo_image_surface_get_stride(target);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(tdata + static_cast<size_t>(y) * tstride);
    const Span& s = rows[y];
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (size_t k = 0; k < s.weights.size(); ++k) {
        const double* p = &across[(static_cast<size_t>(s.first + k) * width + x) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += p[c] * s.weights[k];
      }
      uint32_t v = 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        // Rounds, limits to 0..255 and shifts by 16, 8 and 0 for red, green and blue. The long
        // literals match what lround returns, as clamp needs one type.
        v |= static_cast<uint32_t>(std::clamp(std::lround(sum[c]), 0L, 255L)) << (16 - 8 * c);
      }
      row[x] = v;
    }
  }
  // Tells cairo that the pixels were changed behind its back, so it does not use stale copies.
  cairo_surface_mark_dirty(target);
  return target;
}

// Makes a sheet of 5 by 11 cells, filled row by row: index 7 goes to column 2, row 1, counted from
// 0. The pictures stay the caller's, and so does the duty to release the sheet.
cairo_surface_t* BuildSheet(const std::vector<cairo_surface_t*>& pictures, int cellWidth, int cellHeight) {
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cellWidth * 5, cellHeight * 11);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Anything beyond the 55 cells is ignored.
  for (size_t i = 0; i < pictures.size() && i < 55; ++i) {
    // A null picture leaves its cell black but keeps its place, so the later ones do not move up.
    if (!pictures[i]) continue;
    cairo_surface_t* cell = Shrink(pictures[i], cellWidth, cellHeight);
    // The integer division i / 5 must happen before the cast, or the row would be a fraction.
    cairo_set_source_surface(cr, cell, double(i % 5) * cellWidth, double(i / 5) * cellHeight);
    cairo_paint(cr);
    cairo_surface_destroy(cell);
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet);
  return sheet;
}

}  // namespace cards
