// The GDI's hot paths against the bare work they stand for: canvas copies against memcpy, the
// two-pass masked draw, the card stretch, and glyph rendering against FreeType alone.
#include "platform/gdi/wingdi.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

namespace {

struct Dib {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  BYTE* bits;
  Dib(int bpp, int w, int h) {
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, (WORD)bpp, BI_RGB, 0, 0, 0, 0, 0};
    if (bpp == 1) info->bmiColors[1] = {255, 255, 255, 0};
    if (bpp == 8)
      for (int i = 0; i < 256; ++i) info->bmiColors[i] = {(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 5), 0};
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<BYTE*>(p);
    old = SelectObject(dc, bitmap);
    size_t size = (size_t)((w * bpp + 31) / 32) * 4 * h;
    for (size_t i = 0; i < size; ++i) bits[i] = (BYTE)(i * 7 + 3);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

const int kW = 980, kH = 600;

void BM_MemcpyCanvas(benchmark::State& state) {
  std::vector<BYTE> a((size_t)2940 * kH, 1), b((size_t)2940 * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_MemcpyCanvas);

void BM_BitBltCanvasCopy(benchmark::State& state) {
  Dib src(24, kW, kH), dst(24, kW, kH);
  for (auto _ : state) BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
}
BENCHMARK(BM_BitBltCanvasCopy);

// A key-colour sprite over the whole canvas: the mask ANDed, then the image ORed.
void BM_MaskedDrawCanvas(benchmark::State& state) {
  Dib image(24, kW, kH), mask(1, kW, kH), dst(24, kW, kH);
  for (auto _ : state) {
    BitBlt(dst.dc, 0, 0, kW, kH, mask.dc, 0, 0, SRCAND);
    BitBlt(dst.dc, 0, 0, kW, kH, image.dc, 0, 0, SRCPAINT);
  }
}
BENCHMARK(BM_MaskedDrawCanvas);

void BM_MemcpyCardBytes(benchmark::State& state) {
  std::vector<BYTE> a((size_t)440 * 210, 1), b((size_t)440 * 210);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_MemcpyCardBytes);

void BM_StretchCardHalftone(benchmark::State& state) {
  Dib src(24, 150, 210), dst(24, 146, 210);
  SetStretchBltMode(dst.dc, HALFTONE);
  for (auto _ : state) StretchBlt(dst.dc, 0, 0, 146, 210, src.dc, 0, 0, 150, 210, SRCCOPY);
}
BENCHMARK(BM_StretchCardHalftone);

// The same stretch from a card picture with a colour table.
void BM_StretchCardHalftone8(benchmark::State& state) {
  Dib src(8, 150, 210), dst(24, 146, 210);
  SetStretchBltMode(dst.dc, HALFTONE);
  for (auto _ : state) StretchBlt(dst.dc, 0, 0, 146, 210, src.dc, 0, 0, 150, 210, SRCCOPY);
}
BENCHMARK(BM_StretchCardHalftone8);

// A narrow step of the card's turn: 150 columns into 40.
void BM_StretchCardTurnStep(benchmark::State& state) {
  Dib src(24, 150, 210), dst(24, 40, 210);
  SetStretchBltMode(dst.dc, HALFTONE);
  for (auto _ : state) StretchBlt(dst.dc, 0, 0, 40, 210, src.dc, 0, 0, 150, 210, SRCCOPY);
}
BENCHMARK(BM_StretchCardTurnStep);

// Ten kana of a card line at 30 pixels.
const UINT kLine[10] = {0x82A2, 0x82EB, 0x82CD, 0x82C9, 0x82D9, 0x82D6, 0x82C6, 0x82BF, 0x82E8, 0x82CA};
const char32_t kLineUnicode[10] = {U'い', U'ろ', U'は', U'に', U'ほ', U'へ', U'と', U'ち', U'り', U'ぬ'};

// What glyph text does per line: a font, the grey bitmaps of the characters, the font freed.
void BM_GlyphLineGdi(benchmark::State& state) {
  Dib canvas(24, kW, kH);
  MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  std::vector<BYTE> buffer(8192);
  for (auto _ : state) {
    HFONT font = CreateFont(30, 15, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "IPAGothic");
    HGDIOBJ old = SelectObject(canvas.dc, font);
    for (UINT c : kLine) {
      GLYPHMETRICS gm;
      GetGlyphOutline(canvas.dc, c, GGO_GRAY8_BITMAP, &gm, (DWORD)buffer.size(), buffer.data(), &identity);
    }
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
}
BENCHMARK(BM_GlyphLineGdi);

void BM_GlyphLineTextOut(benchmark::State& state) {
  Dib canvas(24, kW, kH);
  HFONT font = CreateFont(30, 15, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "IPAGothic");
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetBkMode(canvas.dc, TRANSPARENT);
  char text[20];
  for (int i = 0; i < 10; ++i) text[2 * i] = (char)(kLine[i] >> 8), text[2 * i + 1] = (char)kLine[i];
  for (auto _ : state) TextOut(canvas.dc, 10, 10, text, 20);
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}
BENCHMARK(BM_GlyphLineTextOut);

// FreeType alone: load and render the same ten glyphs.
void BM_GlyphLineFreeType(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  if (FT_New_Face(lib, "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf", 0, &face)) {
    state.SkipWithError("no IPAGothic");
    return;
  }
  FT_Set_Pixel_Sizes(face, 28, 28);
  for (auto _ : state)
    for (char32_t c : kLineUnicode) {
      FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_GlyphLineFreeType);

}  // namespace

namespace {

// Glyph text reads and writes single pixels through the DC: 4096 of each.
void BM_PixelReadWrite(benchmark::State& state) {
  Dib canvas(24, 64, 64);
  for (auto _ : state)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) SetPixelV(canvas.dc, x, y, GetPixel(canvas.dc, x, y) ^ 0x010101);
}
BENCHMARK(BM_PixelReadWrite);

}  // namespace
