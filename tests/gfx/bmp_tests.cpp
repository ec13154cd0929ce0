// Bitmap sources: .bmp files written by ImageMagick, what SaveFile writes read back by ImageMagick,
// file images, malformed files, the embedded test bitmaps, handles and packed DIBs.
#include "gfx/surface.h"

#include "platform/base/kernel.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The colour key of these tests. GoodFile's table and several pictures contain it, so loading with
// it changes pixels and makes a mask, while CLR_INVALID leaves them as they are.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

bool HaveImageMagick() { return std::system("command -v convert >/dev/null 2>&1 && command -v identify >/dev/null 2>&1") == 0; }

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Single quotes stop the shell from splitting or expanding the path; the path itself must not
// contain one.
std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Collects what the command prints, in pieces of at most 255 characters. A pipe that can't be
// opened gives an empty string and the exit status is dropped, so callers must judge the text
// itself.
std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return text;
}

struct Picture {
  int width;
  int height;
  std::vector<COLORREF> pixels;   // top row first
};

// Writes a binary PPM: a text header, then three bytes per pixel, red first, with no row padding.
// The top row comes first, the same order as Picture, so the pixels go out as they stand.
void WritePpm(const TempFolder& folder, const std::string& name, const Picture& picture) {
  std::string text = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (COLORREF c : picture.pixels) {
    bytes.push_back(GetRValue(c));
    bytes.push_back(GetGValue(c));
    bytes.push_back(GetBValue(c));
  }
  folder.Write(name, bytes);
}

// Red depends on x alone and green on y alone, so no two pixels are equal. The steps suit small
// pictures: x = 6 gives 243 and y = 4 gives 247, and larger sizes would soon wrap past 255. A 6 x
// 5 picture has 30 colours, which fits an 8-bit table but not a 4-bit one.
Picture Colourful(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back(RGB(x * 40 + 3, y * 60 + 7, (x * 13 + y * 29) % 256));
  return p;
}

// Stepping by 7 visits the whole table, since 7 shares no factor with the table sizes used, 2 and
// 5. Adding i / width shifts the pattern by row: pixel 10 of a 9-wide picture takes entry (70 + 1)
// % 5 = 1.
Picture FromTable(int width, int height, std::initializer_list<COLORREF> colours) {
  Picture p{width, height, {}};
  std::vector<COLORREF> table(colours);
  for (int i = 0; i < width * height; ++i) p.pixels.push_back(table[(i * 7 + i / width) % table.size()]);
  return p;
}

// The options end in ImageMagick's format prefix, and the output path is joined straight onto it.
// BMP3 asks for the 40-byte header, plain BMP for a larger one. bits is the depth the loaded
// surface must report.
struct ImageMagickCase {
  const char* name;
  Picture picture;
  const char* options;
  int bits;
};

