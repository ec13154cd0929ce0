// Small pictures for the GDI tests: DIB sections in memory DCs, pixel maps drawn as text, and a
// copy of the actual image written beside the test when a comparison fails.
#pragma once

#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// A DIB section of the given depth selected into its own memory DC.
struct Dib {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  BYTE* bits = nullptr;
  int width = 0, height = 0, bpp = 0;

  Dib(int bitsPerPixel, int w, int h, const std::vector<RGBQUAD>& colors = {}) : width(w), height(h), bpp(bitsPerPixel) {
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, (WORD)bitsPerPixel, BI_RGB, 0, 0, 0, 0, 0};
    if (bitsPerPixel == 16) {
      info->bmiHeader.biCompression = BI_BITFIELDS;
      DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
      std::memcpy(info->bmiColors, masks, sizeof masks);
    } else if (bitsPerPixel <= 8) {
      std::vector<RGBQUAD> table = colors;
      if (table.empty()) table = DefaultTable(bitsPerPixel);
      info->bmiHeader.biClrUsed = (DWORD)table.size();
      std::memcpy(info->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    }
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<BYTE*>(p);
    old = SelectObject(dc, bitmap);
  }
  ~Dib() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // Black, white, red, green, blue, magenta, cyan, yellow (closed under bitwise operations), then greys.
  static std::vector<RGBQUAD> DefaultTable(int bpp) {
    std::vector<RGBQUAD> t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bpp == 1) return t;
    std::vector<RGBQUAD> more = {{0, 0, 255, 0},   {0, 255, 0, 0},   {255, 0, 0, 0},
                                 {255, 0, 255, 0}, {255, 255, 0, 0}, {0, 255, 255, 0}};
    t.insert(t.end(), more.begin(), more.end());
    while ((int)t.size() < (1 << bpp)) {
      BYTE v = (BYTE)(t.size() * 255 / (1 << bpp));
      t.push_back({v, v, v, 0});
    }
    return t;
  }

  int Stride() const { return ((width * bpp + 31) / 32) * 4; }
  void Fill(COLORREF c) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetPixelV(dc, x, y, c);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }

  // The picture as rows of characters, one per pixel, by a colour legend.
  std::vector<std::string> Map(const std::map<COLORREF, char>& legend) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
      std::string row;
      for (int x = 0; x < width; ++x) {
        auto it = legend.find(At(x, y));
        row += it == legend.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // A .bmp of the picture for a human to look at.
  void Save(const std::string& path) const {
    int stride = ((width * 24 + 31) / 32) * 4;
    std::vector<BYTE> pixels((size_t)stride * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        COLORREF c = At(x, y);
        BYTE* p = &pixels[(size_t)(height - 1 - y) * stride + x * 3];
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
      }
    BITMAPFILEHEADER fh{0x4D42, (DWORD)(54 + pixels.size()), 0, 0, 54};
    BITMAPINFOHEADER ih{40, width, height, 1, 24, BI_RGB, (DWORD)pixels.size(), 0, 0, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&ih), sizeof ih);
    out.write(reinterpret_cast<const char*>(pixels.data()), (std::streamsize)pixels.size());
  }

  // Compares with the expected map; on a difference the actual image is written beside the test.
  void ExpectMap(const std::vector<std::string>& expected, const std::map<COLORREF, char>& legend,
                 const std::string& name) const {
    std::vector<std::string> actual = Map(legend);
    if (actual != expected) {
      Save(name + ".actual.bmp");
      std::string text;
      for (auto& r : actual) text += r + "\n";
      ADD_FAILURE() << name << " differs (actual written to " << name << ".actual.bmp):\n" << text;
    }
  }
};
