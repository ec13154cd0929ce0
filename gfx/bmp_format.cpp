// The checks a .bmp file image or a packed DIB from outside must pass before any of its bytes are used.
#include "gfx/bmp_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD kRgb = 0;          // BI_RGB
constexpr DWORD kRle8 = 1;         // BI_RLE8
constexpr DWORD kRle4 = 2;         // BI_RLE4
constexpr DWORD kBitfields = 3;    // BI_BITFIELDS
constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool KnownHeaderSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads the DIB that starts at `dib` (offset `dibAt` into data of `size` bytes). `pixelAt` is where the
// pixels start, or 0 when they follow the colour table directly.
bool ParseDib(const BYTE* data, size_t size, size_t dibAt, size_t pixelAt, BmpLayout* layout) {
  if (size < dibAt || size - dibAt < kInfoHeader) return false;
  const BYTE* h = data + dibAt;
  uint32_t headerSize = U32(h);
  if (!KnownHeaderSize(headerSize) || size - dibAt < headerSize) return false;
  int32_t width = static_cast<int32_t>(U32(h + 4));
  int32_t height = static_cast<int32_t>(U32(h + 8));
  uint16_t planes = U16(h + 12);
  uint16_t bits = U16(h + 14);
  uint32_t compression = U32(h + 16);
  uint32_t clrUsed = U32(h + 32);

  if (width <= 0 || width > kMaxBmpSide) return false;
  // A negative height is a top-down image; INT_MIN has no positive counterpart.
  if (height == 0 || height < -kMaxBmpSide || height > kMaxBmpSide) return false;
  if (planes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (clrUsed > 256 || (bits <= 8 && clrUsed > (1u << bits))) return false;

  // The colour masks of BI_BITFIELDS sit right after the first 40 bytes in every header kind: inside
  // the larger headers, after the 40-byte one.
  uint32_t masks[3] = {0, 0, 0};
  size_t tableAt = dibAt + headerSize;
  if (compression == kBitfields) {
    if (bits != 16 && bits != 32) return false;
    if (headerSize == kInfoHeader) tableAt += 12;
    if (tableAt > size) return false;
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + dibAt + kInfoHeader + 4 * i);
    bool rgb565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    bool rgb555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
    bool rgb888 = masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    if (bits == 16 && !rgb565 && !rgb555) return false;
    if (bits == 32 && !rgb888) return false;
    // 5-5-5 and 8-8-8 are what BI_RGB means at those depths.
    if (!rgb565) compression = kRgb;
  } else if (compression == kRle8 || compression == kRle4) {
    if (bits != (compression == kRle8 ? 8 : 4) || height < 0) return false;
  } else if (compression != kRgb) {
    return false;
  }

  size_t entries = bits <= 8 ? (clrUsed ? clrUsed : (1u << bits)) : clrUsed;
  size_t tableEnd = tableAt + entries * 4;
  if (tableEnd > size) return false;

  uint64_t rowBytes = ((uint64_t(bits) * uint64_t(width) + 31) / 32) * 4;
  uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
  uint64_t pixelBytes = rowBytes * rows;
  if (pixelBytes > kMaxBmpPixelBytes) return false;
  if (pixelAt == 0) pixelAt = tableEnd;
  if (pixelAt < tableEnd || pixelAt > size) return false;
  bool encoded = compression == kRle8 || compression == kRle4;
  size_t packedBytes = size - pixelAt;
  if (encoded) {
    uint32_t sizeImage = U32(h + 20);
    if (sizeImage != 0 && sizeImage < packedBytes) packedBytes = sizeImage;
    compression = kRgb;   // expanded before use
  } else if (packedBytes < pixelBytes) {
    return false;
  }

  int kept = bits <= 8 ? static_cast<int>(entries) : 0;
  size_t extra = compression == kBitfields ? 12 : static_cast<size_t>(kept) * 4;
  layout->info.assign(kInfoHeader + extra, 0);
  BYTE* out = layout->info.data();
  std::memcpy(out, h, kInfoHeader);
  Put32(out, kInfoHeader);
  Put32(out + 8, static_cast<uint32_t>(rows));
  Put32(out + 16, compression);
  Put32(out + 20, static_cast<uint32_t>(pixelBytes));
  Put32(out + 32, bits <= 8 ? clrUsed : 0);
  if (compression == kBitfields) {
    for (int i = 0; i < 3; ++i) Put32(out + kInfoHeader + 4 * i, masks[i]);
  } else if (kept > 0) {
    std::memcpy(out + kInfoHeader, data + tableAt, static_cast<size_t>(kept) * 4);
  }

  layout->width = width;
  layout->height = static_cast<int>(rows);
  layout->topDown = height < 0;
  layout->bitsPerPixel = bits;
  layout->colorCount = kept;
  layout->pixelOffset = pixelAt;
  layout->rowBytes = static_cast<size_t>(rowBytes);
  layout->pixelBytes = static_cast<size_t>(pixelBytes);
  layout->runLength = encoded ? bits : 0;
  layout->packedBytes = encoded ? packedBytes : static_cast<size_t>(pixelBytes);
  return true;
}

