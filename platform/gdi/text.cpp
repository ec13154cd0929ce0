// Text output: TextOut, ExtTextOut, TabbedTextOut, extents and DrawText's formatting. Glyphs are
// blended into the picture by their coverage (anti-aliased) in the text colour.
#include "platform/base/kernel.h"
#include "platform/gdi/gdi_internal.h"

#include <algorithm>
#include <cstring>

using namespace gdi;

namespace {

// Lays text out as runs of cells, one per Shift_JIS character with its advance, and paints those
// runs pixel row by pixel row. Measuring and drawing share the same cells, so an extent reported
// to a caller matches the pen movement of the drawing. ExtTextOut turns a string into one run, and
// TextOut, TabbedTextOut and GrayString's text path end up there. DrawText takes another path: it
// resolves prefixes and line ends into paragraphs, breaks these into lines, measures them, and
// opens a DrawScope once the layout is known and drawing is wanted. Layout works in logical
// coordinates; the canvas offset must be added before DrawCells or FillBox is called.
bool IsWide(UINT code) { return code > 0xFF; }

// One character on a line: its code, advance and whether it carries the '&' underline.
struct Cell {
  // Above 0xFF for a two-byte character, which is how line breaking recognises full-width text.
  UINT code;
  // Pen movement in pixels, not ink width. It can come from the font, from a caller's dx array, or
  // from a tab stop once the cell's place on its line is known.
  int advance;
  bool underline;
};

// Differs from Windows: a character the font lacks takes no room (Windows draws its default
// character there).
int AdvanceOf(const Font& f, UINT code, int extra) { return GetGlyph(f, code)->advance + extra; }

// Blends the glyphs of `cells` with their pen starting at (x, baseline), bitmap coordinates,
// clipped to the canvas and, when given, to `limit`.
void DrawCells(DrawScope& scope, const Font& f, Pixel color, int x, int baseline, const std::vector<Cell>& cells,
               const RECT* limit) {
  Canvas& c = scope.c;
  Bitmap& b = *c.bitmap;
  std::vector<Pixel> row;
  int pen = x;
  // Ink can reach outside the advances (a negative left bearing, a slanted last glyph), so the
  // extremes are tracked apart from the pen for the touched rectangle.
  int left = x, right = x;
  for (const Cell& cell : cells) {
    std::shared_ptr<const Glyph> g = GetGlyph(f, cell.code);
    // A glyph that is absent or has no ink draws nothing, but its cell still moves the pen and can
    // still carry an underline.
    if (g->present && g->width > 0) {
      int gx = pen + g->left, gy = baseline - g->top;
      left = std::min(left, gx), right = std::max(right, gx + g->width);
      for (int r = 0; r < g->rows; ++r) {
        int y = gy + r;
        int x0 = gx, x1 = gx + g->width;
        if (limit) {
          if (y < limit->top || y >= limit->bottom) continue;
          x0 = std::max<int>(x0, limit->left), x1 = std::min<int>(x1, limit->right);
          if (x0 >= x1) continue;
        }
        const uint8_t* cov = &g->coverage[(size_t)r * g->width];
        // Each visible span is read, blended and written back as a row of Pixels, so the blending
        // does not depend on the bitmap's storage format. Coverage is indexed from the glyph's own
        // left edge: with gx 10 and a span starting at 13, the first value used is cov[3].
        ForClipSpans(c, y, x0, x1, [&](int a, int e) {
          row.resize((size_t)(e - a));
          ReadRow(b, y, a, e - a, row.data());
          bool any = false;
          for (int i = a; i < e; ++i) {
            int v = cov[i - gx];
            if (!v) continue;
            any = true;
            Pixel& p = row[(size_t)(i - a)];
            // A 1-bit bitmap cannot hold intermediate shades, so coverage of 128 or more sets the
            // colour and anything less leaves the pixel as it was.
            p = b.bpp == 1 ? (v >= 128 ? color : p) : Blend(p, color, v);
          }
          if (any) WriteRow(b, y, a, e - a, row.data());
        });
      }
    }
    // The prefix underline is a single row as wide as this cell's advance, separate from the
    // font's own underline below.
    if (cell.underline) {
      int y = baseline + f.underlinePos;
      int x0 = pen, x1 = pen + cell.advance;
      if (limit) x0 = std::max<int>(x0, limit->left), x1 = std::min<int>(x1, limit->right);
      if (!limit || (y >= limit->top && y < limit->bottom)) FillSpanColor(c, color, y, x0, x1);
    }
    pen += cell.advance;
  }
  right = std::max(right, pen);
  // Whole-run underline and strike-out of the font.
  for (int pass = 0; pass < 2; ++pass) {
    bool on = pass == 0 ? f.log.lfUnderline : f.log.lfStrikeOut;
    if (!on) continue;
    int y0 = pass == 0 ? baseline + f.underlinePos : baseline - f.strikePos;
    int thick = pass == 0 ? f.underlineThick : f.strikeThick;
    for (int y = y0; y < y0 + thick; ++y) {
      int x0 = x, x1 = pen;
      if (limit) {
        if (y < limit->top || y >= limit->bottom) continue;
        x0 = std::max<int>(x0, limit->left), x1 = std::min<int>(x1, limit->right);
      }
      FillSpanColor(c, color, y, x0, x1);
    }
  }
  // The height comes from the font metrics rather than from the glyphs drawn, with a margin of 2
  // pixels, while the width uses the tracked ink extremes.
  RECT touched{left, baseline - f.tm.tmAscent - 2, right + 2, baseline + f.tm.tmDescent + f.underlineThick + 2};
  if (limit) {
    RECT i;
    if (!Intersect(i, touched, *limit)) return;
    touched = i;
  }
  scope.Touch(touched);
}

// Takes bitmap coordinates and reports the rectangle itself, so callers need no Touch of their own
// for the background.
void FillBox(DrawScope& scope, const RECT& r, Pixel color) {
  for (int y = r.top; y < r.bottom; ++y) FillSpanColor(scope.c, color, y, r.left, r.right);
  scope.Touch(r);
}

// A given dx replaces both the font's advance and the extra spacing. It is indexed by character,
// so a two-byte character uses one entry and dx needs as many entries as there are characters.
std::vector<Cell> CellsOf(const Font& f, const char* text, int count, const INT* dx, int extra) {
  std::vector<Cell> cells;
  std::vector<UINT> codes = SplitSjis(text, count);
  for (size_t i = 0; i < codes.size(); ++i)
    cells.push_back({codes[i], dx ? dx[i] : AdvanceOf(f, codes[i], extra), false});
  return cells;
}

// Sum of the advances; ink that overhangs the last cell is not included.
int WidthOf(const std::vector<Cell>& cells) {
  int w = 0;
  for (const Cell& c : cells) w += c.advance;
  return w;
}

}  // namespace

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  DrawScope scope(dc);
  if (!scope.valid || (!text && count)) return FALSE;
  // A valid DC without a usable canvas counts as success with nothing drawn.
  if (!scope.c.ok()) return TRUE;
  DcState& s = scope.c.dc->s;
  const Font& f = *s.font;
  int ox = scope.c.offset.x, oy = scope.c.offset.y;
  RECT box{0, 0, 0, 0};
  if (rect) box = {rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy};
  // Must come before the exit for empty text: callers can pass no characters with ETO_OPAQUE just
  // to fill a rectangle.
  if ((options & ETO_OPAQUE) && rect) FillBox(scope, box, ToPixel(s.bk));
  std::vector<Cell> cells = text ? CellsOf(f, text, (int)count, dx, s.charExtra) : std::vector<Cell>();
  if (cells.empty()) return TRUE;
  int width = WidthOf(cells);
  // With TA_UPDATECP the x and y arguments are ignored and the DC's current position is used.
  if (s.textAlign & TA_UPDATECP) x = s.pos.x, y = s.pos.y;
  int px = x;
  // TA_CENTER (6) contains the TA_RIGHT bit (2), so it has to be tested first and with its full
  // mask.
  if ((s.textAlign & TA_CENTER) == TA_CENTER)
    px -= width / 2;
  else if (s.textAlign & TA_RIGHT)
    px -= width;
  int baseline;
  // Likewise TA_BASELINE (24) contains the TA_BOTTOM bit (8). All three cases end as a baseline,
  // which is what DrawCells expects.
  if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
    baseline = y;
  else if (s.textAlign & TA_BOTTOM)
    baseline = y - f.tm.tmDescent;
  else
    baseline = y + f.tm.tmAscent;
  // The current position stays logical, so the canvas offset is not part of it. With a width of 30
  // at x 100, left-aligned text leaves it at 130 and right-aligned text at 70.
  if (s.textAlign & TA_UPDATECP) s.pos.x = (s.textAlign & TA_RIGHT) ? x - width : x + width;
  px += ox, baseline += oy;
  const RECT* limit = (options & ETO_CLIPPED) && rect ? &box : nullptr;
  if (s.bkMode == OPAQUE) {
    RECT cell{px, baseline - f.tm.tmAscent, px + width, baseline + f.tm.tmDescent};
    if (limit) Intersect(cell, cell, *limit);
    FillBox(scope, cell, ToPixel(s.bk));
  }
  DrawCells(scope, f, ToPixel(s.text), px, baseline, cells, limit);
  return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  // A negative count is refused here because the cast to UINT would turn it into a huge length; it
  // does not mean "up to the NUL" as in DrawText.
  if (count < 0) return FALSE;
  return ExtTextOut(dc, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

// Needs no DrawScope, since nothing is drawn. Empty text succeeds with a width of 0 and the full
// font height.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  auto d = FindDc(dc);
  if (!d || !size || (!text && count > 0) || count < 0) return FALSE;
  const Font& f = *d->s.font;
  size->cx = WidthOf(CellsOf(f, text, count, nullptr, d->s.charExtra));
  size->cy = f.tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) { return GetTextExtentPoint32(dc, text, count, size); }