TEST(LoadFile, ReadsImageMagickFilesAtEveryDepth) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // Path gives the form the shell and std::filesystem take, Name the form handed to the surface.
  // Both lead to the same file.
  TempFolder folder;
  const ImageMagickCase cases[] = {
      {"1 bit", FromTable(13, 5, {RGB(0, 0, 0), RGB(255, 255, 255)}), "-type Bilevel BMP3:", 1},
      {"4 bits", FromTable(9, 4, {RGB(255, 0, 0), RGB(0, 0, 255), RGB(16, 32, 48), RGB(255, 0, 255), RGB(0, 0, 0)}),
       "-type Palette BMP3:", 4},
      {"8 bits", Colourful(6, 5), "-type Palette BMP3:", 8},
      {"8 bits, large header", Colourful(6, 5), "-type Palette BMP:", 8},
      {"24 bits", Colourful(7, 3), "-type TrueColor BMP3:", 24},
      {"24 bits, large header", Colourful(5, 4), "-type TrueColor BMP:", 24},
      {"32 bits", Colourful(5, 3), "-alpha on -type TrueColorAlpha BMP:", 32},
  };
  for (const ImageMagickCase& c : cases) {
    WritePpm(folder, "in.ppm", c.picture);
    std::string out = std::string("out") + std::to_string(c.bits) + ".bmp";
    ASSERT_EQ(Shell("convert " + Quote(folder.Path("in.ppm")) + " " + c.options + Quote(folder.Path(out))), 0) << c.name;
    CSurface surface;
    // No key here: the 4-bit picture contains magenta, which has to come back unchanged.
    ASSERT_TRUE(surface.LoadFile(folder.Name(out), CLR_INVALID)) << c.name;
    EXPECT_EQ(surface.GetWidth(), c.picture.width) << c.name;
    EXPECT_EQ(surface.GetHeight(), c.picture.height) << c.name;
    EXPECT_EQ(surface.GetInfo()->bmiHeader.biBitCount, c.bits) << c.name;
    // The surface describes its image with a 40-byte header even when the file had a larger one.
    EXPECT_EQ(surface.GetInfo()->bmiHeader.biSize, 40u) << c.name;
    // Mismatches are counted and checked once, so a broken depth reports one number instead of a
    // failure for each pixel.
    int wrong = 0;
    for (int y = 0; y < c.picture.height; ++y)
      for (int x = 0; x < c.picture.width; ++x)
        wrong += surface.GetPixel(x, y) != c.picture.pixels[y * c.picture.width + x];
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_EQ(surface.OriginTag(), folder.Name(out) + "|ALLOC_INFO|LOAD_FILE") << c.name;
  }
}

// identified is only the start of what identify prints. Its depth is per channel for true colour,
// which is why the 24-bit case says 8.
struct SaveCase {
  int bits;
  const char* identified;   // ImageMagick's width, height, depth and class
};

TEST(SaveFile, ImageMagickReadsBackSizeDepthAndPixels) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  TempFolder folder;
  const SaveCase cases[] = {{1, "11 6 1 PseudoClass"}, {4, "11 6 4 PseudoClass"}, {8, "11 6 8 PseudoClass"},
                             {24, "11 6 8 DirectClass"}};
  for (const SaveCase& c : cases) {
    CSurface surface(c.bits, 11, 6, CLR_INVALID);
    // Colours of the default tables, so every depth holds them exactly.
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
    // One bit holds only the first two colours, black and white. The deeper surfaces cycle through
    // four, and 2 * y shifts each row by two of them, so swapped neighbouring rows would show.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) surface.SetPixelV(x, y, colours[(x + 2 * y) % (c.bits == 1 ? 2 : 4)]);
    std::string name = "saved" + std::to_string(c.bits) + ".bmp";
    ASSERT_TRUE(surface.SaveFile(folder.Name(name))) << c.bits;
    std::string identified = Output("identify -format '%w %h %z %r' " + Quote(folder.Path(name)));
    // rfind with position 0 tests for a prefix, so whatever identify adds after the class name
    // does not matter.
    EXPECT_EQ(identified.rfind(c.identified, 0), 0u) << c.bits << ": " << identified;
    // Raw RGB bytes, top row first, printed as decimal numbers. The -v matters: without it od
    // replaces repeated lines with an asterisk and the count below comes out short.
    std::string rgb = Output("convert " + Quote(folder.Path(name)) + " -depth 8 rgb:- | od -An -v -tu1");
    std::vector<int> values;
    for (size_t at = 0; at < rgb.size();) {
      char* end = nullptr;
      long v = std::strtol(rgb.c_str() + at, &end, 10);
      // strtol skips leading blanks itself, so it stops where it started only when no number
      // follows, as at the final newline. Stepping one character on then lets the loop end.
      if (end == rgb.c_str() + at) {
        ++at;
        continue;
      }
      values.push_back(static_cast<int>(v));
      at = static_cast<size_t>(end - rgb.c_str());
    }
    // This has to stop the test on a wrong count, because the loop below indexes values up to 3 *
    // 65 + 2 = 197 without a check.
    ASSERT_EQ(values.size(), 11u * 6 * 3) << c.bits;
    int wrong = 0;
    // i runs along the rows: i = 25 is column 3 of row 2, with its channels at values[75] to
    // values[77].
    for (int i = 0; i < 66; ++i) {
      COLORREF mine = surface.GetPixel(i % 11, i / 11);
      wrong += RGB(values[3 * i], values[3 * i + 1], values[3 * i + 2]) != mine;
    }
    EXPECT_EQ(wrong, 0) << c.bits;
  }
}

