// The main window's caption pictures (buttons 314, small icon 315), the program icon (128, an .ico
// of 16, 32 and 48 pixels) and the hand cursor (139, a 32 x 32 .cur).
#include "assets/pictures/pictures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pictures {

namespace {

// Draws the small pictures of the main window and writes the icon and the cursor byte by byte in
// the Windows format. The caption buttons and the caption icon are sheets of states, one below the
// other, and go out through Save. The program icon and the hand become image bodies in IconImage,
// which WriteIconFile puts behind a directory and writes out, ending the program if that fails.
// DrawProgramIcon is shared by the caption icon and the .ico, so a change there shows in both.
const Colour kCaptionActive = Rgb8(108, 95, 55);
const Colour kCaptionInactive = Rgb8(128, 128, 128);

// Three 16 x 14 buttons (close, an inert middle one, minimise) in four rows: active, active pressed,
// inactive, inactive pressed.
void DrawCaptionButtons(const std::string& folder) {
  Canvas c(48, 56);
  cairo_t* cr = c.cr();
  for (int row = 0; row < 4; ++row) {
    bool active = row < 2, pressed = row % 2 == 1;
    for (int col = 0; col < 3; ++col) {
      double x = col * 16, y = row * 14;
      // The whole cell gets the caption's colour first, because the rounded button leaves its
      // corners open.
      FillRect(cr, x, y, 16, 14, active ? kCaptionActive : kCaptionInactive);
      Colour face = active ? Rgb8(170, 150, 96) : Rgb8(176, 176, 176);
      if (pressed) face = active ? Rgb8(130, 112, 66) : Rgb8(146, 146, 146);
      RoundRect(cr, x + 0.5, y + 0.5, 15, 13, 2);
      SetColour(cr, face);
      cairo_fill_preserve(cr);
      SetColour(cr, active ? Rgb8(50, 40, 18) : Rgb8(90, 90, 90));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // The inert middle button gets an ink close to its face, so that its sign looks disabled.
      Colour ink = col == 1 ? (active ? Rgb8(120, 104, 64) : Rgb8(150, 150, 150))
                            : (active ? Rgb8(255, 255, 255) : Rgb8(220, 220, 220));
      // A pressed button's sign moves one pixel right and down.
      double o = pressed ? 1 : 0;
      SetColour(cr, ink);
      // Set anew for each button, since the line width stays in the context and the outline above
      // and the middle sign use 1.
      cairo_set_line_width(cr, 2);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      if (col == 0) {
        cairo_move_to(cr, x + 5 + o, y + 4 + o);
        cairo_line_to(cr, x + 11 + o, y + 10 + o);
        cairo_move_to(cr, x + 11 + o, y + 4 + o);
        cairo_line_to(cr, x + 5 + o, y + 10 + o);
        cairo_stroke(cr);
      } else if (col == 1) {
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, x + 4.5 + o, y + 3.5 + o, 7, 7);
        cairo_stroke(cr);
      } else {
        cairo_move_to(cr, x + 4.5 + o, y + 10 + o);
        cairo_line_to(cr, x + 11.5 + o, y + 10 + o);
        cairo_stroke(cr);
      }
    }
  }
  Save(c, folder, 314, 4);
}

void DrawCaptionIcon(const std::string& folder) {
  Canvas c(16, 30);
  cairo_t* cr = c.cr();
  for (int row = 0; row < 2; ++row) {
    FillRect(cr, 0, row * 15, 16, 15, row == 0 ? kCaptionActive : kCaptionInactive);
    cairo_save(cr);
    // The icon is drawn for 16 units and shrunk to 15 pixels to fit its row; the shift of 0.5
    // centres it in the width of 16. Translating before scaling keeps the shift in real pixels.
    cairo_translate(cr, 0.5, row * 15);
    cairo_scale(cr, 15.0 / 16, 15.0 / 16);
    DrawProgramIcon(cr, 16, row == 0);
    cairo_restore(cr);
  }
  Save(c, folder, 315, 24);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first, as the format demands; bits above the lower 16 are dropped. 0x1234 becomes 34
  // 12.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One icon or cursor image: BITMAPINFOHEADER with the doubled height, 32-bit BGRA rows bottom-up
// (straight alpha), then the 1-bit AND mask (1 = transparent), rows padded to 4 bytes.
std::vector<uint8_t> IconImage(const Canvas& c) {
  // Cairo may still hold drawing back, so it has to be flushed before the pixels are read
  // directly.
  cairo_surface_flush(c.surface());
  int w = c.width(), h = c.height();
  int stride = cairo_image_surface_get_stride(c.surface());
  const uint8_t* data = cairo_image_surface_get_data(c.surface());
  // One bit per pixel, rounded up to whole 32-bit units: 4 bytes for a width of 16 or 32, 8 for
  // 48.
  int maskRow = ((w + 31) / 32) * 4;
  std::vector<uint8_t> out;
  Put32(out, 40);
  Put32(out, w);
  // The height counts the colour rows and the mask rows together.
  Put32(out, 2 * h);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  // Both parts without the header: 4096 + 128 = 4224 for 32 x 32.
  Put32(out, w * h * 4 + maskRow * h);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      // Cairo stores colours multiplied by alpha, and the file wants them undivided by it: 64 at
      // alpha 128 becomes 64 * 255 / 128 = 127. Alpha 0 gives 0 and avoids the division.
      auto straight = [a](uint32_t v) { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, v * 255 / a)) : 0; };
      out.push_back(straight(p & 255));
      out.push_back(straight((p >> 8) & 255));
      out.push_back(straight((p >> 16) & 255));
      out.push_back(static_cast<uint8_t>(a));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    std::vector<uint8_t> bits(maskRow, 0);
    for (int x = 0; x < w; ++x) {
      // Pixels less than half opaque count as transparent. The leftmost pixel is the highest bit:
      // x = 9 sets 0x40 in byte 1.
      if ((row[x] >> 24) < 128) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

// An .ico (type 1) or .cur (type 2) file: ICONDIR, one 16-byte entry per image, then the images.
// For a cursor an entry's planes and bit-count fields hold the hot spot's x and y.
void WriteIconFile(const std::string& path, int type, const std::vector<const Canvas*>& images, int hotX, int hotY) {
  std::vector<std::vector<uint8_t>> bodies;
  // The bodies are built first because the directory needs their sizes and offsets.
  for (const Canvas* c : images) bodies.push_back(IconImage(*c));
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, type);
  Put16(out, static_cast<uint32_t>(images.size()));
  // The first image follows the directory: three images start at 6 + 48 = 54. A 16 x 16 body has
  // 40 + 1024 + 64 = 1128 bytes, so the second starts at 1182.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // The field is one byte wide, enough for sizes up to 255.
    out.push_back(static_cast<uint8_t>(images[i]->width()));
    out.push_back(static_cast<uint8_t>(images[i]->height()));
    out.push_back(0);   // no colour table
    out.push_back(0);
    Put16(out, type == 1 ? 1 : hotX);
    Put16(out, type == 1 ? 32 : hotY);
    Put32(out, static_cast<uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
  // Written beside the target and renamed once complete, so a failed write does not leave a
  // half-written file under the final name.
  std::string temp = path + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "wb");
  bool ok = file && std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // The close comes first in the condition so that it runs even after a short write; it can itself
  // report an error, as buffered data may be written then.
  if (file) ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "picturegen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void DrawIcon(const std::string& folder) {
  // Each size is drawn from the shapes and not scaled from another, which keeps the edges sharp.
  Canvas i16(16, 16), i32(32, 32), i48(48, 48);
  DrawProgramIcon(i16.cr(), 16, true);
  DrawProgramIcon(i32.cr(), 32, true);
  DrawProgramIcon(i48.cr(), 48, true);
  WriteIconFile(folder + "/hotarubi.ico", 1, {&i16, &i32, &i48}, 0, 0);
}

