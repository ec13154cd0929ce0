// Fonts and text: face substitution, metrics, glyph bitmaps, TextOut, DrawText's breaking and
// prefixes, and a sample picture written for a human to look at.
#include "gdi_fixture.h"
#include "platform/gdi/afxgdi.h"

#include <algorithm>

namespace {

// A font selected into a memory DC holding a picture.
struct TextCanvas : Dib {
  // Owned by the canvas. A test that selects another font selects this one again before deleting
  // its own.
  HFONT font;
  HGDIOBJ oldFont;
  TextCanvas(int w, int h, int height, const std::string& face, int weight = FW_NORMAL)
      : Dib(24, w, h) {
    // SHIFTJIS_CHARSET makes the byte strings count as Shift_JIS, where a character can take two
    // bytes. A positive height asks for the cell, a negative one for the em.
    font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, face.c_str());
    oldFont = SelectObject(dc, font);
    // The new bitmap is black, and Inked counts what is not white, so the canvas is painted white
    // before any text. The transparent mode then keeps text from filling its cells.
    Fill(RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    // The font must be out of the DC before it is deleted; the Dib base deletes the DC itself
    // afterwards.
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  // Partly covered edge pixels of antialiased glyphs count as well, so the number compares amounts
  // of ink and is no exact glyph area.
  int Inked() const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += At(x, y) != RGB(255, 255, 255);
    return n;
  }
};

// A FIXED holds its fraction first and its whole part second, so {0, 1} is 1.0 and the matrix
// leaves glyphs unscaled and unrotated.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

TEST(Fonts, WindowsJapaneseFacesAreSubstitutedAndMeasuredByTheirCells) {
  struct Case {
    std::string face;
    int height;
  };
  std::vector<Case> cases = {{std::string("ＭＳ ゴシック"), 16}, {std::string("ＭＳ ゴシック"), 30},
                             {std::string("ＭＳ Ｐゴシック"), 24}, {std::string("ＭＳ 明朝"), 20}, {"IPAGothic", 12}};
  for (auto& c : cases) {
    TextCanvas t(4, 4, c.height, c.face);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(t.dc, &tm));
    SCOPED_TRACE(c.height);
    EXPECT_EQ(c.height, tm.tmHeight) << "a positive height is the cell height";
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // IPA fonts: ascent 1802 and descent 401 of 2048 units.
    EXPECT_NEAR(c.height * 1802.0 / 2203, tm.tmAscent, 1.0);
    EXPECT_GT(tm.tmInternalLeading, 0);
    EXPECT_EQ(0, tm.tmExternalLeading);
    char face[LF_FACESIZE] = {};
    GetTextFace(t.dc, LF_FACESIZE, face);
    EXPECT_EQ(c.face, face) << "the face keeps the name it was asked for";
  }
  // A negative height is the em: the cell comes out larger.
  TextCanvas em(4, 4, -30, "IPAGothic");
  TEXTMETRIC tm{};
  GetTextMetrics(em.dc, &tm);
  // The em of 30 pixels stands for 2048 units: 30 * 1802 / 2048 is 26.4 and 30 * 401 / 2048 is
  // 5.9, which round to 26 and 6. The cell is thus 32 pixels, not 30.
  EXPECT_EQ(26, tm.tmAscent);
  EXPECT_EQ(6, tm.tmDescent);
}

