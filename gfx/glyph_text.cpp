// Glyph text: one line of Shift_JIS text drawn glyph by glyph from 65-level grey bitmaps, each glyph
// pixel blended into the picture by its coverage, with an optional one-pixel shadow to the lower right.
#include "gfx/glyph_text.h"

#include "gfx/surface.h"
#include "gfx/surface_guard.h"
#include "platform/base/kernel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Coverage of 150 or less blends with the picture; above it the text colour itself stands in for
// the background, and the picture is not read.
constexpr int kReadThreshold = 150;
constexpr DWORD kLargestGlyph = 16u << 20;
constexpr UINT kHiragana_A = 0x82A0;   // "あ", whose size sets every glyph's slot

struct Glyph {
  GLYPHMETRICS metrics{};
  const BYTE* levels = nullptr;   // its slot; null when the glyph has no ink or no bitmap
  int rows = 0;                   // rows held in the slot (fewer than the black box when clipped)
  int stride = 0;                 // bytes per row: the black-box width rounded up to 4

  int Level(int c, int r) const {
    if (levels == nullptr || c < 0 || r < 0 || c >= static_cast<int>(metrics.gmBlackBoxX) || r >= rows) return 0;
    return std::min<int>(levels[r * stride + c], 64);
  }
};

// Each of red, green and blue: (back x (255 - a)) / 255 + (fore x a) / 255, each quotient truncated.
inline COLORREF Blend(COLORREF back, COLORREF fore, int a) {
  auto channel = [a](int b, int f) { return std::min(255, b * (255 - a) / 255 + f * a / 255); };
  return RGB(channel(GetRValue(back), GetRValue(fore)), channel(GetGValue(back), GetGValue(fore)),
             channel(GetBValue(back), GetBValue(fore)));
}

// The blends of one colour (text or shadow) at every grey level, worked out once per call: above the
// threshold the whole result (the background is the text colour then), below it the colour's share.
struct LevelBlends {
  COLORREF strong[65];
  int share[65][3];

  LevelBlends(COLORREF color, COLORREF text) {
    for (int v = 1; v <= 64; ++v) {
      int a = 4 * v - 1;
      strong[v] = Blend(text, color, a);
      share[v][0] = GetRValue(color) * a / 255;
      share[v][1] = GetGValue(color) * a / 255;
      share[v][2] = GetBValue(color) * a / 255;
    }
  }
  // The same as Blend(back, color, 4 v - 1) for a weak level v.
  COLORREF Weak(COLORREF back, int v) const {
    int keep = 255 - (4 * v - 1);
    return RGB(std::min(255, GetRValue(back) * keep / 255 + share[v][0]),
               std::min(255, GetGValue(back) * keep / 255 + share[v][1]),
               std::min(255, GetBValue(back) * keep / 255 + share[v][2]));
  }
};

// Pixels through the DC, as GDI clips them.
struct DcPixels {
  HDC dc;
  COLORREF Get(int x, int y) const { return ::GetPixel(dc, x, y); }
  void Set(int x, int y, COLORREF color) const { ::SetPixelV(dc, x, y, color); }
};

// Pixels of a 24-bit bottom-up image in memory; outside it reads are invalid and writes do nothing.
struct MemoryPixels {
  BYTE* bits;
  int width;
  int height;
  size_t rowBytes;

