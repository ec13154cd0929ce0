// Lines, shapes, regions, DrawState and icons on tiny pictures.
#include "gdi_fixture.h"

namespace {

// Map turns a colour that is not listed here into '?', so a stray shade fails a comparison instead
// of passing as background. '.' is the black of a new DIB section and so marks pixels nothing has
// drawn on.
const std::map<COLORREF, char> kLegend = {
    {RGB(0, 0, 0), '.'}, {RGB(255, 0, 0), '#'}, {RGB(0, 0, 255), 'o'}, {RGB(255, 255, 255), 'w'}, {RGB(128, 128, 128), 'g'}};

// The depth of 24 bits keeps each colour exact, so maps can compare for equality. The Dib base
// exists before the pen and brush are made, and its destructor runs after this one, so the DC is
// valid the whole time they are selected.
struct Canvas10 : Dib {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen, oldBrush;
  Canvas10(int w = 10, int h = 10) : Dib(24, w, h) {
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, brush);
  }
  ~Canvas10() {
    // Selecting the old objects back works whichever pen is current, also after a test has
    // selected NULL_PEN. It has to come before the deletes, since a GDI object must not be deleted
    // while a DC holds it.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
};

TEST(Lines, TheEndPointIsNotDrawnAndBecomesThePosition) {
  struct Case {
    POINT from, to;
    std::vector<std::string> map;
  };
  // In the fourth case x = 1 and x = 3 fall exactly between two rows (y = 0.5 and 1.5) and both
  // take the upper one, which gives "##..." over "..##.". The last case has no length, so its only
  // point is the undrawn end point.
  std::vector<Case> cases = {
      {{0, 0}, {4, 0}, {"####.", ".....", ".....", ".....", "....."}},
      {{0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
      {{4, 4}, {0, 0}, {".....", ".#...", "..#..", "...#.", "....#"}},
      {{0, 0}, {4, 2}, {"##...", "..##.", ".....", ".....", "....."}},
      {{2, 4}, {2, 0}, {".....", "..#..", "..#..", "..#..", "..#.."}},
      {{1, 1}, {1, 1}, {".....", ".....", ".....", ".....", "....."}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // A new canvas per case starts black, so no pixels carry over from the line before.
    Canvas10 c(5, 5);
    MoveToEx(c.dc, cases[i].from.x, cases[i].from.y, nullptr);
    LineTo(c.dc, cases[i].to.x, cases[i].to.y);
    c.ExpectMap(cases[i].map, kLegend, "line" + std::to_string(i));
    // The position is the end point although its pixel was left blank, so a following LineTo
    // paints the joint exactly once.
    POINT pos{};
    GetCurrentPositionEx(c.dc, &pos);
    EXPECT_EQ(cases[i].to.x, pos.x);
    EXPECT_EQ(cases[i].to.y, pos.y);
  }
}

TEST(Shapes, RectangleOutlinesItsBoxWithoutTheRightAndBottomEdges) {
  Canvas10 c;
  // Right and bottom are exclusive: the box covers columns 1 to 6 and rows 2 to 5. The pen takes
  // one pixel on each side, which leaves columns 2 to 5 of rows 3 and 4 for the brush.
  Rectangle(c.dc, 1, 2, 7, 6);
  c.ExpectMap({"..........", "..........", ".######...", ".#oooo#...", ".#oooo#...", ".######...", "..........",
               "..........", "..........", ".........."},
              kLegend, "rectangle");
}

TEST(Shapes, RectangleWithoutPenFillsOnePixelLess) {
  Canvas10 c(6, 4);
  // With a pen the box would cover 4 by 3 pixels; with NULL_PEN the fill stops one column and one
  // row earlier, at 3 by 2.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 0, 0, 4, 3);
  c.ExpectMap({"ooo...", "ooo...", "......", "......"}, kLegend, "rectangle_nullpen");
}

TEST(Shapes, EllipseTouchesTheMiddlesOfItsBoxAndIsSymmetric) {
  Canvas10 c;
  Ellipse(c.dc, 0, 0, 10, 10);
  std::vector<std::string> m = c.Map(kLegend);
  EXPECT_EQ('.', m[0][0]) << "corners stay empty";
  EXPECT_EQ('.', m[9][9]);
  EXPECT_EQ('#', m[0][4]);
  EXPECT_EQ('#', m[0][5]);
  EXPECT_EQ('#', m[4][0]);
  EXPECT_EQ('#', m[5][9]);
  EXPECT_EQ('o', m[5][5]);
  // The box is 10 wide, so the mirror axis lies between pixels 4 and 5 and x pairs with 9 - x, for
  // example 0 with 9.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(m[y][x], m[y][9 - x]) << x << "," << y;
      EXPECT_EQ(m[y][x], m[9 - y][x]) << x << "," << y;
      EXPECT_EQ(m[y][x], m[x][y]) << "a circle is symmetric about its diagonal";
    }
  // The outline is closed: every interior pixel's 4-neighbours are inside or outline.
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 9; ++x)
      if (m[y][x] == 'o') {
        // Looking up and left is enough: the mirror checks above carry the result over to the
        // neighbours below and to the right.
        EXPECT_NE('.', m[y - 1][x]);
        EXPECT_NE('.', m[y][x - 1]);
      }
}

TEST(Shapes, PolygonFillModesDifferOnlyInTheOverlap) {
  // Two overlapping squares drawn as one polygon with the same direction.
  POINT pts[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}};
  // The overlap is encircled twice in the same direction. ALTERNATE counts two crossings, an even
  // number, and leaves (4, 4) empty; WINDING sees a winding number of 2, which is not zero, and
  // fills it.
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas10 c;
    // The squares are joined by an edge from (0, 0) to (3, 3), walked there and back. A pen would
    // draw it through (1, 1), which is tested for the brush colour below.
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(c.dc, mode);
    Polygon(c.dc, pts, 10);
    EXPECT_EQ(RGB(0, 0, 255), c.At(1, 1));
    EXPECT_EQ(RGB(0, 0, 255), c.At(7, 7));
    EXPECT_EQ(mode == WINDING ? RGB(0, 0, 255) : RGB(0, 0, 0), c.At(4, 4)) << mode;
    EXPECT_EQ(RGB(0, 0, 0), c.At(8, 1));
  }
}

