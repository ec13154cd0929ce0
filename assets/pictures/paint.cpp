// Drawing helpers of the picture generator.
#include "assets/pictures/paint.h"

#include "assets/common/bmp.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pictures {

// Wraps cairo and pango in the painting steps the pictures share, from plain shapes and text to
// wood, paper and glows, and ends with writing a canvas to a bitmap. A Canvas owns a surface and
// the context drawing on it; the context is made from the surface, so surface_ has to be
// initialised first. Most helpers draw through the context, while AddGrain and MatteOverTile edit
// the surface's memory directly. All text passes through MakeLayout. The current path and colour
// are shared state: helpers may consume the one and leave the other changed.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {}

Canvas::~Canvas() {
  // Gives back the two references taken in the constructor. A pointer obtained from the canvas
  // must not be used after this unless its holder took a reference of its own.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Only adds a path; the caller fills, strokes or clips it. Cairo joins the four corner arcs with
// straight lines, which form the sides. The new sub-path prevents a line from an earlier current
// point. r should not exceed half the shorter side, or the arcs overlap.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The fill also paints and clears any path the caller had begun, so don't call this halfway
// through building a shape. The colour stays set afterwards.
void FillRect(cairo_t* cr, double x, double y, double w, double h, const Colour& c) {
  SetColour(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Pango quietly substitutes another font for a missing one, so loading alone proves nothing. The
// family actually obtained is compared with the one asked for, and the first mismatch ends the
// search and is reported.
bool FontsPresent(std::string* missing) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  bool ok = true;
  for (const char* family : {"IPAMincho", "IPAGothic", "Noto Color Emoji"}) {
    PangoFontDescription* wanted = pango_font_description_from_string(family);
    pango_font_description_set_absolute_size(wanted, 16 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(map, context, wanted);
    std::string found;
    if (font) {
      PangoFontDescription* got = pango_font_describe(font);
      // The name belongs to the description, so it is copied before that is freed. If no font
      // loads, found stays empty and counts as missing.
      if (const char* name = pango_font_description_get_family(got)) found = name;
      pango_font_description_free(got);
      g_object_unref(font);
    }
    pango_font_description_free(wanted);
    if (found != family) {
      if (missing) *missing = family;
      ok = false;
      break;
    }
  }
  // Only the context was created here. The font map is pango's shared default and must not be
  // released.
  g_object_unref(context);
  return ok;
}

namespace {

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.font.c_str());
  // An absolute size is in pixels, not points, so the lettering does not depend on a screen
  // resolution setting.
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (style.spacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The list takes over the attribute, so only the list is released below.
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.spacing * PANGO_SCALE)));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// Draws the layout with its top-left at (x, y): outline first, then the fill.
void Paint(cairo_t* cr, PangoLayout* layout, const TextStyle& style, double x, double y) {
  cairo_save(cr);
  cairo_move_to(cr, x, y);
  if (style.outline > 0) {
    pango_cairo_layout_path(cr, layout);
    SetColour(cr, style.outlineColour);
    // A stroke lies half inside the glyph, where the fill covers it. Doubling the width leaves the
    // requested outline visible: 1 becomes a 2 pixel line with 1 pixel showing.
    cairo_set_line_width(cr, style.outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Stroking cleared the path and with it the current point, which the text below needs as its
    // origin.
    cairo_move_to(cr, x, y);
  }
  if (style.gradient) {
    // The gradient spans the ink, not the line box, so both end colours appear on the glyphs
    // instead of being lost in empty space above and below.
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + ink.y, 0, y + ink.y + ink.height);
    cairo_pattern_add_color_stop_rgba(g, 0, style.fill.r, style.fill.g, style.fill.b, style.fill.a);
    cairo_pattern_add_color_stop_rgba(g, 1, style.fillBottom.r, style.fillBottom.g, style.fillBottom.b,
                                      style.fillBottom.a);
    cairo_set_source(cr, g);
    // The context keeps its own reference to the pattern, so ours can go at once.
    cairo_pattern_destroy(g);
  } else {
    SetColour(cr, style.fill);
  }
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);  // the path is not part of the saved state: leave no current point behind
  cairo_restore(cr);
}

}  // namespace

