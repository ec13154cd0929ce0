// CSurface: key-colour masks, blits out of a surface (plain, banded stretch, tiles), drawing into a
// surface from other images, rotation, shading, key regions, DrawDib and DrawState.
#include "gfx/guarded_dc.h"
#include "gfx/surface.h"
#include "gfx/surface_guard.h"
#include "platform/gdi/vfw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Private bits of DrawTo's flags. DrawTo tests kStretch first, so a call that set both would
// stretch and not tile.
constexpr UINT kStretch = 0x8000;
constexpr UINT kTile = 0x4000;

// Rows of a 1-bit image are padded to whole 32-bit words: width 32 gives 4 bytes, width 33 gives
// 8.
int MonoRowBytes(int width) { return ((width + 31) / 32) * 4; }

BYTE Channel(int value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

// Masks.

int CSurface::FillMonoWhite() {
  // Sets the padding bits too, which no pixel uses. An image of another depth is left alone, and
  // the result is -1 either way.
  if (m_info != nullptr && m_bits != nullptr && m_info->bmiHeader.biBitCount == 1)
    std::memset(m_bits, 0xFF, static_cast<size_t>(m_height) * MonoRowBytes(m_width));
  return -1;
}

// Rows lie bottom-up in memory, so y = 0 is the last row. The leftmost pixel of a byte is its high
// bit: x = 10 clears 0x20 in byte 1.
void CSurface::ClearMonoPixel(int x, int y) {
  if (m_info == nullptr || m_bits == nullptr || m_info->bmiHeader.biBitCount != 1) return;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  BYTE* row = static_cast<BYTE*>(m_bits) + static_cast<size_t>(m_height - y - 1) * MonoRowBytes(m_width);
  row[x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

// Replaces the mask and also changes the image: the Build functions turn the key pixels black, so
// a later call with the same key no longer finds them unless the key is black. The old mask goes
// first, so CLR_INVALID simply removes it, and a build that gives up leaves the surface without a
// mask.
void CSurface::SetKeyColor(COLORREF key) {
  if (m_bits == nullptr || m_info == nullptr) return;
  if (m_mask.GetSafeHandle() != nullptr) ::DeleteObject(m_mask.Detach());
  if (key == CLR_INVALID) return;
  switch (m_info->bmiHeader.biBitCount) {
    case 32: BuildMask32(key); break;
    case 24: BuildMask24(key); break;
    case 16: BuildMask16(key); break;
    case 8: BuildMask8(key); break;
    case 4: BuildMask4(key); break;
    default: break;
  }
}

void CSurface::SetTransparentColor(COLORREF key) { SetKeyColor(key); }

// The pointer is to the surface's own member, so the caller must not delete it, and a later
// SetKeyColor replaces the bitmap behind it.
CBitmap* CSurface::GetMask() { return m_mask.GetSafeHandle() != nullptr ? &m_mask : nullptr; }

// How the key is stored in a direct-colour image, found by writing it into the first pixel in memory
// and reading the bytes back; the pixel's own bytes are put back afterwards.
bool CSurface::ProbeKeyForm(COLORREF key, int bytes, BYTE form[4]) {
  BYTE* first = static_cast<BYTE*>(m_bits);
  // Which row comes first in memory depends on the image's orientation, so both the top and the
  // bottom row are tried.
  for (int y : {0, m_height - 1}) {
    BYTE* pixel = GetPixelAddress(0, y);
    BYTE saved[4];
    std::memcpy(saved, pixel, bytes);
    SetPixel(0, y, key);
    BYTE held[4];
    std::memcpy(held, first, bytes);
    // Writing the inverted colour must alter the first bytes if this row really is the first in
    // memory. Looking for a change after the first write alone would miss a pixel that already
    // held the key.
    SetPixel(0, y, key ^ 0x00FFFFFF);
    bool changed = std::memcmp(held, first, bytes) != 0;
    // Put back before the result is judged, so the pixel is restored whether or not this row was
    // the right one.
    std::memcpy(pixel, saved, bytes);
    if (changed) {
      std::memcpy(form, held, bytes);
      return true;
    }
  }
  return false;
}

// Makes the two halves of the mask technique: mask bit 1 and image 0 where the pixel is the key,
// mask bit 0 and the image unchanged elsewhere. ANDing the mask and then ORing the image keeps the
// destination under key pixels and replaces it under the others.
template <int Bytes>
void CSurface::BuildDirectMask(COLORREF key) {
  SurfaceLockHeld held(this);
  CSurface mask;
  // Nothing has been written to the image yet, so a failure here leaves its key pixels in their
  // own colour.
  if (!mask.Create(1, m_width, m_height, CLR_INVALID)) return;
  mask.FillMonoWhite();
  BYTE form[4] = {0, 0, 0, 0};
  if (!ProbeKeyForm(key, Bytes, form)) {
    if (Bytes == 3) {
      // A 24-bit pixel is stored blue first, while a COLORREF has red in its low byte.
      form[0] = GetBValue(key), form[1] = GetGValue(key), form[2] = GetRValue(key);
    } else {
      for (int i = 0; i < Bytes; ++i) form[i] = static_cast<BYTE>(key >> (8 * i));
    }
  }
  // Rows are padded to 32 bits: at 24 bits a width of 5 takes 15 bytes of pixels in a row of 16.
  // Stepping by width * Bytes would drift from the second row on.
  size_t rowBytes = static_cast<size_t>(((m_info->bmiHeader.biBitCount * m_width + 31) / 32) * 4);
  size_t maskRow = static_cast<size_t>(MonoRowBytes(m_width));
  BYTE* image = static_cast<BYTE*>(m_bits);
  BYTE* bits = static_cast<BYTE*>(mask.GetBits(nullptr));
  for (int i = 0; i < m_height; ++i) {
    BYTE* pixel = image + rowBytes * i;
    BYTE* maskLine = bits + maskRow * i;   // the mask's pixel (j, height - i - 1): the same memory row
    for (int j = 0; j < m_width; ++j, pixel += Bytes) {
      // All bytes of the pixel are compared, so in a 32-bit image the fourth byte must match as
      // well as the three colours.
      if (std::memcmp(pixel, form, Bytes) == 0) std::memset(pixel, 0, Bytes);
      else maskLine[j / 8] &= static_cast<BYTE>(~(0x80 >> (j % 8)));
    }
  }
  // Detach gives up the local surface's hold on the bitmap, so m_mask becomes its one owner and
  // SetKeyColor deletes it later.
  m_mask.Attach(mask.Detach());
}

void CSurface::BuildMask32(COLORREF key) { BuildDirectMask<4>(key); }
void CSurface::BuildMask24(COLORREF key) { BuildDirectMask<3>(key); }
void CSurface::BuildMask16(COLORREF key) { BuildDirectMask<2>(key); }

// Works on palette indices. The key matches the single entry nearest to it, even if the colours
// differ, and a second entry of the same colour does not count. Without a palette no mask is made.
void CSurface::BuildMask8(COLORREF key) {
  SurfaceLockHeld held(this);
  if (m_palette.GetSafeHandle() == nullptr) return;
  CSurface mask;
  if (!mask.Create(1, m_width, m_height, CLR_INVALID)) return;
  mask.FillMonoWhite();
  BYTE keyIndex = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(key));
  // The OR pass leaves the destination unchanged under key pixels only if this entry is true
  // black; a palette without black gives its nearest colour.
  BYTE blackIndex = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(RGB(0, 0, 0)));
  size_t rowBytes = static_cast<size_t>(((8 * m_width + 31) / 32) * 4);
  size_t maskRow = static_cast<size_t>(MonoRowBytes(m_width));
  BYTE* image = static_cast<BYTE*>(m_bits);
  BYTE* bits = static_cast<BYTE*>(mask.GetBits(nullptr));
  for (int i = 0; i < m_height; ++i) {
    BYTE* pixel = image + rowBytes * i;
    BYTE* maskLine = bits + maskRow * i;
    for (int j = 0; j < m_width; ++j) {
      if (pixel[j] == keyIndex) pixel[j] = blackIndex;
      else maskLine[j / 8] &= static_cast<BYTE>(~(0x80 >> (j % 8)));
    }
  }
  m_mask.Attach(mask.Detach());
}

// The 4-bit form of BuildMask8, with the same palette rules; indices are cut to the 16 values a
// nibble can hold.
void CSurface::BuildMask4(COLORREF key) {
  SurfaceLockHeld held(this);
  if (m_palette.GetSafeHandle() == nullptr) return;
  CSurface mask;
  if (!mask.Create(1, m_width, m_height, CLR_INVALID)) return;
  mask.FillMonoWhite();
  BYTE keyIndex = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(key) & 0x0F);
  BYTE blackIndex = static_cast<BYTE>(m_palette.GetNearestPaletteIndex(RGB(0, 0, 0)) & 0x0F);
  size_t rowBytes = static_cast<size_t>(((4 * m_width + 31) / 32) * 4);
  size_t maskRow = static_cast<size_t>(MonoRowBytes(m_width));
  BYTE* image = static_cast<BYTE*>(m_bits);
  BYTE* bits = static_cast<BYTE*>(mask.GetBits(nullptr));
  for (int i = 0; i < m_height; ++i) {
    BYTE* line = image + rowBytes * i;
    BYTE* maskLine = bits + maskRow * i;
    // Two pixels a byte, the even position in the high nibble; the row's padding is left alone.
    for (int j = 0; j < m_width; ++j) {
      BYTE& byte = line[j / 2];
      int shift = (j % 2 == 0) ? 4 : 0;
      // Only the pixel's own nibble changes: with key 3 and black 0, byte 0x3A at an even position
      // becomes 0x0A, and its neighbour A stays.
      if (((byte >> shift) & 0x0F) == keyIndex)
        byte = static_cast<BYTE>((byte & ~(0x0F << shift)) | (blackIndex << shift));
      else
        maskLine[j / 8] &= static_cast<BYTE>(~(0x80 >> (j % 8)));
    }
  }
  m_mask.Attach(mask.Detach());
}

