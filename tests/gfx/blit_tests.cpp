// Masks per depth, blits with and without a key colour, tiling, banded stretching, FitFrom, RotateFrom,
// MultiplyFrom, key regions, DrawDib, DrawState and the palette helpers.
#include "gfx/guarded_dc.h"
#include "gfx/surface.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Pixel (x, y) of the mask as a colour: white transparent, black opaque.
COLORREF MaskPixel(CSurface& surface, int x, int y) {
  // The mask's bitmap is read through a temporary surface with no key of its own. CLR_INVALID
  // comes back when there is no mask or it can't be attached; it equals neither black nor white,
  // so a missing mask fails the comparison instead of passing as opaque.
  CSurface mask;
  if (surface.GetMask() == nullptr || !mask.Attach(surface.GetMask()->GetSafeHandle(), CLR_INVALID)) return CLR_INVALID;
  COLORREF pixel = mask.GetPixel(x, y);
  mask.Destroy();
  return pixel;
}

// A picture whose every pixel tells where it came from: red = x, green = y.
void Coordinates(CSurface& surface) {
  // Red and green hold 0 to 255, so a picture may be at most 256 pixels each way before positions
  // repeat. The constant blue of 100 keeps these pixels distinct from the white canvas and from
  // the magenta key.
  for (int y = 0; y < surface.GetHeight(); ++y)
    for (int x = 0; x < surface.GetWidth(); ++x) surface.SetPixelV(x, y, RGB(x, y, 100));
}

struct MaskCase {
  int bits;
  COLORREF background;   // colours the depth holds exactly
  COLORREF corner;
};

TEST(KeyMask, KeyPixelsTurnBlackInTheImageAndWhiteInTheMask) {
  // The 16-bit row uses 248 because a five-bit channel keeps only the upper bits: 31 * 8 = 248.
  // With 255 the pixel read back would differ from the one written, and the comparison would fail
  // for a reason unrelated to keys.
  const MaskCase cases[] = {{32, RGB(0, 0, 255), RGB(255, 0, 0)}, {24, RGB(0, 0, 255), RGB(255, 0, 0)},
                            {16, RGB(0, 0, 248), RGB(248, 0, 0)}, {8, RGB(0, 0, 255), RGB(255, 0, 0)},
                            {4, RGB(0, 0, 255), RGB(255, 0, 0)}};
  for (const MaskCase& c : cases) {
    // The corner is tried both as a key pixel and as a third colour, so a key taken from pixel (0,
    // 0) instead of from the argument of SetKeyColor would show.
    for (bool cornerIsKey : {false, true}) {
      CSurface surface(c.bits, 10, 4, CLR_INVALID);
      surface.FillSolidRect(0, 0, 10, 4, c.background);
      surface.SetPixelV(3, 1, kMagenta);
      // Column 9 lies in the second byte of a row packed eight pixels to a byte, and row 3 is the
      // last one, so slips in byte or row addressing become visible.
      surface.SetPixelV(9, 3, kMagenta);
      surface.SetPixelV(0, 0, cornerIsKey ? kMagenta : c.corner);
      // The key is set after the pixels are painted, because this call derives the mask from them
      // and blackens them. Painting magenta afterwards would not test that step.
      surface.SetKeyColor(kMagenta);
      ASSERT_NE(surface.GetMask(), nullptr) << c.bits;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
          bool key = (x == 3 && y == 1) || (x == 9 && y == 3) || (x == 0 && y == 0 && cornerIsKey);
          COLORREF expected = key ? kBlack : (x == 0 && y == 0) ? c.corner : c.background;
          EXPECT_EQ(surface.GetPixel(x, y), expected) << c.bits << " bits at " << x << "," << y;
          EXPECT_EQ(MaskPixel(surface, x, y), key ? kWhite : kBlack) << c.bits << " bits at " << x << "," << y;
        }
      }
    }
  }
}

