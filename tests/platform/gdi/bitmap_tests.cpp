// Bitmaps: DIB layouts, objects and their descriptions, GetDIBits, device-dependent bitmaps,
// packed DIBs from outside.
#include "gdi_fixture.h"
#include "platform/base/kernel.h"
#include "platform/gdi/afxgdi.h"

#include <cstring>
#include <functional>

namespace {

// Checks of the bitmap side of the GDI layer: pixels are set through a DC and then compared with
// the raw bytes, or bytes are planted and read back through a DC. Dib, from the fixture header,
// supplies a DC with a section of a given depth and size selected into it, and its bits pointer
// gives direct access to memory. Later tests cover the lifetime of handles, GetDIBits in its
// two-call form, packed DIBs built by hand, palettes, and the MFC wrapper classes. Order matters
// in the clean-up: an object is taken out of its DC before it is deleted.
TEST(DibSection, RowsAreBottomUpAndPaddedToFourBytes) {
  struct Case {
    int bpp, width, stride;
  };
  // A row takes ((width * bpp + 31) / 32) * 4 bytes: 9 pixels of 4 bits are 36 bits, so two 32-bit
  // units and 8 bytes; 5 pixels of 24 bits are 120 bits, so 16 bytes.
  for (Case c : {Case{1, 10, 4}, Case{4, 9, 8}, Case{8, 5, 8}, Case{16, 3, 8}, Case{24, 5, 16}, Case{32, 3, 12}}) {
    SCOPED_TRACE(c.bpp);
    Dib d(c.bpp, c.width, 4);
    BITMAP bm{};
    ASSERT_EQ((int)sizeof(BITMAP), GetObject(d.bitmap, sizeof bm, &bm));
    EXPECT_EQ(c.width, bm.bmWidth);
    EXPECT_EQ(4, bm.bmHeight);
    EXPECT_EQ(c.stride, bm.bmWidthBytes);
    EXPECT_EQ(c.bpp, bm.bmBitsPixel);
    EXPECT_EQ(d.bits, bm.bmBits);
    // The top-left pixel lives in the last row of memory.
    SetPixelV(d.dc, 0, 0, RGB(255, 255, 255));
    // With 4 rows the last begins at 3 * stride. Its first byte is nonzero at each depth because
    // the leftmost pixel takes the highest bits of that byte, or the whole of it.
    std::vector<BYTE> lastRow(d.bits + 3 * c.stride, d.bits + 4 * c.stride);
    EXPECT_NE(0, lastRow[0]) << "top row is the last in memory";
    EXPECT_EQ(0, d.bits[0]);
  }
}

TEST(DibSection, PixelFormatsStoreTheBytesWindowsStores) {
  Dib d24(24, 2, 1), d32(32, 2, 1), d16(16, 2, 1);
  // The second 24-bit pixel starts at byte 3, and its bytes lie in the order blue, green, red.
  SetPixelV(d24.dc, 1, 0, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(0x33, d24.bits[3]);
  EXPECT_EQ(0x22, d24.bits[4]);
  EXPECT_EQ(0x11, d24.bits[5]);
  SetPixelV(d32.dc, 0, 0, RGB(0x11, 0x22, 0x33));
  // Read as a little-endian number, the same byte order gives 0x00RRGGBB with a zero top byte.
  EXPECT_EQ(0x00112233u, *reinterpret_cast<uint32_t*>(d32.bits));
  // Full red fills the top 5 bits, 31 << 11 = 0xF800, and full green the middle 6, 63 << 5 =
  // 0x07E0. Reading red back gives 31 << 3 = 248, not 255.
  SetPixelV(d16.dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(0xF800, d16.bits[0] | (d16.bits[1] << 8));
  SetPixelV(d16.dc, 1, 0, RGB(0, 255, 0));
  EXPECT_EQ(0x07E0, d16.bits[2] | (d16.bits[3] << 8));
  // 5-6-5 reads back without the low bits, as Windows converts.
  EXPECT_EQ(RGB(248, 0, 0), GetPixel(d16.dc, 0, 0));
}

TEST(DibSection, TopDownHeightsKeepRowZeroFirst) {
  BITMAPINFO info{};
  // The height of -3 asks for rows stored from the top down; GetObject still reports it as 3.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bmp);
  HGDIOBJ old = SelectObject(dc, bmp);
  SetPixelV(dc, 0, 0, RGB(0, 0, 255));
  // Blue is the first byte of a 24-bit pixel, so 255 at offset 0 places the top-left pixel at the
  // very start of memory.
  EXPECT_EQ(255, static_cast<BYTE*>(bits)[0]);
  BITMAP bm{};
  GetObject(bmp, sizeof bm, &bm);
  EXPECT_EQ(3, bm.bmHeight);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(DibSection, UnsupportedDescriptionsFail) {
  struct Case {
    LONG w, h;
    WORD bpp;
    DWORD compression;
  };
  // In order: no width, no height, a negative width (only the height may be negative), an unknown
  // depth, a compressed format, and a width of 100,000, whose single row would take 300,000 bytes.
  for (Case c : {Case{0, 1, 24, BI_RGB}, Case{1, 0, 24, BI_RGB}, Case{-1, 1, 24, BI_RGB}, Case{1, 1, 3, BI_RGB},
                 Case{1, 1, 8, BI_RLE8}, Case{100000, 1, 24, BI_RGB}}) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), c.w, c.h, 1, c.bpp, c.compression, 0, 0, 0, 0, 0};
    // The pointer starts out non-null so that the last check proves the failed call cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) << c.w << "x" << c.h;
    EXPECT_EQ(nullptr, bits);
  }
}

TEST(Objects, GetObjectAnswersZeroForAnythingButLiveObjects) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 64);
  EXPECT_EQ(0, GetObject(block, 0, nullptr));
  EXPECT_EQ(0u, GetObjectType(block));
  // The block is still alive as global memory, so the zeros above come from its not being a GDI
  // object and not from a dead handle.
  EXPECT_NE(0u, GlobalSize(block));
  GlobalFree(block);
  // An address on the stack is no handle at all, and the lookup has to answer zero for it too.
  int local = 0;
  EXPECT_EQ(0, GetObject(&local, sizeof local, &local));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ((DWORD)OBJ_PEN, GetObjectType(pen));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(0u, GetObjectType(pen)) << "a deleted handle is no object";
  EXPECT_FALSE(DeleteObject(pen));
}