// A pointing hand, the index finger up; the hot spot is its tip.
void DrawHandCursor(const std::string& folder) {
  Canvas c(32, 32);
  cairo_t* cr = c.cr();
  cairo_translate(cr, 0.5, 0.5);
  cairo_move_to(cr, 9, 2.5);
  cairo_curve_to(cr, 9, 0.5, 12.5, 0.5, 12.5, 2.5);
  cairo_line_to(cr, 12.5, 11);
  cairo_curve_to(cr, 12.5, 9.5, 16, 9.5, 16, 11);
  cairo_line_to(cr, 16, 12);
  cairo_curve_to(cr, 16, 10.5, 19.5, 10.5, 19.5, 12);
  cairo_line_to(cr, 19.5, 13);
  cairo_curve_to(cr, 19.5, 11.5, 23, 11.5, 23, 13);
  cairo_line_to(cr, 23, 21);
  cairo_curve_to(cr, 23, 25, 21, 27, 20, 28);
  cairo_line_to(cr, 20, 30);
  cairo_line_to(cr, 10, 30);
  cairo_line_to(cr, 10, 28);
  cairo_curve_to(cr, 8, 26, 4, 21, 2.5, 18);
  cairo_curve_to(cr, 1.5, 16, 3.5, 14, 5.5, 15.5);
  cairo_line_to(cr, 9, 19);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Keeps the path, so the black outline follows the white hand exactly.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // Short lines down from the notches between the fingers separate them.
  cairo_move_to(cr, 12.5, 11);
  cairo_line_to(cr, 12.5, 16);
  cairo_move_to(cr, 16, 12);
  cairo_line_to(cr, 16, 16);
  cairo_move_to(cr, 19.5, 13);
  cairo_line_to(cr, 19.5, 16);
  cairo_stroke(cr);
  WriteIconFile(folder + "/hand.cur", 2, {&c}, 11, 1);
}

}  // namespace

void DrawProgramIcon(cairo_t* cr, double size, bool active) {
  // A karuta card with a firefly glowing on its dark face.
  double s = size / 32.0;
  // The shapes are laid out on a grid of 32 units, so size 48 scales them by 1.5. Restoring at the
  // end leaves the caller's own transformation as it was.
  cairo_save(cr);
  cairo_scale(cr, s, s);
  RoundRect(cr, 5, 1.5, 22, 29, 3);
  cairo_set_source_rgb(cr, active ? 0.75 : 0.7, active ? 0.2 : 0.7, active ? 0.14 : 0.7);
  cairo_fill(cr);
  RoundRect(cr, 7.5, 4, 17, 24, 2);
  if (active) SetColour(cr, Rgb8(26, 32, 76));
  else SetColour(cr, Rgb8(70, 70, 70));
  cairo_fill(cr);
  if (active) {
    Firefly(cr, 16, 17, 10, 1.0);
    Firefly(cr, 11, 9, 4, 0.8);
  } else {
    // The inactive icon has a plain grey dot in place of the glow.
    cairo_arc(cr, 16, 17, 3.5, 0, 2 * M_PI);
    SetColour(cr, Rgb8(220, 220, 220));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void DrawWindowPictures(const std::string& folder) {
  // Each of the four makes its own canvas and needs nothing from the others, so their order is
  // free.
  DrawCaptionButtons(folder);
  DrawCaptionIcon(folder);
  DrawIcon(folder);
  DrawHandCursor(folder);
}

}  // namespace pictures