// Blits out of this surface.

void CSurface::StretchInBands(CDC* dest, int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh,
                              DWORD rop) {
  if (dest == nullptr || src == nullptr) return;
  dest->SetStretchBltMode(HALFTONE);
  // HALFTONE stretching needs the brush origin set after the mode, or the pattern can be
  // misaligned.
  dest->SetBrushOrg(0, 0);
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  // The screen size, as GetSystemMetrics reports it for SM_CXSCREEN and SM_CYSCREEN.
  int screenW = ::GetDeviceCaps(dest->GetSafeHdc(), HORZRES);
  int screenH = ::GetDeviceCaps(dest->GetSafeHdc(), VERTRES);
  if (screenW <= 0 || screenH <= 0 || (sw <= screenW && sh <= screenH)) {
    dest->StretchBlt(x, y, w, h, src, sx, sy, sw, sh, rop);
    return;
  }
  // Each single stretch keeps its source no larger than the screen.
  int nx = (sw + screenW - 1) / screenW;
  int ny = (sh + screenH - 1) / screenH;
  // The extra pixel makes the bands cover the whole size despite the integer division. With a
  // source 1500 wide and a screen of 1024, nx is 2 and sbw 751, so the columns are 751 and 749
  // wide.
  int sbw = sw / nx + 1, sbh = sh / ny + 1;
  // The destination is cut into the same number of bands as the source, so band (i, j) of one
  // always lands on band (i, j) of the other. A width of 300 in two bands gives 151 and 149.
  int dbw = w / nx + 1, dbh = h / ny + 1;
  // The last column and row take what is left. Where the bands divide the size exactly, what is left
  // is nothing, and no band is drawn past the edge of the source or the destination.
  for (int i = 0; i < ny; ++i) {
    bool lastRow = i == ny - 1;
    int srcH = lastRow ? sh - i * sbh : sbh;
    int dstH = lastRow ? h - i * dbh : dbh;
    if (srcH <= 0 || dstH <= 0) continue;
    for (int j = 0; j < nx; ++j) {
      bool lastColumn = j == nx - 1;
      int srcW = lastColumn ? sw - j * sbw : sbw;
      int dstW = lastColumn ? w - j * dbw : dbw;
      if (srcW <= 0 || dstW <= 0) continue;
      dest->StretchBlt(x + j * dbw, y + i * dbh, dstW, dstH, src, sx + j * sbw, sy + i * sbh, srcW, srcH, rop);
    }
  }
}

