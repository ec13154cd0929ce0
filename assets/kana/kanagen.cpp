// The kana-writing sheet (bitmap 298): for every head kana a row of 100 x 100 frames, one per
// sweep of its stroke table, then the finished kana; the empty writing square sits at row 0,
// column 9. Usage: kanagen STROKES.txt OUT.bmp, or kanagen STROKES.txt OUT.bmp PREVIEW_DIR to also
// write a picture per kana for checking the paths (the sheet is then written even when a path is
// wrong), or kanagen STROKES.txt --table to print the records as C++ lines for content/strokes.cpp.
//
// Each kana is rendered once in a handwriting font. Every inked pixel is given to the sweep whose
// pen path (a polyline of strokes.txt) passes nearest, or to an earlier sweep whose stroke covers
// it, so that a crossing is inked by the stroke written first. The sweep reveals the
// columns (or rows) between the first and last of its pixels. Frame i shows, inside that span, the
// writing square with the ink of sweeps 0..i; everything outside the span is magenta, so the
// animation's test pixel (top row for a horizontal sweep, left column for a vertical one) is
// magenta exactly where the sweep skips or stops. A span never holds magenta, so the frames look
// the same whether the animation copies them plainly or through the magenta key.
#include "assets/common/bmp.h"
#include "content/strokes.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kana {

enum class Direction { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

struct Point {
  double x, y;
};

// One record of the stroke table with the pen path it reveals, in pixels of the 100 x 100 cell.
struct Sweep {
  int delay;
  Direction direction;
  std::vector<Point> path;
};

struct Kana {
  int cardNumber;
  std::string text;
  std::vector<Sweep> sweeps;
};

// strokes.txt: "= cardNumber kana" opens a kana; each following line "delay DIR x,y x,y ..." is one
// sweep (DIR is LR, RL, TB or BT); "#" starts a comment.
bool ReadStrokeFile(const std::string& path, std::vector<Kana>* table, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    auto fail = [&](const char* what) {
      *error = path + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    if (first == "=") {
      Kana k;
      if (!(words >> k.cardNumber >> k.text)) return fail("expected = cardNumber kana");
      if (!table->empty() && k.cardNumber <= table->back().cardNumber) return fail("kana out of order");
      table->push_back(k);
      continue;
    }
    if (table->empty()) return fail("a sweep before the first kana");
    Sweep s;
    std::string direction;
    try {
      s.delay = std::stoi(first);
    } catch (...) {
      return fail("expected a delay");
    }
    words >> direction;
    if (direction == "LR") s.direction = Direction::LeftToRight;
    else if (direction == "RL") s.direction = Direction::RightToLeft;
    else if (direction == "TB") s.direction = Direction::TopToBottom;
    else if (direction == "BT") s.direction = Direction::BottomToTop;
    else return fail("expected LR, RL, TB or BT");
    std::string point;
    while (words >> point) {
      Point p;
      if (std::sscanf(point.c_str(), "%lf,%lf", &p.x, &p.y) != 2) return fail("expected x,y");
      s.path.push_back(p);
    }
    if (s.path.size() < 2) return fail("a sweep needs a path of two points or more");
    // The pen must travel the way the sweep reveals its ink.
    double along = s.direction == Direction::LeftToRight   ? s.path.back().x - s.path.front().x
                   : s.direction == Direction::RightToLeft ? s.path.front().x - s.path.back().x
                   : s.direction == Direction::TopToBottom ? s.path.back().y - s.path.front().y
                                                           : s.path.front().y - s.path.back().y;
    if (along <= 0) return fail("the path runs against its sweep");
    table->back().sweeps.push_back(s);
  }
  return true;
}

// The game's constant stroke table must say what strokes.txt says, record for record.
bool MatchesGameTable(const std::vector<Kana>& table, std::string* error) {
  const StrokeRecord* record = kStrokeTable;
  for (const Kana& k : table) {
    for (size_t i = 0; i < k.sweeps.size(); ++i, ++record) {
      const Sweep& s = k.sweeps[i];
      StrokeRecord want{k.cardNumber, s.delay, 0, 0, 0, 0};
      switch (s.direction) {
        case Direction::LeftToRight: want.xStep = 1; break;
        case Direction::RightToLeft: want.xStart = 100; want.xStep = -1; break;
        case Direction::TopToBottom: want.yStep = 1; break;
        case Direction::BottomToTop: want.yStart = 100; want.yStep = -1; break;
      }
      const StrokeRecord& r = *record;
      if (r.cardNumber != want.cardNumber || r.delay != want.delay || r.xStart != want.xStart ||
          r.yStart != want.yStart || r.xStep != want.xStep || r.yStep != want.yStep) {
        *error = "content/strokes.cpp differs from strokes.txt at " + k.text + " sweep " + std::to_string(i + 1);
        return false;
      }
    }
  }
  if (record->cardNumber != 0) {
    *error = "content/strokes.cpp has records that strokes.txt does not";
    return false;
  }
  return true;
}

}  // namespace kana

