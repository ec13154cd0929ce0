// Blits between depths with the raster operations, monochrome conversions, clipping, stretching,
// and target DCs reporting what they touched.
#include "gdi_fixture.h"
#include "platform/gdi/target.h"
#include "platform/gdi/vfw.h"

#include <thread>

namespace {

// Draws small pictures with known pixels through the blit calls and compares each result with a
// value worked out independently. Keep and Rop form the reference model: one says what a depth
// retains of a colour, the other applies a raster operation bit by bit, and the parameterized test
// combines them over pairs of depths. The colours here have only 0 and 255 as components, so
// bitwise operations on them give colours of the same set. The remaining tests deal with 1-bit
// masks, clipping, stretching, DIBs drawn from memory, window-like target DCs and drawing from
// several threads.
const COLORREF kColors[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 0, 255),
                            RGB(255, 0, 255), RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 255, 255)};

// What a depth keeps of a colour: 5-6-5 drops low bits; the palettes hold the eight corner colours.
COLORREF Keep(COLORREF c, int bpp) {
  // Five, six and five bits survive, so 255 becomes 248 in red and blue and 252 in green.
  if (bpp == 16) return c & RGB(0xF8, 0xFC, 0xF8);
  return c;
}

// The reference raster operation on colours.
COLORREF Rop(DWORD rop, COLORREF p, COLORREF s, COLORREF d) {
  // Bits 16 to 23 of the code are a truth table indexed by pattern * 4 + source * 2 + destination.
  // SRCCOPY has 0xCC there: entries 2, 3, 6 and 7, exactly those where the source bit is set.
  unsigned idx = (rop >> 16) & 0xFF;
  COLORREF r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((idx >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  // The complements also set the unused top byte, which would spoil the comparison with a pixel
  // that was read back.
  return r & 0xFFFFFF;
}

struct BlitCase {
  int srcBpp, dstBpp;
};

class BlitDepths : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitDepths, EveryRasterOperationMatchesTheBitwiseDefinition) {
  BlitCase c = GetParam();
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, BLACKNESS, WHITENESS, MERGECOPY, PATCOPY,
                        SRCERASE, MERGEPAINT, PATINVERT, DSTINVERT};
  for (DWORD rop : rops) {
    SCOPED_TRACE(::testing::Message() << c.srcBpp << " -> " << c.dstBpp << " rop " << std::hex << rop);
    Dib src(c.srcBpp, 8, 8), dst(c.dstBpp, 8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The two index formulas are independent modulo 8, so the 64 pixels meet each pairing of
        // the eight source colours with the eight destination colours exactly once.
        SetPixelV(src.dc, x, y, kColors[(x + 3 * y) % 8]);
        SetPixelV(dst.dc, x, y, kColors[(2 * x + y) % 8]);
      }
    // The brush is the pattern operand, used by operations such as MERGECOPY, PATCOPY and
    // PATINVERT.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ oldBrush = SelectObject(dst.dc, green);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, rop));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The source loses bits twice, once when stored at its own depth and again on reaching the
        // destination's. The result is cut once more below, since an inversion can set low bits
        // that 16 bits cannot hold.
        COLORREF s = Keep(Keep(kColors[(x + 3 * y) % 8], c.srcBpp), c.dstBpp);
        COLORREF d = Keep(kColors[(2 * x + y) % 8], c.dstBpp);
        COLORREF want = Keep(Rop(rop, RGB(0, 255, 0), s, d), c.dstBpp);
        ASSERT_EQ(want, dst.At(x, y)) << "at " << x << "," << y;
      }
    SelectObject(dst.dc, oldBrush);
    DeleteObject(green);
  }
}

// Sixteen ordered pairs, same-depth ones included; 16 bits is left to its own short list below.
std::vector<BlitCase> AllPairs() {
  std::vector<BlitCase> out;
  for (int s : {4, 8, 24, 32})
    for (int d : {4, 8, 24, 32}) out.push_back({s, d});
  return out;
}
INSTANTIATE_TEST_SUITE_P(Pairs, BlitDepths, ::testing::ValuesIn(AllPairs()));
// 16 bits loses low bits, which only the corner colours 0 and 255 survive in a predictable way.
INSTANTIATE_TEST_SUITE_P(Sixteen, BlitDepths,
                         ::testing::Values(BlitCase{16, 24}, BlitCase{24, 16}, BlitCase{16, 16}, BlitCase{16, 32}));

