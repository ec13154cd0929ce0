// .bmp writing with libimagequant for the palettised depths.
#include "assets/common/bmp.h"

#include <libimagequant.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace assets {

namespace {

// Encodes a cairo image surface as an uncompressed BMP and moves it into place under its final
// name. WriteBmp has Pixels turn the surface into plain colours and mark the key pixels, then, for
// 4 and 8 bits, has Quantize produce a palette and one index per pixel. Headers, colour table and
// rows are assembled in memory before the disk is touched. Put16 and Put32 emit the low byte
// first, as the format demands, whatever the byte order of the machine.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Squared distance with green weighted most and blue least: a difference of 10 counts 400 in green
// but 200 in blue. It serves only to compare candidates, so no root is taken; the largest value,
// 585225, fits an int.
int Distance(const Rgb& a, const Rgb& b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr * 3 + dg * dg * 4 + db * db * 2;
}

// Straight (not premultiplied) opaque colours of the surface, top row first; key pixels marked.
std::vector<Rgb> Pixels(cairo_surface_t* surface, const BmpOptions& options, std::vector<bool>& isKey) {
  // Cairo may still hold pending drawing; it must be flushed before the pixel memory is read
  // directly.
  cairo_surface_flush(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  const uint8_t* data = cairo_image_surface_get_data(surface);
  std::vector<Rgb> pixels(static_cast<size_t>(width) * height);
  isKey.assign(pixels.size(), false);
  for (int y = 0; y < height; ++y) {
    // Rows are found by stride, which may be larger than four bytes times the width.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      // The top byte of an RGB24 pixel is unused, so it must not be read as alpha.
      uint32_t a = alpha ? p >> 24 : 255;
      Rgb c{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
      size_t i = static_cast<size_t>(y) * width + x;
      if (options.key && a < 128) {
        pixels[i] = *options.key;
        isKey[i] = true;
        continue;
      }
      // Cairo stores colours multiplied by alpha; this undoes it. With alpha 200 a stored red of
      // 100 becomes 100 * 255 / 200 = 127. Alpha 0 is left out to avoid dividing by zero.
      if (a > 0 && a < 255) {
        c = Rgb{static_cast<uint8_t>(c.r * 255 / a), static_cast<uint8_t>(c.g * 255 / a), static_cast<uint8_t>(c.b * 255 / a)};
      }
      // With kMagenta as key, a drawn 255, 0, 255 becomes 255, 1, 255.
      if (options.key && c == *options.key) c.g = 1;   // a drawn colour never turns transparent
      pixels[i] = c;
    }
  }
  return pixels;
}

bool Quantize(const std::vector<Rgb>& pixels, const std::vector<bool>& isKey, int width, int height,
              const BmpOptions& options, std::vector<Rgb>& palette, std::vector<uint8_t>& indices, std::string* error) {
  int colors = options.bitsPerPixel == 4 ? 16 : 256;
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgba[4 * i] = pixels[i].r;
    rgba[4 * i + 1] = pixels[i].g;
    rgba[4 * i + 2] = pixels[i].b;
    rgba[4 * i + 3] = 255;
  }
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, colors);
  liq_set_speed(attr, 1);
  // The image refers to the rgba buffer rather than owning a copy, so the vector has to outlive
  // it. The last argument, 0, selects the library's default gamma.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), width, height, 0);
  std::vector<Rgb> fixed = options.fixedColors;
  // The key joins the fixed colours so that quantization keeps an entry for it; the search further
  // down depends on finding it unchanged.
  if (options.key) fixed.insert(fixed.begin(), *options.key);
  for (const Rgb& c : fixed) liq_image_add_fixed_color(image, liq_color{c.r, c.g, c.b, 255});
  liq_result* result = nullptr;
  if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
    if (error) *error = "quantization failed";
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return false;
  }
  liq_set_dithering_level(result, options.dither);
  indices.assign(pixels.size(), 0);
  liq_write_remapped_image(result, image, indices.data(), indices.size());
  // Read after the remapping, which may still refine the palette. The pointer belongs to result,
  // so the entries are copied before result is destroyed.
  const liq_palette* found = liq_get_palette(result);
  // Padded with black to the full 16 or 256 entries, because the header announces a full colour
  // table.
  palette.assign(colors, Rgb{0, 0, 0});
  for (unsigned i = 0; i < found->count && i < static_cast<unsigned>(colors); ++i) {
    palette[i] = Rgb{found->entries[i].r, found->entries[i].g, found->entries[i].b};
  }
  liq_result_destroy(result);
  liq_image_destroy(image);
  liq_attr_destroy(attr);

  if (!options.key) return true;
  // The key must be exact and reserved: key pixels use its entry, no other pixel does.
  int keyIndex = -1;
  for (int i = 0; i < colors; ++i) {
    if (palette[i] == *options.key) keyIndex = i;
  }
  if (keyIndex < 0) {
    if (error) *error = "the key colour did not reach the palette";
    return false;
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (isKey[i]) {
      // Overrides whatever index the remapping chose for a key pixel.
      indices[i] = static_cast<uint8_t>(keyIndex);
    } else if (indices[i] == keyIndex) {
      int best = -1;
      for (int j = 0; j < colors; ++j) {
        // Nearest other entry to the pixel's own colour; on a tie the lower index stays.
        if (j != keyIndex && (best < 0 || Distance(palette[j], pixels[i]) < Distance(palette[best], pixels[i]))) best = j;
      }
      indices[i] = static_cast<uint8_t>(best);
    }
  }
  return true;
}

}  // namespace