// Needs no ImageMagick, so it covers saving where the test above is skipped. Nine pixels take 27
// bytes and rows are padded to 28, so a padding error on either side would shift the rows.
TEST(SaveFile, RoundTripThroughLoadFileKeepsPixels) {
  TempFolder folder;
  CSurface surface(24, 9, 7, CLR_INVALID);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) surface.SetPixelV(x, y, RGB(x * 20, y * 30, 77));
  ASSERT_TRUE(surface.SaveFile(folder.Name("round.bmp")));
  CSurface back;
  ASSERT_TRUE(back.LoadFile(folder.Name("round.bmp"), CLR_INVALID));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(back.GetPixel(x, y), RGB(x * 20, y * 30, 77)) << x << "," << y;
}

// Two ways to fail: a surface with no image, and a target folder that was never created. The first
// must also leave no file behind.
TEST(SaveFile, FailsWithoutImageOrFolder) {
  TempFolder folder;
  CSurface empty;
  EXPECT_FALSE(empty.SaveFile(folder.Name("empty.bmp")));
  CSurface surface(24, 2, 2, CLR_INVALID);
  EXPECT_FALSE(surface.SaveFile(folder.Name("no such folder\\x.bmp")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path("empty.bmp")));
}

// length is 14 for the file header, 40 for the info header, then the colour table and the padded
// rows; offset is the same sum without the rows. For 4 bits at 7 x 3 that is 14 + 40 + 64 = 118,
// plus 3 rows of 4 bytes for 130.
struct ImageSizeCase {
  int bits;
  int width;
  int height;
  int length;
  DWORD offset;
};

TEST(ToBmpImage, FileHeaderAndSizes) {
  const ImageSizeCase cases[] = {
      {24, 980, 600, 14 + 40 + 1764000, 54},
      {8, 32, 32, 14 + 40 + 1024 + 1024, 1078},
      {4, 7, 3, 14 + 40 + 64 + 12, 118},
      {1, 33, 2, 14 + 40 + 8 + 16, 62},
      {32, 3, 2, 14 + 40 + 24, 54},
  };
  for (const ImageSizeCase& c : cases) {
    CSurface surface(c.bits, c.width, c.height, CLR_INVALID);
    int length = 0;
    auto* image = static_cast<BYTE*>(surface.ToBmpImage(&length));
    ASSERT_NE(image, nullptr) << c.bits;
    EXPECT_EQ(length, c.length) << c.bits;
    BITMAPFILEHEADER header;
    std::memcpy(&header, image, sizeof header);
    // EXPECT_EQ binds its arguments by reference, which a member of a packed struct may not allow,
    // hence the plain locals.
    WORD type = header.bfType;   // copied out of the packed header
    DWORD fileSize = header.bfSize, offset = header.bfOffBits;
    // The letters BM read as a little-endian word: 'B' (0x42) is the low byte.
    EXPECT_EQ(type, 0x4D42);
    EXPECT_EQ(fileSize, static_cast<DWORD>(c.length)) << c.bits;
    EXPECT_EQ(offset, c.offset) << c.bits;
    BITMAPINFOHEADER info;
    // The info header starts at byte 14, which is not a multiple of 4, so it is copied out instead
    // of being read through a cast pointer.
    std::memcpy(&info, image + 14, sizeof info);
    EXPECT_EQ(info.biWidth, c.width);
    EXPECT_EQ(info.biHeight, c.height);
    EXPECT_EQ(info.biBitCount, c.bits);
    // The caller owns the image and hands it back here. The checks since the null test are
    // EXPECTs, so this line is reached even when one of them fails.
    FreeBmpImage(image);
  }
}