TEST(KeyMask, OneBitImagesAndEmptySurfacesGetNoMask) {
  // Both ways to ask for a key are tried on a one-bit image: at construction and through
  // SetKeyColor. Neither may produce a mask.
  CSurface mono(1, 8, 8, kMagenta);
  EXPECT_EQ(mono.GetMask(), nullptr);
  mono.SetKeyColor(kBlack);
  EXPECT_EQ(mono.GetMask(), nullptr);
  CSurface empty;
  empty.SetKeyColor(kMagenta);
  EXPECT_EQ(empty.GetMask(), nullptr);
  // The same -1 is expected from a real one-bit surface in the next test, so the result can't be
  // used to tell whether anything was filled.
  EXPECT_EQ(empty.FillMonoWhite(), -1);
}

TEST(KeyMask, MonoHelpersAddressRowsFromTheTop) {
  CSurface mono(1, 12, 3, CLR_INVALID);
  EXPECT_EQ(mono.FillMonoWhite(), -1);
  // Pixel 9 is byte 9 / 8 = 1, bit 9 % 8 = 1 counted from the left, thus 0x80 >> 1 = 0x40. The
  // neighbours at (8, 0) and (9, 1) must stay white.
  mono.ClearMonoPixel(9, 0);
  EXPECT_EQ(mono.GetPixel(9, 0), kBlack);
  EXPECT_EQ(mono.GetPixel(8, 0), kWhite);
  EXPECT_EQ(mono.GetPixel(9, 1), kWhite);
  BYTE* topRow = mono.GetPixelAddress(0, 0);
  EXPECT_EQ(topRow[1], 0xFF & ~0x40);
  // Twelve pixels leave four spare bits in the second byte. Without a range check, x = 12 would
  // clear 0x08 there, which the last comparison of topRow[1] would reveal.
  mono.ClearMonoPixel(12, 0);   // outside: nothing
  mono.ClearMonoPixel(-1, 0);
  EXPECT_EQ(topRow[1], 0xFF & ~0x40);
}

// A 4 x 4 sprite: magenta everywhere except a green 2 x 2 block at (1, 1).
void Sprite(CSurface& sprite, int bits) {
  sprite.Create(bits, 4, 4, CLR_INVALID);
  sprite.FillSolidRect(0, 0, 4, 4, kMagenta);
  sprite.FillSolidRect(1, 1, 2, 2, RGB(0, 255, 0));
  // The key comes last so that it works on the finished picture. From here on the magenta pixels
  // are black in the image and only the mask tells them from real black.
  sprite.SetKeyColor(kMagenta);
}

TEST(Draw, MaskedSpriteLeavesTheBackgroundAndIgnoresTheRop) {
  for (int bits : {4, 8, 24}) {
    CSurface sprite;
    Sprite(sprite, bits);
    CSurface canvas(24, 6, 6, CLR_INVALID);
    canvas.FillSolidRect(0, 0, 6, 6, RGB(200, 10, 10));
    // Zero width and height mean the sprite's full size. Its green block at 1 to 2 lands at 1 + 1
    // = 2 to 3. BLACKNESS would blacken the whole box if it were obeyed, so the surviving
    // background proves that a masked blit ignores it.
    canvas.BltFrom(&sprite, 1, 1, 0, 0, 0, 0, BLACKNESS);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        bool green = x >= 2 && x <= 3 && y >= 2 && y <= 3;
        EXPECT_EQ(canvas.GetPixel(x, y), green ? RGB(0, 255, 0) : RGB(200, 10, 10)) << bits << ": " << x << "," << y;
      }
  }
}

TEST(Draw, RemovingTheKeyCopiesEveryPixelButKeyPixelsStayBlack) {
  CSurface sprite;
  Sprite(sprite, 24);
  // Dropping the key removes the mask but does not bring the magenta back. The plain copy
  // therefore shows black at (0, 0), and NOTSRCCOPY turns that black into white.
  sprite.SetKeyColor(CLR_INVALID);
  EXPECT_EQ(sprite.GetMask(), nullptr);
  CSurface canvas(24, 4, 4, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 4, 4, RGB(200, 10, 10));
  canvas.BltFrom(&sprite, 0, 0, 0, 0, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.GetPixel(0, 0), kBlack);
  EXPECT_EQ(canvas.GetPixel(1, 1), RGB(0, 255, 0));
  canvas.BltFrom(&sprite, 0, 0, 0, 0, 0, 0, NOTSRCCOPY);   // without a mask the rop counts
  EXPECT_EQ(canvas.GetPixel(0, 0), kWhite);
}