TEST(Objects, ABitmapLivesInOneDcAndCannotBeDeletedThere) {
  Dib d(24, 4, 4);
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(nullptr, SelectObject(other, d.bitmap)) << "already selected elsewhere";
  EXPECT_FALSE(DeleteObject(d.bitmap));
  EXPECT_EQ((DWORD)OBJ_BITMAP, GetObjectType(d.bitmap));
  // Saved states keep holding it until they are dropped.
  int saved = SaveDC(d.dc);
  // The bitmap is no longer the current one, but the state saved a line earlier still refers to
  // it, so deletion must still fail.
  SelectObject(d.dc, d.old);
  EXPECT_FALSE(DeleteObject(d.bitmap));
  RestoreDC(d.dc, saved);
  EXPECT_EQ(d.bitmap, GetCurrentObject(d.dc, OBJ_BITMAP));
  DeleteDC(other);
}

TEST(Objects, SaveAndRestoreBringBackObjectsAndColours) {
  Dib d(24, 4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ firstPen = GetCurrentObject(d.dc, OBJ_PEN);
  int level = SaveDC(d.dc);
  SelectObject(d.dc, red);
  SetTextColor(d.dc, RGB(1, 2, 3));
  SetBkMode(d.dc, TRANSPARENT);
  // This second save is never restored by itself: going back to the outer level drops it as well,
  // which is why that level cannot be restored twice.
  SaveDC(d.dc);
  SetTextColor(d.dc, RGB(4, 5, 6));
  EXPECT_TRUE(RestoreDC(d.dc, level));
  EXPECT_EQ(firstPen, GetCurrentObject(d.dc, OBJ_PEN));
  // Black text and an opaque background are the values the DC had when the first level was saved.
  EXPECT_EQ(RGB(0, 0, 0), GetTextColor(d.dc));
  EXPECT_EQ(OPAQUE, GetBkMode(d.dc));
  EXPECT_FALSE(RestoreDC(d.dc, level)) << "that level is gone";
  DeleteObject(red);
}

TEST(Objects, SelectedPenOutlivesDeleteObject) {
  Dib d(24, 4, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  SelectObject(d.dc, pen);
  // Unlike a bitmap, a selected pen accepts deletion, yet the DC goes on drawing with it until
  // another pen is selected.
  EXPECT_TRUE(DeleteObject(pen));
  MoveToEx(d.dc, 0, 0, nullptr);
  // LineTo leaves out its end point, so the line covers x 0 to 2 and the check looks at x 1.
  LineTo(d.dc, 3, 0);
  EXPECT_EQ(RGB(0, 0, 255), d.At(1, 0));
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
}

TEST(Objects, StockObjectsAreLiveAndNeverFreed) {
  for (int which : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, NULL_PEN, BLACK_PEN, WHITE_PEN, DEFAULT_PALETTE,
                    DEFAULT_GUI_FONT, SYSTEM_FONT}) {
    HGDIOBJ o = GetStockObject(which);
    ASSERT_NE(nullptr, o) << which;
    // Deleting a stock object reports success but does nothing; the type lookup afterwards shows
    // it is still there.
    EXPECT_TRUE(DeleteObject(o));
    EXPECT_NE(0u, GetObjectType(o)) << which;
  }
}

TEST(DeviceDependent, CreateDIBitmapHasNoReachablePixels) {
  Dib src(8, 3, 2);
  src.Fill(RGB(255, 0, 0));
  // An 8-bit description needs room for 256 colour entries behind the header, because GetDIBits
  // writes the table there.
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * 4);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biBitCount = 8;
  info->bmiHeader.biWidth = 3;
  info->bmiHeader.biHeight = 2;
  info->bmiHeader.biPlanes = 1;
  // Without a pixel buffer the call only completes the description. The size it leaves, 2 rows of
  // 4 bytes, sets the length of the buffer for the second call.
  ASSERT_EQ(2, GetDIBits(src.dc, src.bitmap, 0, 2, nullptr, info, DIB_RGB_COLORS));
  std::vector<BYTE> pixels(info->bmiHeader.biSizeImage);
  ASSERT_EQ(2, GetDIBits(src.dc, src.bitmap, 0, 2, pixels.data(), info, DIB_RGB_COLORS));
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP ddb = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, pixels.data(), info, DIB_RGB_COLORS);
  ASSERT_TRUE(ddb);
  BITMAP bm{};
  GetObject(ddb, sizeof bm, &bm);
  EXPECT_EQ(nullptr, bm.bmBits);
  EXPECT_EQ(3, bm.bmWidth);
  // With bmBits null, the pixels can be reached only through a DC.
  HGDIOBJ old = SelectObject(screen, ddb);
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(screen, 2, 1));
  SelectObject(screen, old);
  DeleteObject(ddb);
  DeleteDC(screen);
}