TEST(Monochrome, ADibSectionMaskArrivesThroughItsColourTable) {
  Dib mask(1, 8, 1), dst(24, 8, 1);
  mask.bits[0] = 0xA5;  // 1010 0101
  // Red and blue are set only to show that they are ignored: a section has a colour table of its
  // own, so its bits arrive as white and black.
  SetTextColor(dst.dc, RGB(255, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 255));
  BitBlt(dst.dc, 0, 0, 8, 1, mask.dc, 0, 0, SRCCOPY);
  dst.ExpectMap({"#.#..#.#"}, {{RGB(255, 255, 255), '#'}, {RGB(0, 0, 0), '.'}}, "mono_section");
}

TEST(Monochrome, APlainMonochromeBitmapArrivesAsTextAndBackgroundColours) {
  const WORD rows[1] = {0x00A5};  // one row, 2-byte aligned: first byte 1010 0101
  HBITMAP mono = CreateBitmap(8, 1, 1, 1, rows);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, mono);
  Dib dst(24, 8, 1);
  SetTextColor(dst.dc, RGB(255, 0, 0));
  // A bitmap without a colour table takes its colours from the destination DC: 1 bits become the
  // background colour, blue, and 0 bits the text colour, red.
  SetBkColor(dst.dc, RGB(0, 0, 255));
  BitBlt(dst.dc, 0, 0, 8, 1, mem, 0, 0, SRCCOPY);
  dst.ExpectMap({"b.b..b.b"}, {{RGB(0, 0, 255), 'b'}, {RGB(255, 0, 0), '.'}}, "mono_ddb");
  SelectObject(mem, old);
  DeleteObject(mono);
  DeleteDC(mem);
}

TEST(Monochrome, ColourIntoMonoMakesTheSourceBackgroundWhite) {
  for (int bpp : {4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bpp);
    Dib src(bpp, 4, 1), mask(1, 4, 1);
    SetPixelV(src.dc, 0, 0, RGB(255, 0, 255));
    SetPixelV(src.dc, 1, 0, RGB(255, 0, 0));
    SetPixelV(src.dc, 2, 0, RGB(255, 0, 255));
    SetPixelV(src.dc, 3, 0, RGB(255, 255, 255));
    // The key is read back from the bitmap because 16 bits stores 248 for 255; the exact magenta
    // would then match no pixel.
    SetBkColor(src.dc, GetPixel(src.dc, 0, 0));
    BitBlt(mask.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
    // Pixels 0 and 2 equal the background, giving 1010 in the high half of the byte. The low half
    // lies beyond the 4 pixels and is masked off.
    EXPECT_EQ(0xA0, mask.bits[0] & 0xF0) << "key pixels 1, others 0 (white too)";
  }
}

TEST(Monochrome, WideMasksAtAnyOffsetMatchPixelByPixel) {
  // Wide rows take the table path; odd offsets start and end inside mask bytes.
  Dib mask(1, 200, 2), expect(24, 200, 2);
  // Fills both rows, padding included, with bytes that change from one to the next, so a shift by
  // a bit or a byte would show.
  for (int i = 0; i < mask.Stride() * 2; ++i) mask.bits[i] = (BYTE)(i * 37 + 11);
  for (DWORD rop : {SRCAND, SRCPAINT, SRCINVERT, SRCCOPY}) {
    for (int offset : {0, 3}) {
      Dib dst(24, 200, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 200; ++x) SetPixelV(dst.dc, x, y, RGB(x, 255 - x, 77));
      // Columns 5 to 194 are drawn. With offset 3 the source starts at its fourth bit, and the
      // columns on either side must keep the old gradient.
      BitBlt(dst.dc, 5, 0, 190, 2, mask.dc, offset, 0, rop);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 200; ++x) {
          COLORREF d = RGB(x, 255 - x, 77);
          COLORREF want = d;
          if (x >= 5 && x < 195) {
            // A set bit counts as white and a clear one as black, so SRCAND with 1 keeps the
            // destination and SRCPAINT with 0 does.
            COLORREF m = mask.At(x - 5 + offset, y) ? RGB(255, 255, 255) : 0;
            want = Rop(rop, 0, m, d);
          }
          ASSERT_EQ(want, dst.At(x, y)) << std::hex << rop << " offset " << offset << " at " << std::dec << x;
        }
    }
  }
}