namespace {

// Tab stops: the caller's positions, or every `defaultStop` pixels.
int NextTab(int x, int origin, int tabs, const INT* stops, int defaultStop) {
  // A single stop is a repeating interval, while several are positions relative to origin. Past
  // the last of them the default interval takes over.
  if (tabs > 0 && stops) {
    if (tabs == 1) defaultStop = stops[0] > 0 ? stops[0] : defaultStop;
    else
      for (int i = 0; i < tabs; ++i)
        if (stops[i] + origin > x) return stops[i] + origin;
  }
  // Keeps the division below from dividing by zero.
  if (defaultStop <= 0) defaultStop = 1;
  // The result lies strictly beyond x: with origin 0 and an interval of 64, both 64 and 70 move to
  // 128.
  return origin + ((x - origin) / defaultStop + 1) * defaultStop;
}

// Measures and draws with the same loop, so GetTabbedTextExtent agrees with TabbedTextOut. The
// text is cut at tabs and each piece placed at the running pen.
LONG Tabbed(HDC dc, int x, int y, LPCSTR text, int count, int tabs, const INT* stops, int origin, bool draw) {
  auto d = FindDc(dc);
  if (!d || (!text && count)) return 0;
  const Font& f = *d->s.font;
  if (count < 0) count = (int)std::strlen(text);
  int pen = x;
  int start = 0;
  // Runs one step past the last byte so that the piece after the final tab is handled like the
  // others.
  for (int i = 0; i <= count; ++i) {
    if (i < count && text[i] != '\t') {
      if (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < count) ++i;
      continue;
    }
    SIZE sz{};
    GetTextExtentPoint32(dc, text + start, i - start, &sz);
    if (draw) {
      // TA_UPDATECP is switched off around the call, otherwise ExtTextOut would take its position
      // from the DC instead of from pen and y. The previous alignment is put back afterwards.
      UINT align = SetTextAlign(dc, GetTextAlign(dc) & ~TA_UPDATECP);
      TextOut(dc, pen, y, text + start, i - start);
      SetTextAlign(dc, align);
    }
    pen += sz.cx;
    if (i < count) pen = NextTab(pen, origin, tabs, stops, f.tm.tmAveCharWidth * 8);
    start = i + 1;
  }
  // Width in the low word and height in the high word, so a width beyond 16 bits is cut off.
  return MAKELONG(pen - x, f.tm.tmHeight);
}

}  // namespace

LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tabs, const INT* stops, int origin) {
  return Tabbed(dc, x, y, text, count, tabs, stops, origin, true);
}

DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tabs, const INT* stops) {
  return (DWORD)Tabbed(dc, 0, 0, text, count, tabs, stops, 0, false);
}

// ---- DrawText -------------------------------------------------------------------------------------

namespace {

struct Line {
  std::vector<Cell> cells;
  // Sum of the advances after tabs are expanded and, with word breaking, trailing spaces removed.
  int width = 0;
};

// Characters with '&' prefixes resolved, split into paragraphs at line ends.
std::vector<std::vector<Cell>> Paragraphs(const Font& f, const char* text, int count, UINT format, int extra) {
  std::vector<UINT> codes = SplitSjis(text, count);
  std::vector<std::vector<Cell>> out(1);
  bool prefix = !(format & DT_NOPREFIX);
  bool single = format & DT_SINGLELINE;
  for (size_t i = 0; i < codes.size(); ++i) {
    UINT c = codes[i];
    if (!single && (c == '\r' || c == '\n')) {
      // "\r\n" counts as one line end.
      if (c == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n') ++i;
      out.emplace_back();
      continue;
    }
    if (single && (c == '\r' || c == '\n')) continue;
    bool underline = false;
    // "&File" gives an underlined F and "&&" a plain '&'. An '&' at the very end is dropped.
    if (prefix && c == '&') {
      if (i + 1 >= codes.size()) continue;
      c = codes[++i];
      underline = c != '&' && !(format & DT_HIDEPREFIX);
    }
    // A tab gets no width yet, because its advance depends on where it falls on its line. It stays
    // 0 without DT_EXPANDTABS.
    out.back().push_back({c, c == '\t' ? 0 : AdvanceOf(f, c, extra), underline});
  }
  return out;
}

// Breaks one paragraph into lines no wider than `limit` where it can: after spaces, and before or
// after any full-width character. A word that does not fit alone stays whole. Differs from Windows:
// no kinsoku rules keep closing punctuation off the start of a line.
void BreakParagraph(const std::vector<Cell>& p, int limit, bool wordbreak, int tabStop, std::vector<Line>& lines) {
  auto tabbed = [&](std::vector<Cell>& cells) {
    int x = 0;
    for (Cell& c : cells) {
      if (c.code == '\t' && tabStop > 0) c.advance = (x / tabStop + 1) * tabStop - x;
      x += c.advance;
    }
  };
  size_t i = 0, n = p.size();
  // A blank line between two line ends still yields a line, so it keeps its height.
  if (n == 0) {
    lines.push_back({});
    return;
  }
  while (i < n) {
    size_t j = i, candidate = i;
    int width = 0;
    size_t end = n;
    for (; j < n; ++j) {
      const Cell& c = p[j];
      int adv = c.code == '\t' && tabStop > 0 ? (width / tabStop + 1) * tabStop - width : c.advance;
      // The j > i tests here and below make each line take at least one cell, so the loop advances
      // even when limit is zero or negative.
      if (j > i) {
        const Cell& prev = p[j - 1];
        if (prev.code == ' ' || c.code == ' ' || IsWide(prev.code) || IsWide(c.code)) candidate = j;
      }
      // With 10-pixel cells and a limit of 50, "abc def" overflows at 'e'; the last candidate is
      // 'd', so the line is "abc" once its trailing space is trimmed, and "def" starts the next.
      if (wordbreak && j > i && width + adv > limit && c.code != ' ') {
        if (candidate > i) {
          end = candidate;
          break;
        }
        // No place to break yet: the word runs on until the next place.
        width += adv;
        continue;
      }
      // A space that overflows ends the line right before itself. This is also what ends an
      // overlong word: "abcdefgh ij" under the same limit gives an 80-pixel line and then "ij".
      if (wordbreak && j > i && c.code == ' ' && width + adv > limit) {
        end = j;
        break;
      }
      width += adv;
    }
    Line line;
    line.cells.assign(p.begin() + (ptrdiff_t)i, p.begin() + (ptrdiff_t)end);
    size_t keep = line.cells.size();
    if (wordbreak)
      while (keep > 0 && line.cells[keep - 1].code == ' ') --keep;
    line.cells.resize(keep);
    // Tab advances are written into the line's own copy, counted from the line's start by the same
    // formula as in the loop above, so the final width agrees with the one used for breaking.
    tabbed(line.cells);
    line.width = WidthOf(line.cells);
    lines.push_back(std::move(line));
    i = end;
    // Spaces at the break belong to neither line, so they do not shift centred or right-aligned
    // text.
    if (wordbreak)
      while (i < n && p[i].code == ' ') ++i;
  }
}

int DrawTextCore(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format, int tabChars) {
  auto d = FindDc(dc);
  if (!d || !rect) return 0;
  // Null text is treated as empty, whatever count says.
  if (!text) count = 0;
  if (count < 0) count = text ? (int)std::strlen(text) : 0;
  const Font& f = *d->s.font;
  int lineHeight = f.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f.tm.tmExternalLeading : 0);
  int tabStop = (format & DT_EXPANDTABS) ? f.tm.tmAveCharWidth * tabChars : 0;
  std::vector<Line> lines;
  bool wordbreak = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  for (auto& p : Paragraphs(f, text, count, format, d->s.charExtra))
    BreakParagraph(p, rect->right - rect->left, wordbreak, tabStop, lines);
  int maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
  int total = lineHeight * (int)lines.size();
  if (count == 0) total = 0;
  // Measuring ends before a DrawScope is opened. The left and top edges stay, and empty text
  // collapses the rectangle onto them.
  if (format & DT_CALCRECT) {
    if (count == 0) {
      rect->right = rect->left;
      rect->bottom = rect->top;
      return 0;
    }
    rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }
  if (count == 0) return 0;
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // A 16-pixel line in a 40-pixel rectangle starts 12 pixels down; the value returned at the end
    // is then 12 + 16 = 28, the distance from the rectangle's top to the line's bottom.
    if (format & DT_VCENTER)
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = rect->bottom - lineHeight;
  }
  DrawScope scope(dc);
  if (scope.c.ok()) {
    DcState& s = scope.c.dc->s;
    int ox = scope.c.offset.x, oy = scope.c.offset.y;
    RECT limitBox{rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy};
    const RECT* limit = (format & DT_NOCLIP) ? nullptr : &limitBox;
    int y = top;
    for (const Line& l : lines) {
      int x = rect->left;
      if (format & DT_CENTER)
        x = rect->left + (rect->right - rect->left - l.width) / 2;
      else if (format & DT_RIGHT)
        x = rect->right - l.width;
      if (s.bkMode == OPAQUE && l.width > 0) {
        RECT cell{x + ox, y + oy, x + ox + l.width, y + oy + f.tm.tmHeight};
        if (!limit || Intersect(cell, cell, *limit)) FillBox(scope, cell, ToPixel(s.bk));
      }
      std::vector<Cell> cells = l.cells;
      // Blanking the codes but keeping advances and underline flags leaves the prefix underlines
      // at the places they have under the full text.
      if (format & DT_PREFIXONLY)
        for (Cell& c : cells) c.code = ' ';
      DrawCells(scope, f, ToPixel(s.text), x + ox, y + oy + f.tm.tmAscent, cells, limit);
      y += lineHeight;
    }
  }
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + lineHeight;
  return total;
}

}  // namespace

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  // With DT_TABSTOP, bits 8 to 15 hold the tab length instead of flags such as DT_NOCLIP or
  // DT_CALCRECT, so they are cleared once read. For example 0x0480 means tabs of 4 characters, not
  // a measuring call. A length of 0 falls back to 8.
  int tabChars = (format & DT_TABSTOP) ? (int)((format >> 8) & 0xFF) : 8;
  if (format & DT_TABSTOP) format &= ~0xFF00u;
  return DrawTextCore(dc, text, count, rect, format, tabChars ? tabChars : 8);
}

