// CSurface: creation from descriptions, default colour tables and palettes, queries, Destroy and Detach.
#include "gfx/surface.h"

#include <gtest/gtest.h>

#include <cstring>

// fontconfig keeps what it read of its configuration files for the life of the process; the leak
// check of the sanitizer build is told so here, once for the whole gfx_tests program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// One row of the table below. When made is false the last two fields are not used, because the
// loop leaves that case early.
struct CreateCase {
  int bits;
  int width;
  int height;
  bool made;
  int colorCount;        // -1: above 256
  // Bytes of all rows, each padded to a multiple of four. A 1-bit row of 33 pixels needs 33 bits,
  // so it takes 8 bytes, and two rows make 16. A 24-bit row of 980 pixels is 2940 bytes and needs
  // no padding.
  int imageSize;
};

TEST(SurfaceCreate, DepthsSizesAndColourCounts) {
  const CreateCase cases[] = {
      {24, 980, 600, true, -1, 1764000},
      {8, 32, 32, true, 256, 1024},
      {4, 7, 3, true, 16, 12},
      {1, 33, 2, true, 2, 16},
      {16, 3, 3, true, -1, 24},
      {32, 2, 2, true, -1, 16},
      {3, 10, 10, false, 0, 0},
      {7, 10, 10, false, 0, 0},
  };
  for (const CreateCase& c : cases) {
    CSurface surface;
    EXPECT_EQ(surface.Create(c.bits, c.width, c.height, CLR_INVALID) != FALSE, c.made) << c.bits;
    // A refused depth must leave the surface empty, not half built. The continue is needed because
    // the checks further down read through GetInfo(), which is null here.
    if (!c.made) {
      EXPECT_FALSE(surface.IsValid());
      EXPECT_EQ(surface.GetWidth(), 0);
      EXPECT_EQ(surface.GetInfo(), nullptr);
      EXPECT_EQ(surface.GetBits(nullptr), nullptr);
      EXPECT_TRUE(surface.OriginTag().IsEmpty());
      continue;
    }
    EXPECT_EQ(surface.GetWidth(), c.width);
    EXPECT_EQ(surface.GetHeight(), c.height);
    EXPECT_EQ(surface.GetInfo()->bmiHeader.biBitCount, c.bits);
    EXPECT_GT(surface.GetInfo()->bmiHeader.biHeight, 0) << "bottom-up";
    EXPECT_EQ(surface.GetImageSize(), c.imageSize) << c.bits;
    int size = 0;
    EXPECT_NE(surface.GetBits(&size), nullptr);
    EXPECT_EQ(size, c.imageSize);
    // Depths above 8 bits have no colour table to count, so only a lower bound is checked. Their
    // palette still has 256 entries, as the check on GetEntryCount shows.
    if (c.colorCount < 0) EXPECT_GT(surface.ColorCount(), 256) << c.bits;
    else EXPECT_EQ(surface.ColorCount(), c.colorCount) << c.bits;
    // ASSERT, because the next line calls through this pointer. A failure here ends the whole
    // test, including the cases not yet run.
    ASSERT_NE(surface.GetPalette(), nullptr) << c.bits;
    EXPECT_EQ(surface.GetPalette()->GetEntryCount(), c.colorCount < 0 ? 256 : c.colorCount) << c.bits;
    EXPECT_EQ(surface.GetMask(), nullptr);
    EXPECT_STREQ(surface.OriginTag(), "CREATE_BITMAP|ALLOC_INFO");
  }
}

