// Writes the tiny .bmp files that the graphics tests embed as resources (TEST_8BIT, TEST_4BIT,
// TEST_24BIT): known sizes, colour tables and pixels, a magenta key in each.
//
//   make_test_bitmaps OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Rgb {
  uint8_t r, g, b;
};

// rows are given top row first; each row already holds the packed pixel bytes without padding.
bool Write(const std::string& path, int bits, int width, const std::vector<Rgb>& table,
           const std::vector<std::vector<uint8_t>>& rows) {
  int height = static_cast<int>(rows.size());
  uint32_t rowBytes = ((bits * width + 31) / 32) * 4;
  uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(table.size());
  uint32_t size = offset + rowBytes * height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);
  Put32(out, rowBytes * height);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, static_cast<uint32_t>(table.size()));
  Put32(out, 0);
  for (const Rgb& c : table) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int i = height - 1; i >= 0; --i) {
    std::vector<uint8_t> row = rows[i];
    row.resize(rowBytes, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_bitmaps OUTPUT_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  // 8 bits, 5 x 3: index 0 black, 1 white, 2 magenta, 3 red, 4 green, the rest a grey ramp.
  std::vector<Rgb> table256(256);
  for (int i = 0; i < 256; ++i) table256[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
  table256[0] = {0, 0, 0};
  table256[1] = {255, 255, 255};
  table256[2] = {255, 0, 255};
  table256[3] = {255, 0, 0};
  table256[4] = {0, 255, 0};
  bool ok = Write(folder + "/test_8bit.bmp", 8, 5, table256, {{3, 2, 4, 1, 2}, {2, 2, 0, 3, 4}, {1, 3, 4, 2, 0}});
  // 4 bits, 7 x 2 with the sixteen standard colours (13 is magenta).
  std::vector<Rgb> table16 = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                              {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  ok = ok && Write(folder + "/test_4bit.bmp", 4, 7, table16, {{0x9D, 0xAD, 0xFD, 0xC0}, {0xDD, 0x12, 0x34, 0xD0}});
  // 24 bits, 3 x 2, stored blue, green, red: magenta at the top left.
  ok = ok && Write(folder + "/test_24bit.bmp", 24, 3, {},
                   {{255, 0, 255, 0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255, 255, 0, 255}});
  return ok ? 0 : 1;
}
