// The program's pictures in its resources: every bitmap at its size, depth and colour table, the
// magenta key where the screens rely on it, and the icon and hand cursor files.
#include "platform/base/resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the screens rely on for the key colour magenta.
enum class Key {
  kAny,          // not checked (pictures drawn without a key, of the card and kana content)
  kOpaque,       // drawn as whole rectangles: no pixel is magenta
  kTransparent,  // drawn with the key and has transparent parts: some pixels are magenta
};

struct BitmapCase {
  int id, width, height, depth;
  Key key;
};

// Each row gives id, width, height, bits per pixel and key use. Both table-driven tests below walk
// this list, so a picture that is not listed here gets neither check.
const BitmapCase kBitmaps[] = {
    {133, 660, 87, 8, Key::kTransparent},   {135, 325, 225, 8, Key::kOpaque},
    {136, 980, 600, 8, Key::kOpaque},       {137, 980, 600, 8, Key::kOpaque},
    {157, 14, 21, 4, Key::kTransparent},    {158, 220, 32, 24, Key::kTransparent},
    {170, 597, 101, 8, Key::kTransparent},  {171, 235, 602, 8, Key::kOpaque},
    {173, 100, 99, 8, Key::kOpaque},        {177, 420, 222, 4, Key::kOpaque},
    {178, 210, 21, 4, Key::kTransparent},   {179, 210, 21, 4, Key::kTransparent},
    {205, 150, 210, 24, Key::kOpaque},      {208, 150, 210, 24, Key::kOpaque},
    {214, 349, 300, 8, Key::kOpaque},       {215, 349, 300, 8, Key::kOpaque},
    {217, 150, 212, 4, Key::kTransparent},  {218, 150, 212, 4, Key::kTransparent},
    {219, 300, 320, 8, Key::kOpaque},       {221, 181, 600, 8, Key::kOpaque},
    {228, 64, 29, 8, Key::kOpaque},         {229, 64, 29, 8, Key::kOpaque},
    {235, 96, 144, 8, Key::kOpaque},        {237, 200, 480, 8, Key::kTransparent},
    {239, 400, 280, 8, Key::kOpaque},       {240, 109, 45, 8, Key::kOpaque},
    {241, 331, 280, 8, Key::kOpaque},       {242, 16, 22, 8, Key::kOpaque},
    {267, 424, 292, 4, Key::kOpaque},       {269, 21, 22, 4, Key::kOpaque},
    {274, 53, 16, 24, Key::kTransparent},   {275, 53, 16, 8, Key::kTransparent},
    {276, 16, 14, 4, Key::kOpaque},         {283, 250, 770, 8, Key::kAny},
    {284, 750, 2310, 8, Key::kAny},         {285, 640, 1980, 8, Key::kAny},
    {293, 490, 138, 8, Key::kOpaque},       {296, 120, 168, 24, Key::kTransparent},
    {297, 160, 44, 24, Key::kOpaque},       {298, 1000, 5100, 4, Key::kAny},
    {314, 48, 56, 4, Key::kOpaque},         {315, 16, 30, 24, Key::kOpaque},
    {30994, 12, 10, 4, Key::kTransparent},  {30996, 33, 11, 4, Key::kTransparent},
};

// Builds the value from single bytes, low byte first, so the address needs no alignment: the bytes
// 28 00 (hex) give 40.
uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

struct Resource {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// Looks in the running program's own module. A resource that is not found comes back as a null
// pointer with size 0, which both readers below reject before touching any data. The pointer
// refers to memory owned by the module and is never freed here.
Resource Find(int id, LPCSTR type) {
  Resource r;
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(id), type);
  if (!found) return r;
  r.data = static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, found)));
  r.size = SizeofResource(nullptr, found);
  return r;
}

struct Colour {
  int r, g, b;
  bool operator==(const Colour&) const = default;
};

// A packed DIB read back: header fields, colour table and every pixel's colour (top row first).
struct Dib {
  // Stays false until ReadDib has converted the last pixel, so a picture abandoned halfway is
  // never taken for a good one; problem then holds the reason.
  bool valid = false;
  std::string problem;
  int width = 0, height = 0, depth = 0;
  uint32_t colourTableEntries = 0;
  std::vector<Colour> table;
  std::vector<int> indices;    // palette index per pixel, palettised depths only
  std::vector<Colour> pixels;