TEST(GetDIBits, FillsSizeAndColourTableAndConvertsDepths) {
  Dib src(24, 5, 2);
  src.Fill(RGB(255, 255, 255));
  SetPixelV(src.dc, 0, 0, RGB(0, 0, 0));
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 2 * 4);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  // The header asks for 1 bit per pixel from a 24-bit source, so the call has to supply a
  // two-entry colour table and reduce the pixels. Five pixels need 5 bits, padded to 4 bytes a row
  // and 8 in all.
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), 5, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(2, GetDIBits(src.dc, src.bitmap, 0, 2, nullptr, info, DIB_RGB_COLORS));
  EXPECT_EQ(8u, info->bmiHeader.biSizeImage);
  EXPECT_EQ(255, info->bmiColors[1].rgbRed);
  EXPECT_EQ(0, info->bmiColors[0].rgbRed);
  std::vector<BYTE> bits(8, 0xAA);
  EXPECT_EQ(2, GetDIBits(src.dc, src.bitmap, 0, 2, bits.data(), info, DIB_RGB_COLORS));
  // Bottom row first: all white; then the top row with its black first pixel.
  EXPECT_EQ(0xF8, bits[0] & 0xF8);
  // The top row starts at byte 4. Five pixels, black then four white, are 01111 in the high bits,
  // or 0x78; the mask 0xF8 ignores the padding.
  EXPECT_EQ(0x78, bits[4] & 0xF8);
}

