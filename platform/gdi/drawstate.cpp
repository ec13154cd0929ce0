// DrawState, icons and DrawDib.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/vfw.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace {

// Draws icons, DrawState items and DIBs through a DrawScope, working in surface coordinates and
// reporting the rectangle touched. PlainColors supplies the DC's text and background colours for
// monochrome sources. DrawState sends normal items straight to the DC, whereas disabled and mono
// items are first drawn on a white off-screen surface, reduced to an ink mask and painted from it
// in other colours. DrawDib handles are registry objects that carry no drawing state; the source
// bitmap is built anew for each draw.
BlitColors PlainColors(const DcState& s, int stretchMode) {
  BlitColors colors;
  colors.srcMono0 = ToPixel(s.text);
  colors.srcMono1 = ToPixel(s.bk);
  colors.brush = s.brush.get();
  colors.stretchMode = stretchMode;
  return colors;
}

// Draws the top-left w x h of a bitmap object straight into the DC (DrawState crops, it does not
// stretch).
void BlitBitmap(DrawScope& scope, Bitmap& b, int x, int y, int w, int h, DWORD rop, BlitColors colors) {
  if (!scope.c.ok()) return;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  Blit(scope.c, bx, by, w, h, &b, 0, 0, w, h, rop, colors, false);
  scope.Touch({bx, by, bx + w, by + h});
}

// A 32-bit image whose alpha bytes are in use is blended instead of XORed.
bool HasAlpha(const Bitmap& b) {
  // A 32-bit image whose fourth bytes are all zero counts as having no alpha and takes the mask
  // route; blending it would use zero alpha everywhere.
  if (b.bpp != 32) return false;
  for (int y = 0; y < b.height; ++y) {
    const BYTE* row = b.Row(y);
    for (int x = 0; x < b.width; ++x)
      if (row[x * 4 + 3]) return true;
  }
  return false;
}