// Gives the logical size in whole pixels, which includes the empty space of the line box and may
// be taller than the ink. Either result pointer may be null.
void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double* width, double* height) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  if (width) *width = w;
  if (height) *height = h;
}

// With ink starting 6 below the layout's top and 10 high, cy = 16 puts the top at 16 - 5 - 6 = 5
// and the ink at 11..21. Since the ink decides, texts with different ink heights drawn at the same
// cy need not share a baseline.
void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // Centre the ink vertically (the fonts' line boxes carry much empty space), the advance horizontally.
  Paint(cr, layout, style, cx - logical.width / 2.0 - logical.x, cy - ink.height / 2.0 - ink.y);
  g_object_unref(layout);
}

// Each character gets a cell of height advance and is centred in it: top 36 and advance 32 give
// centres at 52, 84, 116 and 148. Every code point takes its own cell, so combined sequences would
// be split.
void DrawTextVertical(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double top,
                      double advance) {
  size_t i = 0;
  double y = top + advance / 2;
  while (i < text.size()) {
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The first byte of a UTF-8 character tells its length: よ begins with 0xE3 and takes 3 bytes.
    // The text must be valid UTF-8, or characters are cut in the wrong places.
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    std::string ch = text.substr(i, n);
    // The long-vowel mark turns upright in vertical writing.
    if (ch == "ー") ch = "｜";
    DrawTextCentred(cr, ch, style, cx, y);
    y += advance;
    i += n;
  }
}

void DrawEmoji(cairo_t* cr, const std::string& emoji, double size, double cx, double cy) {
  // The colour emoji font is a bitmap font drawn at 109 pixels; scale it to the wanted size.
  TextStyle style;
  style.font = "Noto Color Emoji";
  style.size = 100;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  double w = 0, h = 0;
  MeasureText(cr, emoji, style, &w, &h);
  // size is therefore the drawn width: an emoji measured at 125 and wanted at 44 is scaled by
  // 0.352. The fallback avoids dividing by zero when nothing has width.
  double scale = size / (w > 0 ? w : 100);
  cairo_scale(cr, scale, scale);
  PangoLayout* layout = MakeLayout(cr, emoji, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // The origin already sits at (cx, cy), so these offsets centre the glyph around zero, in units
  // before scaling.
  cairo_move_to(cr, -logical.width / 2.0 - logical.x, -ink.height / 2.0 - ink.y);
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);
  g_object_unref(layout);
  cairo_restore(cr);
}