TEST(Monochrome, TwoPassMaskedDrawLeavesKeyPixelsUntouched) {
  // Sprite: key (magenta) in the corners, red elsewhere; background green.
  Dib sprite(24, 4, 4), mask(1, 4, 4), back(24, 4, 4);
  sprite.Fill(RGB(255, 0, 0));
  SetPixelV(sprite.dc, 0, 0, RGB(255, 0, 255));
  SetPixelV(sprite.dc, 3, 3, RGB(255, 0, 255));
  // The blit into the mask turns pixels of the DC's background colour into 1, so this has to be
  // set before the mask is made.
  SetBkColor(sprite.dc, RGB(255, 0, 255));
  BitBlt(mask.dc, 0, 0, 4, 4, sprite.dc, 0, 0, SRCCOPY);
  // Key pixels become black in the image so that SRCPAINT leaves the background alone.
  SetPixelV(sprite.dc, 0, 0, 0);
  SetPixelV(sprite.dc, 3, 3, 0);
  back.Fill(RGB(0, 255, 0));
  // At a corner, green AND white stays green, and OR with black leaves it so. Elsewhere green AND
  // black is black, and OR with red gives red. Swapping the two passes would let the mask erase
  // the sprite.
  BitBlt(back.dc, 0, 0, 4, 4, mask.dc, 0, 0, SRCAND);
  BitBlt(back.dc, 0, 0, 4, 4, sprite.dc, 0, 0, SRCPAINT);
  back.ExpectMap({"grrr", "rrrr", "rrrr", "rrrg"}, {{RGB(0, 255, 0), 'g'}, {RGB(255, 0, 0), 'r'}}, "masked_draw");
}

TEST(Clipping, BlitsStopAtTheEdgesOfBothBitmaps) {
  Dib src(24, 4, 4), dst(24, 8, 8);
  src.Fill(RGB(255, 0, 0));
  dst.Fill(RGB(0, 0, 0));
  // Starting at -2 puts only the source's last two rows and columns inside; the second blit keeps
  // only the first two, as 6 + 4 runs past 8.
  BitBlt(dst.dc, -2, -2, 4, 4, src.dc, 0, 0, SRCCOPY);
  BitBlt(dst.dc, 6, 6, 4, 4, src.dc, 0, 0, SRCCOPY);
  BitBlt(dst.dc, 3, 0, 4, 4, src.dc, 2, 2, SRCCOPY);  // only 2 x 2 of the source exist there
  dst.ExpectMap({"rr.rr...", "rr.rr...", "........", "........", "........", "........", "......rr", "......rr"},
                {{RGB(255, 0, 0), 'r'}, {0, '.'}}, "clip_edges");
}

TEST(Clipping, ASelectedRegionLimitsEveryDrawing) {
  Dib dst(24, 8, 4);
  // CombineRgn writes into a region that must already exist, so the third one is created empty
  // first.
  HRGN a = CreateRectRgn(0, 0, 2, 4), b = CreateRectRgn(5, 1, 8, 3), both = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(COMPLEXREGION, CombineRgn(both, a, b, RGN_OR));
  SelectClipRgn(dst.dc, both);
  DeleteObject(both);  // the DC keeps its own copy
  PatBlt(dst.dc, 0, 0, 8, 4, WHITENESS);
  EXPECT_EQ(CLR_INVALID, GetPixel(dst.dc, 3, 0)) << "outside the clip region";
  // Reading pixels obeys the clip too, so it has to be lifted before the whole picture can be
  // compared.
  SelectClipRgn(dst.dc, nullptr);
  dst.ExpectMap({"##......", "##...###", "##...###", "##......"}, {{RGB(255, 255, 255), '#'}, {0, '.'}}, "clip_region");
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Clipping, OverlappingCopiesWithinOneBitmapMoveTheOriginal) {
  Dib d(24, 1, 6);
  for (int y = 0; y < 6; ++y) SetPixelV(d.dc, 0, y, RGB(y * 40, 0, 0));
  // Rows 0 to 3 move onto rows 2 to 5, so two rows are both read and written. Copying from the top
  // down would overwrite row 2 before it is read, leaving 0 in row 4 where 80 belongs.
  BitBlt(d.dc, 0, 2, 1, 4, d.dc, 0, 0, SRCCOPY);
  for (int y = 2; y < 6; ++y) EXPECT_EQ(RGB((y - 2) * 40, 0, 0), d.At(0, y)) << y;
}