void BlendAlpha(DrawScope& scope, const Bitmap& b, int x, int y) {
  Canvas& c = scope.c;
  int bx = x + c.offset.x, by = y + c.offset.y;
  std::vector<Pixel> row;
  for (int j = 0; j < b.height; ++j) {
    const BYTE* src = b.Row(j);
    // Each visible span runs from a up to but not including e in surface columns, so i - bx is the
    // source column. The span is read, blended and written back, leaving clipped pixels alone.
    ForClipSpans(c, by + j, bx, bx + b.width, [&](int a, int e) {
      row.resize((size_t)(e - a));
      ReadRow(*c.bitmap, by + j, a, e - a, row.data());
      for (int i = a; i < e; ++i) {
        const BYTE* p = src + (i - bx) * 4;
        // Source bytes lie in blue, green, red order: 0x10, 0x20, 0x30 become 0x302010, and the
        // fourth byte is the alpha.
        Pixel color = p[0] | (p[1] << 8) | (Pixel(p[2]) << 16);
        row[(size_t)(i - a)] = Blend(row[(size_t)(i - a)], color, p[3]);
      }
      WriteRow(*c.bitmap, by + j, a, e - a, row.data());
    });
  }
  scope.Touch({bx, by, bx + b.width, by + b.height});
}

}  // namespace

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto icon = FindAs<Icon>(handle, 0);
  if (!icon) return FALSE;
  auto mask = FindAs<Bitmap>(icon->info.hbmMask, OBJ_BITMAP);
  auto color = FindAs<Bitmap>(icon->info.hbmColor, OBJ_BITMAP);
  if (!mask) return FALSE;
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  // Without a colour bitmap the mask holds two images stacked, the AND mask above the XOR image,
  // so the icon is half as tall: a 32 x 64 mask gives a 32 x 32 icon.
  int w = color ? color->width : mask->width, h = color ? color->height : mask->height / 2;
  if (cx <= 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : w;
  if (cy <= 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : h;
  // A call naming neither mask nor image draws both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  BlitColors colors = PlainColors(scope.c.dc->s, COLORONCOLOR);
  // Icon masks arrive as black and white whatever the DC's colours.
  colors.srcMono0 = 0, colors.srcMono1 = 0xFFFFFF;
  if (!scope.c.ok()) return TRUE;
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  // BlendAlpha does not scale, so a stretched icon falls through to the mask and image blits even
  // when it has alpha.
  if (color && HasAlpha(*color) && cx == w && cy == h && (flags & DI_IMAGE)) {
    BlendAlpha(scope, *color, x, y);
    return TRUE;
  }
  // The mask must go first: its black pixels clear the destination and its white ones keep it.
  // XORing the image then gives the image colour on cleared pixels, and black image pixels leave
  // the kept ones unchanged.
  if (flags & DI_MASK) Blit(scope.c, bx, by, cx, cy, mask.get(), 0, 0, w, h, SRCAND, colors, true);
  if (flags & DI_IMAGE) {
    DWORD rop = (flags & DI_MASK) ? SRCINVERT : SRCCOPY;
    if (color)
      Blit(scope.c, bx, by, cx, cy, color.get(), 0, 0, w, h, rop, colors, true);
    else
      Blit(scope.c, bx, by, cx, cy, mask.get(), 0, h, w, h, rop, colors, true);
  }
  scope.Touch({bx, by, bx + cx, by + cy});
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Resolves the item and its size first, then draws it directly or builds an ink mask for the grey
// states. The low four flag bits choose the kind of item.
BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags) {
  auto d = FindDc(dc);
  if (!d) return FALSE;
  // Differs from Windows: DSS_UNION (dithered) draws like DSS_NORMAL.
  UINT kind = flags & 0x000F, state = flags & 0xFFF0 & ~(DSS_RIGHT | DSS_HIDEPREFIX | DSS_PREFIXONLY);
  std::shared_ptr<Bitmap> bitmap;
  const char* text = nullptr;
  int length = 0;
  switch (kind) {
    case DST_BITMAP:
      bitmap = FindAs<Bitmap>(reinterpret_cast<HGDIOBJ>(data), OBJ_BITMAP);
      if (!bitmap) return FALSE;
      if (cx <= 0) cx = bitmap->width;
      if (cy <= 0) cy = bitmap->height;
      break;
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      text = reinterpret_cast<const char*>(data);
      if (!text) return FALSE;
      // A zero wData means the text ends at its terminator; otherwise it is the length in bytes.
      length = wData ? (int)wData : (int)std::strlen(text);
      // Only the missing dimensions are measured. DT_NOPREFIX is chosen here as it is when
      // drawing, so that ampersands count the same both times.
      if (cx <= 0 || cy <= 0) {
        RECT r{0, 0, 0, 0};
        DrawText(dc, text, length, &r, DT_CALCRECT | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0));
        if (cx <= 0) cx = r.right;
        if (cy <= 0) cy = r.bottom;
      }
      break;
    }
    case DST_ICON: {
      SIZE size{};
      if (!GetIconSize(reinterpret_cast<HICON>(data), &size)) return FALSE;
      if (cx <= 0) cx = size.cx;
      if (cy <= 0) cy = size.cy;
      break;
    }
    case DST_COMPLEX:
      // A callback's item cannot be measured, so the caller has to give both dimensions.
      if (!proc || cx <= 0 || cy <= 0) return FALSE;
      break;
    default:
      return FALSE;
  }
  // The item drawn into `target` at (ox, oy) in black on white (for the grey states) or as is.
  auto drawItem = [&](HDC target, int ox, int oy, bool ink) -> BOOL {
    switch (kind) {
      case DST_BITMAP: {
        DrawScope scope(target);
        BlitBitmap(scope, *bitmap, ox, oy, cx, cy, SRCCOPY, PlainColors(scope.c.dc->s, COLORONCOLOR));
        return TRUE;
      }
      case DST_TEXT:
      case DST_PREFIXTEXT: {
        int mode = SetBkMode(target, TRANSPARENT);
        // Only text is forced to black for the mask; bitmaps, icons and callbacks keep their own
        // colours. Without ink, old is the current colour and restoring it changes nothing.
        COLORREF old = ink ? SetTextColor(target, RGB(0, 0, 0)) : GetTextColor(target);
        RECT r{ox, oy, ox + cx, oy + cy};
        UINT fmt = DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0) |
                   ((flags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0);
        DrawText(target, text, length, &r, fmt);
        SetTextColor(target, old);
        SetBkMode(target, mode);
        return TRUE;
      }
      case DST_ICON:
        return DrawIconEx(target, ox, oy, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL);
      default: {
        POINT old;
        // Moving the viewport lets the callback draw at (0, 0) wherever the item goes. The old
        // origin is put back even if the callback returns FALSE.
        OffsetViewportOrgEx(target, ox, oy, &old);
        BOOL ok = proc(target, data, wData, cx, cy);
        SetViewportOrgEx(target, old.x, old.y, nullptr);
        return ok;
      }
    }
  };
  if (state != DSS_DISABLED && state != DSS_MONO) return drawItem(dc, x, y, false);

  // Grey states: the item's ink (whatever is not white when drawn on white) in other colours.
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  // The negative height makes the rows run top down, so row 0 is the top of the item.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!mem || !surface) {
    if (mem) DeleteDC(mem);
    return FALSE;
  }
  HGDIOBJ oldBitmap = SelectObject(mem, surface);
  // The mask needs the DC's own font, since text was measured with it.
  HGDIOBJ oldFont = SelectObject(mem, d->s.font.get());
  // White is the "no ink" background. Rows are padded to four bytes: a width of 5 needs 15 bytes
  // and takes 16.
  std::memset(bits, 0xFF, (size_t)((cx * 3 + 3) & ~3) * cy);
  drawItem(mem, 0, 0, true);
  std::vector<uint8_t> ink((size_t)cx * cy);
  auto b = FindAs<Bitmap>(surface, OBJ_BITMAP);
  for (int j = 0; j < cy; ++j)
    for (int i = 0; i < cx; ++i) {
      Pixel p = ReadPixel(*b, i, j);
      int lum = (int)((p >> 16) & 255) + (int)((p >> 8) & 255) + (int)(p & 255);
      // Text counts as ink below about half of the full sum of 765, so pale edge pixels drop out;
      // other items count anything not pure white. A pixel of (200, 200, 200) sums to 600: no ink
      // in text, but ink in a bitmap.
      ink[(size_t)j * cx + i] = text ? lum < 384 : p != 0xFFFFFF;
    }
  // The old objects go back first, so the surface is no longer selected when it is deleted.
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteObject(surface);
  DeleteDC(mem);

  // Opened only after the item is finished, so this scope does not hold the target's lock while a
  // callback runs.
  DrawScope scope(dc);
  if (!scope.c.ok()) return TRUE;
  auto paint = [&](Pixel color, int dx, int dy) {
    for (int j = 0; j < cy; ++j) {
      int i = 0;
      while (i < cx) {
        if (!ink[(size_t)j * cx + i]) {
          ++i;
          continue;
        }
        // Neighbouring ink pixels are joined into one run, so each run costs a single fill: ink at
        // columns 3, 4 and 5 fills from 3 up to 6.
        int start = i;
        while (i < cx && ink[(size_t)j * cx + i]) ++i;
        FillSpanColor(scope.c, color, y + j + dy + scope.c.offset.y, x + start + dx + scope.c.offset.x,
                      x + i + dx + scope.c.offset.x);
      }
    }
  };
  if (state == DSS_DISABLED) {
    // The highlight goes down first, one pixel right and down, and the shadow then covers it,
    // leaving only a light edge. Swapping the two would put the highlight on top.
    paint(ToPixel(GetSysColor(COLOR_3DHILIGHT)), 1, 1);
    paint(ToPixel(GetSysColor(COLOR_3DSHADOW)), 0, 0);
  } else {
    // Mono items take the brush's colour, or the DC's text colour when no valid brush is given.
    auto br = FindAs<Brush>(brush, OBJ_BRUSH);
    paint(ToPixel(br ? br->log.lbColor : d->s.text), 0, 0);
  }
  // One pixel is added to the right and bottom for the shifted highlight.
  scope.Touch({x + scope.c.offset.x, y + scope.c.offset.y, x + cx + 1 + scope.c.offset.x,
               y + cy + 1 + scope.c.offset.y});
  return TRUE;
}

