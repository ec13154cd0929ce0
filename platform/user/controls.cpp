// The drawn parts of windows: static text and icons, push buttons and check boxes in the familiar
// flat grey style, dialog behaviour, and the frame and caption of top-level windows.
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Draws static controls, buttons, check boxes and window frames with GDI calls, and gives controls
// and dialogs their built-in message handling. ControlProc picks a handler by the window's kind,
// answers painting for controls itself and reports through handled whether the message was
// consumed. The button handler changes pressed, tracking and check on the Window and then
// invalidates it, so the picture follows with the next WM_PAINT. Clicks travel to the parent as
// WM_COMMAND. Frame and caption take a separate path, through RepaintNonClient and a window DC.
COLORREF Sys(int index) { return GetSysColor(index); }

// LineTo leaves out the end point, so a vertical line from y to y + 3 covers three pixels.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  // The pen must leave the DC before it is deleted; GDI does not delete a selected object.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A one-pixel frame: top and left in `a`, bottom and right in `b`.
void Edge(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
  // The strips in a stop one pixel short, leaving the top-right and bottom-left corners to b. In a
  // 10 by 10 rectangle, a covers pixels 0 to 8 of the top row and left column, b the whole bottom
  // row and right column.
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, a);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, a);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, b);
}

RECT Deflate(RECT r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

// Asks the parent, or the window itself when it has none, for the background brush. The send
// returns only after the handler has run, so text colours it set in the DC already apply when the
// caller draws.
HBRUSH ColourMessage(Window* w, HDC dc, UINT message) {
  HWND parent = w->parent ? w->parent->Handle() : w->Handle();
  return reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w->Handle())));
}

// The low word of wParam carries the control's id, cut to 16 bits, and the high word the
// notification code. Without a parent nothing is sent.
void Notify(Window* w, WORD code) {
  if (!w->parent) return;
  SendMessage(w->parent->Handle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
              reinterpret_cast<LPARAM>(w->Handle()));
}

RECT ClientRectOf(Window* w) {
  RECT r;
  GetClientRect(w->Handle(), &r);
  return r;
}