  BYTE* At(int x, int y) const { return bits + rowBytes * static_cast<size_t>(height - 1 - y) + 3 * x; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  COLORREF Get(int x, int y) const {
    if (!Inside(x, y)) return CLR_INVALID;
    const BYTE* p = At(x, y);
    return RGB(p[2], p[1], p[0]);
  }
  void Set(int x, int y, COLORREF color) const {
    if (!Inside(x, y)) return;
    BYTE* p = At(x, y);
    p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
  }
};

// Glyph pixels left to right, top to bottom; each writes itself before the shadow it casts, so a shadow
// that falls on ink of the same glyph is painted over when that pixel comes.
template <class Pixels>
void DrawGlyph(const Pixels& pixels, const Glyph& glyph, int glyphX, int glyphTop, const LevelBlends& text,
               const LevelBlends* shadow) {
  for (int r = 0; r < glyph.rows; ++r) {
    for (int c = 0; c < static_cast<int>(glyph.metrics.gmBlackBoxX); ++c) {
      int v = glyph.Level(c, r);
      if (v == 0) continue;
      bool strong = 4 * v - 1 > kReadThreshold;
      int px = glyphX + c, py = glyphTop + r;
      pixels.Set(px, py, strong ? text.strong[v] : text.Weak(pixels.Get(px, py), v));
      if (shadow == nullptr) continue;
      if (glyph.Level(c + 1, r) == 0 && glyph.Level(c, r + 1) == 0) continue;
      pixels.Set(px + 1, py + 1, strong ? shadow->strong[v] : shadow->Weak(pixels.Get(px + 1, py + 1), v));
    }
  }
}

}  // namespace

void RenderGlyphText(HDC dc, LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, int weight,
                     COLORREF color, COLORREF shadow, GlyphPlacement placement, GlyphCentring centring,
                     const GlyphPixels* direct) {
  if (text == nullptr) return;
  std::vector<UINT> codes;
  for (size_t i = 0; text[i] != '\0';) {
    BYTE lead = static_cast<BYTE>(text[i]);
    if (IsDBCSLeadByte(lead) && text[i + 1] != '\0') {
      codes.push_back(lead << 8 | static_cast<BYTE>(text[i + 1]));
      i += 2;
    } else {
      codes.push_back(lead);
      i += 1;
    }
  }
  if (codes.empty()) return;

  HFONT font = ::CreateFont(height, height / 2, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            face);
  if (font == nullptr) return;
  HGDIOBJ previous = ::SelectObject(dc, font);
  TEXTMETRIC metrics{};
  ::GetTextMetrics(dc, &metrics);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

  GLYPHMETRICS probe{};
  DWORD sizeOfA = ::GetGlyphOutline(dc, kHiragana_A, GGO_GRAY8_BITMAP, &probe, 0, nullptr, &identity);
  size_t slot = sizeOfA == GDI_ERROR || sizeOfA > kLargestGlyph ? 0 : 2 * static_cast<size_t>(sizeOfA);
  std::vector<BYTE> slots(slot * codes.size(), 0);
  std::vector<Glyph> glyphs(codes.size());
  std::vector<BYTE> large;
  int totalAdvance = 0, maxBoxHeight = 0, lastRightBearing = 0;

  for (size_t k = 0; k < codes.size(); ++k) {
    Glyph& glyph = glyphs[k];
    BYTE* mine = slots.data() + slot * k;
    DWORD need = ::GetGlyphOutline(dc, codes[k], GGO_GRAY8_BITMAP, &glyph.metrics, 0, nullptr, &identity);
    if (need == GDI_ERROR || need > kLargestGlyph) {
      glyph.metrics = GLYPHMETRICS{};   // a character the font cannot draw adds nothing
      continue;
    }
    glyph.stride = static_cast<int>((glyph.metrics.gmBlackBoxX + 3) & ~3u);
    if (need > 0 && glyph.stride > 0) {
      // A glyph larger than its slot is fetched whole elsewhere and clipped to the rows the slot holds.
      size_t held = std::min<size_t>(need, slot);
      DWORD got;
      if (need <= slot) {
        got = ::GetGlyphOutline(dc, codes[k], GGO_GRAY8_BITMAP, &glyph.metrics, static_cast<DWORD>(slot), mine,
                                &identity);
      } else {
        large.assign(need, 0);
        got = ::GetGlyphOutline(dc, codes[k], GGO_GRAY8_BITMAP, &glyph.metrics, need, large.data(), &identity);
        if (got != GDI_ERROR) std::memcpy(mine, large.data(), held);
      }
      if (got != GDI_ERROR) {
        glyph.levels = mine;
        glyph.rows = static_cast<int>(std::min<size_t>(glyph.metrics.gmBlackBoxY, held / glyph.stride));
      }
    }
    totalAdvance += glyph.metrics.gmCellIncX;
    maxBoxHeight = std::max(maxBoxHeight, static_cast<int>(glyph.metrics.gmBlackBoxY));
    if (k + 1 == codes.size())
      lastRightBearing = glyph.metrics.gmCellIncX - glyph.metrics.gmptGlyphOrigin.x -
                         static_cast<int>(glyph.metrics.gmBlackBoxX);
  }

  int penX = centring == GlyphCentring::kInk ? x + (w + lastRightBearing - totalAdvance) / 2
                                             : x + (w - totalAdvance) / 2;
  int baseY = y + (h - maxBoxHeight) / 2;
  const LevelBlends textBlends(color, color);
  const LevelBlends shadowBlends(shadow, color);
  const LevelBlends* withShadow = shadow == CLR_INVALID ? nullptr : &shadowBlends;
  for (const Glyph& glyph : glyphs) {
    int glyphX = penX + glyph.metrics.gmptGlyphOrigin.x;
    int glyphTop = placement == GlyphPlacement::kBaseline
                       ? baseY + metrics.tmAscent - glyph.metrics.gmptGlyphOrigin.y
                       : baseY + maxBoxHeight - static_cast<int>(glyph.metrics.gmBlackBoxY);
    if (direct != nullptr) {
      MemoryPixels memory{direct->bits, direct->width, direct->height,
                          static_cast<size_t>(((24 * direct->width + 31) / 32) * 4)};
      DrawGlyph(memory, glyph, glyphX, glyphTop, textBlends, withShadow);
    } else {
      DrawGlyph(DcPixels{dc}, glyph, glyphX, glyphTop, textBlends, withShadow);
    }
    penX += glyph.metrics.gmCellIncX;
  }

  ::SelectObject(dc, previous);
  ::DeleteObject(font);
}