TEST(Draw, IntoAForeignDcAndFromAnEmptySurface) {
  CSurface source(24, 3, 3, CLR_INVALID);
  source.FillSolidRect(0, 0, 3, 3, RGB(1, 2, 3));
  CSurface target(24, 5, 5, CLR_INVALID);
  target.FillSolidRect(0, 0, 5, 5, kWhite);
  // BoundDC is used between BeginDraw and EndDraw, and the pixels are read only after the pair is
  // closed.
  target.BeginDraw();
  source.Draw(target.BoundDC(), 2, 2, 0, 0, 0, 0, SRCCOPY);
  CSurface empty;
  // An empty surface must be accepted as a source and draw nothing; (1, 1) stays white.
  empty.Draw(target.BoundDC(), 0, 0, 0, 0, 0, 0, SRCCOPY);
  target.EndDraw();
  EXPECT_EQ(target.GetPixel(2, 2), RGB(1, 2, 3));
  EXPECT_EQ(target.GetPixel(4, 4), RGB(1, 2, 3));
  EXPECT_EQ(target.GetPixel(1, 1), kWhite);
  EXPECT_EQ(source.LockOwner(), 0u);
}

// A bare bitmap handle is drawn through a temporary surface that leaves the handle to its owner.
TEST(DrawHandle, PlainTiledAndStretchedFromAHandle) {
  CSurface source(24, 3, 2, CLR_INVALID);
  Coordinates(source);
  // Detach hands the bitmap to this test, which has to delete it. The successful DeleteObject at
  // the end also shows that none of the three handle draws deleted it first.
  HBITMAP image = source.Detach();
  CSurface canvas(24, 12, 8, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 12, 8, kWhite);
  canvas.DrawHandle(image, 1, 1, 0, 0, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.GetPixel(1, 1), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(3, 2), RGB(2, 1, 100));
  // The box starts at pattern column 1, so canvas column 5 shows source column 1, column 6 shows
  // 2, and column 7 wraps to 0. Column 11 gives (11 - 5 + 1) % 3 = 1.
  canvas.DrawHandleTile(image, 5, 0, 7, 2, 1, 0, SRCCOPY);
  EXPECT_EQ(canvas.GetPixel(5, 0), RGB(1, 0, 100));
  EXPECT_EQ(canvas.GetPixel(7, 0), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(11, 1), RGB(1, 1, 100));
  // Doubling 3 x 2 to 6 x 4 makes each source pixel a 2 x 2 block: (5, 7) is 5 / 2 = 2 across and
  // (7 - 4) / 2 = 1 down.
  canvas.DrawHandleStretch(image, 0, 4, 6, 4, 0, 0, 3, 2, SRCCOPY);
  EXPECT_EQ(canvas.GetPixel(0, 4), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(5, 7), RGB(2, 1, 100));
  EXPECT_TRUE(DeleteObject(image));
}

struct TileCase {
  const char* name;
  int imageW, imageH;
  int x, y, w, h, sx, sy;
  bool masked;
};