// A valid 8-bit 4 x 2 file with a four-entry table, built here so each case can spoil one thing.
std::vector<uint8_t> GoodFile() {
  // 78 bytes: file header at 0, info header at 14, table at 54, pixels at 70. The offsets in the
  // spoiling cases below depend on this layout.
  std::vector<uint8_t> f(14 + 40 + 16 + 8, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(f.data() + at, &v, 2); };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 14 + 40 + 16);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  put16(26, 1);
  put16(28, 8);
  put32(46, 4);
  // Entries are stored blue, green, red, unused, so 255, 0, 0, 0 is blue.
  const uint8_t table[16] = {0, 0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0};   // black, white, blue, magenta
  std::memcpy(f.data() + 54, table, 16);
  // The height is positive, so the bottom row comes first: the picture shows indices 3 2 1 0 above
  // 0 1 2 3.
  const uint8_t pixels[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  std::memcpy(f.data() + 70, pixels, 8);
  return f;
}

// Writing takes the first bytes of value in memory, which are its low ones on a little-endian
// machine, so a 2-byte case changes just one 16-bit field.
struct Spoil {
  const char* name;
  size_t at;       // where to write, or SIZE_MAX to cut the file to `value` bytes
  int bytes;
  uint32_t value;
};

TEST(LoadFile, RejectsMalformedFilesAndLeavesTheSurfaceEmpty) {
  // Each case breaks a single rule, some by the smallest step: 77 bytes is one short of the whole
  // file, and 257 colours is one more than 8 bits can index. Offsets 40 and 60 fall inside the
  // info header and the colour table.
  const Spoil spoils[] = {
      {"not BM", 0, 2, 0x5842},
      {"only a file header", SIZE_MAX, 0, 14},
      {"cut inside the info header", SIZE_MAX, 0, 40},
      {"cut inside the colour table", SIZE_MAX, 0, 60},
      {"cut inside the pixels", SIZE_MAX, 0, 77},
      {"pixel offset beyond the file", 10, 4, 5000},
      {"pixel offset 0", 10, 4, 0},
      {"pixel offset inside the colour table", 10, 4, 60},
      {"pixel offset near 4 GB", 10, 4, 0xFFFFFFF0u},
      {"header size 0", 14, 4, 0},
      {"header size of the old core kind", 14, 4, 12},
      {"header size beyond the file", 14, 4, 0xFFFFFFFFu},
      {"width 0", 18, 4, 0},
      {"height 0", 22, 4, 0},
      {"negative width", 18, 4, static_cast<uint32_t>(-4)},
      {"height INT_MIN", 22, 4, 0x80000000u},
      {"huge width", 18, 4, 0x7FFFFFFFu},
      {"huge height", 22, 4, 1000000},
      {"width and height whose bytes overflow", 18, 4, 32768},
      {"planes 2", 26, 2, 2},
      {"depth 0", 28, 2, 0},
      {"depth 2", 28, 2, 2},
      {"depth 7", 28, 2, 7},
      {"depth 64", 28, 2, 64},
      {"run-length 4 at 8 bits", 30, 4, 2},
      {"bit fields at 8 bits", 30, 4, 3},
      {"jpeg compression", 30, 4, 4},
      {"colour count 0xFFFFFFFF", 46, 4, 0xFFFFFFFFu},
      {"colour count 257", 46, 4, 257},
  };
  TempFolder folder;
  for (const Spoil& s : spoils) {
    std::vector<uint8_t> file = GoodFile();
    if (s.at == SIZE_MAX) file.resize(s.value);
    else std::memcpy(file.data() + s.at, &s.value, s.bytes);
    // This case needs two fields changed, and a Spoil can only write one. The table sets the width
    // and this sets the height; 32768 x 32768 at 8 bits claims 1,073,741,824 pixel bytes from a
    // 78-byte file.
    if (std::string(s.name) == "width and height whose bytes overflow") {
      uint32_t side = 32768;
      std::memcpy(file.data() + 22, &side, 4);
    }
    folder.Write("bad.bmp", file);
    // The surface starts out with an image, so the checks below prove that a failed load discards
    // the old one and does not merely fail to add a new one.
    CSurface surface(24, 3, 3, CLR_INVALID);
    EXPECT_FALSE(surface.LoadFile(folder.Name("bad.bmp"), kMagenta)) << s.name;
    EXPECT_FALSE(surface.IsValid()) << s.name;
    EXPECT_TRUE(surface.OriginTag().IsEmpty()) << s.name;
    EXPECT_EQ(surface.GetInfo(), nullptr) << s.name;
    EXPECT_EQ(surface.GetMask(), nullptr) << s.name;
  }
  CSurface surface;
  EXPECT_FALSE(surface.LoadFile(folder.Name("missing.bmp"), CLR_INVALID));
  // The control: the same bytes unspoilt do load, so the refusals above come from the changed
  // fields.
  folder.Write("good.bmp", GoodFile());
  EXPECT_TRUE(surface.LoadFile(folder.Name("good.bmp"), CLR_INVALID)) << "the unspoilt file loads";
}

