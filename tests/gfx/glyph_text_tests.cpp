// Glyph text: coverage blending at the levels that matter, the shadow rule, the placements, the box.
#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const char* const kFace = "ＭＳ ゴシック";
constexpr COLORREF kBack = RGB(10, 200, 60);
constexpr COLORREF kText = RGB(100, 150, 250);

// One glyph as the renderer gets it: the font of the renderer, the grey levels and the metrics.
struct GlyphShape {
  GLYPHMETRICS metrics{};
  std::vector<BYTE> levels;
  int stride = 0;
  int ascent = 0;

  int Level(int c, int r) const {
    if (c < 0 || r < 0 || c >= static_cast<int>(metrics.gmBlackBoxX) || r >= static_cast<int>(metrics.gmBlackBoxY))
      return 0;
    return levels.empty() ? 0 : levels[r * stride + c];
  }
  bool Has(int level) const { return std::find(levels.begin(), levels.end(), level) != levels.end(); }
};

GlyphShape Shape(UINT code, int height, int weight) {
  GlyphShape shape;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(height, height / 2, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFace);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  shape.ascent = tm.tmAscent;
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  DWORD size = GetGlyphOutline(dc, code, GGO_GRAY8_BITMAP, &shape.metrics, 0, nullptr, &identity);
  if (size != GDI_ERROR && size > 0) {
    shape.levels.assign(size, 0);
    GetGlyphOutline(dc, code, GGO_GRAY8_BITMAP, &shape.metrics, size, shape.levels.data(), &identity);
  }
  shape.stride = static_cast<int>((shape.metrics.gmBlackBoxX + 3) & ~3u);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return shape;
}

// Where a lone character lands on the common baseline, centred on its ink in the box.
POINT BaselineOrigin(const GlyphShape& s, int x, int y, int w, int h) {
  int rightBearing = s.metrics.gmCellIncX - s.metrics.gmptGlyphOrigin.x - static_cast<int>(s.metrics.gmBlackBoxX);
  int penX = x + (w + rightBearing - s.metrics.gmCellIncX) / 2;
  int baseY = y + (h - static_cast<int>(s.metrics.gmBlackBoxY)) / 2;
  return POINT{penX + s.metrics.gmptGlyphOrigin.x, baseY + s.ascent - s.metrics.gmptGlyphOrigin.y};
}

COLORREF Blend(COLORREF back, COLORREF fore, int a) {
  auto ch = [a](int b, int f) { return b * (255 - a) / 255 + f * a / 255; };
  return RGB(ch(GetRValue(back), GetRValue(fore)), ch(GetGValue(back), GetGValue(fore)),
             ch(GetBValue(back), GetBValue(fore)));
}

struct LevelCase {
  int level;
  COLORREF expected;   // over kBack in kText
};

// Level 64 is the text colour itself; 38 (coverage 151) blends the text colour with itself and loses
// a step per channel; 37 (coverage 147) blends with the picture.
TEST(GlyphText, CoverageLevels) {
  const LevelCase cases[] = {{64, RGB(100, 150, 250)}, {38, RGB(99, 149, 249)}, {37, RGB(61, 170, 169)},
                             {1, Blend(kBack, kText, 3)}};
  for (const LevelCase& c : cases) {
    // A size whose glyph of "あ" holds this level somewhere.
    int height = 0;
    GlyphShape shape;
    for (int h = 14; h <= 80 && height == 0; ++h) {
      shape = Shape(0x82A0, h, FW_NORMAL);
      if (shape.Has(c.level)) height = h;
    }
    ASSERT_NE(height, 0) << "no size gives level " << c.level;
    CSurface surface(24, 120, 120, CLR_INVALID);
    surface.FillSolidRect(0, 0, 120, 120, kBack);
    surface.DrawGlyphText("あ", 10, 10, 100, 100, kFace, height, FW_NORMAL, kText, CLR_INVALID);
    POINT at = BaselineOrigin(shape, 10, 10, 100, 100);
    int checked = 0;
    for (int r = 0; r < static_cast<int>(shape.metrics.gmBlackBoxY); ++r)
      for (int col = 0; col < static_cast<int>(shape.metrics.gmBlackBoxX); ++col)
        if (shape.Level(col, r) == c.level) {
          ASSERT_EQ(surface.GetPixel(at.x + col, at.y + r), c.expected) << "level " << c.level << " at " << col << "," << r;
          ++checked;
        }
    EXPECT_GT(checked, 0);
  }
}