namespace {

constexpr int kCell = kKanaCellSize;
constexpr int kColumns = 10;
constexpr int kRows = 51;
// A handwriting font with the brush-like stroke ends of a school copybook.
constexpr const char* kFontFamily = "Klee One";
constexpr const char* kFontDescription = "Klee One SemiBold";
constexpr double kFontPixels = 84.0;
// Half widths of the band in which an earlier sweep keeps the ink, in pixels.
constexpr double kMinBand = 2.5;
constexpr double kMaxBand = 6.0;

struct Color {
  double r, g, b;
};

constexpr Color kPaper{1.0, 1.0, 1.0};
constexpr Color kFrame{0.55, 0.20, 0.14};
constexpr Color kGuide{0.93, 0.66, 0.62};
constexpr Color kInk{0.07, 0.06, 0.06};

// One cell of straight RGB colour plus, per pixel, whether it is magenta (not revealed).
struct Cell {
  std::vector<Color> rgb = std::vector<Color>(kCell * kCell, kPaper);
  std::vector<bool> hidden = std::vector<bool>(kCell * kCell, false);
};

// The writing square: white paper, a two-pixel frame and a dashed cross through the middle.
Cell WritingSquare() {
  Cell cell;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      Color& c = cell.rgb[y * kCell + x];
      bool frame = x < 2 || y < 2 || x >= kCell - 2 || y >= kCell - 2;
      bool dash = (x == 50 && y % 7 < 4) || (y == 50 && x % 7 < 4);
      c = frame ? kFrame : dash ? kGuide : kPaper;
    }
  }
  return cell;
}

bool CheckFont(PangoContext* context, std::string* error) {
  PangoFontDescription* description = pango_font_description_from_string(kFontDescription);
  PangoFont* font = pango_context_load_font(context, description);
  bool ok = false;
  if (font) {
    PangoFontDescription* matched = pango_font_describe(font);
    const char* family = pango_font_description_get_family(matched);
    ok = family && std::strcmp(family, kFontFamily) == 0;
    if (!ok) *error = std::string("the font Klee One is not installed (fontconfig gave ") + (family ? family : "nothing") + ")";
    pango_font_description_free(matched);
    g_object_unref(font);
  } else {
    *error = "no font could be loaded";
  }
  pango_font_description_free(description);
  return ok;
}

// Coverage 0..1 of the kana, its ink centred in the cell.
std::vector<double> RenderKana(const std::string& kana) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kCell, kCell);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string(kFontDescription);
  pango_font_description_set_absolute_size(description, kFontPixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, kana.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  double cx = (ink.x + ink.width / 2.0) / PANGO_SCALE;
  double cy = (ink.y + ink.height / 2.0) / PANGO_SCALE;
  cairo_move_to(cr, std::round(kCell / 2.0 - cx), std::round(kCell / 2.0 - cy));
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  std::vector<double> coverage(kCell * kCell);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) coverage[y * kCell + x] = data[y * stride + x] / 255.0;
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return coverage;
}