TEST(GetDIBits, KeepsPaletteIndicesAtTheSameDepth) {
  Dib src(8, 4, 1);
  // The index is planted straight into memory; going through a colour could pick another entry of
  // the same colour and would not prove that indices are kept.
  src.bits[2] = 5;
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * 4);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> bits(4);
  GetDIBits(src.dc, src.bitmap, 0, 1, bits.data(), info, DIB_RGB_COLORS);
  EXPECT_EQ(5, bits[2]);
  // The colour table comes along with the pixels: entry 5 of this palette has full red and full
  // blue.
  EXPECT_EQ(255, info->bmiColors[5].rgbRed);
  EXPECT_EQ(255, info->bmiColors[5].rgbBlue);
}

// Builds a packed DIB in one block: the 40-byte header, then 4 bytes per colour, then the padded
// rows, all zero after the header. For 3 x 2 at 8 bits with 256 colours that is 40 + 1024 + 2 * 4
// = 1072 bytes. Tests plant or spoil single fields afterwards.
std::vector<BYTE> PackedDib(int w, int h, int bpp, int colors) {
  int stride = ((w * bpp + 31) / 32) * 4;
  std::vector<BYTE> p(40 + colors * 4 + stride * h, 0);
  BITMAPINFOHEADER hd{40, w, h, 1, (WORD)bpp, BI_RGB, 0, 0, 0, (DWORD)colors, 0};
  std::memcpy(p.data(), &hd, sizeof hd);
  return p;
}

TEST(PackedDib, WellFormedDescriptionsMakeSections) {
  std::vector<BYTE> p = PackedDib(3, 2, 8, 256);
  // A colour entry is stored blue, green, red, reserved, so offset 2 within entry 7 is its red.
  p[40 + 7 * 4 + 2] = 200;           // colour 7 is red 200
  p[40 + 256 * 4 + 1] = 7;           // bottom row, second pixel
  HBITMAP b = CreateDIBSectionFromPackedDib(p.data(), p.size());
  ASSERT_TRUE(b);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  // The first row in memory is the bottom one, so the planted pixel appears at y 1 of a 2-row
  // picture.
  EXPECT_EQ(RGB(200, 0, 0), GetPixel(dc, 1, 1));
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}

TEST(PackedDib, MalformedDescriptionsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> spoil;
  };
  auto header = [](std::vector<BYTE>& p) { return reinterpret_cast<BITMAPINFOHEADER*>(p.data()); };
  // Each case breaks one thing in a block that is otherwise well formed, so a refusal can be put
  // down to that one field. 257 colours is one more than 8 bits can index, and the huge width
  // would overflow a 32-bit row calculation.
  std::vector<Case> cases = {
      {"short pixels", [](std::vector<BYTE>& p) { p.resize(p.size() - 1); }},
      {"huge width", [&](std::vector<BYTE>& p) { header(p)->biWidth = 0x7FFFFFFF; }},
      {"zero height", [&](std::vector<BYTE>& p) { header(p)->biHeight = 0; }},
      {"negative width", [&](std::vector<BYTE>& p) { header(p)->biWidth = -3; }},
      {"too many colours", [&](std::vector<BYTE>& p) { header(p)->biClrUsed = 257; }},
      {"header size beyond the data", [&](std::vector<BYTE>& p) { header(p)->biSize = 100000; }},
      {"header too small", [&](std::vector<BYTE>& p) { header(p)->biSize = 12; }},
      {"odd depth", [&](std::vector<BYTE>& p) { header(p)->biBitCount = 7; }},
      {"compressed", [&](std::vector<BYTE>& p) { header(p)->biCompression = BI_RLE8; }},
      {"truncated header", [](std::vector<BYTE>& p) { p.resize(20); }},
  };
  for (auto& c : cases) {
    std::vector<BYTE> p = PackedDib(3, 2, 8, 256);
    c.spoil(p);
    EXPECT_EQ(nullptr, CreateDIBSectionFromPackedDib(p.data(), p.size())) << c.name;
  }
  // The optional last argument says where the pixels begin. This block is 40 + 2 * 12 = 64 bytes
  // long, so an offset of 68 lies outside it.
  std::vector<BYTE> p = PackedDib(3, 2, 24, 0);
  EXPECT_EQ(nullptr, CreateDIBSectionFromPackedDib(p.data(), p.size(), p.size() + 4)) << "pixels past the end";
}