TEST(Stretch, NearestPixelsForShrinkingAndOddRemainders) {
  Dib src(24, 7, 1), dst(24, 3, 1);
  for (int x = 0; x < 7; ++x) SetPixelV(src.dc, x, 0, RGB(x * 30, 0, 0));
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  // Each result pixel spans 7/3 source pixels. The centres fall at about 1.17, 3.5 and 5.83, hence
  // source pixels 1, 3 and 5 with values 30, 90 and 150.
  StretchBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 7, 1, SRCCOPY);
  EXPECT_EQ(RGB(30, 0, 0), dst.At(0, 0));
  EXPECT_EQ(RGB(90, 0, 0), dst.At(1, 0));
  EXPECT_EQ(RGB(150, 0, 0), dst.At(2, 0));
  // Mirrored: a negative destination width reverses the row.
  StretchBlt(dst.dc, 2, 0, -3, 1, src.dc, 0, 0, 7, 1, SRCCOPY);
  // Starting at 2 with width -3 still covers columns 0 to 2, but in reverse, so the first and last
  // values trade places.
  EXPECT_EQ(RGB(150, 0, 0), dst.At(0, 0));
  EXPECT_EQ(RGB(30, 0, 0), dst.At(2, 0));
}

TEST(Stretch, HalftoneAveragesWhenShrinkingAndInterpolatesWhenGrowing) {
  Dib src(24, 4, 2), small(24, 2, 1), big(24, 8, 1);
  // Each 2 x 2 block holds two white and two black pixels, so the mean is 127.5 and the expected
  // result 128.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) SetPixelV(src.dc, x, y, (x + y) % 2 ? RGB(255, 255, 255) : 0);
  SetStretchBltMode(small.dc, HALFTONE);
  StretchBlt(small.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(RGB(128, 128, 128), small.At(x, 0)) << "mean of a 2 x 2 checker";

  Dib ramp(24, 2, 1);
  SetPixelV(ramp.dc, 0, 0, 0);
  SetPixelV(ramp.dc, 1, 0, RGB(255, 255, 255));
  SetStretchBltMode(big.dc, HALFTONE);
  StretchBlt(big.dc, 0, 0, 8, 1, ramp.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(0u, big.At(0, 0));
  EXPECT_EQ(RGB(255, 255, 255), big.At(7, 0));
  // The ramp may stay level but must not fall. The count below rules out plain pixel doubling,
  // which would give only 0 and 255.
  for (int x = 1; x < 8; ++x) EXPECT_LE(GetRValue(big.At(x - 1, 0)), GetRValue(big.At(x, 0))) << x;
  int inBetween = 0;
  for (int x = 0; x < 8; ++x) inBetween += GetRValue(big.At(x, 0)) > 0 && GetRValue(big.At(x, 0)) < 255;
  EXPECT_GE(inBetween, 3) << "growing is smooth, not blocky";
}

TEST(Stretch, CardShrinksAgreeWithTheGeneralPath) {
  // The card pictures' shrinks into 24 bits take a fast path; into 32 bits the general one. Both must
  // give the same pixels, for 24- and 8-bit sources, whole, clipped at an odd place and mirrored.
  std::vector<RGBQUAD> palette(256);
  // A fixed seed repeats the same noise on each run, so a mismatch can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (BYTE)(seed >> 16); };
  for (RGBQUAD& c : palette) c = {next(), next(), next(), 0};
  Dib true24(24, 150, 210), indexed(8, 150, 210, palette);
  for (int y = 0; y < 210; ++y) {
    for (int x = 0; x < 150; ++x) {
      SetPixelV(true24.dc, x, y, RGB(next(), next(), next()));
      // Indices go straight into memory. Rows are Stride() bytes apart, 152 for 150 pixels, so the
      // width cannot serve as the step.
      indexed.bits[(size_t)y * indexed.Stride() + x] = next();
    }
  }
  struct Case {
    const char* name;
    int x, w, sx, sw;
  };
  // A width of -146 from column 145 covers the same columns as the plain case, reversed. For the
  // clipped case x is not a position but only picks the clip: the stretch itself is still drawn
  // from 0.
  const Case cases[] = {{"146 wide", 0, 146, 0, 150}, {"140 wide", 0, 140, 0, 150}, {"96 wide", 0, 96, 0, 150},
                        {"clipped at 37", 37, 146, 0, 150}, {"mirrored", 145, -146, 0, 150}};
  for (Dib* source : {&true24, &indexed}) {
    for (const Case& c : cases) {
      // Both destinations get the same clip, mode and rectangle and differ only in depth, which is
      // what selects the path.
      Dib fast(24, 146, 210), general(32, 146, 210);
      for (Dib* dest : {&fast, &general}) {
        SetStretchBltMode(dest->dc, HALFTONE);
        HRGN clip = CreateRectRgn(c.x == 37 ? 37 : 0, 0, 146, 210);
        SelectClipRgn(dest->dc, clip);
        DeleteObject(clip);
        StretchBlt(dest->dc, c.x == 37 ? 0 : c.x, 0, c.w, 210, source->dc, c.sx, 0, c.sw, 210, SRCCOPY);
      }
      // Mismatches are counted so that a broken path gives one failure per case instead of up to
      // 30,660.
      int wrong = 0;
      for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 146; ++x) wrong += fast.At(x, y) != general.At(x, y);
      EXPECT_EQ(wrong, 0) << c.name << " from " << source->bpp << " bits";
    }
  }
}

TEST(Stretch, EqualSizesCopyExactlyInEveryMode) {
  Dib src(24, 5, 3), dst(24, 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixelV(src.dc, x, y, RGB(x * 50, y * 100, 7));
  // Halftone would blend neighbours at another scale; at equal sizes each pixel has to come
  // through untouched.
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 5, 3, src.dc, 0, 0, 5, 3, SRCCOPY);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(src.At(x, y), dst.At(x, y));
}

TEST(Stretch, ClippedStretchesLandWhereTheWholeStretchWould) {
  Dib src(24, 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPixelV(src.dc, x, y, RGB(x * 50, y * 100, 9));
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    Dib whole(24, 13, 7), part(24, 13, 7);
    SetStretchBltMode(whole.dc, mode);
    SetStretchBltMode(part.dc, mode);
    StretchBlt(whole.dc, 0, 0, 13, 7, src.dc, 0, 0, 5, 3, SRCCOPY);
    // The same stretch moved 4 left and 2 up, then clipped by a region too.
    HRGN clip = CreateRectRgn(0, 0, 6, 7);
    SelectClipRgn(part.dc, clip);
    // Column x here corresponds to column x + 4 of the whole stretch, and row y to y + 2. Scaling
    // only the visible part anew would pick different source pixels.
    StretchBlt(part.dc, -4, -2, 13, 7, src.dc, 0, 0, 5, 3, SRCCOPY);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        // From column 6 on the region shuts the pixels out, and reading them gives CLR_INVALID.
        COLORREF want = x < 6 ? whole.At(x + 4, y + 2) : CLR_INVALID;
        ASSERT_EQ(want, part.At(x, y)) << "mode " << mode << " at " << x << "," << y;
      }
    DeleteObject(clip);
  }
}