// Tiles the source over the rectangle, the pattern anchored at (x - sx, y - sy). With maskDC, each tile
// is the two passes of the mask technique; otherwise one blit with rop.
void CSurface::TilingLoop(CDC* dest, CDC* src, CDC* maskDC, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  // Only the first row and column start inside the pattern, at sy and sx; later tiles start at 0.
  // With an image 64 wide, sx 16 and w 150, the tiles are 48, 64 and 38 wide.
  for (int rowDone = 0; rowDone < h;) {
    int th = rowDone == 0 ? std::min(m_height - sy, h) : std::min(m_height, h - rowDone);
    if (th <= 0) return;
    for (int colDone = 0; colDone < w;) {
      int tw = colDone == 0 ? std::min(m_width - sx, w) : std::min(m_width, w - colDone);
      // An offset at or past the image's edge leaves a tile with no width. Returning here keeps
      // the loop from running on without progress.
      if (tw <= 0) return;
      int fromX = colDone == 0 ? sx : 0;
      int fromY = rowDone == 0 ? sy : 0;
      if (maskDC != nullptr) {
        dest->BitBlt(x + colDone, y + rowDone, tw, th, maskDC, fromX, fromY, SRCAND);
        dest->BitBlt(x + colDone, y + rowDone, tw, th, src, fromX, fromY, SRCPAINT);
      } else {
        dest->BitBlt(x + colDone, y + rowDone, tw, th, src, fromX, fromY, rop);
      }
      colDone += tw;
    }
    rowDone += th;
  }
}