double SegmentDistance(double px, double py, const kana::Point& a, const kana::Point& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

double PathDistance(double px, double py, const std::vector<kana::Point>& path) {
  if (path.size() == 1) return SegmentDistance(px, py, path[0], path[0]);
  double best = 1e9;
  for (size_t i = 1; i < path.size(); ++i) best = std::min(best, SegmentDistance(px, py, path[i - 1], path[i]));
  return best;
}

// Sweep index of every inked pixel, -1 for paper. A pixel goes to the nearest pen path, except
// where the band of an earlier sweep covers it: there the earlier sweep wins, so that a crossing is
// inked by the stroke written first and no later stroke shows through it. A sweep's band is as
// wide as most of its own nearest pixels lie from its path.
std::vector<int> AssignInk(const std::vector<double>& coverage, const kana::Kana& k) {
  const size_t sweeps = k.sweeps.size();
  std::vector<std::vector<double>> distance(kCell * kCell);
  std::vector<int> owner(kCell * kCell, -1);
  std::vector<std::vector<double>> nearestOf(sweeps);
  for (int i = 0; i < kCell * kCell; ++i) {
    if (coverage[i] <= 0) continue;
    for (const kana::Sweep& s : k.sweeps) distance[i].push_back(PathDistance(i % kCell + 0.5, i / kCell + 0.5, s.path));
    owner[i] = static_cast<int>(std::min_element(distance[i].begin(), distance[i].end()) - distance[i].begin());
    nearestOf[owner[i]].push_back(distance[i][owner[i]]);
  }
  std::vector<double> band(sweeps, kMinBand);
  for (size_t s = 0; s < sweeps; ++s) {
    std::vector<double>& d = nearestOf[s];
    if (d.empty()) continue;
    std::sort(d.begin(), d.end());
    band[s] = std::clamp(d[d.size() * 17 / 20], kMinBand, kMaxBand);
  }
  for (int i = 0; i < kCell * kCell; ++i) {
    if (owner[i] < 0) continue;
    for (int s = 0; s < owner[i]; ++s) {
      if (distance[i][s] <= band[s]) {
        owner[i] = s;
        break;
      }
    }
  }
  return owner;
}

Color Mix(const Color& under, const Color& ink, double a) {
  return Color{under.r + (ink.r - under.r) * a, under.g + (ink.g - under.g) * a, under.b + (ink.b - under.b) * a};
}

// The square with the ink of the sweeps up to and including last (all of it for last = count).
Cell Written(const Cell& square, const std::vector<double>& coverage, const std::vector<int>& owner, int last) {
  Cell cell = square;
  for (int i = 0; i < kCell * kCell; ++i) {
    if (owner[i] >= 0 && owner[i] <= last) cell.rgb[i] = Mix(square.rgb[i], kInk, coverage[i]);
  }
  return cell;
}

struct Span {
  int first = kCell, last = -1;
};

Span SweepSpan(const std::vector<int>& owner, int sweep, bool horizontal) {
  Span span;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      if (owner[y * kCell + x] != sweep) continue;
      int p = horizontal ? x : y;
      span.first = std::min(span.first, p);
      span.last = std::max(span.last, p);
    }
  }
  return span;
}

void PutCell(cairo_surface_t* sheet, int column, int row, const Cell& cell) {
  unsigned char* data = cairo_image_surface_get_data(sheet);
  int stride = cairo_image_surface_get_stride(sheet);
  for (int y = 0; y < kCell; ++y) {
    uint32_t* line = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(row * kCell + y) * stride) + column * kCell;
    for (int x = 0; x < kCell; ++x) {
      const Color& c = cell.rgb[y * kCell + x];
      auto level = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      line[x] = cell.hidden[y * kCell + x] ? 0u : 0xFF000000u | level(c.r) << 16 | level(c.g) << 8 | level(c.b);
    }
  }
}