TEST(Shapes, PieAndChordKeepToTheirSide) {
  Canvas10 pie, chord;
  // From the right (3 o'clock) counter-clockwise to the top: the upper right quarter.
  Pie(pie.dc, 0, 0, 10, 10, 10, 5, 5, 0);
  EXPECT_EQ(RGB(0, 0, 255), pie.At(6, 3));
  EXPECT_EQ(RGB(0, 0, 0), pie.At(3, 7));
  // The same pixel is empty here and filled in the chord below, which tells the quarter from the
  // half.
  EXPECT_EQ(RGB(0, 0, 0), pie.At(3, 3));
  Chord(chord.dc, 0, 0, 10, 10, 10, 5, 0, 5);  // the upper half
  EXPECT_EQ(RGB(0, 0, 255), chord.At(3, 3));
  EXPECT_EQ(RGB(0, 0, 0), chord.At(5, 8));
}

TEST(Shapes, RoundRectCutsItsCorners) {
  Canvas10 c;
  // The corner ellipse is 6 by 6, a radius of 3. Pixel (0, 0) lies outside the curve, while (5, 0)
  // and (0, 5) lie on the straight parts of the edges.
  RoundRect(c.dc, 0, 0, 10, 10, 6, 6);
  EXPECT_EQ(RGB(0, 0, 0), c.At(0, 0));
  EXPECT_EQ(RGB(255, 0, 0), c.At(5, 0));
  EXPECT_EQ(RGB(255, 0, 0), c.At(0, 5));
  EXPECT_EQ(RGB(0, 0, 255), c.At(5, 5));
}