void CSurface::DrawTo(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop, UINT flags) {
  if (dest == nullptr || m_hObject == nullptr) return;
  // Saved before the palette and the stretch mode are changed, so that RestoreDC at the end gives
  // the caller its DC as it was.
  int destState = dest->SaveDC();
  // The image and its mask each sit in a temporary DC of their own.
  CDC image;
  image.CreateCompatibleDC(dest);
  int imageState = image.SaveDC();
  CGdiObject* imageInitial = image.SelectObject(static_cast<CGdiObject*>(this));
  SelectPaletteInto(dest);
  // Zero stands for the image's full size and is not reduced by sx or sy. The source size sw, sh
  // matters only to the stretching branch.
  if (w == 0) w = m_width;
  if (sw == 0) sw = m_width;
  if (h == 0) h = m_height;
  if (sh == 0) sh = m_height;

  CDC mask;
  CGdiObject* maskInitial = nullptr;
  bool masked = m_mask.GetSafeHandle() != nullptr;
  if (masked) {
    mask.CreateCompatibleDC(dest);
    maskInitial = mask.SelectObject(static_cast<CGdiObject*>(&m_mask));
  }
  // With a mask the caller's rop is not used: the mask is ANDed in, then the image ORed over it.
  if (flags & kStretch) {
    dest->SetStretchBltMode(HALFTONE);
    if (masked) {
      StretchInBands(dest, x, y, w, h, &mask, sx, sy, sw, sh, SRCAND);
      StretchInBands(dest, x, y, w, h, &image, sx, sy, sw, sh, SRCPAINT);
    } else {
      StretchInBands(dest, x, y, w, h, &image, sx, sy, sw, sh, rop);
    }
  } else if (flags & kTile) {
    TilingLoop(dest, &image, masked ? &mask : nullptr, x, y, w, h, sx, sy, rop);
  } else if (masked) {
    dest->BitBlt(x, y, w, h, &mask, sx, sy, SRCAND);
    dest->BitBlt(x, y, w, h, &image, sx, sy, SRCPAINT);
  } else {
    dest->BitBlt(x, y, w, h, &image, sx, sy, rop);
  }

  if (masked) {
    // The mask must leave its DC before the DC goes, so that it can be selected again by the next
    // draw or deleted by SetKeyColor.
    mask.SelectObject(maskInitial);
    mask.DeleteDC();
  }
  image.SelectObject(imageInitial);
  image.RestoreDC(imageState);
  image.DeleteDC();
  dest->RestoreDC(destState);
}

