// Video for Windows' DrawDib: drawing a DIB held in memory into a DC.
#pragma once

#include "platform/gdi/wingdi.h"

DECLARE_HANDLE(HDRAWDIB);

#define DDF_HALFTONE 0x1000

// A DrawDib context; it holds nothing but is needed by the calls.
HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB dd);
// Draws the source rectangle (sx, sy, sw, sh) of the DIB (`header` followed by its colour table,
// `bits` its pixels; null bits: the pixels follow the colour table) to (x, y, w, h) of `dc`,
// stretched like StretchBlt with COLORONCOLOR (HALFTONE with DDF_HALFTONE). Widths or heights of
// -1 mean the natural size. Source y counts from the top of the picture.
BOOL DrawDibDraw(HDRAWDIB dd, HDC dc, int x, int y, int w, int h, LPBITMAPINFOHEADER header, LPVOID bits, int sx,
                 int sy, int sw, int sh, UINT flags);