// Every pixel of the area, ink or not, against the shadow rule: a shadow pixel falls at P + (1, 1)
// when P is inked and its right or lower neighbour is; ink painted later covers it.
TEST(GlyphText, ShadowFollowsTheLowerRightEdges) {
  constexpr COLORREF kShadow = RGB(5, 5, 5);
  const UINT codes[] = {0x82A0, 0x8145, 0x0041};   // "あ", "・" (a small isolated dot), "A"
  const char* texts[] = {"あ", "・", "A"};
  for (int k = 0; k < 3; ++k) {
    for (COLORREF shadow : {kShadow, static_cast<COLORREF>(CLR_INVALID)}) {
     for (bool clipped : {false, true}) {
      GlyphShape s = Shape(codes[k], 36, FW_NORMAL);
      CSurface surface(24, 80, 80, CLR_INVALID);
      surface.FillSolidRect(0, 0, 80, 80, kBack);
      // With a clip region selected the pixels go through the DC one by one; the result is the same.
      CRgn clip;
      clip.CreateRectRgn(0, 0, 80, 80);
      if (clipped) {
        surface.BeginDraw();
        surface.SelectRegion(&clip);
      }
      surface.DrawGlyphText(texts[k], 0, 0, 80, 80, kFace, 36, FW_NORMAL, kText, shadow);
      if (clipped) surface.EndDraw();
      POINT at = BaselineOrigin(s, 0, 0, 80, 80);
      int wrong = 0;
      for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 80; ++X) {
          int c = X - at.x, r = Y - at.y;
          COLORREF before = kBack;
          int caster = s.Level(c - 1, r - 1);
          if (shadow != CLR_INVALID && caster != 0 && (s.Level(c, r - 1) != 0 || s.Level(c - 1, r) != 0)) {
            int a = 4 * caster - 1;
            before = Blend(a <= 150 ? kBack : kText, shadow, a);
          }
          int v = s.Level(c, r);
          COLORREF expected = before;
          if (v != 0) {
            int a = 4 * v - 1;
            expected = Blend(a <= 150 ? before : kText, kText, a);
          }
          wrong += surface.GetPixel(X, Y) != expected;
        }
      EXPECT_EQ(wrong, 0) << texts[k] << (shadow == CLR_INVALID ? " without shadow" : " with shadow")
                          << (clipped ? " through the DC" : "");
     }
    }
  }
}

// Lowest inked row in the columns [from, to) of the surface, -1 when there is none.
int LowestInk(CSurface& s, int from, int to) {
  int lowest = -1;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = from; x < to; ++x)
      if (s.GetPixel(x, y) != kBack) lowest = y;
  return lowest;
}

int LeftmostInk(CSurface& s) {
  for (int x = 0; x < s.GetWidth(); ++x)
    for (int y = 0; y < s.GetHeight(); ++y)
      if (s.GetPixel(x, y) != kBack) return x;
  return -1;
}

TEST(GlyphText, BaselineAndBottomPlacementsDiffer) {
  // "あー": the long-vowel mark sits mid-height on the baseline; bottom-aligned its ink ends with あ's.
  CSurface baseline(24, 120, 60, CLR_INVALID), bottom(24, 120, 60, CLR_INVALID), advance(24, 120, 60, CLR_INVALID);
  for (CSurface* s : {&baseline, &bottom, &advance}) s->FillSolidRect(0, 0, 120, 60, kBack);
  baseline.DrawGlyphText("あー", 0, 0, 120, 60, kFace, 40, 600, kText, CLR_INVALID);
  bottom.DrawGlyphTextBottom("あー", 0, 0, 120, 60, kFace, 40, kText, CLR_INVALID);
  advance.DrawGlyphTextByAdvance("あー", 0, 0, 120, 60, kFace, 40, kText, CLR_INVALID);
  EXPECT_EQ(LowestInk(bottom, 0, 60), LowestInk(bottom, 60, 120));
  EXPECT_EQ(LowestInk(advance, 0, 60), LowestInk(advance, 60, 120));
  EXPECT_GT(LowestInk(baseline, 0, 60), LowestInk(baseline, 60, 120) + 5);
}

