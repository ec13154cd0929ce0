// .bmp files and packed DIBs: the checks, then every pixel byte that the surface would copy.
#include "fuzz/fuzz_support.h"
#include "gfx/bmp_format.h"

#include <vector>

namespace {

// Reads every byte that a surface would take from the checked layout.
void Touch(const BmpLayout& layout, const BYTE* data, size_t size) {
  FUZZ_CHECK(layout.width > 0 && layout.height > 0);
  FUZZ_CHECK(layout.pixelBytes == layout.rowBytes * static_cast<size_t>(layout.height));
  FUZZ_CHECK(layout.pixelOffset <= size);
  if (layout.runLength == 0) FUZZ_CHECK(layout.pixelBytes <= size - layout.pixelOffset);
  else FUZZ_CHECK(layout.packedBytes <= size - layout.pixelOffset);
  std::vector<BYTE> scratch;
  const BYTE* pixels = BmpPixels(layout, data, scratch);
  unsigned sum = 0;
  for (size_t i = 0; i < layout.pixelBytes; ++i) sum += pixels[i];
  for (BYTE b : layout.info) sum += b;
  volatile unsigned sink = sum;
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly as many bytes as the input: a read past them is caught by the address checks.
  std::vector<BYTE> copy(data, data + size);
  BmpLayout layout;
  if (ParseBmpFile(copy.data(), copy.size(), &layout)) Touch(layout, copy.data(), copy.size());
  BmpLayout packed;
  if (ParsePackedDib(copy.data(), copy.size(), &packed)) Touch(packed, copy.data(), copy.size());
  // The same bytes after a file header, as a packed DIB that a .bmp file wraps.
  if (size >= 14) {
    BmpLayout inner;
    if (ParsePackedDib(copy.data() + 14, copy.size() - 14, &inner)) Touch(inner, copy.data() + 14, copy.size() - 14);
  }
  return 0;
}