TEST(DrawDibAndDIBits, DrawFromMemoryWithTopOriginSource) {
  // A 2 x 2 bottom-up DIB: bottom row blue, top row red.
  struct {
    BITMAPINFOHEADER h;
    // Two rows of 8 bytes: two pixels of 3 bytes, blue first, plus 2 bytes of padding. The bottom
    // row comes first.
    BYTE pixels[16];
  } dib{{40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}};
  Dib dst(24, 2, 2);
  HDRAWDIB dd = DrawDibOpen();
  ASSERT_TRUE(DrawDibDraw(dd, dst.dc, 0, 0, 2, 1, &dib.h, dib.pixels, 0, 0, 2, 1, 0));
  EXPECT_EQ(RGB(255, 0, 0), dst.At(0, 0)) << "source row 0 is the top";
  EXPECT_TRUE(DrawDibClose(dd));
  StretchDIBits(dst.dc, 0, 1, 2, 1, 0, 0, 2, 1, dib.pixels, reinterpret_cast<BITMAPINFO*>(&dib.h), DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(RGB(0, 0, 255), dst.At(1, 1)) << "StretchDIBits counts source rows from the bottom";
}

// A target that records what the DC asked of it.
struct Recorder : DcTarget {
  std::vector<std::string> calls;
  std::vector<RECT> touched;
  // Lock raises it and Unlock lowers it, so zero inside Touched means that the drawing has let go
  // of the target.
  int depth = 0;
  void Lock() override {
    ++depth;
    calls.push_back("Lock");
  }
  void Unlock() override {
    --depth;
    calls.push_back("Unlock");
  }
  void Touched(const RECT& r) override {
    calls.push_back("Touched");
    touched.push_back(r);
    EXPECT_EQ(0, depth) << "reported after the drawing";
  }
};

TEST(TargetDc, DrawsAtItsOriginWithinItsClipAndReportsWhatItTouched) {
  Dib store(24, 20, 20);
  auto rec = std::make_shared<Recorder>();
  // The origin and the clip are in the bitmap's coordinates: a window 10 wide and 8 high whose own
  // (0, 0) is the store's (5, 4).
  HDC dc = CreateTargetDC(store.bitmap, POINT{5, 4}, RECT{5, 4, 15, 12}, rec);
  ASSERT_TRUE(dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Moved by the origin this covers 2 to 9 across and 6 to 9 down. The clip raises the left edge
  // to 5, and the reported rectangle is in the store's coordinates.
  RECT r{-3, 2, 4, 5};
  FillRect(dc, &r, red);
  ASSERT_EQ((std::vector<std::string>{"Lock", "Unlock", "Touched"}), rec->calls);
  EXPECT_EQ(5, rec->touched[0].left);
  EXPECT_EQ(6, rec->touched[0].top);
  EXPECT_EQ(9, rec->touched[0].right);
  EXPECT_EQ(9, rec->touched[0].bottom);
  EXPECT_EQ(RGB(255, 0, 0), store.At(5, 6));
  EXPECT_EQ(RGB(0, 0, 0), store.At(4, 6)) << "left of the window";
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 0, 2));
  // Window column 10 is store column 15, the exclusive right edge of the clip.
  EXPECT_EQ(CLR_INVALID, GetPixel(dc, 10, 0)) << "outside the window";
  EXPECT_EQ(nullptr, SelectObject(dc, store.bitmap)) << "no bitmap goes into a window DC";
  rec->calls.clear();
  // Locking for a pixel outside the clip is allowed; only a report of a touched area would be
  // wrong.
  SetPixelV(dc, 50, 50, 0);
  for (auto& c : rec->calls) EXPECT_NE("Touched", c) << "nothing was drawn";
  DeleteObject(red);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(store.bitmap)) << "the store stays its owner's";
}