TEST(GlyphText, TextWiderThanTheBoxStartsLeftOfIt) {
  CSurface surface(24, 300, 60, CLR_INVALID);
  surface.FillSolidRect(0, 0, 300, 60, kBack);
  surface.DrawGlyphText("あいうえお", 140, 10, 20, 40, kFace, 30, FW_NORMAL, kText, CLR_INVALID);
  int left = LeftmostInk(surface);
  EXPECT_GE(left, 0);
  EXPECT_LT(left, 140 - 40);
}

TEST(GlyphText, MixedWidthsAdvanceByBothCells) {
  GlyphShape a = Shape(0x82A0, 30, FW_NORMAL), latin = Shape('A', 30, FW_NORMAL);
  CSurface one(24, 200, 50, CLR_INVALID), two(24, 200, 50, CLR_INVALID);
  one.FillSolidRect(0, 0, 200, 50, kBack);
  two.FillSolidRect(0, 0, 200, 50, kBack);
  one.DrawGlyphText("あ", 0, 0, 200, 50, kFace, 30, FW_NORMAL, kText, CLR_INVALID);
  two.DrawGlyphText("あA", 0, 0, 200, 50, kFace, 30, FW_NORMAL, kText, CLR_INVALID);
  auto extent = [](CSurface& s) {
    int lo = -1, hi = -1;
    for (int x = 0; x < s.GetWidth(); ++x)
      for (int y = 0; y < s.GetHeight(); ++y)
        if (s.GetPixel(x, y) != kBack) {
          if (lo < 0) lo = x;
          hi = x;
        }
    return hi - lo + 1;
  };
  // The ink of "あA" spans あ's advance and A's ink, about.
  int expected = a.metrics.gmCellIncX - a.metrics.gmptGlyphOrigin.x + latin.metrics.gmptGlyphOrigin.x +
                 static_cast<int>(latin.metrics.gmBlackBoxX);
  EXPECT_NEAR(extent(two), expected, 2);
  EXPECT_LT(extent(one), extent(two));
}

TEST(GlyphText, NothingToDraw) {
  CSurface surface(24, 40, 40, CLR_INVALID);
  surface.FillSolidRect(0, 0, 40, 40, kBack);
  surface.DrawGlyphText("", 0, 0, 40, 40, kFace, 20, FW_NORMAL, kText, RGB(0, 0, 0));
  surface.DrawGlyphText(nullptr, 0, 0, 40, 40, kFace, 20, FW_NORMAL, kText, RGB(0, 0, 0));
  surface.DrawGlyphTextBottom("\x85\x40", 0, 0, 40, 40, kFace, 20, kText, RGB(0, 0, 0));   // no such character
  EXPECT_EQ(LowestInk(surface, 0, 40), -1);
  // Glyphs falling off the surface are clipped.
  surface.DrawGlyphText("あいう", -30, -25, 40, 40, kFace, 40, FW_NORMAL, kText, RGB(0, 0, 0));
  surface.DrawGlyphText("あいう", 30, 25, 40, 40, kFace, 40, FW_NORMAL, kText, RGB(0, 0, 0));
  EXPECT_EQ(surface.LockOwner(), 0u);
  CSurface empty;
  empty.DrawGlyphText("あ", 0, 0, 40, 40, kFace, 20, FW_NORMAL, kText, RGB(0, 0, 0));
}

// Through the DC (a palettised surface takes no memory shortcut) the same rule holds: level 64 pixels
// come out in the text colour's nearest palette colour.
TEST(GlyphText, PalettisedSurfacesGoThroughTheDc) {
  CSurface surface(8, 60, 60, CLR_INVALID);
  surface.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
  surface.DrawGlyphText("■", 0, 0, 60, 60, kFace, 40, FW_NORMAL, RGB(255, 0, 0), CLR_INVALID);
  EXPECT_EQ(surface.GetPixel(30, 30), RGB(255, 0, 0));
  EXPECT_EQ(surface.GetPixel(1, 1), RGB(255, 255, 255));
}

}  // namespace