// Draw, DrawStretch, DrawTile and the last DrawState: the image leaves an open bracket's DC for the
// length of the blit, because an image can be selected into one DC only.
template <class Call>
void CSurface::DrawingOut(Call call) {
  // Held from before the image leaves the bracket's DC until it is selected there again, so the
  // swap and the blit form one step under the lock.
  SurfaceLockHeld held(this);
  if (m_boundDC != nullptr) m_boundDC->SelectBitmap(static_cast<CBitmap*>(m_boundDC->InitialBitmap()));
  call();
  if (m_boundDC != nullptr) m_boundDC->SelectBitmap(this);
}

void CSurface::Draw(CDC* dest, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  DrawingOut([&] { DrawTo(dest, x, y, w, h, sx, sy, 0, 0, rop, 0); });
}

// The one drawing call that passes a source size of its own; zero for any of the four sizes still
// means the full image.
void CSurface::DrawStretch(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
  DrawingOut([&] { DrawTo(dest, x, y, w, h, sx, sy, sw, sh, rop, kStretch); });
}

void CSurface::DrawTile(CDC* dest, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  DrawingOut([&] { DrawTo(dest, x, y, w, h, sx, sy, 0, 0, rop, kTile); });
}

// Drawing into this surface from other images.

void CSurface::DrawHandle(HANDLE image, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  Guarded([&](CGuardedDC& dc) {
    CSurface source(image, CLR_INVALID);
    source.Draw(&dc, x, y, w, h, sx, sy, rop);
  });
}

// A mask on src is honoured, and rop then has no effect. Zero w or h is passed on, so it means the
// size of src, not of this surface.
void CSurface::BltFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  if (src == nullptr) return;
  Guarded([&](CGuardedDC& dc) { src->Draw(&dc, x, y, w, h, sx, sy, rop); });
}

// Here zero w or h means this surface's size, unlike BltFrom. A bare DC brings no mask, so rop
// always applies.
BOOL CSurface::BitBltFrom(CDC* src, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  if (w == 0) w = m_width;
  if (h == 0) h = m_height;
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.BitBlt(x, y, w, h, src, sx, sy, rop); });
}

void CSurface::DrawHandleStretch(HANDLE image, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                                 DWORD rop) {
  Guarded([&](CGuardedDC& dc) {
    CSurface source(image, CLR_INVALID);
    source.DrawStretch(&dc, x, y, w, h, sx, sy, sw, sh, rop);
  });
}

// Like BltFrom, but the source rectangle is scaled to w x h, in bands if it exceeds the screen.
void CSurface::StretchFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
  if (src == nullptr) return;
  Guarded([&](CGuardedDC& dc) { src->DrawStretch(&dc, x, y, w, h, sx, sy, sw, sh, rop); });
}

void CSurface::FitFrom(CSurface* src, int x, int y, int w, int h, DWORD rop) {
  if (src == nullptr) return;
  int srcW = src->GetWidth(), srcH = src->GetHeight();
  // Keeps the divisions below from dividing by zero.
  if (srcW <= 0 || srcH <= 0) return;
  // The smaller ratio makes both sides fit with the proportions kept. A 400 x 200 source in a 100
  // x 100 box gets scale 0.25, is drawn 100 x 50 and starts 25 pixels down.
  double scale = std::min(static_cast<double>(w) / srcW, static_cast<double>(h) / srcH);
  int dw = static_cast<int>(srcW * scale);
  int dh = static_cast<int>(srcH * scale);
  Guarded([&](CGuardedDC& dc) {
    src->DrawStretch(&dc, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh, 0, 0, srcW, srcH, rop);
  });
}

void CSurface::DrawHandleTile(HANDLE image, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  Guarded([&](CGuardedDC& dc) {
    CSurface source(image, CLR_INVALID);
    source.DrawTile(&dc, x, y, w, h, sx, sy, rop);
  });
}

void CSurface::TileFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, DWORD rop) {
  if (src == nullptr) return;
  Guarded([&](CGuardedDC& dc) { src->DrawTile(&dc, x, y, w, h, sx, sy, rop); });
}