TEST(Shapes, FillSolidRectLikeMfcLeavesTheBackgroundColourSet) {
  Canvas10 c(4, 2);
  RECT r{1, 0, 3, 2};
  // The comma expression sets the background colour while the arguments are evaluated, hence
  // before the call uses it. With no text to draw, ETO_OPAQUE just fills the rectangle, columns 1
  // and 2.
  ExtTextOut(c.dc, 0, 0, ETO_OPAQUE, (SetBkColor(c.dc, RGB(128, 128, 128)), &r), nullptr, 0, nullptr);
  c.ExpectMap({".gg.", ".gg."}, kLegend, "fill_solid");
  EXPECT_EQ(RGB(128, 128, 128), GetBkColor(c.dc));
}

TEST(Brushes, HatchesFollowTheBrushOriginAndTheBackgroundMode) {
  // FillRect takes the brush as an argument and it is never selected into a DC, so one brush
  // serves both canvases and can be deleted after the loop.
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  RECT r{0, 0, 2, 8};
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas10 c(2, 8);
    SetBkColor(c.dc, RGB(255, 255, 255));
    SetBkMode(c.dc, mode);
    SetBrushOrgEx(c.dc, 0, 2, nullptr);
    FillRect(c.dc, &r, hatch);
    // The gaps between hatch lines take the background colour in OPAQUE mode and keep the black
    // canvas in TRANSPARENT mode. With the origin at 2, canvas row 5 shows pattern row 5 - 2 = 3.
    std::vector<std::string> want(8, mode == OPAQUE ? "ww" : "..");
    want[5] = "##";  // the hatch line is row 3 of the pattern, moved down by the origin
    c.ExpectMap(want, kLegend, mode == OPAQUE ? "hatch_opaque" : "hatch_transparent");
  }
  DeleteObject(hatch);
}

TEST(Lines, XorPenTwiceLeavesThePictureAsItWas) {
  Canvas10 c(6, 6);
  SetPixelV(c.dc, 2, 2, RGB(0, 0, 255));
  // At (2, 2) the first pass turns (0, 0, 255) XOR (255, 0, 0) into (255, 0, 255); the second pass
  // removes the red again.
  SetROP2(c.dc, R2_XORPEN);
  for (int k = 0; k < 2; ++k) {
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 5);
    if (k == 0) {
      EXPECT_EQ(RGB(255, 0, 255), c.At(2, 2));
    }
  }
  EXPECT_EQ(RGB(0, 0, 255), c.At(2, 2));
  EXPECT_EQ(RGB(0, 0, 0), c.At(1, 1));
}

TEST(Shapes, TheViewportOriginMovesEveryDrawing) {
  Canvas10 c(6, 4);
  SetViewportOrgEx(c.dc, 2, 1, nullptr);
  Rectangle(c.dc, 0, 0, 3, 3);
  EXPECT_EQ(RGB(255, 0, 0), c.At(0, 0)) << "logical (0, 0) is pixel (2, 1)";
  // At reads through the same DC in logical coordinates, so the origin must go back to (0, 0)
  // before the map is compared, or the rows would be read shifted by (2, 1).
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  c.ExpectMap({"......", "..###.", "..#o#.", "..###."}, kLegend, "viewport");
}