  // Does no range check, so callers keep x and y inside the picture. The cast makes the
  // multiplication run in size_t.
  Colour At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Checks the header, then the total size, and only then reads the colour table and pixels. Every
// early return leaves valid false, with whatever fields were already filled in.
Dib ReadDib(const Resource& r) {
  Dib d;
  if (!r.data || r.size < 40) {
    d.problem = "missing or shorter than its header";
    return d;
  }
  // The fixed offsets used below belong to the 40-byte BITMAPINFOHEADER; any other header size
  // would put the colour table somewhere else.
  if (Read32(r.data) != 40) {
    d.problem = "header size is not 40";
    return d;
  }
  d.width = static_cast<int32_t>(Read32(r.data + 4));
  // The sign is kept in this local because a negative height means the rows are stored top first;
  // d.height holds only the magnitude.
  int32_t height = static_cast<int32_t>(Read32(r.data + 8));
  d.height = height < 0 ? -height : height;
  d.depth = Read16(r.data + 14);
  uint32_t compression = Read32(r.data + 16);
  uint32_t used = Read32(r.data + 32);
  if (Read16(r.data + 12) != 1 || compression != 0 || d.width <= 0 || d.height <= 0) {
    d.problem = "not an uncompressed one-plane bitmap";
    return d;
  }
  // A colour count of 0 in the header means a full table: 16 entries at depth 4 and 256 at depth
  // 8. At depth 24 there is no table unless the header names one.
  uint32_t full = d.depth <= 8 ? (1u << d.depth) : 0;
  d.colourTableEntries = used ? used : full;
  // Rows are padded to whole 4-byte units. A 4-bit row 21 pixels wide has 84 bits, so (84 + 31) /
  // 32 = 3 units, or 12 bytes. The 64-bit arithmetic keeps large dimensions from wrapping before
  // the size check.
  uint64_t rowBytes = ((static_cast<uint64_t>(d.depth) * d.width + 31) / 32) * 4;
  uint64_t needed = 40 + d.colourTableEntries * 4ull + rowBytes * d.height;
  if (needed > r.size) {
    d.problem = "pixels run past the end of the resource";
    return d;
  }
  for (uint32_t i = 0; i < d.colourTableEntries; ++i) {
    const uint8_t* q = r.data + 40 + 4 * i;
    // Table entries are stored as blue, green, red and an unused byte, so the order is turned
    // round here.
    d.table.push_back(Colour{q[2], q[1], q[0]});
  }
  const uint8_t* bits = r.data + 40 + d.colourTableEntries * 4;
  d.pixels.resize(static_cast<size_t>(d.width) * d.height);
  // The -1 stays in place for 24-bit pictures, whose pixels have no palette index.
  d.indices.resize(d.pixels.size(), -1);
  for (int y = 0; y < d.height; ++y) {
    // Bottom-up pictures store their last row first, so in a picture 87 rows high, row 0 is read
    // from stored row 86. Top-down pictures are read straight through.
    const uint8_t* row = bits + rowBytes * (height < 0 ? y : d.height - 1 - y);
    for (int x = 0; x < d.width; ++x) {
      size_t i = static_cast<size_t>(y) * d.width + x;
      if (d.depth == 24) {
        d.pixels[i] = Colour{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        continue;
      }
      // At depth 4 a byte holds two pixels with the left one in the high half: 0x3A gives index 3
      // for an even x and 10 for the odd x after it.
      int index = d.depth == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
      if (d.depth != 8 && d.depth != 4) {
        d.problem = "unexpected depth";
        return d;
      }
      // The header may declare fewer entries than the depth can address, so an index that fits the
      // depth can still lie past the table.
      if (static_cast<uint32_t>(index) >= d.table.size()) {
        d.problem = "a pixel indexes past the colour table";
        return d;
      }
      d.indices[i] = index;
      d.pixels[i] = d.table[index];
    }
  }
  d.valid = true;
  return d;
}

const Colour kMagenta{255, 0, 255};

// The squared distance is enough because it is only compared, never shown. Its largest value, from
// magenta to pure green, is 3 * 255 * 255 = 195075, which fits an int.
int Distance(const Colour& a, const Colour& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The palette entry a key lookup picks for magenta: the nearest, first of equals.
int NearestToMagenta(const Dib& d) {
  // Starting at entry 0 and looping from 1 means an empty table gives 0 without being read.
  int best = 0;
  for (size_t i = 1; i < d.table.size(); ++i) {
    if (Distance(d.table[i], kMagenta) < Distance(d.table[best], kMagenta)) best = static_cast<int>(i);
  }
  return best;
}

// Transparent pixels as the surface layer sees them under the magenta key.
bool IsKeyed(const Dib& d, size_t i, int keyIndex) {
  // Palettised pixels are matched by index, not colour, so a second entry holding the same magenta
  // would not count as transparent. At 24 bits there is no index and the colour must match
  // exactly.
  return d.depth == 24 ? d.pixels[i] == kMagenta : d.indices[i] == keyIndex;
}

Dib Load(int id) { return ReadDib(Find(id, RT_BITMAP)); }

TEST(BitmapResources, EveryBitmapAtItsSizeDepthAndFullColourTable) {
  for (const BitmapCase& c : kBitmaps) {
    SCOPED_TRACE("bitmap " + std::to_string(c.id));
    Dib d = Load(c.id);
    ASSERT_TRUE(d.valid) << d.problem;
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.depth, c.depth);
    // A shortened table fails here even though ReadDib accepts it: 4-bit pictures need 16 entries,
    // 8-bit ones 256 and 24-bit ones none.
    EXPECT_EQ(d.colourTableEntries, c.depth <= 8 ? (1u << c.depth) : 0u);
  }
}

TEST(BitmapResources, MagentaIsTransparentExactlyWhereThePictureMeansIt) {
  for (const BitmapCase& c : kBitmaps) {
    if (c.key == Key::kAny) continue;
    SCOPED_TRACE("bitmap " + std::to_string(c.id));
    Dib d = Load(c.id);
    ASSERT_TRUE(d.valid) << d.problem;
    // At depth 24 this stays -1 and is never consulted, since IsKeyed compares colours there.
    int keyIndex = -1;
    if (d.depth <= 8) {
      // A key load makes the entry nearest to magenta transparent: it must be magenta itself and the
      // only such entry, or an ordinary colour of the picture would vanish.
      keyIndex = NearestToMagenta(d);
      EXPECT_EQ(d.table[keyIndex], kMagenta);
      int entries = 0;
      for (const Colour& t : d.table) entries += t == kMagenta;
      EXPECT_EQ(entries, 1);
    }
    size_t keyed = 0;
    for (size_t i = 0; i < d.pixels.size(); ++i) keyed += IsKeyed(d, i, keyIndex);
    if (c.key == Key::kOpaque) EXPECT_EQ(keyed, 0u);
    else EXPECT_GT(keyed, 0u);
    // Applies to both kinds of picture: one that is transparent everywhere would pass the check
    // above for kTransparent and yet show nothing.
    EXPECT_LT(keyed, d.pixels.size());
  }
}

TEST(BitmapResources, BadgesAreDiscsOfRedAndBlueOnTheKey) {
  Dib d = Load(158);
  ASSERT_TRUE(d.valid) << d.problem;
  struct Cell {
    int k;
    bool red;
  };
  const Cell cells[] = {{0, true}, {1, true}, {2, false}, {3, false}};  // A red, B red, A blue, B blue
  for (const Cell& cell : cells) {
    SCOPED_TRACE("badge " + std::to_string(cell.k));
    // The badges are cells 32 pixels wide, side by side from the left edge, so badge 2 starts at x
    // = 64 and its disc is sampled at (80, 5).
    int x = 32 * cell.k;
    EXPECT_EQ(d.At(x, 0), kMagenta);
    EXPECT_EQ(d.At(x + 31, 31), kMagenta);
    Colour disc = d.At(x + 16, 5);   // above the letter
    if (cell.red) {
      // The limits are loose so that shading or smoothing inside the disc does not matter, only
      // which of red and blue dominates.
      EXPECT_GT(disc.r, 150);
      EXPECT_LT(disc.b, 80);
    } else {
      EXPECT_GT(disc.b, 150);
      EXPECT_LT(disc.r, 80);
    }
  }
}

TEST(BitmapResources, MenuIconsSitUnderTheirClickAreas) {
  Dib d = Load(170);
  ASSERT_TRUE(d.valid) << d.problem;
  int keyIndex = NearestToMagenta(d);
  // Counts the pixels of one column that are not the key. It reads indices, so it works only for a
  // palettised picture.
  auto columnOpaque = [&](int x) {
    int n = 0;
    for (int y = 0; y < d.height; ++y) n += d.indices[static_cast<size_t>(y) * d.width + x] != keyIndex;
    return n;
  };
  // The menu is drawn at x 191; its areas span 195-287, 302-402, 423-517, 531-655 and 667-779.
  const int areas[][2] = {{195, 287}, {302, 402}, {423, 517}, {531, 655}, {667, 779}};
  for (const auto& a : areas) {
    SCOPED_TRACE("area from " + std::to_string(a[0]));
    // Subtracting 191 turns a screen x into a picture x. The first area's middle is (195 + 287) /
    // 2 = 241, so column 50 must have more than 30 of its 101 pixels drawn.
    EXPECT_GT(columnOpaque((a[0] + a[1]) / 2 - 191), 30);
  }
  for (int i = 0; i + 1 < 5; ++i) {
    // The first gap has its middle at (287 + 302) / 2 = 294 on the screen, which is column 103 of
    // the picture. A single drawn pixel there would mean that an icon reaches out between two
    // areas.
    int gap = (areas[i][1] + areas[i + 1][0]) / 2 - 191;
    EXPECT_EQ(columnOpaque(gap), 0) << "between areas " << i << " and " << i + 1;
  }
}

TEST(BitmapResources, SidePanelShowsTheSameBoardThatSlidesOverIt) {
  Dib panel = Load(221), strip = Load(135);
  ASSERT_TRUE(panel.valid && strip.valid);
  for (int y = 0; y < strip.height; ++y) {
    for (int x = 0; x < 165; ++x) ASSERT_EQ(strip.At(x, y), (Colour{0, 0, 0})) << x << "," << y;
  }
  // The board in columns 165-322 is the one the panel holds at (10, 201): the slide must not jump.
  long difference = 0;
  for (int y = 0; y < 225; ++y) {
    for (int x = 0; x < 158; ++x) {
      Colour a = panel.At(10 + x, 201 + y), b = strip.At(165 + x, y);
      difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  }
  // The sum is averaged over 225 * 158 pixels and 3 channels, or 106650 values, so small
  // differences from separate palettes pass, while a board shifted or redrawn would raise the
  // average.
  EXPECT_LT(difference / (225 * 158 * 3), 8);
}

// .ico and .cur files: ICONDIR, entries, and 32-bit images with their AND masks.
struct IconImage {
  int width, height, hotX, hotY;
  const uint8_t* header;
  uint32_t bytes;
};

// Type is 1 for icons and 2 for cursors. Any fault gives an empty list with the reason in problem,
// so callers test the list before using an element.
std::vector<IconImage> ReadIconDirectory(const Resource& r, int type, std::string* problem) {
  std::vector<IconImage> images;
  if (!r.data || r.size < 6 || Read16(r.data) != 0 || static_cast<int>(Read16(r.data + 2)) != type) {
    *problem = "not an icon directory of the right type";
    return images;
  }
  uint32_t count = Read16(r.data + 4);
  // The directory takes 6 bytes and each entry 16, so a file with one image needs at least 22
  // bytes before its picture data.
  if (count == 0 || 6 + 16 * count > r.size) {
    *problem = "entries missing";
    return images;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = r.data + 6 + 16 * i;
    uint32_t bytes = Read32(e + 8), offset = Read32(e + 12);
    // The offset is tested first so that the subtraction cannot wrap below zero. Adding offset and
    // length instead could overflow 32 bits and let a bad entry through. Fewer than 40 bytes could
    // not hold the header that CheckIconImage reads.
    if (offset > r.size || bytes > r.size - offset || bytes < 40) {
      *problem = "an image lies outside the file";
      return {};
    }
    // An entry stores each dimension in one byte, where 0 stands for 256.
    images.push_back(IconImage{e[0] ? e[0] : 256, e[1] ? e[1] : 256, static_cast<int>(Read16(e + 4)),
                               static_cast<int>(Read16(e + 6)), r.data + offset, bytes});
  }
  return images;
}

// Checks one image's header against its entry; answers whether pixel (x, y) is opaque.
bool CheckIconImage(const IconImage& image, int x, int y) {
  const uint8_t* h = image.header;
  EXPECT_EQ(Read32(h), 40u);
  EXPECT_EQ(static_cast<int>(Read32(h + 4)), image.width);
  // The header's height counts the colour rows and the mask rows together, so a 32-pixel image
  // says 64.
  EXPECT_EQ(static_cast<int>(Read32(h + 8)), 2 * image.height);
  EXPECT_EQ(Read16(h + 14), 32u);
  // The mask has one bit per pixel with rows padded to 4 bytes: widths 16 and 32 take 4 bytes,
  // width 48 takes 8.
  uint32_t maskRow = ((image.width + 31) / 32) * 4;
  uint32_t needed = 40 + image.width * image.height * 4 + maskRow * image.height;
  EXPECT_GE(image.bytes, needed);
  // EXPECT_GE lets the function run on, so this return is what keeps the reads below inside the
  // image. A 32 by 32 image needs 40 + 4096 + 128 = 4264 bytes.
  if (image.bytes < needed) return false;
  const uint8_t* colour = h + 40 + (static_cast<uint32_t>(image.height - 1 - y) * image.width + x) * 4;
  const uint8_t* mask = h + 40 + image.width * image.height * 4 + (image.height - 1 - y) * maskRow;
  // A mask bit of 0 means opaque, and the leftmost pixel is the highest bit: x = 10 is tested in
  // byte 1 with 0x20.
  bool maskOpaque = (mask[x / 8] & (0x80 >> (x % 8))) == 0;
  // The pixel counts as drawn only if the mask and the alpha byte agree.
  return maskOpaque && colour[3] > 0;
}

TEST(BitmapResources, ProgramIconHoldsSmallAndLargeImages) {
  std::string problem;
  std::vector<IconImage> images = ReadIconDirectory(Find(128, RT_ICON), 1, &problem);
  ASSERT_FALSE(images.empty()) << problem;
  bool has16 = false, has32 = false;
  for (const IconImage& image : images) {
    SCOPED_TRACE("icon image " + std::to_string(image.width));
    EXPECT_EQ(image.width, image.height);
    has16 |= image.width == 16;
    has32 |= image.width == 32;
    EXPECT_TRUE(CheckIconImage(image, image.width / 2, image.height / 2));   // the card's middle
    EXPECT_FALSE(CheckIconImage(image, 0, 0));                                // a transparent corner
  }
  EXPECT_TRUE(has16);
  EXPECT_TRUE(has32);
}

TEST(BitmapResources, HandCursorPointsWithItsHotSpot) {
  std::string problem;
  std::vector<IconImage> images = ReadIconDirectory(Find(139, RT_CURSOR), 2, &problem);
  // Asserted rather than expected because images[0] is taken next and would not exist in an empty
  // list.
  ASSERT_EQ(images.size(), 1u) << problem;
  const IconImage& hand = images[0];
  EXPECT_EQ(hand.width, 32);
  EXPECT_EQ(hand.height, 32);
  // The hot spot is used as a pixel position below, so it must lie inside the image before
  // CheckIconImage turns it into an offset.
  ASSERT_LT(hand.hotX, 32);
  ASSERT_LT(hand.hotY, 32);
  EXPECT_TRUE(CheckIconImage(hand, hand.hotX, hand.hotY));   // the fingertip is drawn
  EXPECT_FALSE(CheckIconImage(hand, 31, 0));
}

}  // namespace