// Pixel by pixel through GetPixel and SetPixel. The destination's bracket is opened before the
// source's, the same order as every other drawing from one surface into another.
void CSurface::RotateFrom(CSurface* src, int x, int y, int w, int h, int sx, int sy, int angle, LPRECT bounds) {
  if (src == nullptr) return;
  // Degrees to radians. As y grows downwards, a positive angle turns the picture clockwise.
  double a = angle * 3.141592653589 * 0.005555555555555556;
  double cx = w * 0.5, cy = h * 0.5;
  double c = std::cos(a), s = std::sin(a);
  const double corners[4][2] = {{0, 0}, {double(w - 1), 0}, {double(w - 1), double(h - 1)}, {0, double(h - 1)}};
  // The turned corners give the box to be scanned. A 100 x 50 rectangle turned by 90 degrees spans
  // roughly 26..75 across and -25..74 down, so minY can be negative.
  double loX = 0, hiX = 0, loY = 0, hiY = 0;
  for (int k = 0; k < 4; ++k) {
    double dx = corners[k][0] - cx, dy = corners[k][1] - cy;
    double rx = dx * c - dy * s + cx, ry = dx * s + dy * c + cy;
    if (k == 0 || rx < loX) loX = rx;
    if (k == 0 || rx > hiX) hiX = rx;
    if (k == 0 || ry < loY) loY = ry;
    if (k == 0 || ry > hiY) hiY = ry;
  }
  int minX = static_cast<int>(loX), maxX = static_cast<int>(hiX);
  int minY = static_cast<int>(loY), maxY = static_cast<int>(hiY);
  // Cut to the source only now: the centre and the box stay those of the requested rectangle, and
  // the part the source lacks is simply not drawn.
  w = std::min(w, src->GetWidth() - sx);
  h = std::min(h, src->GetHeight() - sy);

  SurfaceBracket destBracket(this);
  SurfaceBracket srcBracket(src);
  for (int Y = minY; Y <= maxY; ++Y) {
    for (int X = minX; X <= maxX; ++X) {
      double dx = X - cx, dy = Y - cy;
      // The inverse rotation, from the destination point back to the source. Walking the
      // destination leaves no holes, which turning each source pixel forwards would.
      double u = dx * c + dy * s + cx, v = -dx * s + dy * c + cy;
      int ix = static_cast<int>(u), iy = static_cast<int>(v);
      // Box corners outside the turned picture keep what the destination already had. The source's
      // mask is not consulted, so its blackened key pixels are copied as black.
      if (ix < 0 || ix >= w || iy < 0 || iy >= h) continue;
      COLORREF color = src->GetPixel(sx + ix, sy + iy);
      // Points just left of or above the rectangle truncate onto its first column or row; their blend
      // weights are held at 0 so that the colour stays the pixel's own instead of overflowing.
      int fx = std::clamp(static_cast<int>((u - ix) * 255), 0, 255);
      int fy = std::clamp(static_cast<int>((v - iy) * 255), 0, 255);
      int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
      // The last column has no right neighbour inside the rectangle and keeps its own colour.
      if (ix + 1 < w) {
        COLORREF right = src->GetPixel(sx + ix + 1, sy + iy);
        // Weights run to 255: a channel of 100 with 200 to its right and fx 127 gives 99 + 50 =
        // 149.
        r = GetRValue(right) * fx / 255 + r * (255 - fx) / 255;
        g = GetGValue(right) * fx / 255 + g * (255 - fx) / 255;
        b = GetBValue(right) * fx / 255 + b * (255 - fx) / 255;
      }
      if (iy + 1 < h) {
        COLORREF below = src->GetPixel(sx + ix, sy + iy + 1);
        // Blends the result so far with the single pixel below; the diagonal neighbour is not
        // read.
        r = GetRValue(below) * fy / 255 + r * (255 - fy) / 255;
        g = GetGValue(below) * fy / 255 + g * (255 - fy) / 255;
        b = GetBValue(below) * fy / 255 + b * (255 - fy) / 255;
      }
      // The box's top left corner lands on (x, y) at any angle, so the picture's centre moves as
      // the box grows.
      SetPixel(x + X - minX, y + Y - minY, RGB(Channel(r), Channel(g), Channel(b)));
    }
  }
  // Right and bottom are exclusive, as usual for a RECT. The whole box is reported, including
  // corners that were not drawn.
  if (bounds != nullptr) *bounds = RECT{x, y, x + maxX - minX + 1, y + maxY - minY + 1};
}