TEST(Threads, DifferentDcsDrawAtTheSameTime) {
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the totals are read only
  // after the threads have been joined.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &bad] {
      for (int i = 0; i < 30; ++i) {
        Dib a(24, 16, 16), b(8, 16, 16);
        HBRUSH br = CreateSolidBrush(RGB(t * 60, 0, 255));
        RECT r{0, 0, 16, 16};
        FillRect(a.dc, &r, br);
        BitBlt(b.dc, 0, 0, 16, 16, a.dc, 0, 0, SRCCOPY);
        StretchBlt(a.dc, 0, 0, 8, 8, b.dc, 0, 0, 16, 16, SRCCOPY);
        // The stretch writes only the top-left 8 x 8, so pixel (15, 15) must still hold the fill
        // made from this thread's number.
        if (a.At(15, 15) != RGB(t * 60, 0, 255)) ++bad[(size_t)t];
        DeleteObject(br);
      }
    });
  for (auto& th : threads) th.join();
  for (int b : bad) EXPECT_EQ(0, b);
}

TEST(Threads, TextFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> inked(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &inked] {
      Dib d(24, 200, 40);
      SetTextColor(d.dc, RGB(255, 255, 255));
      SetBkMode(d.dc, TRANSPARENT);
      for (int i = 0; i < 20; ++i) {
        // Height changes with each pass and the typeface with the thread, so fonts of different
        // sizes are created and dropped while other threads draw text.
        HFONT f = CreateFont(14 + t * 3 + i % 4, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                             t % 2 ? "IPAMincho" : "IPAGothic");
        HGDIOBJ old = SelectObject(d.dc, f);
        RECT r{0, 0, 200, 40};
        // The text is drawn over itself without clearing; with a transparent background the ink
        // only adds up, and the threshold of 50 out of 8,000 pixels just shows that glyphs
        // appeared.
        DrawText(d.dc, "\x82\xA0\x82\xA2 karuta", -1, &r, DT_WORDBREAK);
        SelectObject(d.dc, old);
        DeleteObject(f);
      }
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) inked[(size_t)t] += d.At(x, y) != 0;
    });
  for (auto& th : threads) th.join();
  for (int n : inked) EXPECT_GT(n, 50);
}

}  // namespace