// BuildBitmapInfo hands the caller a block that must go back through FreeBitmapInfo. Each depth
// fills the space after the header differently, so the three blocks are checked in turn.
TEST(SurfaceCreate, DefaultColourTables) {
  BITMAPINFO* four = BuildBitmapInfo(4, 1, 1);
  ASSERT_NE(four, nullptr);
  const RGBQUAD darkYellow = four->bmiColors[3];
  EXPECT_EQ(darkYellow.rgbRed, 128);
  EXPECT_EQ(darkYellow.rgbGreen, 128);
  EXPECT_EQ(darkYellow.rgbBlue, 0);
  EXPECT_EQ(four->bmiColors[13].rgbRed, 255);
  EXPECT_EQ(four->bmiColors[13].rgbGreen, 0);
  EXPECT_EQ(four->bmiColors[13].rgbBlue, 255);
  EXPECT_EQ(four->bmiHeader.biClrUsed, 16u);
  FreeBitmapInfo(four);

  BITMAPINFO* eight = BuildBitmapInfo(8, 1, 1);
  ASSERT_NE(eight, nullptr);
  auto rgb = [&](int i) { return RGB(eight->bmiColors[i].rgbRed, eight->bmiColors[i].rgbGreen, eight->bmiColors[i].rgbBlue); };
  EXPECT_EQ(rgb(0), RGB(0, 0, 0));
  EXPECT_EQ(rgb(255), RGB(255, 255, 255));
  // Magenta may sit at any index. What counts is that the table has it exactly, so that an 8-bit
  // image can hold this key colour without rounding it to a neighbour.
  bool magenta = false;
  for (int i = 0; i < 256; ++i) magenta = magenta || rgb(i) == RGB(255, 0, 255);
  EXPECT_TRUE(magenta);
  FreeBitmapInfo(eight);

  BITMAPINFO* sixteen = BuildBitmapInfo(16, 1, 1);
  ASSERT_NE(sixteen, nullptr);
  // With BI_BITFIELDS the space after the header holds three DWORD masks instead of colours, in
  // the order red, green, blue. The values split a pixel into 5, 6 and 5 bits. They are copied out
  // with memcpy so that the RGBQUAD array is not read as another type.
  EXPECT_EQ(sixteen->bmiHeader.biCompression, static_cast<DWORD>(BI_BITFIELDS));
  DWORD masks[3];
  std::memcpy(masks, sixteen->bmiColors, sizeof masks);
  EXPECT_EQ(masks[0], 0xF800u);
  EXPECT_EQ(masks[1], 0x07E0u);
  EXPECT_EQ(masks[2], 0x001Fu);
  FreeBitmapInfo(sixteen);
  // An unsupported depth gives null, so there is nothing to free.
  EXPECT_EQ(BuildBitmapInfo(2, 1, 1), nullptr);
}

// The palette is compared with the surface's own table, not with fixed colours, so the two must
// agree at each index. RGBQUAD stores blue first and PALETTEENTRY red first; RGB() brings both
// into one order.
TEST(SurfaceCreate, EightBitPaletteFollowsTheColourTable) {
  CSurface surface(8, 32, 32, CLR_INVALID);
  PALETTEENTRY entries[256];
  ASSERT_EQ(surface.GetPalette()->GetPaletteEntries(0, 256, entries), 256u);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& q = surface.GetInfo()->bmiColors[i];
    ASSERT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) << i;
  }
}

TEST(SurfaceQueries, PixelAddressesCountFromTheTop) {
  CSurface surface(24, 5, 4, CLR_INVALID);
  BYTE* bits = static_cast<BYTE*>(surface.GetBits(nullptr));
  // Rows lie bottom-up in memory, so y = 3, the lowest of four rows, is at the start of the
  // buffer. For y = 0 the offset is (4 - 1 - 0) rows of 16 bytes: 5 pixels take 15 bytes, padded
  // to 16.
  EXPECT_EQ(surface.GetPixelAddress(0, 3), bits);
  EXPECT_EQ(surface.GetPixelAddress(0, 0), bits + 3 * 16);   // 16-byte rows, last row in memory
  EXPECT_EQ(surface.GetPixelAddress(2, 3), bits + 6);
  surface.SetPixelV(2, 0, RGB(10, 20, 30));
  BYTE* pixel = surface.GetPixelAddress(2, 0);
  // 24-bit pixels are stored blue, green, red, so RGB(10, 20, 30) reads back as 30, 20, 10.
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);

  CSurface mono(1, 20, 2, CLR_INVALID);
  BYTE* monoBits = static_cast<BYTE*>(mono.GetBits(nullptr));
  // Eight pixels share a byte, so x = 9 falls in byte 9 / 8 = 1 of its row, and y = 1 is the
  // bottom row, where the buffer starts.
  EXPECT_EQ(mono.GetPixelAddress(9, 1), monoBits + 1) << "the byte that holds the pixel";
}