// The memory path is taken only when the DC draws plainly into this surface's own 24-bit image.
bool CSurface::DirectPixels(CGuardedDC& dc, GlyphPixels* pixels) {
  HDC hdc = dc.GetSafeHdc();
  if (hdc == nullptr || m_bits == nullptr || m_info == nullptr || m_info->bmiHeader.biBitCount != 24) return false;
  if (::GetCurrentObject(hdc, OBJ_BITMAP) != m_hObject) return false;
  POINT origin{0, 0};
  ::GetViewportOrgEx(hdc, &origin);
  if (origin.x != 0 || origin.y != 0) return false;
  HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
  int clipped = ::GetClipRgn(hdc, clip);
  ::DeleteObject(clip);
  if (clipped != 0) return false;
  *pixels = GlyphPixels{static_cast<BYTE*>(m_bits), m_width, m_height};
  return true;
}

void CSurface::DrawGlyphText(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, int weight,
                             COLORREF color, COLORREF shadow) {
  Guarded([&](CGuardedDC& dc) {
    GlyphPixels pixels{};
    RenderGlyphText(dc.GetSafeHdc(), text, x, y, w, h, face, height, weight, color, shadow, GlyphPlacement::kBaseline,
                    GlyphCentring::kInk, DirectPixels(dc, &pixels) ? &pixels : nullptr);
  });
}

void CSurface::DrawGlyphTextBottom(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height, COLORREF color,
                                   COLORREF shadow) {
  Guarded([&](CGuardedDC& dc) {
    GlyphPixels pixels{};
    RenderGlyphText(dc.GetSafeHdc(), text, x, y, w, h, face, height, FW_SEMIBOLD, color, shadow,
                    GlyphPlacement::kBottom, GlyphCentring::kInk, DirectPixels(dc, &pixels) ? &pixels : nullptr);
  });
}

void CSurface::DrawGlyphTextByAdvance(LPCSTR text, int x, int y, int w, int h, LPCSTR face, int height,
                                      COLORREF color, COLORREF shadow) {
  Guarded([&](CGuardedDC& dc) {
    GlyphPixels pixels{};
    RenderGlyphText(dc.GetSafeHdc(), text, x, y, w, h, face, height, FW_SEMIBOLD, color, shadow,
                    GlyphPlacement::kBottom, GlyphCentring::kAdvance, DirectPixels(dc, &pixels) ? &pixels : nullptr);
  });
}