TEST(LoadFile, GoodFileVariants) {
  TempFolder folder;
  // Top-down rows: the first row in the file is the top of the picture.
  std::vector<uint8_t> topDown = GoodFile();
  int32_t height = -2;
  std::memcpy(topDown.data() + 22, &height, 4);
  folder.Write("top.bmp", topDown);
  CSurface surface;
  ASSERT_TRUE(surface.LoadFile(folder.Name("top.bmp"), CLR_INVALID));
  // The sign only gives the row order; the surface reports a plain row count.
  EXPECT_EQ(surface.GetHeight(), 2);
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(255, 255, 255));   // index 1 in the first row of the file
  EXPECT_EQ(surface.GetPixel(1, 1), RGB(0, 0, 255));       // index 2

  // A gap between the colour table and the pixels, and fewer table entries than the depth allows.
  std::vector<uint8_t> gap = GoodFile();
  // Six filler bytes go in at 70, just after the table, which moves the pixels to 76. A loader
  // that took the pixels from the end of the table would read 0xEE.
  gap.insert(gap.begin() + 70, 6, 0xEE);
  uint32_t offset = 76;
  std::memcpy(gap.data() + 10, &offset, 4);
  folder.Write("gap.bmp", gap);
  ASSERT_TRUE(surface.LoadFile(folder.Name("gap.bmp"), kMagenta));
  // The count comes from the file's own table, not from the 256 entries that 8 bits could have.
  EXPECT_EQ(surface.ColorCount(), 4);
  EXPECT_EQ(surface.GetPixel(3, 1), RGB(0, 0, 0)) << "index 3 (magenta) turned black by the key";
  EXPECT_NE(surface.GetMask(), nullptr);

  // Pixel values beyond the four colour entries draw without reading past the table.
  std::vector<uint8_t> beyond = GoodFile();
  // Byte 70 is the leftmost pixel of the bottom row.
  beyond[70] = 250;
  folder.Write("beyond.bmp", beyond);
  ASSERT_TRUE(surface.LoadFile(folder.Name("beyond.bmp"), CLR_INVALID));
  CSurface target(24, 4, 2, CLR_INVALID);
  target.BltFrom(&surface, 0, 0, 0, 0, 0, 0, SRCCOPY);
  // The neighbour of the odd pixel still has its own colour. What index 250 itself draws is left
  // open.
  EXPECT_EQ(target.GetPixel(1, 1), RGB(255, 255, 255));
}