TEST(SurfaceCreate, FromInfoWithTopDownRowsStoresAPositiveHeight) {
  BITMAPINFO* info = BuildBitmapInfo(24, 2, 2);
  // A negative height marks rows stored top first. CreateFromInfo has to turn them over, since a
  // surface keeps its rows bottom-up. Each row is 2 x 3 = 6 bytes of colour and 2 of padding.
  info->bmiHeader.biHeight = -2;
  // Top row first: red, green; then blue, white.
  const BYTE pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
  CSurface surface;
  ASSERT_TRUE(surface.CreateFromInfo(info, pixels, CLR_INVALID));
  // Freed before the surface is queried, so CreateFromInfo must have made its own copy of the
  // description.
  FreeBitmapInfo(info);
  EXPECT_EQ(surface.GetInfo()->bmiHeader.biHeight, 2);
  EXPECT_EQ(surface.GetHeight(), 2);
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(surface.GetPixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(surface.GetPixel(1, 1), RGB(255, 255, 255));
}

TEST(SurfaceCreate, FromPackedDibFindsThePixelsAfterTheTable) {
  // 8 bits, 2 x 1, two colour entries: the pixels start after 40 + 2 x 4 bytes.
  alignas(4) BYTE packed[40 + 8 + 4] = {};
  auto* info = reinterpret_cast<BITMAPINFO*>(packed);
  // The 2 near the end is biClrUsed. Without it an 8-bit table counts as 256 entries, and the
  // pixels would be looked for far behind this small buffer.
  info->bmiHeader = BITMAPINFOHEADER{40, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  info->bmiColors[0] = RGBQUAD{0, 0, 255, 0};
  info->bmiColors[1] = RGBQUAD{255, 0, 0, 0};
  // The indices run 1, 0 and not 0, 1, so pixels read from a wrong offset do not pass by chance.
  // Index 1 is blue, because RGBQUAD lists blue first.
  packed[48] = 1;
  packed[49] = 0;
  CSurface surface;
  ASSERT_TRUE(surface.CreateFromPackedDib(info, CLR_INVALID));
  EXPECT_EQ(surface.ColorCount(), 2);
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(255, 0, 0));
}

TEST(SurfaceLifecycle, SecondCreateReplacesTheImage) {
  // (That the old image, info and mask are released the sanitizer build's leak check sees.)
  CSurface surface(8, 10, 10, RGB(255, 0, 255));
  // The key colour given to the constructor is what produces the mask. The second Create passes
  // CLR_INVALID, so the mask must go together with the old image.
  ASSERT_NE(surface.GetMask(), nullptr);
  ASSERT_TRUE(surface.Create(24, 3, 4, CLR_INVALID));
  EXPECT_EQ(surface.GetWidth(), 3);
  EXPECT_EQ(surface.GetInfo()->bmiHeader.biBitCount, 24);
  EXPECT_EQ(surface.GetMask(), nullptr);
}

TEST(SurfaceLifecycle, DetachHandsTheImageOver) {
  CSurface surface(24, 6, 5, CLR_INVALID);
  surface.SetPixelV(1, 1, RGB(1, 2, 3));
  // After Detach the caller owns the bitmap and has to delete it, while the surface drops its info
  // and tag and counts as empty.
  HBITMAP image = surface.Detach();
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(surface.IsValid());
  EXPECT_EQ(surface.GetWidth(), 0);
  EXPECT_EQ(surface.GetInfo(), nullptr);
  EXPECT_TRUE(surface.OriginTag().IsEmpty());
  BITMAP desc{};
  ASSERT_NE(GetObject(image, sizeof desc, &desc), 0);
  EXPECT_EQ(desc.bmWidth, 6);
  EXPECT_TRUE(DeleteObject(image));
}

TEST(SurfaceLifecycle, AttachedHandleOutlivesTheSurface) {
  HBITMAP image = CreateBitmap(4, 4, 1, 24, nullptr);
  ASSERT_NE(image, nullptr);
  {
    // Attaching does not pass ownership. The destructor runs at the end of this block, and the
    // handle must still be a live bitmap afterwards, for the caller to delete.
    CSurface surface(image, CLR_INVALID);
    EXPECT_TRUE(surface.IsValid());
    EXPECT_STREQ(surface.OriginTag(), "ATTACH_BITMAP|ALLOC_INFO");
    EXPECT_EQ(surface.GetWidth(), 4);
  }
  EXPECT_EQ(GetObjectType(image), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_TRUE(DeleteObject(image));
}

// Calls on a surface without an image must fail quietly through their return values. FillSolidRect
// has none to check here, so it only has to return.
TEST(SurfaceLifecycle, EmptySurfaceDrawsNothingAndAnswersFailure) {
  CSurface surface;
  EXPECT_EQ(surface.GetPixel(0, 0), CLR_INVALID);
  EXPECT_FALSE(surface.SetPixelV(0, 0, RGB(1, 1, 1)));
  EXPECT_FALSE(surface.LineTo(3, 3));
  surface.FillSolidRect(0, 0, 5, 5, RGB(1, 1, 1));
  EXPECT_EQ(surface.GetImageSize(), 0);
  EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
  EXPECT_EQ(surface.CreateKeyRegion(CLR_INVALID), nullptr);
  EXPECT_EQ(surface.ToBmpImage(nullptr), nullptr);
  // The failed calls above must not leave the lock held.
  EXPECT_EQ(surface.LockOwner(), 0u);
  // Destroying an empty surface counts as success.
  EXPECT_TRUE(surface.Destroy());
}

}  // namespace