TEST(Regions, CombineAnswersTypesAndKeepsRectanglesDisjoint) {
  // CombineRgn writes into an existing region, so r has to be created first, even if empty. The
  // squares a and b share [2, 4) by [2, 4).
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, type;
    std::vector<POINT> in, out;
  };
  // Right and bottom edges are exclusive, which the points outside probe: (4, 4) is not in the
  // intersection and not in the copy of a.
  std::vector<Case> cases = {
      {RGN_OR, COMPLEXREGION, {{0, 0}, {5, 5}, {3, 3}}, {{5, 0}, {0, 5}, {6, 6}}},
      {RGN_AND, SIMPLEREGION, {{2, 2}, {3, 3}}, {{1, 1}, {4, 4}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0}, {3, 1}, {1, 3}}, {{2, 2}, {3, 3}, {5, 5}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0}, {5, 5}}, {{2, 2}, {3, 3}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0}, {3, 3}}, {{4, 4}}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.type, CombineRgn(r, a, b, c.mode)) << c.mode;
    for (POINT p : c.in) EXPECT_TRUE(PtInRegion(r, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    for (POINT p : c.out) EXPECT_FALSE(PtInRegion(r, p.x, p.y)) << c.mode << " " << p.x << "," << p.y;
    // The first call, without a buffer, returns the size in bytes; the second must fill exactly
    // that many.
    DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<BYTE> data(size);
    ASSERT_EQ(size, GetRegionData(r, size, reinterpret_cast<RGNDATA*>(data.data())));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
    // The summed area equals the number of pixels only if no pixel is covered twice. For RGN_OR
    // that is 16 + 16 - 4 = 28, whereas the two squares taken as they are would give 32. The 8 by
    // 8 grid contains both squares, so the count is complete.
    long area = 0;
    for (DWORD i = 0; i < rd->rdh.nCount; ++i) area += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
    long count = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) count += PtInRegion(r, x, y);
    EXPECT_EQ(count, area) << "rectangles do not overlap";
  }
  RECT box;
  CombineRgn(r, a, b, RGN_OR);
  EXPECT_EQ(COMPLEXREGION, GetRgnBox(r, &box));
  EXPECT_EQ(6, box.right);
  EXPECT_EQ(6, box.bottom);
  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(NULLREGION, CombineRgn(r, a, empty, RGN_AND));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(r);
  DeleteObject(empty);
}

TEST(Regions, RowByRowUnionsAndExtCreateRegionAgree) {
  // A key-colour region is built from runs row by row; the same rectangles in one RGNDATA agree.
  std::vector<RECT> runs = {{0, 0, 3, 1}, {5, 0, 8, 1}, {0, 1, 3, 2}, {5, 1, 8, 2}, {1, 2, 7, 3}};
  HRGN acc = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : runs) {
    HRGN piece = CreateRectRgnIndirect(&r);
    // acc is source and destination at once. The result does not depend on the piece, which can be
    // deleted straight away.
    CombineRgn(acc, acc, piece, RGN_OR);
    DeleteObject(piece);
  }
  std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  // The rectangles go top to bottom and left to right within a row, and the bounds {0, 0, 8, 3}
  // enclose all five.
  rd->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, (DWORD)runs.size(), 0, {0, 0, 8, 3}};
  std::memcpy(rd->Buffer, runs.data(), runs.size() * sizeof(RECT));
  HRGN made = ExtCreateRegion(nullptr, (DWORD)data.size(), rd);
  ASSERT_TRUE(made);
  EXPECT_TRUE(EqualRgn(acc, made));
  // The count of 5 needs 5 * 16 = 80 bytes after the 32-byte header; four bytes fewer must give
  // null rather than a read past the end.
  EXPECT_EQ(nullptr, ExtCreateRegion(nullptr, (DWORD)data.size() - 4, rd)) << "count beyond the data";
  DeleteObject(acc);
  DeleteObject(made);
}

TEST(Regions, AGrownRegionKeepsEveryPixelAndMergesEqualRows) {
  // Rows 0..59 hold the run [2, 10); rows 60..99 two runs: what a key-colour walk produces.
  HRGN acc = CreateRectRgn(0, 0, 0, 0);
  auto add = [&](int l, int t, int r, int b) {
    HRGN piece = CreateRectRgn(l, t, r, b);
    CombineRgn(acc, acc, piece, RGN_OR);
    DeleteObject(piece);
  };
  for (int y = 0; y < 100; ++y) {
    if (y < 60) {
      add(2, y, 10, y + 1);
    } else {
      add(0, y, 3, y + 1);
      // The left edge cycles through 5, 6 and 7, so neighbouring rows differ from row 60 on and
      // cannot be merged.
      add(5 + y % 3, y, 12, y + 1);
    }
  }
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 14; ++x) {
      bool want = y < 60 ? x >= 2 && x < 10 : x < 3 || (x >= 5 + y % 3 && x < 12);
      ASSERT_EQ(want, PtInRegion(acc, x, y) != 0) << x << "," << y;
    }
  // The size query sets the length of the vector, and the next call fills it.
  std::vector<BYTE> data(GetRegionData(acc, 0, nullptr));
  GetRegionData(acc, (DWORD)data.size(), reinterpret_cast<RGNDATA*>(data.data()));
  const RECT* first = reinterpret_cast<const RECT*>(reinterpret_cast<RGNDATA*>(data.data())->Buffer);
  // Region data starts with the topmost rectangle. Without merging, its bottom would be 1, the end
  // of the first row added.
  EXPECT_EQ(0, first->top);
  EXPECT_EQ(60, first->bottom) << "the sixty equal rows are one rectangle";
  DeleteObject(acc);
}