// GoodFile's picture with its pixels as run-length codes instead.
std::vector<uint8_t> RunLengthFile(uint32_t compression, std::initializer_list<uint8_t> codes) {
  std::vector<uint8_t> f = GoodFile();
  // Drops the 8 plain pixel bytes and keeps both headers and the table, so the codes start at 70
  // too.
  f.resize(70);
  f.insert(f.end(), codes);
  std::memcpy(f.data() + 30, &compression, 4);
  // Compression 1 goes with 8 bits per pixel and 2 with 4 bits; the spoiled files above show that
  // a mismatched pair is refused.
  uint16_t bits = compression == 1 ? 8 : 4;
  std::memcpy(f.data() + 28, &bits, 2);
  // The image size field gets the number of code bytes. The file size at offset 2 stays 78
  // whatever the codes' length, so these cases also show that loading does not need it to match.
  uint32_t size = static_cast<uint32_t>(f.size() - 70);
  std::memcpy(f.data() + 34, &size, 4);
  return f;
}

// Codes fill the picture from the bottom row up, but rows lists the top row first, so the first
// codes appear after the bar.
struct RunLengthCase {
  const char* name;
  std::vector<uint8_t> file;
  const char* rows;   // the picture's indices, top row first, '.' for 0 left by the codes
};

TEST(LoadFile, RunLengthCodesExpandWithinThePicture) {
  // In the first case 2,1 writes two 1s, 0,0 ends the row, 4,3 fills the next row up and 0,1 ends
  // the picture. The delta 0,2,2,1 moves two right and one up. A literal of three bytes carries
  // one padding byte to stay 16-bit aligned. In 4-bit runs 0x12 repeats as 1 2 1 2, and 3,0x30
  // gives 3 0 3.
  const RunLengthCase cases[] = {
      {"8-bit runs and a literal", RunLengthFile(1, {2, 1, 0, 0, 4, 3, 0, 1}), "3333|11.."},
      {"8-bit literal padded to 16 bits", RunLengthFile(1, {0, 3, 1, 2, 3, 0, 0, 0, 1, 2, 0, 1}), "2...|123."},
      {"8-bit delta", RunLengthFile(1, {0, 2, 2, 1, 1, 3, 0, 1}), "..3.|...."},
      {"a run longer than the row is cut off", RunLengthFile(1, {200, 1, 0, 0, 9, 2, 0, 1}), "2222|1111"},
      {"a delta past the picture ends it", RunLengthFile(1, {1, 3, 0, 2, 250, 250, 4, 1, 0, 1}), "....|3..."},
      {"codes cut short", RunLengthFile(1, {3, 2, 0}), "....|222."},
      {"a literal longer than the data", RunLengthFile(1, {0, 200, 1, 2}), "....|...."},
      {"4-bit runs alternate the nibbles", RunLengthFile(2, {4, 0x12, 0, 0, 3, 0x30, 0, 1}), "3.3.|1212"},
      {"4-bit literal", RunLengthFile(2, {0, 3, 0x23, 0x10, 0, 0, 0, 1}), "....|231."},
  };
  TempFolder folder;
  for (const RunLengthCase& c : cases) {
    folder.Write("rle.bmp", c.file);
    CSurface surface;
    ASSERT_TRUE(surface.LoadFile(folder.Name("rle.bmp"), CLR_INVALID)) << c.name;
    // The codes are expanded while loading, so the surface holds and describes plain pixels.
    EXPECT_EQ(surface.GetInfo()->bmiHeader.biCompression, static_cast<DWORD>(BI_RGB)) << c.name;
    const COLORREF table[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255)};
    std::string rows = c.rows;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        // Each row takes five characters, four pixels and the bar, so the bottom row starts at
        // index 5.
        char ch = rows[y * 5 + x];
        COLORREF expected = table[ch == '.' ? 0 : ch - '0'];
        EXPECT_EQ(surface.GetPixel(x, y), expected) << c.name << " at " << x << "," << y;
      }
  }
  // The codes are valid and fill a row with index 1, so only the negative height can cause the
  // refusal.
  std::vector<uint8_t> topDown = RunLengthFile(1, {4, 1, 0, 1});
  int32_t height = -2;
  std::memcpy(topDown.data() + 22, &height, 4);
  folder.Write("rle.bmp", topDown);
  CSurface surface;
  EXPECT_FALSE(surface.LoadFile(folder.Name("rle.bmp"), CLR_INVALID)) << "run-length pictures are bottom-up only";
}