// Expands BI_RLE8 or BI_RLE4 codes into bottom-up rows. Every read is checked against the encoded bytes
// and every write against the row and the picture; what falls outside is dropped.
void ExpandRunLength(const BmpLayout& layout, const BYTE* in, std::vector<BYTE>& out) {
  out.assign(layout.pixelBytes, 0);
  const size_t end = layout.packedBytes;
  const int width = layout.width, height = layout.height;
  const bool four = layout.runLength == 4;
  int x = 0, y = 0;
  auto put = [&](int value) {
    if (x < width && y < height) {
      BYTE* row = out.data() + layout.rowBytes * static_cast<size_t>(y);
      if (!four) {
        row[x] = static_cast<BYTE>(value);
      } else {
        BYTE& byte = row[x / 2];
        byte = (x % 2 == 0) ? static_cast<BYTE>((byte & 0x0F) | (value << 4))
                            : static_cast<BYTE>((byte & 0xF0) | value);
      }
    }
    ++x;
  };
  size_t at = 0;
  while (at + 2 <= end && y < height) {
    int count = in[at], value = in[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < width; ++i) put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {          // end of line
      x = 0;
      ++y;
    } else if (value == 1) {   // end of picture
      break;
    } else if (value == 2) {   // move right and up
      if (at + 2 > end) break;
      x = std::min(width, x + in[at]);
      y += in[at + 1];
      at += 2;
    } else {                   // `value` pixels as they are, padded to a 16-bit boundary
      size_t bytes = four ? (static_cast<size_t>(value) + 1) / 2 : static_cast<size_t>(value);
      if (at + bytes > end) break;
      for (int i = 0; i < value && x < width; ++i)
        put(four ? ((i % 2 == 0) ? in[at + i / 2] >> 4 : in[at + i / 2] & 0x0F) : in[at + i]);
      at += bytes + (bytes & 1);
    }
  }
}

}  // namespace

const BYTE* BmpPixels(const BmpLayout& layout, const BYTE* data, std::vector<BYTE>& scratch) {
  const BYTE* pixels = data + layout.pixelOffset;
  if (layout.runLength != 0) {
    ExpandRunLength(layout, pixels, scratch);
    return scratch.data();
  }
  if (!layout.topDown) return pixels;
  scratch.resize(layout.pixelBytes);
  for (int i = 0; i < layout.height; ++i)
    std::memcpy(scratch.data() + layout.rowBytes * i, pixels + layout.rowBytes * (layout.height - 1 - i),
                layout.rowBytes);
  return scratch.data();
}

bool ParseBmpFile(const BYTE* data, size_t size, BmpLayout* layout) {
  if (data == nullptr || size < kFileHeader + kInfoHeader) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  size_t pixelAt = U32(data + 10);
  if (pixelAt == 0) return false;
  return ParseDib(data, size, kFileHeader, pixelAt, layout);
}

bool ParsePackedDib(const BYTE* data, size_t size, BmpLayout* layout) {
  if (data == nullptr) return false;
  return ParseDib(data, size, 0, 0, layout);
}