// vertical gives the direction of the grain. Lines are worked out along and across it and mapped
// to x and y only when drawn. The seed fixes the pattern, so a repeated call with the same
// arguments paints the same board.
void Wood(cairo_t* cr, double x, double y, double w, double h, const Colour& base, bool vertical, uint32_t seed) {
  Random rng(seed);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  FillRect(cr, x, y, w, h, base);
  double length = vertical ? h : w;
  double across = vertical ? w : h;
  // About 1.2 lines per pixel across the grain: a board 181 wide gets 217 + 4 = 221.
  int lines = static_cast<int>(across * 1.2) + 4;
  for (int i = 0; i < lines; ++i) {
    // Lines may start 2 pixels outside the board, and they run up to 4 past its ends; the clip
    // trims them, so the grain reaches every edge.
    double pos = rng.Range(-2, across + 2);
    double wave = rng.Range(0.5, 3.0);
    double period = rng.Range(60, 220);
    double phase = rng.Range(0, 6.28);
    // About 70% of the lines are dark; the light ones are kept fainter, at most 0.12 opaque
    // against 0.22.
    bool dark = rng.Unit() < 0.7;
    double alpha = rng.Range(0.04, dark ? 0.22 : 0.12);
    cairo_set_source_rgba(cr, dark ? 0.18 : 1.0, dark ? 0.09 : 0.92, dark ? 0.03 : 0.75, alpha);
    cairo_set_line_width(cr, rng.Range(0.5, 1.6));
    for (double t = -4; t <= length + 4; t += 4) {
      // 6.283 is a full turn, so period is the length of one wave in pixels and wave its height.
      double off = pos + wave * std::sin(t / period * 6.283 + phase);
      double px = vertical ? x + off : x + t;
      double py = vertical ? y + t : y + off;
      if (t == -4) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
    cairo_stroke(cr);
  }
  // A few knots of darker rings.
  int knots = static_cast<int>(w * h / 30000) + (rng.Unit() < 0.5 ? 1 : 0);
  for (int k = 0; k < knots; ++k) {
    double kx = x + rng.Range(0.1, 0.9) * w, ky = y + rng.Range(0.1, 0.9) * h;
    for (int ring = 1; ring < 5; ++ring) {
      // The stretch applies only while the ring is laid down. Restoring before the stroke keeps
      // the ellipse, since the path outlives the restore, but draws it with an even line instead
      // of one three times thicker along the grain.
      cairo_save(cr);
      cairo_translate(cr, kx, ky);
      if (vertical) cairo_scale(cr, 1.0, 3.0);
      else cairo_scale(cr, 3.0, 1.0);
      cairo_arc(cr, 0, 0, ring * 1.6, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_set_source_rgba(cr, 0.2, 0.1, 0.03, 0.18);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

void Paper(cairo_t* cr, double x, double y, double w, double h, const Colour& base, uint32_t seed) {
  Random rng(seed);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  FillRect(cr, x, y, w, h, base);
  // One fibre per 60 square pixels, plus 8 so that small slips get some too: 84 x 124 gives 173 +
  // 8 = 181.
  int fibres = static_cast<int>(w * h / 60) + 8;
  for (int i = 0; i < fibres; ++i) {
    // Starting points reach 10 pixels beyond the sheet, so fibres also cross its edges; the clip
    // cuts them off.
    double fx = x + rng.Range(-10, w + 10), fy = y + rng.Range(-10, h + 10);
    double angle = rng.Range(0, 6.283), len = rng.Range(3, 14);
    bool light = rng.Unit() < 0.6;
    cairo_set_source_rgba(cr, light ? 1 : 0.55, light ? 1 : 0.48, light ? 1 : 0.35, rng.Range(0.05, 0.16));
    cairo_set_line_width(cr, rng.Range(0.4, 0.9));
    cairo_move_to(cr, fx, fy);
    // The control points swing 0.4 radians to either side of the fibre's direction, which bends it
    // into a slight S.
    cairo_curve_to(cr, fx + len * 0.3 * std::cos(angle + 0.4), fy + len * 0.3 * std::sin(angle + 0.4),
                   fx + len * 0.7 * std::cos(angle - 0.4), fy + len * 0.7 * std::sin(angle - 0.4),
                   fx + len * std::cos(angle), fy + len * std::sin(angle));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// strength scales only the opacity, not the colours. The glow fades to nothing at r, so the
// circle's edge does not show; the bright core takes the inner 12%, about 3 pixels for r = 24.
void Firefly(cairo_t* cr, double x, double y, double r, double strength) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 1.0, 0.85, 1.0 * strength);
  cairo_pattern_add_color_stop_rgba(glow, 0.12, 0.95, 1.0, 0.45, 0.95 * strength);
  cairo_pattern_add_color_stop_rgba(glow, 0.35, 0.75, 0.95, 0.25, 0.45 * strength);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.55, 0.85, 0.2, 0.0);
  cairo_set_source(cr, glow);
  // Drops any path left by the caller, which would otherwise be joined to the circle and filled
  // with the glow.
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

void Bevel(cairo_t* cr, double x, double y, double w, double h, double width, bool raised, double strength) {
  // Whichever way the light falls, the top and left edges get strength and the bottom and right
  // edges 1.4 times that: 0.3 gives 0.3 and 0.42.
  double lightA = raised ? strength : strength * 1.4, darkA = raised ? strength * 1.4 : strength;
  cairo_save(cr);
  // top and left
  cairo_set_source_rgba(cr, raised ? 1 : 0, raised ? 1 : 0, raised ? 0.95 : 0, raised ? lightA : darkA);
  // An L-shaped band along two sides. Its slanted ends at the top right and bottom left are shared
  // with the second band, so they meet in a mitre without overlapping. w and h should be at least
  // twice width.
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w - width, y + width);
  cairo_line_to(cr, x + width, y + width);
  cairo_line_to(cr, x + width, y + h - width);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  cairo_fill(cr);
  // bottom and right
  cairo_set_source_rgba(cr, raised ? 0 : 1, raised ? 0 : 1, raised ? 0 : 0.95, raised ? darkA : lightA);
  cairo_move_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_line_to(cr, x + width, y + h - width);
  cairo_line_to(cr, x + w - width, y + h - width);
  cairo_line_to(cr, x + w - width, y + width);
  cairo_line_to(cr, x + w, y);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

void AddGrain(cairo_surface_t* surface, double strength, uint32_t seed) {
  Random rng(seed);
  // Cairo must finish pending drawing before the pixels are touched directly, and must be told of
  // the change afterwards by the mark_dirty call.
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    // Rows are stride bytes apart, which may be more than four times the width.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      int a = p >> 24;
      // The colours are premultiplied by alpha, so the noise is scaled by it too and clear pixels
      // stay clear. At strength 0.02 an opaque pixel moves by at most 5 levels, equally in all
      // channels, so only its brightness changes.
      int d = static_cast<int>((rng.Unit() - 0.5) * 2 * strength * a);
      int c[3] = {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
      // A premultiplied channel may not exceed its alpha, hence the upper limit a instead of 255.
      for (int& v : c) v = std::clamp(v + d, 0, a);
      row[x] = (static_cast<uint32_t>(a) << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
    }
  }
  cairo_surface_mark_dirty(surface);
}

void Blit(cairo_t* cr, cairo_surface_t* source, double x, double y, double sx, double sy, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // Shifts the source so that its point (sx, sy) lands on (x, y); the clip then limits the copy to
  // w by h. Parts beyond the source's edge leave the target as it was.
  cairo_set_source_surface(cr, source, x - sx, y - sy);
  cairo_paint(cr);
  cairo_restore(cr);
}

// Turns soft edges into pixels that are either fully clear or fully opaque. (ox, oy) is the
// picture's corner on the background, which repeats as a tile. Both must be non-negative, because
// the remainder of a negative number would index outside it.
void MatteOverTile(cairo_surface_t* picture, cairo_surface_t* background, int ox, int oy, double threshold) {
  cairo_surface_flush(picture);
  cairo_surface_flush(background);
  int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  int stride = cairo_image_surface_get_stride(picture);
  uint8_t* data = cairo_image_surface_get_data(picture);
  int bw = cairo_image_surface_get_width(background), bh = cairo_image_surface_get_height(background);
  int bstride = cairo_image_surface_get_stride(background);
  const uint8_t* bdata = cairo_image_surface_get_data(background);
  int limit = static_cast<int>(threshold * 255);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    const uint32_t* brow = reinterpret_cast<const uint32_t*>(bdata + static_cast<size_t>((oy + y) % bh) * bstride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      int a = p >> 24;
      if (a < limit) {
        row[x] = 0;
        continue;
      }
      uint32_t b = brow[(ox + x) % bw];
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        // The colour is already multiplied by its alpha, so only the background is weighted: 100
        // at alpha 128 over 200 gives 100 + 200 x 127 / 255 = 199. The background's own alpha is
        // not read; it is taken as opaque.
        int v = static_cast<int>((p >> shift) & 255) + static_cast<int>((b >> shift) & 255) * (255 - a) / 255;
        out |= static_cast<uint32_t>(std::min(v, 255)) << shift;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(picture);
}

// Writes the canvas as <id>.bmp in the folder, with the same key colour for every picture. A
// failed write ends the whole program with status 1, so callers have no result to check.
void Save(const Canvas& canvas, const std::string& folder, int id, int bitsPerPixel, float dither) {
  assets::BmpOptions options;
  options.bitsPerPixel = bitsPerPixel;
  options.dither = dither;
  options.key = assets::kMagenta;
  std::string path = folder + "/" + std::to_string(id) + ".bmp";
  std::string error;
  if (!assets::WriteBmp(path, canvas.surface(), options, &error)) {
    std::fprintf(stderr, "picturegen: %s: %s\n", path.c_str(), error.c_str());
    std::exit(1);
  }
}

}  // namespace pictures