TEST(LoadBitmap, EmbeddedTestBitmapsWithTheKey) {
  CSurface surface;
  ASSERT_TRUE(surface.LoadBitmap(nullptr, "TEST_8BIT", kMagenta));
  EXPECT_EQ(surface.GetWidth(), 5);
  EXPECT_EQ(surface.GetHeight(), 3);
  EXPECT_EQ(surface.GetInfo()->bmiHeader.biBitCount, 8);
  EXPECT_STREQ(surface.OriginTag(), "RESOURCE_BITMAP");
  // Stops the test if there is no mask, because it is dereferenced below.
  ASSERT_NE(surface.GetMask(), nullptr);
  // Top row of the picture: red, magenta, green, white, magenta.
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(0, 0, 0)) << "key pixels become black";
  EXPECT_EQ(surface.GetPixel(3, 0), RGB(255, 255, 255));
  CSurface mask;
  // A second surface wraps the mask's bitmap so that its pixels can be read with GetPixel. It has
  // to be released before surface loads again, since that replaces the mask.
  ASSERT_TRUE(mask.Attach(surface.GetMask()->GetSafeHandle(), CLR_INVALID));
  EXPECT_EQ(mask.GetPixel(1, 0), RGB(255, 255, 255)) << "and white in the mask";
  EXPECT_EQ(mask.GetPixel(0, 0), RGB(0, 0, 0));
  mask.Destroy();

  ASSERT_TRUE(surface.LoadBitmap(nullptr, "TEST_24BIT", kMagenta));
  EXPECT_EQ(surface.GetInfo()->bmiHeader.biBitCount, 24);
  // The surface is reused from here on, so each load must also replace the image, palette and mask
  // of the one before.
  EXPECT_GT(surface.ColorCount(), 256);
  EXPECT_EQ(surface.GetPalette()->GetEntryCount(), 256) << "a halftone palette now";
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(255, 0, 0));

  ASSERT_TRUE(surface.LoadBitmap(nullptr, "TEST_4BIT", kMagenta));
  EXPECT_EQ(surface.GetWidth(), 7);
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(255, 0, 0));   // index 9
  EXPECT_EQ(surface.GetPixel(1, 0), RGB(0, 0, 0));     // index 13, magenta
  EXPECT_EQ(surface.GetPixel(2, 0), RGB(0, 255, 0));   // index 10

  // A failed load is the last step on purpose: the 4-bit image and its mask were still there and
  // must be gone afterwards.
  EXPECT_FALSE(surface.LoadBitmap(nullptr, "NO_SUCH_BITMAP", kMagenta));
  EXPECT_FALSE(surface.IsValid());
  EXPECT_EQ(surface.GetMask(), nullptr);
}

TEST(LoadBitmap, NumericIdsUseTheLow16Bits) {
  // 40001 + 0x10000 is 105537, and its low 16 bits are 40001 again. The constructor is checked
  // this way, and LoadBitmap below with 0x30000 added.
  CSurface direct, wide, constructed(nullptr, 40001u + 0x10000u, CLR_INVALID);
  ASSERT_TRUE(direct.LoadBitmap(nullptr, 40001u, CLR_INVALID));
  ASSERT_TRUE(wide.LoadBitmap(nullptr, static_cast<int>(40001 + 0x30000), CLR_INVALID));
  EXPECT_EQ(wide.GetWidth(), direct.GetWidth());
  EXPECT_EQ(constructed.GetWidth(), 3);
  // direct already holds a bitmap, so success here would mean an unknown id was taken for a known
  // one.
  EXPECT_FALSE(direct.LoadBitmap(nullptr, 40002u, CLR_INVALID));
}

