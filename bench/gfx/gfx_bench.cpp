// The graphics work that runs every frame or every card, against the plain memory work it amounts to:
// full-canvas copies, tiles and masked sprites against memcpy of the canvas, the card stretch against
// memcpy of the card, and a line of glyph text against FreeType rendering the same glyphs alone.
#include "gfx/surface.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

void Fill(CSurface& s) {
  for (int y = 0; y < s.GetHeight(); y += 7)
    for (int x = 0; x < s.GetWidth(); x += 5) s.SetPixelV(x, y, RGB(x & 255, y & 255, (x + y) & 255));
}

void BM_MemcpyCanvas(benchmark::State& state) {
  std::vector<BYTE> from(1764000, 1), to(1764000, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1764000);
}
BENCHMARK(BM_MemcpyCanvas);

void BM_BitBltCanvas(benchmark::State& state) {
  CSurface canvas(24, 980, 600, CLR_INVALID), picture(24, 980, 600, CLR_INVALID);
  Fill(picture);
  for (auto _ : state) canvas.BltFrom(&picture, 0, 0, 0, 0, 0, 0, SRCCOPY);
  state.SetBytesProcessed(state.iterations() * 1764000);
}
BENCHMARK(BM_BitBltCanvas);

// The engine's background: a 235 x 602 tile (and a small 32 x 32 one) over the whole canvas.
void BM_TileFromCanvas(benchmark::State& state) {
  int side = static_cast<int>(state.range(0));
  CSurface canvas(24, 980, 600, CLR_INVALID), tile(24, side, side == 235 ? 602 : side, CLR_INVALID);
  Fill(tile);
  for (auto _ : state) canvas.TileFrom(&tile, 0, 0, 980, 600, 0, 0, SRCCOPY);
  state.SetBytesProcessed(state.iterations() * 1764000);
}
BENCHMARK(BM_TileFromCanvas)->Arg(235)->Arg(32);

// A key-colour sprite over the whole canvas: the mask ANDed in, the image ORed over it.
void BM_MaskedDrawCanvas(benchmark::State& state) {
  CSurface canvas(24, 980, 600, CLR_INVALID), sprite(24, 980, 600, CLR_INVALID);
  Fill(sprite);
  sprite.FillSolidRect(100, 100, 300, 200, kMagenta);
  sprite.SetKeyColor(kMagenta);
  for (auto _ : state) canvas.BltFrom(&sprite, 0, 0, 0, 0, 0, 0, SRCCOPY);
  state.SetBytesProcessed(state.iterations() * 1764000);
}
BENCHMARK(BM_MaskedDrawCanvas);

void BM_MemcpyCard(benchmark::State& state) {
  const size_t bytes = ((24 * 146 + 31) / 32) * 4 * 210;
  std::vector<BYTE> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyCard);

// A large card picture shrunk into its slot on the table.
void BM_DrawStretchCard(benchmark::State& state) {
  CSurface card(24, 150, 210, CLR_INVALID), canvas(24, 980, 600, CLR_INVALID);
  Fill(card);
  for (auto _ : state) canvas.StretchFrom(&card, 10, 10, 146, 210, 0, 0, 150, 210, SRCCOPY);
}
BENCHMARK(BM_DrawStretchCard);

const char* const kLine = "ほたるびカルタいろは";   // ten characters

void BM_DrawGlyphTextLine(benchmark::State& state) {
  CSurface canvas(24, 980, 600, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 980, 600, RGB(30, 60, 40));
  for (auto _ : state) canvas.DrawGlyphText(kLine, 0, 100, 980, 60, "ＭＳ ゴシック", 30, 700, RGB(255, 255, 255), RGB(0, 0, 0));
}
BENCHMARK(BM_DrawGlyphTextLine);

// FreeType alone: the same ten glyphs loaded and rendered to grey bitmaps at the same size.
void BM_FreeTypeLine(benchmark::State& state) {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  if (file == nullptr || FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face) != 0) {
    state.SkipWithError("IPAGothic not found");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 30);
  const char32_t text[] = U"ほたるびカルタいろは";
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      FT_Load_Char(face, text[i], FT_LOAD_RENDER);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  FcPatternDestroy(match);
  FcPatternDestroy(pattern);
}
BENCHMARK(BM_FreeTypeLine);

}  // namespace