// Darkens this surface by the red channel of shade; green and blue are ignored. Red 255 leaves a
// pixel alone, 0 makes it black, and 128 turns a channel of 200 into 100.
void CSurface::MultiplyFrom(CSurface* shade, int x, int y, int w, int h, int sx, int sy) {
  if (shade == nullptr) return;
  if (w == 0) w = shade->GetWidth();
  if (h == 0) h = shade->GetHeight();
  w = std::min(w, shade->GetWidth() - sx);
  h = std::min(h, shade->GetHeight() - sy);
  SurfaceBracket destBracket(this);
  SurfaceBracket shadeBracket(shade);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int r = GetRValue(shade->GetPixel(sx + i, sy + j));
      if (r == 255) continue;
      COLORREF pixel = GetPixel(x + i, y + j);
      // A point without a readable colour is skipped, as CLR_INVALID would otherwise be scaled as
      // if it were white.
      if (pixel == CLR_INVALID) continue;
      SetPixel(x + i, y + j,
               RGB(GetRValue(pixel) * r / 255, GetGValue(pixel) * r / 255, GetBValue(pixel) * r / 255));
    }
  }
}

// Builds the region of all pixels that differ from the key; the caller owns the handle. It
// compares the present colours, so after SetKeyColor has blackened the key pixels the original key
// no longer finds them. An image entirely in the key colour gives an empty region, not null.
HRGN CSurface::CreateKeyRegion(COLORREF key) {
  if (m_hObject == nullptr) return nullptr;
  if (key == CLR_INVALID) key = m_defaultKey;
  return Guarded<HRGN>(nullptr, [&](CGuardedDC& dc) -> HRGN {
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (region == nullptr) return nullptr;
    for (int y = 0; y < m_height; ++y) {
      int x = 0;
      while (x < m_width) {
        while (x < m_width && dc.GetPixel(x, y) == key) ++x;
        // One rectangle per run instead of per pixel: in a row with two key pixels, three others
        // and a key pixel, the run is 2 to 5 with the right end exclusive.
        int start = x;
        while (x < m_width && dc.GetPixel(x, y) != key) ++x;
        // A row that ends in key pixels reaches the edge with an empty run, which adds nothing.
        if (x > start) {
          HRGN run = ::CreateRectRgn(start, y, x, y + 1);
          ::CombineRgn(region, region, run, RGN_OR);
          ::DeleteObject(run);
        }
      }
    }
    return region;
  });
}

// DrawDib: straight from the description and the bits, no lock.

BOOL CSurface::DrawDib(BOOL stretch, CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int) {
  // Works from the bitmap's memory, so it needs m_info and m_bits, not just a handle. The mask
  // plays no part, and the last parameter is not used.
  if (dest == nullptr || m_info == nullptr || m_bits == nullptr) return FALSE;
  if (w == 0) w = m_width;
  if (sw == 0) sw = m_width;
  if (h == 0) h = m_height;
  if (sh == 0) sh = m_height;
  HDRAWDIB dib = ::DrawDibOpen();
  if (dib == nullptr) return FALSE;
  // Without stretch the source size is set to the destination size, which gives a 1:1 copy
  // whatever sw and sh say.
  BOOL drawn = ::DrawDibDraw(dib, dest->GetSafeHdc(), x, y, w, h, &m_info->bmiHeader, m_bits, sx, sy,
                             stretch ? sw : w, stretch ? sh : h, 0);
  ::DrawDibClose(dib);
  return drawn;
}

BOOL CSurface::DrawDib(CDC* dest, int x, int y, int w, int h, int sx, int sy, int extra) {
  return DrawDib(FALSE, dest, x, y, w, h, sx, sy, 0, 0, extra);
}

BOOL CSurface::DrawDibStretch(CDC* dest, int x, int y, int w, int h, int sx, int sy, int sw, int sh, int extra) {
  return DrawDib(TRUE, dest, x, y, w, h, sx, sy, sw, sh, extra);
}