TEST(Attach, PackedDibMakesABitmapThatDestroyDeletes) {
  CSurface source(24, 4, 3, CLR_INVALID);
  source.FillSolidRect(0, 0, 4, 3, RGB(10, 20, 30));
  source.SetPixelV(3, 0, RGB(255, 0, 255));
  void* pixels = nullptr;
  HGLOBAL packed = PackDib(source.GetSafeHandle(), &pixels);
  ASSERT_NE(packed, nullptr);
  // Four pixels of 3 bytes make 12 per row with no padding, and 24 bits needs no colour table, so
  // the block is 40 + 36 = 76 bytes and the pixels follow the header directly.
  EXPECT_EQ(GlobalSize(packed), 40u + 3 * 12u);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(packed));
  EXPECT_EQ(header->biSizeImage, 36u);
  EXPECT_EQ(static_cast<BYTE*>(pixels), reinterpret_cast<BYTE*>(header) + 40);
  GlobalUnlock(packed);

  CSurface surface;
  ASSERT_TRUE(surface.Attach(packed, kMagenta));
  EXPECT_STREQ(surface.OriginTag(), "CREATE_BITMAP|ALLOC_INFO");
  EXPECT_EQ(surface.GetWidth(), 4);
  EXPECT_EQ(surface.GetBits(nullptr), nullptr) << "a device-dependent bitmap has no pixel pointer";
  EXPECT_EQ(surface.GetMask(), nullptr) << "and so no mask";
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(surface.GetPixel(3, 0), RGB(255, 0, 255));
  // The handle is saved before Destroy, because the surface can't be asked for it afterwards. Type
  // 0 then shows that the bitmap no longer exists.
  HGDIOBJ made = surface.GetSafeHandle();
  surface.Destroy();
  EXPECT_EQ(GetObjectType(made), 0u);
  // The surface worked on a bitmap made from the block, so the block still belongs to this test
  // and is freed here.
  GlobalFree(packed);
}

TEST(Attach, MalformedPackedDibInGlobalMemoryFails) {
  // Room for the header and 8 more bytes. The header claims 0xFFFFFFFF colours, and at 4 bytes
  // each that product wraps to 0xFFFFFFFC in 32 bits, so a size check done in 32 bits could be
  // fooled.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, 48);
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  *header = BITMAPINFOHEADER{40, 100, 100, 1, 8, BI_RGB, 0, 0, 0, 0xFFFFFFFFu, 0};
  GlobalUnlock(block);
  CSurface surface;
  EXPECT_FALSE(surface.Attach(block, CLR_INVALID));
  EXPECT_EQ(CreateBitmapFromPackedDib(block), nullptr);
  header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  header->biClrUsed = 0;   // a full table and 100 rows do not fit in 48 bytes either
  GlobalUnlock(block);
  // With the count at 0 the block would need 40 + 1024 + 100 * 100 = 11064 bytes.
  EXPECT_EQ(CreateBitmapFromPackedDib(block), nullptr);
  EXPECT_FALSE(surface.Attach(nullptr, CLR_INVALID));
  GlobalFree(block);
}

// Without windows of our own the desktop's picture is black.
TEST(GrabScreen, ClipsToTheScreenAndShiftsWhatWasCutOff) {
  CSurface surface(24, 20, 6, CLR_INVALID);
  // White, because the grabbed desktop is black: untouched and copied pixels can then be told
  // apart.
  surface.FillSolidRect(0, 0, 20, 6, RGB(255, 255, 255));
  // Asking from screen column -10 leaves the first ten columns without a source, so screen column
  // 0 has to land in surface column 10 and not in column 0.
  ASSERT_TRUE(surface.GrabScreen(0, 0, 0, 0, -10, 0));
  EXPECT_EQ(surface.GetPixel(9, 3), RGB(255, 255, 255)) << "left of the screen: untouched";
  EXPECT_EQ(surface.GetPixel(10, 3), RGB(0, 0, 0));
  EXPECT_EQ(surface.GetPixel(19, 5), RGB(0, 0, 0));
  EXPECT_FALSE(surface.GrabScreen(0, 0, 10, 10, 100000, 0)) << "an empty rectangle";
  // Checked after the failing call, so the early way out must not leave the surface locked either.
  EXPECT_EQ(surface.LockOwner(), 0u);
}

}  // namespace