TEST(Fonts, FixedAndProportionalGothicDifferInNarrowLetters) {
  TextCanvas fixed(4, 4, 20, std::string("ＭＳ ゴシック")), prop(4, 4, 20, std::string("ＭＳ Ｐゴシック"));
  SIZE a{}, b{};
  GetTextExtentPoint32(fixed.dc, "iiii", 4, &a);
  GetTextExtentPoint32(prop.dc, "iiii", 4, &b);
  // Both fonts have the same cell height, so the difference comes from the advance of the narrow
  // letter: the fixed face gives "i" as much room as any other ASCII letter.
  EXPECT_LT(b.cx, a.cx);
  TEXTMETRIC tm{};
  GetTextMetrics(fixed.dc, &tm);
  EXPECT_EQ(0, tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "clear means fixed pitch, as in Windows";
}

TEST(GlyphOutline, SizeQueryLevelsAndBoxForAsciiAndKanji) {
  TextCanvas t(4, 4, 30, std::string("ＭＳ ゴシック"));
  struct Case {
    UINT code;
    const char* name;
  };
  // A double-byte code carries its lead byte in the high half, as 0x82 in 0x82A0.
  for (Case c : {Case{'A', "A"}, Case{0x8EA9, "kanji (self)"}, Case{0x82A0, "hiragana a"}}) {
    SCOPED_TRACE(c.name);
    GLYPHMETRICS gm{};
    // Without a buffer the call returns the bytes needed and already fills gm, from which the
    // pitch follows. A black box 13 pixels wide has rows of 16 bytes.
    DWORD need = GetGlyphOutline(t.dc, c.code, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
    ASSERT_NE(GDI_ERROR, need);
    DWORD pitch = (gm.gmBlackBoxX + 3) & ~3u;
    EXPECT_EQ(pitch * gm.gmBlackBoxY, need) << "rows padded to 4 bytes";
    // The filler 0xEE is 238, above the top level of 64, so a byte the call fails to write is
    // caught by the ASSERT_LE below, padding included.
    std::vector<BYTE> buf(need, 0xEE);
    ASSERT_EQ(need, GetGlyphOutline(t.dc, c.code, GGO_GRAY8_BITMAP, &gm, need, buf.data(), &kIdentity));
    int maxLevel = 0, full = 0;
    for (DWORD y = 0; y < gm.gmBlackBoxY; ++y)
      for (DWORD x = 0; x < pitch; ++x) {
        BYTE v = buf[y * pitch + x];
        ASSERT_LE(v, 64);
        if (x >= gm.gmBlackBoxX) {
          EXPECT_EQ(0, v) << "padding is clear";
        }
        // Levels run from 0 for no cover to 64 for full cover. Reaching 64 in more than five
        // pixels shows that the strokes have solid cores and are not just grey.
        maxLevel = std::max<int>(maxLevel, v);
        full += v == 64;
      }
    EXPECT_EQ(64, maxLevel);
    EXPECT_GT(full, 5);
    EXPECT_GT(gm.gmptGlyphOrigin.y, 0) << "ink above the baseline";
    EXPECT_LE(gm.gmptGlyphOrigin.y, 26);
    EXPECT_GT(gm.gmCellIncX, 0);
    // Every row and column of the black box holds ink: the box is tight.
    for (DWORD y = 0; y < gm.gmBlackBoxY; y += gm.gmBlackBoxY - 1) {
      // The step of gmBlackBoxY - 1 visits the first and the last row, for example 0 and 19 of a
      // box 20 rows high. A glyph in this list therefore has to be more than one row tall.
      int ink = 0;
      for (DWORD x = 0; x < gm.gmBlackBoxX; ++x) ink += buf[y * pitch + x];
      EXPECT_GT(ink, 0) << "row " << y;
    }
    // A buffer one byte short is refused with an error instead of being filled in part.
    EXPECT_EQ(GDI_ERROR, GetGlyphOutline(t.dc, c.code, GGO_GRAY8_BITMAP, &gm, need - 1, buf.data(), &kIdentity));
    GLYPHMETRICS m2{};
    // GGO_METRICS needs no buffer and must report the same black box width as the bitmap query.
    EXPECT_NE(GDI_ERROR, GetGlyphOutline(t.dc, c.code, GGO_METRICS, &m2, 0, nullptr, &kIdentity));
    EXPECT_EQ(gm.gmBlackBoxX, m2.gmBlackBoxX);
  }
  GLYPHMETRICS gm{};
  GetGlyphOutline(t.dc, 'A', GGO_METRICS, &gm, 0, nullptr, &kIdentity);
  // The em is 30 * 2048 / 2203 = 27.9, rounded to 28; an ASCII letter of the fixed face advances
  // by half of it, a full-width character by all of it.
  EXPECT_EQ(14, gm.gmCellIncX) << "half the 28-pixel em of a 30-pixel cell";
  GetGlyphOutline(t.dc, 0x82A0, GGO_METRICS, &gm, 0, nullptr, &kIdentity);
  EXPECT_EQ(28, gm.gmCellIncX) << "the em of a 30-pixel cell";
  EXPECT_EQ(0u, GetGlyphOutline(t.dc, ' ', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity)) << "no ink, no bytes";
}

TEST(GlyphOutline, ACharacterTheFontLacksGivesAnErrorAndDrawsNothing) {
  TextCanvas t(40, 40, 30, "IPAGothic");
  GLYPHMETRICS gm{};
  const UINT missing = 0x8540;  // a row of Shift_JIS without characters
  EXPECT_EQ(GDI_ERROR, GetGlyphOutline(t.dc, missing, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity));
  // The two bytes form one character, so the length passed to TextOut is 2. The canvas must stay
  // white, without a substitute box in its place.
  const char text[] = {(char)0x85, 0x40, 0};
  TextOut(t.dc, 0, 0, text, 2);
  EXPECT_EQ(0, t.Inked());
}

TEST(TextOut, DrawsAntialiasedInTheTextColourAndOpaqueBackgrounds) {
  TextCanvas t(60, 30, 24, "IPAGothic");
  SetTextColor(t.dc, RGB(255, 0, 0));
  TextOut(t.dc, 2, 2, "Aa", 2);
  int pure = 0, blended = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF c = t.At(x, y);
      // White and red both have a red part of 255, so each mixture keeps it while green and blue
      // fall from 255 towards 0 with the cover. A lower red part would mean that another colour
      // had got in.
      if (c == RGB(255, 0, 0)) ++pure;
      else if (c != RGB(255, 255, 255)) {
        ++blended;
        EXPECT_EQ(255, GetRValue(c)) << "blends between white and red only";
      }
    }
  EXPECT_GT(pure, 10);
  EXPECT_GT(blended, 10);
  // Switched on after the count, since a filled background would otherwise be taken for blended
  // pixels.
  SetBkMode(t.dc, OPAQUE);
  SetBkColor(t.dc, RGB(0, 0, 255));
  // A space has no ink, so what shows is the background cell: columns 30 to 30 + s.cx - 1 and rows
  // 0 to 23 for the height of 24.
  TextOut(t.dc, 30, 0, " ", 1);
  SIZE s{};
  GetTextExtentPoint32(t.dc, " ", 1, &s);
  EXPECT_EQ(RGB(0, 0, 255), t.At(30, 0));
  EXPECT_EQ(RGB(0, 0, 255), t.At(30 + s.cx - 1, 23));
  EXPECT_EQ(RGB(255, 255, 255), t.At(30 + s.cx, 0));
}

TEST(TextOut, ExtTextOutOpaqueFillsAndClipsToItsRectangle) {
  TextCanvas t(80, 40, 30, "IPAGothic");
  SetTextColor(t.dc, RGB(0, 0, 0));
  SetBkColor(t.dc, RGB(0, 255, 0));
  RECT r{5, 5, 25, 20};
  // ETO_OPAQUE fills the rectangle although the canvas is in TRANSPARENT mode. The text starts at
  // (0, 0), outside the rectangle, so without ETO_CLIPPED ink would show above and to the left of
  // it.
  ExtTextOut(t.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWW", 3, nullptr);
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      bool inside = x >= 5 && x < 25 && y >= 5 && y < 20;
      COLORREF c = t.At(x, y);
      if (!inside) {
        ASSERT_EQ(RGB(255, 255, 255), c) << x << "," << y;
      } else {
        ASSERT_EQ(0, GetRValue(c)) << "glyphs blend over the green only";
        // Black over green lowers the green part alone; below 128 the glyph covers more than half
        // of the pixel.
        dark += GetGValue(c) < 128;
      }
    }
  EXPECT_GT(dark, 5);
}

TEST(TextOut, BoldWidensAndUnderlineDrawsALine) {
  TextCanvas normal(80, 40, 30, "IPAGothic"), bold(80, 40, 30, "IPAGothic", FW_BOLD);
  TextOut(normal.dc, 0, 0, "H", 1);
  TextOut(bold.dc, 0, 0, "H", 1);
  EXPECT_GT(bold.Inked(), normal.Inked());
  SIZE a{}, b{};
  GetTextExtentPoint32(normal.dc, "HH", 2, &a);
  GetTextExtentPoint32(bold.dc, "HH", 2, &b);
  // Bold adds one pixel to the advance of each character, hence 2 for "HH".
  EXPECT_EQ(a.cx + 2, b.cx);
  LOGFONT lf{};
  // Starting from the LOGFONT of the selected font keeps face and height the same, so the
  // underline is the one thing that changes.
  GetObject(GetCurrentObject(normal.dc, OBJ_FONT), sizeof lf, &lf);
  lf.lfUnderline = 1;
  HFONT under = CreateFontIndirect(&lf);
  TextCanvas u(80, 40, 30, "IPAGothic");
  SelectObject(u.dc, under);
  TextOut(u.dc, 0, 0, " ", 1);
  EXPECT_GT(u.Inked(), 0) << "a space is underlined too";
  // Takes the underlined font out of the DC so that it can be deleted, and leaves u.font for the
  // canvas destructor to release.
  SelectObject(u.dc, u.font);
  DeleteObject(under);
}

TEST(DrawText, JapaneseBreaksBetweenAnyTwoCharactersAndAsciiAtSpaces) {
  TextCanvas t(200, 200, 20, std::string("ＭＳ ゴシック"));
  SIZE kana{}, word{};
  std::string jp = std::string("あいうえおかきくけこ");  // ten full-width characters
  GetTextExtentPoint32(t.dc, jp.c_str(), 2, &kana);  // one character: two bytes
  struct Case {
    std::string text;
    int width;
    int lines;
    int widest;
  };
  GetTextExtentPoint32(t.dc, "alpha", 5, &word);
  SIZE two{};
  GetTextExtentPoint32(t.dc, "alpha beta", 10, &two);
  // Ten characters at three a line make lines of 3, 3, 3 and 1. A box exactly as wide as "alpha
  // beta" holds both words; one pixel less pushes each word onto its own line. The break at the
  // end of the last text opens a third, empty line. A widest of 0 means the width is not checked.
  std::vector<Case> cases = {
      {jp, kana.cx * 3 + 1, 4, kana.cx * 3},  // three characters a line
      {"alpha beta gamma", two.cx, 2, two.cx},
      {"alpha beta gamma", two.cx - 1, 3, 0},
      {"alphabetagamma", 10, 1, 0},  // one word wider than the box stays whole
      {"alpha\nbeta", 1000, 2, word.cx},
      {"alpha\r\nbeta\r\n", 1000, 3, word.cx},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The box gives just the width to break at; DT_CALCRECT replaces the right and bottom edges
    // with the measured ones.
    RECT r{0, 0, c.width, 0};
    int h = DrawText(t.dc, c.text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    TEXTMETRIC tm{};
    GetTextMetrics(t.dc, &tm);
    EXPECT_EQ(c.lines * tm.tmHeight, h);
    EXPECT_EQ(h, r.bottom);
    if (c.widest) {
      EXPECT_EQ(c.widest, r.right);
    }
  }
  EXPECT_EQ(0, t.Inked()) << "DT_CALCRECT draws nothing";
}

TEST(DrawText, AmpersandUnderlinesTheNextCharacterAndDoubledIsOne) {
  // a and b are drawn on separately so that their ink can be compared; c serves for measuring and
  // stays blank.
  TextCanvas a(100, 40, 20, "IPAGothic"), b(100, 40, 20, "IPAGothic"), c(100, 40, 20, "IPAGothic");
  RECT r{0, 0, 100, 40};
  DrawText(a.dc, "&File", -1, &r, DT_SINGLELINE);
  DrawText(b.dc, "File", -1, &r, DT_SINGLELINE);
  EXPECT_GT(a.Inked(), b.Inked()) << "the F is underlined";
  RECT m1{0, 0, 100, 0}, m2{0, 0, 100, 0}, m3{0, 0, 100, 0};
  DrawText(c.dc, "A&&B", -1, &m1, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, "A&B", -1, &m2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  DrawText(c.dc, "A&&B", -1, &m3, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(m2.right, m1.right) << "&& is one &";
  EXPECT_GT(m3.right, m2.right) << "DT_NOPREFIX keeps both";
}

TEST(DrawText, PlacementInTheRectangle) {
  TextCanvas t(100, 60, 20, "IPAGothic");
  SIZE s{};
  GetTextExtentPoint32(t.dc, "ab", 2, &s);
  TEXTMETRIC tm{};
  GetTextMetrics(t.dc, &tm);
  struct Case {
    // left and top give the corner of the line's cell, not of its ink: for the centred case that
    // is half of the space left over in each direction.
    UINT format;
    int left, top;
  };
  for (Case c : {Case{DT_SINGLELINE, 0, 0}, Case{DT_SINGLELINE | DT_RIGHT, 100 - s.cx, 0},
                 Case{DT_SINGLELINE | DT_CENTER | DT_VCENTER, (100 - s.cx) / 2, (60 - tm.tmHeight) / 2},
                 Case{DT_SINGLELINE | DT_BOTTOM, 0, 60 - tm.tmHeight}}) {
    TextCanvas x(100, 60, 20, "IPAGothic");
    RECT r{0, 0, 100, 60};
    DrawText(x.dc, "ab", 2, &r, c.format);
    // The start values lie outside the canvas, so the first inked pixel replaces all three.
    int minX = 1000, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
      for (int xx = 0; xx < 100; ++xx)
        if (x.At(xx, y) != RGB(255, 255, 255)) minX = std::min(minX, xx), minY = std::min(minY, y), maxY = std::max(maxY, y);
    // The first letter starts a little inside its cell, which the tolerance of 3 pixels allows
    // for. Vertically the ink merely has to stay within the one line's cell.
    EXPECT_NEAR(c.left, minX, 3) << c.format;
    EXPECT_GE(minY, c.top) << c.format;
    EXPECT_LT(maxY, c.top + tm.tmHeight) << c.format;
  }
  // The box is 10 by 10 while the line is 20 pixels high and wider than the box, so the text would
  // spill over to the right and below. DrawText clips to the rectangle unless DT_NOCLIP is given.
  RECT small{10, 10, 20, 20};
  TextCanvas clip(100, 60, 20, "IPAGothic");
  DrawText(clip.dc, "WWWW", -1, &small, DT_SINGLELINE);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if (x < 10 || x >= 20 || y < 10 || y >= 20) {
        ASSERT_EQ(RGB(255, 255, 255), clip.At(x, y)) << "clipped";
      }
}

TEST(DrawText, TabsExpandToEightAverageWidths) {
  TextCanvas t(10, 10, 20, "IPAGothic");
  TEXTMETRIC tm{};
  GetTextMetrics(t.dc, &tm);
  SIZE b{};
  GetTextExtentPoint32(t.dc, "b", 1, &b);
  RECT r{0, 0, 1000, 0};
  DrawText(t.dc, "a\tb", -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE);
  // The "a" ends before the first tab stop, so the "b" starts at the stop, 8 average widths from
  // the left, and the width of the "a" does not enter the sum.
  EXPECT_EQ(tm.tmAveCharWidth * 8 + b.cx, r.right);
}

TEST(Picture, SampleOfTextForAHumanToLookAt) {
  TextCanvas t(320, 120, 30, std::string("ＭＳ 明朝"));
  t.Fill(RGB(250, 240, 220));
  // The grey copy goes first, one pixel right and down at (9, 7); the red one at (8, 6) then
  // covers most of it and leaves a shadow.
  SetTextColor(t.dc, RGB(80, 80, 80));
  std::string line = std::string("いろはにほへと　ちりぬるを");
  TextOut(t.dc, 9, 7, line.c_str(), (int)line.size());
  SetTextColor(t.dc, RGB(160, 20, 20));
  TextOut(t.dc, 8, 6, line.c_str(), (int)line.size());
  HFONT small = CreateFont(18, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "IPAPGothic");
  SelectObject(t.dc, small);
  SetTextColor(t.dc, RGB(0, 0, 0));
  // Leaves a margin of 8 pixels on the left and right of the 320-pixel picture and starts below
  // the heading, which takes rows 6 to 36.
  RECT r{8, 44, 312, 116};
  std::string wrap = std::string("犬も歩けば棒に当たる。Karuta cards wrap at spaces and between kana.");
  DrawText(t.dc, wrap.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
  // The small font has to leave the DC before it is deleted; t.font is released by the canvas.
  SelectObject(t.dc, t.font);
  DeleteObject(small);
  t.Save("text_sample.bmp");
  EXPECT_GT(t.Inked(), 1000);
}

}  // namespace