bool WriteBmp(const std::string& path, cairo_surface_t* surface, const BmpOptions& options, std::string* error) {
  int bpp = options.bitsPerPixel;
  if (bpp != 4 && bpp != 8 && bpp != 24) {
    if (error) *error = "unsupported depth";
    return false;
  }
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  std::vector<bool> isKey;
  std::vector<Rgb> pixels = Pixels(surface, options, isKey);
  std::vector<Rgb> palette;
  std::vector<uint8_t> indices;
  // At 24 bits this is skipped, so the palette stays empty and adds no bytes to the sizes below.
  if (bpp != 24 && !Quantize(pixels, isKey, width, height, options, palette, indices, error)) return false;

  // Bits per row rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, 16 bytes for 15 bytes of colour.
  uint32_t rowBytes = ((static_cast<uint32_t>(bpp) * width + 31) / 32) * 4;
  uint32_t imageBytes = rowBytes * height;
  uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
  std::vector<uint8_t> out;
  out.reserve(54 + paletteBytes + imageBytes);
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header.
  Put32(out, 54 + paletteBytes + imageBytes);
  Put32(out, 0);
  Put32(out, 54 + paletteBytes);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // A positive height declares the rows bottom-up, which the loop from height - 1 down to 0 has to
  // match.
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, 0);            // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 2835);         // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);            // the whole colour table is used
  Put32(out, 0);
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * width + x;
      if (bpp == 24) {
        out.push_back(pixels[i].b);
        out.push_back(pixels[i].g);
        out.push_back(pixels[i].r);
      } else if (bpp == 8) {
        out.push_back(indices[i]);
      } else if (x % 2 == 0) {
        // The left pixel of a pair takes the high four bits; the next, odd x fills the low four of
        // the same byte.
        out.push_back(static_cast<uint8_t>(indices[i] << 4));
      } else {
        out.back() |= indices[i] & 0x0F;
      }
    }
    // Pads the row with zeros to rowBytes, counted from where this row began.
    out.resize(start + rowBytes, 0);
  }

  // Written beside the target and renamed only once complete, so a failed write leaves an existing
  // file at path untouched.
  std::string temp = path + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose stands first in the expression so that it runs even after a short write. It also
  // flushes the buffer, so a disk that fills up late is noticed here.
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace assets