int DrawTextEx(HDC dc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
  if (!rect) return 0;
  if (!params) return DrawText(dc, text, count, rect, format);
  // Layout works on a copy narrowed by the margins, so the caller's rectangle changes only for
  // DT_CALCRECT.
  RECT inner = *rect;
  inner.left += params->iLeftMargin;
  inner.right -= params->iRightMargin;
  int tabChars = params->iTabLength > 0 ? params->iTabLength : 8;
  int h = DrawTextCore(dc, text, count, &inner, format, tabChars);
  if (format & DT_CALCRECT) {
    // The measured size includes both margins: left edge 10, margins of 5 and text 40 wide give an
    // inner right edge of 55 and a reported one of 60.
    rect->right = inner.right + params->iRightMargin;
    rect->bottom = inner.bottom;
  }
  params->uiLengthDrawn = (UINT)(count < 0 && text ? (int)std::strlen(text) : std::max(count, 0));
  return h;
}

BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int, int) {
  auto d = FindDc(dc);
  if (!d) return FALSE;
  // A callback draws straight into the DC with its current colours; the grey colour below applies
  // to plain text.
  if (proc) return proc(dc, data, count);
  auto b = FindAs<Brush>(brush, OBJ_BRUSH);
  COLORREF color = b ? b->log.lbColor : GetSysColor(COLOR_GRAYTEXT);
  COLORREF old = SetTextColor(dc, color);
  // Leaves the background behind the glyphs untouched. Both the mode and the text colour are
  // restored, whether or not TextOut succeeds.
  int mode = SetBkMode(dc, TRANSPARENT);
  const char* text = reinterpret_cast<const char*>(data);
  BOOL ok = TextOut(dc, x, y, text, count > 0 ? count : (text ? (int)std::strlen(text) : 0));
  SetBkMode(dc, mode);
  SetTextColor(dc, old);
  return ok;
}