// ---- DrawDib ----------------------------------------------------------------------------------------

namespace {
// Holds no data; its kind, 0x100, is what the DrawDib calls look for when they check a handle.
struct DrawDibContext : Object {
  DrawDibContext() : Object(0x100) {}
};
}  // namespace

HDRAWDIB DrawDibOpen() { return (HDRAWDIB)Register(std::make_shared<DrawDibContext>()); }

// Unregister runs only if the handle has the DrawDib kind, so other objects cannot be closed here.
BOOL DrawDibClose(HDRAWDIB dd) { return FindAs<DrawDibContext>(dd, 0x100) && Unregister(dd) ? TRUE : FALSE; }

BOOL DrawDibDraw(HDRAWDIB dd, HDC dc, int x, int y, int w, int h, LPBITMAPINFOHEADER header, LPVOID bits, int sx,
                 int sy, int sw, int sh, UINT flags) {
  if (!FindAs<DrawDibContext>(dd, 0x100) || !header) return FALSE;
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(header);
  // Null bits mean a packed DIB, with pixels right after the header and colour table. A 40-byte
  // header with 256 four-byte entries puts them at byte 1064.
  if (!bits) bits = reinterpret_cast<BYTE*>(header) + header->biSize + ColorTableSize(*header) * 4;
  std::shared_ptr<Bitmap> src = MakeBitmap(info, bits);
  if (!src) return FALSE;
  // Negative sizes ask for the natural ones. The source size is settled first because the
  // destination falls back to it, which gives an unscaled draw.
  if (sw < 0) sw = src->width;
  if (sh < 0) sh = src->height;
  if (w < 0) w = sw;
  if (h < 0) h = sh;
  DrawScope scope(dc);
  if (!scope.valid) return FALSE;
  // A DC with nothing to draw on still counts as success; only an unknown DC fails.
  if (!scope.c.ok()) return TRUE;
  BlitColors colors = PlainColors(scope.c.dc->s, (flags & DDF_HALFTONE) ? HALFTONE : COLORONCOLOR);
  int bx = x + scope.c.offset.x, by = y + scope.c.offset.y;
  Blit(scope.c, bx, by, w, h, src.get(), sx, sy, sw, sh, SRCCOPY, colors, true);
  scope.Touch({bx, by, bx + w, by + h});
  return TRUE;
}