TEST(DrawState, DisabledBitmapsAreEmbossedInTheSystemShades) {
  Dib pic(24, 3, 3);
  pic.Fill(RGB(255, 255, 255));
  SetPixelV(pic.dc, 1, 1, RGB(200, 0, 0));
  HBITMAP image = pic.bitmap;
  SelectObject(pic.dc, pic.old);  // DrawState works on a bitmap selected nowhere
  Dib c(24, 5, 5);
  c.Fill(RGB(0, 0, 255));
  ASSERT_TRUE(DrawState(c.dc, nullptr, nullptr, (LPARAM)image, 0, 1, 1, 0, 0, DST_BITMAP | DSS_DISABLED));
  // The image starts at (1, 1), so its dark middle lands on (2, 2) in the grey shade and is
  // repeated in white one pixel right and down, at (3, 3). Its white pixels leave the blue canvas
  // visible.
  c.ExpectMap({"ooooo", "ooooo", "oogoo", "ooowo", "ooooo"}, kLegend, "drawstate_disabled");
  // The normal state copies the pixels with their own colours, white ones included, this time with
  // the image's corner at (0, 0).
  ASSERT_TRUE(DrawState(c.dc, nullptr, nullptr, (LPARAM)image, 0, 0, 0, 0, 0, DST_BITMAP | DSS_NORMAL));
  EXPECT_EQ(RGB(200, 0, 0), c.At(1, 1));
  EXPECT_EQ(RGB(255, 255, 255), c.At(0, 0));
  // Puts pic back to a selected bitmap with old holding the DC's previous one, the state its
  // destructor undoes.
  pic.old = SelectObject(pic.dc, image);
}

TEST(Icons, MaskThenImageDrawsTransparentAroundTheShape) {
  Dib mask(1, 2, 1), color(24, 2, 1);
  // The highest bit is the leftmost pixel, so 0x40 clears the mask for pixel 0 and sets it for
  // pixel 1.
  mask.bits[0] = 0x40;  // pixel 1 transparent
  SetPixelV(color.dc, 0, 0, RGB(255, 0, 0));
  // The image must be black where the mask is set: AND with the mask keeps the blue underneath,
  // and black then changes nothing. At pixel 0 the mask clears the blue and the image adds red.
  SetPixelV(color.dc, 1, 0, 0);
  // Both bitmaps leave their DCs while the icon is made from them, and are selected again before
  // the ASSERT, which could return early.
  SelectObject(mask.dc, mask.old);
  SelectObject(color.dc, color.old);
  ICONINFO ii{TRUE, 0, 0, mask.bitmap, color.bitmap};
  HICON icon = CreateIconIndirect(&ii);
  mask.old = SelectObject(mask.dc, mask.bitmap);
  color.old = SelectObject(color.dc, color.bitmap);
  ASSERT_TRUE(icon);
  Dib c(24, 2, 1);
  c.Fill(RGB(0, 0, 255));
  EXPECT_TRUE(DrawIcon(c.dc, 0, 0, icon));
  EXPECT_EQ(RGB(255, 0, 0), c.At(0, 0));
  EXPECT_EQ(RGB(0, 0, 255), c.At(1, 0));
  EXPECT_TRUE(DestroyIcon(icon));
  // Drawing with the destroyed handle has to report failure.
  EXPECT_FALSE(DrawIcon(c.dc, 0, 0, icon));
}

}  // namespace
