// The packed-DIB checker behind bitmap resources and clipboard-style memory blocks, at the edges the
// .bmp file tests do not reach: header kinds, colour masks, run-length rules and exact sizes.
#include "gfx/bmp_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Both writers copy the value in the machine's own byte order, so the fixtures count on a
// little-endian machine, as the DIB format is. Nothing checks at; four (or two) bytes must already
// exist there.
void Put32(std::vector<BYTE>& d, size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); }
void Put16(std::vector<BYTE>& d, size_t at, uint16_t v) { std::memcpy(d.data() + at, &v, 2); }

// A packed DIB: header of headerSize bytes, `extra` bytes after it (masks or colour table), then the
// pixels of width x height at bits, rows padded to 4 bytes.
std::vector<BYTE> Dib(uint32_t headerSize, int width, int height, int bits, uint32_t compression, uint32_t colours,
                      size_t extra) {
  // Bits are rounded up to whole 32-bit words: 5 pixels at 8 bits give (40 + 31) / 32 * 4 = 8
  // bytes, and 3 pixels at 24 bits give 12.
  size_t rowBytes = (static_cast<size_t>(bits) * width + 31) / 32 * 4;
  // A negative height marks top-down rows, but the block still needs room for that many rows, so
  // the sign is dropped here and kept in the header.
  size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  std::vector<BYTE> d(headerSize + extra + rowBytes * rows, 0);
  Put32(d, 0, headerSize);
  Put32(d, 4, static_cast<uint32_t>(width));
  Put32(d, 8, static_cast<uint32_t>(height));
  Put16(d, 12, 1);
  Put16(d, 14, static_cast<uint16_t>(bits));
  Put32(d, 16, compression);
  Put32(d, 32, colours);
  return d;
}

// The masks sit at offset 40 either way. After a 40-byte header they need 12 extra bytes, while a
// 56- or 124-byte header already covers them, so the same three writes serve both.
std::vector<BYTE> Masks565(uint32_t headerSize) {
  std::vector<BYTE> d = Dib(headerSize, 3, 2, 16, 3, 0, headerSize == 40 ? 12 : 0);
  Put32(d, 40, 0xF800);
  Put32(d, 44, 0x07E0);
  Put32(d, 48, 0x001F);
  return d;
}

TEST(PackedDib, EdgesOfTheChecks) {
  struct Case {
    const char* name;
    std::function<std::vector<BYTE>()> make;
    bool accepted;
  };
  // Sizes are tight on purpose. The first case is 40 + 1024 + 3 * 8 = 1088 bytes and the second is
  // 1087. The run-length case without codes is 40 + 1016 + 8 = 1064 bytes, which the header and
  // full table use up.
  const Case cases[] = {
      {"8 bits with its full table, exactly as long as needed", [] { return Dib(40, 5, 3, 8, 0, 0, 1024); }, true},
      {"one pixel byte short", [] { auto d = Dib(40, 5, 3, 8, 0, 0, 1024); d.pop_back(); return d; }, false},
      {"4 bits with 16 colours", [] { return Dib(40, 3, 2, 4, 0, 16, 64); }, true},
      {"4 bits with 17 colours", [] { return Dib(40, 3, 2, 4, 0, 17, 68); }, false},
      {"1 bit with 3 colours", [] { return Dib(40, 3, 2, 1, 0, 3, 12); }, false},
      {"24 bits with a colour table kept out", [] { return Dib(40, 3, 2, 24, 0, 2, 8); }, true},
      {"5-6-5 masks after a 40-byte header", [] { return Masks565(40); }, true},
      {"5-6-5 masks inside a 56-byte header", [] { return Masks565(56); }, true},
      {"5-6-5 masks inside a 124-byte header", [] { return Masks565(124); }, true},
      {"masks cut off after the header", [] { auto d = Dib(40, 1, 1, 16, 3, 0, 0); d.resize(44); return d; }, false},
      {"masks of another order", [] { auto d = Masks565(40); Put32(d, 40, 0x001F); Put32(d, 48, 0xF800); return d; }, false},
      {"all-zero masks", [] { return Dib(40, 3, 2, 16, 3, 0, 12); }, false},
      {"bit fields at 24 bits", [] { return Dib(40, 3, 2, 24, 3, 0, 12); }, false},
      {"a 108-byte header cut short", [] { auto d = Dib(108, 2, 2, 24, 0, 0, 0); d.resize(100); return d; }, false},
      {"header size 41", [] { return Dib(41, 2, 2, 24, 0, 0, 0); }, false},
      {"run-length 8, top-down", [] { return Dib(40, 4, -2, 8, 1, 0, 1024); }, false},
      {"run-length 8 at 4 bits", [] { return Dib(40, 4, 2, 4, 1, 0, 64); }, false},
      {"run-length 8 with no codes at all", [] { return Dib(40, 4, 2, 8, 1, 0, 1024 - 8); }, true},
      {"top-down at the largest height", [] { return Dib(40, 1, -kMaxBmpSide, 8, 0, 1, 4); }, true},
      {"height one past the largest", [] { return Dib(40, 1, kMaxBmpSide + 1, 8, 0, 1, 4); }, false},
      {"planes 0", [] { auto d = Dib(40, 2, 2, 24, 0, 0, 0); Put16(d, 12, 0); return d; }, false},
      {"only 39 bytes", [] { auto d = Dib(40, 2, 2, 24, 0, 0, 0); d.resize(39); return d; }, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> d = c.make();
    BmpLayout layout;
    bool accepted = ParsePackedDib(d.data(), d.size(), &layout);
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (!accepted) continue;
    // What was accepted lies inside the block, and its pixels can be taken whole.
    EXPECT_LE(layout.pixelOffset, d.size()) << c.name;
    // For run-length data pixelBytes is the expanded size, so it may exceed what the block holds:
    // the case without codes expects 8 bytes of pixels from 0 bytes of data.
    if (layout.runLength == 0) {
      EXPECT_LE(layout.pixelBytes, d.size() - layout.pixelOffset) << c.name;
    }
    std::vector<BYTE> scratch;
    const BYTE* pixels = BmpPixels(layout, d.data(), scratch);
    ASSERT_NE(pixels, nullptr) << c.name;
    // This also needs layout.height to be the positive row count for top-down input, because a
    // negative one would turn huge in the cast.
    EXPECT_EQ(layout.pixelBytes, layout.rowBytes * static_cast<size_t>(layout.height)) << c.name;
  }
}

TEST(PackedDib, NullOrShortBlocks) {
  BmpLayout layout;
  EXPECT_FALSE(ParsePackedDib(nullptr, 100, &layout));
  EXPECT_FALSE(ParseBmpFile(nullptr, 100, &layout));
  std::vector<BYTE> d = Dib(40, 2, 2, 24, 0, 0, 0);
  // The block is 40 + 2 * 8 = 56 bytes, so sizes 0 to 55 are refused. The memory behind them is
  // still whole, so only the size argument can cause the refusal.
  for (size_t size = 0; size < d.size(); ++size) EXPECT_FALSE(ParsePackedDib(d.data(), size, &layout)) << size;
  EXPECT_TRUE(ParsePackedDib(d.data(), d.size(), &layout));
}

}  // namespace