// A picture of one kana for checking the pen paths by eye: the glyph three times enlarged, each
// sweep's ink in its own colour, the paths drawn over it, a grid every 10 pixels.
void WritePreview(const std::string& path, const std::vector<double>& coverage, const std::vector<int>& owner,
                  const kana::Kana& k) {
  const int scale = 4;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCell * scale, kCell * scale);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const Color hues[] = {{0.9, 0.1, 0.1}, {0.1, 0.6, 0.1}, {0.1, 0.2, 0.9}, {0.8, 0.6, 0.0}, {0.7, 0.1, 0.8},
                        {0.0, 0.7, 0.7}, {0.5, 0.3, 0.1}, {0.4, 0.4, 0.4}, {0.9, 0.4, 0.6}};
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      double a = coverage[y * kCell + x];
      if (a <= 0) continue;
      Color c = owner[y * kCell + x] >= 0 ? hues[owner[y * kCell + x] % 9] : Color{0, 0, 0};
      Color shown = Mix(kPaper, c, 0.25 + 0.75 * a);
      cairo_set_source_rgb(cr, shown.r, shown.g, shown.b);
      cairo_rectangle(cr, x * scale, y * scale, scale, scale);
      cairo_fill(cr);
    }
  }
  cairo_set_line_width(cr, 1);
  for (int g = 0; g <= kCell; g += 10) {
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.8, g % 50 == 0 ? 0.6 : 0.25);
    cairo_move_to(cr, g * scale + 0.5, 0);
    cairo_line_to(cr, g * scale + 0.5, kCell * scale);
    cairo_move_to(cr, 0, g * scale + 0.5);
    cairo_line_to(cr, kCell * scale, g * scale + 0.5);
    cairo_stroke(cr);
  }
  cairo_set_line_width(cr, 2);
  for (size_t i = 0; i < k.sweeps.size(); ++i) {
    const Color& c = hues[i % 9];
    cairo_set_source_rgb(cr, c.r * 0.6, c.g * 0.6, c.b * 0.6);
    const auto& p = k.sweeps[i].path;
    for (size_t j = 0; j < p.size(); ++j) {
      if (j == 0) cairo_move_to(cr, p[j].x * scale, p[j].y * scale);
      else cairo_line_to(cr, p[j].x * scale, p[j].y * scale);
    }
    cairo_stroke(cr);
    if (!p.empty()) {
      char label[24];
      std::snprintf(label, sizeof label, "%zu", i + 1);
      cairo_move_to(cr, p[0].x * scale + 4, p[0].y * scale - 4);
      cairo_set_font_size(cr, 18);
      cairo_show_text(cr, label);
    }
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kanagen STROKES.txt OUT.bmp [PREVIEW_DIR]\n");
    return 2;
  }
  std::string error;
  std::vector<kana::Kana> table;
  if (!kana::ReadStrokeFile(argv[1], &table, &error)) {
    std::fprintf(stderr, "kanagen: %s\n", error.c_str());
    return 1;
  }
  if (std::strcmp(argv[2], "--table") == 0) {
    // The records as C++ lines for content/strokes.cpp.
    for (const kana::Kana& k : table) {
      std::printf("    // %s\n", k.text.c_str());
      for (const kana::Sweep& s : k.sweeps) {
        const char* fields[] = {"0, 0, 1, 0", "100, 0, -1, 0", "0, 0, 0, 1", "0, 100, 0, -1"};
        std::printf("    {%d, %d, %s},\n", k.cardNumber, s.delay, fields[static_cast<int>(s.direction)]);
      }
    }
    return 0;
  }
  std::string preview = argc > 3 ? argv[3] : "";
  bool previewOnly = !preview.empty();
  if (!previewOnly && !kana::MatchesGameTable(table, &error)) {
    std::fprintf(stderr, "kanagen: %s\n", error.c_str());
    return 1;
  }

  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCell, kRows * kCell);
  cairo_t* cr = cairo_create(sheet);
  PangoContext* context = pango_cairo_create_context(cr);
  if (!CheckFont(context, &error)) {
    std::fprintf(stderr, "kanagen: %s\n", error.c_str());
    return 1;
  }
  g_object_unref(context);
  cairo_destroy(cr);

  const Cell square = WritingSquare();
  PutCell(sheet, kEmptySquareColumn, 0, square);
  bool ok = true;
  for (const kana::Kana& k : table) {
    std::vector<double> coverage = RenderKana(k.text);
    if (k.sweeps.empty()) {
      // Previewing a kana before its paths are written shows the bare glyph on the grid.
      if (previewOnly) WritePreview(preview + "/" + std::to_string(k.cardNumber) + ".png", coverage, std::vector<int>(kCell * kCell, -1), k);
      std::fprintf(stderr, "kanagen: %s has no sweeps\n", k.text.c_str());
      ok = false;
      continue;
    }
    std::vector<int> owner = AssignInk(coverage, k);
    if (previewOnly) WritePreview(preview + "/" + std::to_string(k.cardNumber) + ".png", coverage, owner, k);
    int row = k.cardNumber - 1;
    int count = static_cast<int>(k.sweeps.size());
    if (count >= kColumns) {
      std::fprintf(stderr, "kanagen: %s has more sweeps than the sheet has frames\n", k.text.c_str());
      ok = false;
      continue;
    }
    for (int i = 0; i < count; ++i) {
      const kana::Sweep& s = k.sweeps[i];
      bool horizontal = s.direction == kana::Direction::LeftToRight || s.direction == kana::Direction::RightToLeft;
      Span span = SweepSpan(owner, i, horizontal);
      // A sweep starts one step in from its edge: the first column or row is never copied.
      if (span.last < 0 || span.first < 1) {
        std::fprintf(stderr, "kanagen: %s sweep %d %s\n", k.text.c_str(), i + 1,
                     span.last < 0 ? "reveals no ink" : "reaches the edge of the square");
        ok = false;
        continue;
      }
      Cell frame = Written(square, coverage, owner, i);
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          int p = horizontal ? x : y;
          frame.hidden[y * kCell + x] = p < span.first || p > span.last;
        }
      }
      PutCell(sheet, i, row, frame);
    }
    PutCell(sheet, count, row, Written(square, coverage, owner, count));
  }
  if (!ok && !previewOnly) return 1;

  assets::BmpOptions options;
  options.bitsPerPixel = 4;
  options.key = assets::kMagenta;
  options.fixedColors = {{255, 255, 255}, {140, 51, 36}, {237, 168, 158}, {18, 15, 15}};
  if (!assets::WriteBmp(argv[2], sheet, options, &error)) {
    std::fprintf(stderr, "kanagen: %s\n", error.c_str());
    return 1;
  }
  cairo_surface_destroy(sheet);
  return 0;
}