// Every destination pixel of the box is the image pixel of the pattern anchored at (x - sx, y - sy);
// everything outside the box is untouched.
TEST(DrawTile, PatternAnchoredAtTheStartPoint) {
  // The first case starts 10 into a 100-wide image, leaving 90, then 100, then 60 of the 250. The
  // second starts on the image's last column and row, so its widths are 1, 30, 30, 30, 4 and its
  // heights 1, 20, 20, 20.
  const TileCase cases[] = {
      {"columns 90, 100, 60 and rows 50, 50, 20", 100, 50, 5, 7, 250, 120, 10, 0, false},
      {"start inside both ways", 30, 20, 0, 0, 95, 61, 29, 19, false},
      {"box smaller than the rest of the tile", 30, 20, 3, 3, 5, 4, 10, 5, false},
      {"exact multiples", 16, 8, 0, 0, 64, 32, 0, 0, false},
      {"masked tiles", 12, 12, 2, 1, 40, 30, 5, 7, true},
  };
  for (const TileCase& c : cases) {
    CSurface image(24, c.imageW, c.imageH, CLR_INVALID);
    Coordinates(image);
    if (c.masked) {
      image.SetPixelV(0, 0, kMagenta);
      image.SetKeyColor(kMagenta);
    }
    CSurface canvas(24, 260, 130, CLR_INVALID);
    canvas.FillSolidRect(0, 0, 260, 130, kWhite);
    canvas.TileFrom(&image, c.x, c.y, c.w, c.h, c.sx, c.sy, SRCCOPY);
    // Mismatches are counted and reported once per case; a check per pixel could print 260 * 130 =
    // 33800 messages.
    int wrong = 0;
    for (int Y = 0; Y < 130; ++Y)
      for (int X = 0; X < 260; ++X) {
        bool inside = X >= c.x && X < c.x + c.w && Y >= c.y && Y < c.y + c.h;
        // Outside the box these can be negative, as C++ keeps the sign: Y = 0 with y = 7 and sy =
        // 0 gives -7 % 50 = -7. That does no harm because the inside test is applied first below.
        int ix = ((X - c.x + c.sx) % c.imageW), iy = ((Y - c.y + c.sy) % c.imageH);
        COLORREF expected = !inside ? kWhite : (c.masked && ix == 0 && iy == 0) ? kWhite : RGB(ix, iy, 100);
        wrong += canvas.GetPixel(X, Y) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// Restores the display size that GetDeviceCaps reports.
class ScreenSize {
 public:
  // The old size has to be read before SetScreenSize replaces it; the destructor puts it back at
  // the end of the scope, so one case can't affect the next.
  ScreenSize(int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    m_width = GetDeviceCaps(dc, HORZRES);
    m_height = GetDeviceCaps(dc, VERTRES);
    DeleteDC(dc);
    SetScreenSize(width, height);
  }
  ~ScreenSize() { SetScreenSize(m_width, m_height); }

 private:
  int m_width, m_height;
};

struct BandCase {
  const char* name;
  int screenW, screenH;
  int srcW, srcH;
};

// A one-to-one stretch split into bands must still copy every pixel once, the last column and row
// taking the remainders.
TEST(DrawStretch, BandsLargerThanTheScreenCoverEveryPixel) {
  // In the second case the bands are 14 + 14 + 12 = 40 wide and 11 + 9 = 20 high, each within the
  // 16-pixel screen. In the fourth, 6 divides evenly, and a band left with nothing to draw must
  // not touch the canvas.
  const BandCase cases[] = {
      {"one stretch", 1024, 768, 40, 20},
      {"three columns, two rows, remainders 12 and 9", 16, 16, 40, 20},
      {"four by three bands", 10, 10, 33, 22},
      {"an exact split draws no band past the edge", 2, 2, 6, 6},
      {"only columns", 16, 100, 50, 10},
  };
  for (const BandCase& c : cases) {
    CSurface source(24, c.srcW, c.srcH, CLR_INVALID);
    Coordinates(source);
    CSurface canvas(24, 60, 30, CLR_INVALID);
    canvas.FillSolidRect(0, 0, 60, 30, kWhite);
    {
      // The small screen has to be in force while StretchFrom runs. The inner block ends its life
      // before the pixels are checked.
      ScreenSize screen(c.screenW, c.screenH);
      // Source and target sizes are equal, so a gap, shift or wrongly scaled band shows up as a
      // pixel with the wrong coordinates in its colour.
      canvas.StretchFrom(&source, 2, 3, c.srcW, c.srcH, 0, 0, c.srcW, c.srcH, SRCCOPY);
    }
    int wrong = 0;
    for (int Y = 0; Y < 30; ++Y)
      for (int X = 0; X < 60; ++X) {
        bool inside = X >= 2 && X < 2 + c.srcW && Y >= 3 && Y < 3 + c.srcH;
        wrong += canvas.GetPixel(X, Y) != (inside ? RGB(X - 2, Y - 3, 100) : kWhite);
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(DrawStretch, ZeroSizesDrawNothingAndMaskedStretchKeepsTheBackground) {
  CSurface sprite;
  Sprite(sprite, 24);
  CSurface canvas(24, 8, 8, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 8, 8, RGB(9, 9, 9));
  // At double size the green block 1 to 2 covers 2 to 5, so (4, 4) is green, while both outer
  // corners come from key pixels and keep the background.
  canvas.StretchFrom(&sprite, 0, 0, 8, 8, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(canvas.GetPixel(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(canvas.GetPixel(7, 7), RGB(9, 9, 9));
  EXPECT_EQ(canvas.GetPixel(4, 4), RGB(0, 255, 0));
  CSurface other(24, 8, 8, CLR_INVALID);
  other.FillSolidRect(0, 0, 8, 8, RGB(9, 9, 9));
  other.BeginDraw();
  // One zero size is enough to draw nothing, here a width of 0 with a height of 8. BLACKNESS would
  // leave a black mark if any band were drawn.
  sprite.StretchInBands(other.BoundDC(), 0, 0, 0, 8, other.BoundDC(), 0, 0, 4, 4, BLACKNESS);
  other.EndDraw();
  EXPECT_EQ(other.GetPixel(0, 0), RGB(9, 9, 9));
}

struct FitCase {
  int srcW, srcH;
  int boxW, boxH;
  // Right and bottom are exclusive, as usual for a RECT.
  RECT drawn;
};

TEST(FitFrom, ScalesTheWholeImageIntoTheBoxCentred) {
  // The smaller of the two scales wins, and it may enlarge: 50 x 50 into 100 x 60 scales by 1.2 to
  // 60 x 60, with (100 - 60) / 2 = 20 on the left. In the last case the height 10 * 100 / 30
  // truncates to 33 and the top is (100 - 33) / 2 = 33.
  const FitCase cases[] = {
      {200, 100, 100, 100, {0, 25, 100, 75}},
      {100, 200, 100, 100, {25, 0, 75, 100}},
      {50, 50, 100, 60, {20, 0, 80, 60}},
      {30, 10, 100, 100, {0, 33, 100, 66}},
  };
  for (const FitCase& c : cases) {
    CSurface source(24, c.srcW, c.srcH, CLR_INVALID);
    // A single flat colour keeps the check on the position alone, since resampling can't change
    // it.
    source.FillSolidRect(0, 0, c.srcW, c.srcH, RGB(255, 0, 0));
    CSurface canvas(24, c.boxW, c.boxH, CLR_INVALID);
    canvas.FillSolidRect(0, 0, c.boxW, c.boxH, kWhite);
    canvas.FitFrom(&source, 0, 0, c.boxW, c.boxH, SRCCOPY);
    int wrong = 0;
    for (int y = 0; y < c.boxH; ++y)
      for (int x = 0; x < c.boxW; ++x) {
        bool inside = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        wrong += canvas.GetPixel(x, y) != (inside ? RGB(255, 0, 0) : kWhite);
      }
    EXPECT_EQ(wrong, 0) << c.srcW << "x" << c.srcH << " into " << c.boxW << "x" << c.boxH;
  }
}

TEST(RotateFrom, NoTurnCopiesAndAQuarterTurnSwapsTheSides) {
  CSurface source(24, 6, 4, CLR_INVALID);
  Coordinates(source);
  CSurface canvas(24, 20, 20, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 20, 20, kWhite);
  RECT bounds{};
  canvas.RotateFrom(&source, 2, 3, 6, 4, 0, 0, 0, &bounds);
  EXPECT_EQ(bounds.left, 2);
  EXPECT_EQ(bounds.top, 3);
  EXPECT_EQ(bounds.right, 8);
  EXPECT_EQ(bounds.bottom, 7);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.GetPixel(2 + x, 3 + y), RGB(x, y, 100)) << x << "," << y;
  EXPECT_EQ(canvas.GetPixel(8, 3), kWhite);

  // The first copy must be wiped out, as the count below takes each pixel that isn't white as
  // drawn by the quarter turn.
  canvas.FillSolidRect(0, 0, 20, 20, kWhite);
  canvas.RotateFrom(&source, 0, 0, 6, 4, 0, 0, 90, &bounds);
  // The 6 x 4 picture should now be 4 wide and 6 high; one pixel of tolerance allows for rounding
  // of the turned corners.
  EXPECT_NEAR(bounds.right - bounds.left, 4, 1);
  EXPECT_NEAR(bounds.bottom - bounds.top, 6, 1);
  // Every drawn pixel is a blend of source pixels: its blue stays about 100.
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (canvas.GetPixel(x, y) != kWhite) {
        ++drawn;
        EXPECT_NEAR(GetBValue(canvas.GetPixel(x, y)), 100, 1);   // truncating blends may lose a step
      }
  // The source has 6 * 4 = 24 pixels, so up to six may be lost at the turned edges.
  EXPECT_GE(drawn, 18);
  EXPECT_EQ(source.LockOwner(), 0u);
  EXPECT_EQ(canvas.LockOwner(), 0u);
}

TEST(MultiplyFrom, DarkensByTheShadeRedChannel) {
  struct Case {
    int red;
    COLORREF expected;
  };
  // Each channel becomes channel * red / 255, truncated: for 128, 200 gives 100, 100 gives 50 and
  // 51 gives 25. Shade 255 changes nothing, and shade 1 already takes 200 down to 0.
  const Case cases[] = {{255, RGB(200, 100, 51)}, {128, RGB(100, 50, 25)}, {0, kBlack}, {1, RGB(0, 0, 0)},
                        {254, RGB(199, 99, 50)}};
  CSurface shade(24, 5, 1, CLR_INVALID);
  // Green and blue are a low 7, so using either of them instead of red would darken the first
  // pixel visibly.
  for (int i = 0; i < 5; ++i) shade.SetPixelV(i, 0, RGB(cases[i].red, 7, 7));
  CSurface canvas(24, 8, 2, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 8, 2, RGB(200, 100, 51));
  canvas.MultiplyFrom(&shade, 1, 1, 0, 0, 0, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(canvas.GetPixel(1 + i, 1), cases[i].expected) << cases[i].red;
  EXPECT_EQ(canvas.GetPixel(0, 1), RGB(200, 100, 51));
  EXPECT_EQ(canvas.GetPixel(1, 0), RGB(200, 100, 51));
  // Row 0 still holds the fill colour because the first call touched only row 1. Shades 1 and 254
  // therefore apply once here, and (2, 0) lies beyond the shade's end.
  canvas.MultiplyFrom(&shade, 0, 0, 50, 50, 3, 0);   // clamped to the two shade pixels from (3, 0)
  EXPECT_EQ(canvas.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.GetPixel(1, 0), RGB(199, 99, 50));
  EXPECT_EQ(canvas.GetPixel(2, 0), RGB(200, 100, 51));
}

TEST(CreateKeyRegion, EveryPixelButTheKey) {
  CSurface surface(24, 6, 3, CLR_INVALID);
  surface.FillSolidRect(0, 0, 6, 3, RGB(1, 2, 3));
  surface.SetPixelV(0, 0, kMagenta);
  surface.SetPixelV(3, 1, kMagenta);
  // Two neighbouring key pixels in mid-row split row 1 into the spans 0 to 2 and 5, so the region
  // needs a run on each side of the hole.
  surface.SetPixelV(4, 1, kMagenta);
  HRGN region = surface.CreateKeyRegion(kMagenta);
  ASSERT_NE(region, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      bool key = (x == 0 && y == 0) || (y == 1 && (x == 3 || x == 4));
      EXPECT_EQ(PtInRegion(region, x, y) != FALSE, !key) << x << "," << y;
    }
  // The caller owns the returned region and has to delete it.
  DeleteObject(region);
  // With CLR_INVALID there is no key, so the region is the full 6 x 3 rectangle and includes the
  // magenta pixel at (0, 0).
  HRGN whole = surface.CreateKeyRegion(CLR_INVALID);
  RECT box{};
  GetRgnBox(whole, &box);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(box.bottom, 3);
  EXPECT_TRUE(PtInRegion(whole, 0, 0));
  DeleteObject(whole);
}

TEST(DrawDib, PlainAndStretched) {
  CSurface source(24, 3, 2, CLR_INVALID);
  Coordinates(source);
  CSurface canvas(24, 10, 10, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 10, 10, kWhite);
  canvas.BeginDraw();
  EXPECT_TRUE(source.DrawDib(canvas.BoundDC(), 1, 1, 0, 0, 0, 0, 0));
  // The 3 x 2 picture is doubled from (4, 4), so its last pixel (2, 1) ends at (9, 7).
  EXPECT_TRUE(source.DrawDibStretch(canvas.BoundDC(), 4, 4, 6, 4, 0, 0, 0, 0, 0));
  canvas.EndDraw();
  EXPECT_EQ(canvas.GetPixel(1, 1), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(3, 2), RGB(2, 1, 100));
  // The plain copy covers columns 1 to 3, so column 4 is the first one it must leave alone.
  EXPECT_EQ(canvas.GetPixel(4, 1), kWhite);
  EXPECT_EQ(canvas.GetPixel(4, 4), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(9, 7), RGB(2, 1, 100));
  CSurface empty;
  EXPECT_FALSE(empty.DrawDib(canvas.BoundDC(), 0, 0, 0, 0, 0, 0, 0));
}

TEST(DrawState, SurfaceIntoAnotherDcAtItsOwnSize) {
  CSurface source(24, 3, 2, CLR_INVALID);
  Coordinates(source);
  CSurface canvas(24, 6, 6, CLR_INVALID);
  canvas.FillSolidRect(0, 0, 6, 6, kWhite);
  canvas.BeginDraw();
  EXPECT_TRUE(source.DrawState(canvas.BoundDC(), 2, 2, DSS_NORMAL, nullptr));
  canvas.EndDraw();
  EXPECT_EQ(canvas.GetPixel(2, 2), RGB(0, 0, 100));
  EXPECT_EQ(canvas.GetPixel(4, 3), RGB(2, 1, 100));
  EXPECT_EQ(canvas.GetPixel(5, 3), kWhite);

  CSurface other(24, 6, 6, CLR_INVALID);
  other.FillSolidRect(0, 0, 6, 6, kWhite);
  // This overload draws the given surface into the one it is called on, and the caller needs no
  // BeginDraw around it. Source pixel (2, 1) lands at (1 + 2, 1 + 1).
  EXPECT_TRUE(other.DrawState(1, 1, &source, DSS_NORMAL, nullptr));
  EXPECT_EQ(other.GetPixel(3, 2), RGB(2, 1, 100));
}

TEST(Palette, NearestColourOfTheHalftoneCanvas) {
  CSurface canvas(24, 4, 4, CLR_INVALID);
  // A 24-bit canvas could hold this colour exactly, yet the answer is the nearest entry of the
  // halftone palette.
  EXPECT_EQ(canvas.GetNearestColor(RGB(250, 3, 3)), RGB(255, 0, 0));
  EXPECT_EQ(canvas.GetNearestColor(RGB(255, 0, 255)), RGB(255, 0, 255));
  CSurface empty;
  // An empty surface has nothing to match against and gives the colour back unchanged.
  EXPECT_EQ(empty.GetNearestColor(RGB(250, 3, 3)), RGB(250, 3, 3));
}

}  // namespace