void PaintStatic(Window* w, HDC dc) {
  RECT r = ClientRectOf(w);
  HBRUSH brush = ColourMessage(w, dc, WM_CTLCOLORSTATIC);
  if (brush) FillRect(dc, &r, brush);
  if ((w->style & SS_TYPEMASK) == SS_ICON) {
    if (w->image) DrawIcon(dc, 0, 0, w->image);
    return;
  }
  if (w->style & SS_SUNKEN) {
    Edge(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    r = Deflate(r, 1);
  }
  HGDIOBJ old = SelectObject(dc, w->font ? w->font : DefaultGuiFont());
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  if ((w->style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
  else if ((w->style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
  // Without this flag DrawText takes an ampersand as the mark for an underlined letter instead of
  // printing it.
  if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // Comes after the colour message so that grey wins over the text colour the parent chose.
  if (!w->enabled) SetTextColor(dc, Sys(COLOR_GRAYTEXT));
  DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &r, format);
  SelectObject(dc, old);
}

bool IsCheckBox(const Window* w) {
  DWORD type = w->style & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void PaintPushButton(Window* w, HDC dc) {
  RECT r = ClientRectOf(w);
  Fill(dc, r, Sys(COLOR_BTNFACE));
  // The default button gives one pixel on each side to an extra frame; the bevel and text are then
  // laid out in what remains.
  if ((w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    Edge(dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    r = Deflate(r, 1);
  }
  if (w->pressed) {
    Edge(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
  } else {
    Edge(dc, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    Edge(dc, Deflate(r, 1), Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW));
  }
  RECT text = Deflate(r, 2);
  // Shifting the text one pixel right and down makes the button seem to sink.
  if (w->pressed) OffsetRect(&text, 1, 1);
  HGDIOBJ old = SelectObject(dc, w->font ? w->font : DefaultGuiFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Sys(w->enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

void PaintCheckBox(Window* w, HDC dc) {
  RECT r = ClientRectOf(w);
  HBRUSH brush = ColourMessage(w, dc, WM_CTLCOLORSTATIC);
  if (brush) FillRect(dc, &r, brush);
  // Centres the 13-pixel box: in a control 20 high, top is 3 and the box covers rows 3 to 15.
  int top = (r.bottom - 13) / 2;
  RECT box{0, top, 13, top + 13};
  Edge(dc, box, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
  Edge(dc, Deflate(box, 1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  Fill(dc, Deflate(box, 2), w->pressed ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
  if (w->check) {
    // The tick: seven columns, three pixels high, falling then rising.
    for (int i = 0; i < 7; ++i) {
      // Columns 0 to 2 start 5, 6 and 7 pixels below top, columns 3 to 6 start at 6, 5, 4 and 3,
      // so the tick turns at column 2.
      int y = top + (i < 3 ? 5 + i : 9 - i) + 0;
      Line(dc, 3 + i, y, 3 + i, y + 3, Sys(COLOR_WINDOWTEXT));
    }
  }
  RECT text{17, r.top, r.right, r.bottom};
  HGDIOBJ old = SelectObject(dc, w->font ? w->font : DefaultGuiFont());
  SetBkMode(dc, TRANSPARENT);
  if (!w->enabled) SetTextColor(dc, Sys(COLOR_GRAYTEXT));
  DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

LRESULT StaticProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  (void)lParam;
  handled = true;
  switch (message) {
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the hit on to the window underneath, so a label without SS_NOTIFY
      // does not swallow clicks.
      return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) Notify(w, STN_CLICKED);
      return 0;
    case STM_SETICON: {
      // The previous icon goes back to the sender and is not destroyed here, so its owner stays
      // responsible for it.
      HICON old = w->image;
      w->image = reinterpret_cast<HICON>(wParam);
      InvalidateRect(w->Handle(), nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      handled = false;
      return 0;
  }
}

// Two flags describe a mouse press: tracking means it began here and is not over, pressed means
// the button looks down. They differ while the pointer is dragged off the button, which raises it
// without ending the press.
LRESULT ButtonProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  HWND hwnd = w->Handle();
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_LBUTTONDOWN:
      w->pressed = true;
      w->tracking = true;
      // Capture keeps mouse messages coming when the pointer leaves the button, so the release is
      // seen wherever it happens.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_MOUSEMOVE:
      if (w->tracking) {
        RECT r = ClientRectOf(w);
        bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Repaints only when the pointer crosses the button's border, not on each move.
        if (inside != w->pressed) {
          w->pressed = inside;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!w->tracking) return 0;
      RECT r = ClientRectOf(w);
      bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Cleared before ReleaseCapture, which brings on WM_CAPTURECHANGED; that branch then finds
      // no press left to cancel.
      w->tracking = false;
      w->pressed = false;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      if (!inside) return 0;
      // Toggled before the parent is told, so a handler that sends BM_GETCHECK reads the new
      // state. A plain BS_CHECKBOX is left for the parent to set.
      if ((w->style & BS_TYPEMASK) == BS_AUTOCHECKBOX) w->check = w->check ? 0 : 1;
      Notify(w, BN_CLICKED);
      return 0;
    }
    // Losing the capture in mid-press cancels it: the button comes up and no click is reported.
    case WM_CAPTURECHANGED:
      if (w->tracking) {
        w->tracking = false;
        w->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
      // Space clicks at once on key down, without the pressed look.
      if (wParam == VK_SPACE) {
        if ((w->style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
          w->check = w->check ? 0 : 1;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
        Notify(w, BN_CLICKED);
      }
      return 0;
    case BM_GETCHECK:
      return w->check;
    case BM_SETCHECK:
      w->check = wParam ? 1 : 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE:
      // Replaces the type bits alone; the other style bits survive.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

LRESULT DialogProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  (void)wParam;
  (void)lParam;
  handled = true;
  switch (message) {
    case DM_GETDEFID:
      for (Window* c : w->children) {
        // The first default button in child order wins. The non-zero high word tells a found
        // button from the plain 0 returned when there is none.
        if (c->kind == Kind::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return MAKELONG(c->id, 0x534B);
      }
      return 0;
    case WM_CLOSE:
      // As the dialog manager does: closing is the Cancel command.
      SendMessage(w->Handle(), WM_COMMAND, IDCANCEL, 0);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

}  // namespace

HFONT DefaultGuiFont() {
  // Created on the first call and shared from then on, so callers may select the font but must not
  // delete it.
  static HFONT font = [] {
    LOGFONT lf{};
    // A negative height sets the character height, not the height of the whole cell.
    lf.lfHeight = -12;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
    return CreateFontIndirect(&lf);
  }();
  return font;
}

// Check boxes must be tested first, because the last branch takes every remaining button type.
// Other kinds draw nothing.
void PaintControl(Window* w, HDC dc) {
  if (w->kind == Kind::Static) PaintStatic(w, dc);
  else if (w->kind == Kind::Button && IsCheckBox(w)) PaintCheckBox(w, dc);
  else if (w->kind == Kind::Button) PaintPushButton(w, dc);
}

LRESULT ControlProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  if (w->kind == Kind::Menu) return MenuProc(w, message, wParam, lParam, handled);
  if (w->kind == Kind::Dialog) return DialogProc(w, message, wParam, lParam, handled);
  if (w->kind != Kind::Static && w->kind != Kind::Button) return 0;
  if (message == WM_PAINT) {
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w->Handle(), &ps);
    if (dc) PaintControl(w, dc);
    EndPaint(w->Handle(), &ps);
    return 0;
  }
  // Returning 1 claims the background is erased. The paint functions fill it as part of drawing,
  // which avoids a flash between erasing and painting.
  if (message == WM_ERASEBKGND) {
    handled = true;
    return 1;
  }
  if (w->kind == Kind::Static) return StaticProc(w, message, wParam, lParam, handled);
  return ButtonProc(w, message, wParam, lParam, handled);
}

// In window coordinates, counted from the outer corner. A window 200 wide with a frame of 3 gets
// 179 to 195 across and 5 to 19 down. An empty rectangle means there is no box, and callers test
// for that.
RECT CloseBoxRect(const Window* w) {
  if (CaptionHeight(w) == 0 || !(w->style & WS_SYSMENU)) return RECT{0, 0, 0, 0};
  int f = FrameWidth(w), width = w->rect.right - w->rect.left;
  return RECT{width - f - 2 - 16, f + 2, width - f - 2, f + 2 + 14};
}

// Empty for windows with a modal dialog frame, which have no caption icon; otherwise a 16 by 16
// square just inside the frame.
RECT SystemIconRect(const Window* w) {
  bool modal = (w->style & DS_MODALFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME);
  if (CaptionHeight(w) == 0 || !(w->style & WS_SYSMENU) || modal) return RECT{0, 0, 0, 0};
  int f = FrameWidth(w);
  return RECT{f + 1, f + 1, f + 17, f + 17};
}

void DrawFrameAndCaption(Window* w, HDC dc) {
  int f = FrameWidth(w), c = CaptionHeight(w);
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  RECT all{0, 0, width, height};
  if (f == 1) {
    Edge(dc, all, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
  } else if (f >= 3) {
    // Three rings, each one pixel inside the last, make up the raised border.
    Edge(dc, all, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    Edge(dc, Deflate(all, 1), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    Edge(dc, Deflate(all, 2), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE));
  }
  if (c == 0) return;
  RECT bar{f, f, width - f, f + c};
  Fill(dc, bar, w->active ? Sys(COLOR_ACTIVECAPTION) : Sys(COLOR_INACTIVECAPTION));
  int textLeft = f + 4;
  RECT icon = SystemIconRect(w);
  if (icon.right > icon.left && (w->iconSmall || w->iconBig)) {
    // The big icon stands in when there is no small one, scaled to 16 by 16.
    DrawIconEx(dc, icon.left, icon.top, w->iconSmall ? w->iconSmall : w->iconBig, 16, 16, 0, nullptr, DI_NORMAL);
    textLeft = icon.right + 3;
  }
  RECT close = CloseBoxRect(w);
  static HFONT bold = [] {
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
    return CreateFontIndirect(&lf);
  }();
  HGDIOBJ old = SelectObject(dc, bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, w->active ? Sys(COLOR_CAPTIONTEXT) : Sys(COLOR_INACTIVECAPTIONTEXT));
  // The title stops two pixels before the close box, or before the frame if there is none; longer
  // text ends in an ellipsis.
  RECT text{textLeft, f, (close.right > close.left ? close.left : width - f) - 2, f + c};
  DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  if (close.right > close.left) {
    Fill(dc, close, Sys(COLOR_BTNFACE));
    Edge(dc, close, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    Edge(dc, Deflate(close, 1), Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW));
    // The cross, two pixels thick, in the middle of the box.
    int x = close.left + 4, y = close.top + 3;
    for (int i = 0; i < 7; ++i) {
      // One stroke moves right while the other moves left. They start at x and x + 6, coincide at
      // x + 3 in row 3, and have changed sides by row 6.
      Fill(dc, RECT{x + i, y + i, x + i + 2, y + i + 1}, Sys(COLOR_BTNTEXT));
      Fill(dc, RECT{x + 6 - i, y + i, x + 8 - i, y + i + 1}, Sys(COLOR_BTNTEXT));
    }
  }
}

void RepaintNonClient(Window* w) {
  // Cleared ahead of the early returns, so a window without frame or caption does not stay marked.
  w->ncDirty = false;
  if (FrameWidth(w) == 0 && CaptionHeight(w) == 0) return;
  // A window DC has its origin at the outer corner, which is what the frame's coordinates starting
  // at 0, 0 rely on.
  HDC dc = GetWindowDC(w->Handle());
  if (!dc) return;
  DrawFrameAndCaption(w, dc);
  ReleaseDC(w->Handle(), dc);
}

}  // namespace user