TEST(Palettes, NearestIndexAndHalftoneLayout) {
  HPALETTE half = CreateHalftonePalette(nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(256u, GetPaletteEntries(half, 0, 256, e));
  EXPECT_EQ(0, e[0].peRed + e[0].peGreen + e[0].peBlue);
  EXPECT_EQ(255 * 3, e[255].peRed + e[255].peGreen + e[255].peBlue);
  UINT magenta = GetNearestPaletteIndex(half, RGB(255, 0, 255));
  EXPECT_EQ(255, e[magenta].peRed);
  EXPECT_EQ(0, e[magenta].peGreen);
  // The expected answer lies on multiples of 51: 50 is nearest to 51, 100 to 102, and 160 to 153
  // (7 away) and not 204 (44 away).
  UINT near = GetNearestPaletteIndex(half, RGB(50, 100, 160));
  EXPECT_EQ(51, e[near].peRed);
  EXPECT_EQ(102, e[near].peGreen);
  EXPECT_EQ(153, e[near].peBlue);
  DeleteObject(half);

  // LOGPALETTE already contains one entry, so adding three leaves more than enough room.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = 3;
  PALETTEENTRY entries[3] = {{10, 10, 10, 0}, {200, 0, 0, 0}, {10, 10, 10, 0}};
  std::memcpy(log->palPalEntry, entries, sizeof entries);
  HPALETTE pal = CreatePalette(log);
  // By squared distance entry 1 is 20² + 30² = 1300 away and the grey ones 170² + 20² + 10² =
  // 29,400.
  EXPECT_EQ(1u, GetNearestPaletteIndex(pal, RGB(180, 30, 0)));
  EXPECT_EQ(0u, GetNearestPaletteIndex(pal, RGB(10, 10, 10))) << "the first of equal entries";
  EXPECT_EQ(CLR_INVALID, GetNearestPaletteIndex(nullptr, 0));
  Dib d(24, 1, 1);
  EXPECT_EQ(nullptr, SelectPalette(d.dc, nullptr, FALSE));
  HPALETTE old = SelectPalette(d.dc, pal, FALSE);
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), old);
  EXPECT_EQ(0u, RealizePalette(d.dc));
  EXPECT_EQ(RGB(180, 30, 0), GetNearestColor(d.dc, RGB(180, 30, 0))) << "a true-colour DC keeps colours";
  // The old palette goes back first so that the DC no longer uses the one about to be deleted.
  SelectPalette(d.dc, old, FALSE);
  DeleteObject(pal);
  Dib p8(8, 1, 1);
  // An 8-bit DC can only show its palette, so the colour moves to the nearest entry, pure magenta.
  EXPECT_EQ(RGB(255, 0, 255), GetNearestColor(p8.dc, RGB(250, 10, 240)));
}

TEST(DeviceCaps, TheScreenIsTrueColourAt96Dpi) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(24, GetDeviceCaps(dc, BITSPIXEL));
  EXPECT_EQ(96, GetDeviceCaps(dc, LOGPIXELSY));
  EXPECT_EQ(0, GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  DeleteDC(dc);
}

TEST(MfcClasses, WrappersOwnTheirHandlesAndFromHandleIsStable) {
  // Kept outside the block so that the handle can be looked up after its owner has been destroyed.
  HPEN raw;
  {
    CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
    raw = (HPEN)pen.m_hObject;
    EXPECT_EQ((DWORD)OBJ_PEN, GetObjectType(raw));
    CPen* a = CPen::FromHandle(raw);
    EXPECT_EQ(a, CPen::FromHandle(raw));
    LOGPEN lp{};
    a->GetLogPen(&lp);
    EXPECT_EQ(RGB(1, 2, 3), lp.lopnColor);
  }
  EXPECT_EQ(0u, GetObjectType(raw)) << "the owner deleted it";

  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CFont font;
  // CreatePointFont counts in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels.
  // The minus sign marks a character height, not a cell height.
  ASSERT_TRUE(font.CreatePointFont(120, "IPAGothic"));
  LOGFONT lf{};
  font.GetLogFont(&lf);
  EXPECT_EQ(-16, lf.lfHeight) << "12 points at 96 dpi";
  CFont* before = dc.SelectObject(&font);
  ASSERT_NE(nullptr, before);
  // Takes the font out of the DC again. It was declared after the DC, so it is destroyed first and
  // must not be selected by then.
  CFont* back = dc.SelectObject(before);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(font.m_hObject, back->m_hObject);
}

}  // namespace