// DrawState: guarded on this surface, each one call of DrawState on the context's DC.

namespace {

// A null brush becomes a null handle, so callers of the CBrush overloads may leave the brush out.
HBRUSH BrushHandle(CBrush* brush) { return brush != nullptr ? static_cast<HBRUSH>(brush->GetSafeHandle()) : nullptr; }

}  // namespace

BOOL CSurface::DrawState(int x, int y, int cx, int cy, DRAWSTATEPROC proc, LPARAM data, UINT flags, CBrush* brush) {
  return DrawState(x, y, cx, cy, proc, data, flags, BrushHandle(brush));
}

// No DST_ type is added here, unlike in the overloads below, so flags must already say what data
// is.
BOOL CSurface::DrawState(int x, int y, int cx, int cy, DRAWSTATEPROC proc, LPARAM data, UINT flags, HBRUSH brush) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) {
    return ::DrawState(dc.GetSafeHdc(), brush, proc, data, 0, x, y, cx, cy, flags);
  });
}

BOOL CSurface::DrawState(int x, int y, int cx, int cy, LPCSTR text, UINT flags, BOOL prefix, int length,
                         CBrush* brush) {
  return DrawState(x, y, cx, cy, text, flags, prefix, length, BrushHandle(brush));
}

BOOL CSurface::DrawState(int x, int y, int cx, int cy, LPCSTR text, UINT flags, BOOL prefix, int length,
                         HBRUSH brush) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) {
    // The text pointer travels as the data and its length as the WPARAM; a length of 0 makes
    // DrawState measure a null-terminated string. With prefix, an ampersand underlines the next
    // letter instead of being drawn.
    return ::DrawState(dc.GetSafeHdc(), brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length),
                       x, y, cx, cy, flags | (prefix ? DST_PREFIXTEXT : DST_TEXT));
  });
}

BOOL CSurface::DrawState(int x, int y, int cx, int cy, HICON icon, UINT flags, CBrush* brush) {
  return DrawState(x, y, cx, cy, icon, flags, BrushHandle(brush));
}

BOOL CSurface::DrawState(int x, int y, int cx, int cy, HICON icon, UINT flags, HBRUSH brush) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) {
    return ::DrawState(dc.GetSafeHdc(), brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, x, y, cx, cy,
                       flags | DST_ICON);
  });
}

// Passes the bare bitmap at its full size: image's mask is not applied, and image is not taken out
// of a bracket it may have open.
BOOL CSurface::DrawState(int x, int y, CSurface* image, UINT flags, CBrush* brush) {
  if (image == nullptr) return FALSE;
  return DrawState(x, y, image->GetWidth(), image->GetHeight(), static_cast<HBITMAP>(image->GetSafeHandle()),
                   flags, BrushHandle(brush));
}

BOOL CSurface::DrawState(int x, int y, int cx, int cy, CBitmap* bitmap, UINT flags, CBrush* brush) {
  if (bitmap == nullptr) return FALSE;
  return DrawState(x, y, cx, cy, static_cast<HBITMAP>(bitmap->GetSafeHandle()), flags, BrushHandle(brush));
}

// The CSurface and CBitmap overloads end here. The bitmap type is added to flags, so callers give
// just the state, such as DSS_DISABLED.
BOOL CSurface::DrawState(int x, int y, int cx, int cy, HBITMAP bitmap, UINT flags, HBRUSH brush) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) {
    return ::DrawState(dc.GetSafeHdc(), brush, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, cx, cy,
                       flags | DST_BITMAP);
  });
}

// The reverse direction: this surface is the picture and dest the target. It goes through
// DrawingOut rather than Guarded, because the image must be out of its own DC while DrawState
// selects it. The mask is not applied.
BOOL CSurface::DrawState(CDC* dest, int x, int y, UINT flags, CBrush* brush) {
  if (dest == nullptr || m_hObject == nullptr) return FALSE;
  BOOL drawn = FALSE;
  DrawingOut([&] {
    drawn = ::DrawState(dest->GetSafeHdc(), BrushHandle(brush), nullptr, reinterpret_cast<LPARAM>(m_hObject), 0, x,
                        y, m_width, m_height, flags | DST_BITMAP);
  });
  return drawn;
}
