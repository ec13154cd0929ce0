// CLinkLabel: a static text control with its own text and background colours, a font chosen by face,
// size and a style string, and optionally the pointing hand over it (the links to the home page).
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/user/afxwin.h"

#include <vector>

// The flags a style string such as "標準|下線" asks for.
struct FontStyle {
  LONG weight = 0;   // 0 or FW_BOLD
  BYTE italic = 0;
  BYTE underline = 0;
  BYTE strikeOut = 0;
};
FontStyle ParseFontStyle(LPCSTR style);

// The two planes of the shared hand cursor for a cursor of width x height pixels (rows padded to 2
// bytes): everything transparent but the 16 x 17 hand in the top-left corner.
void BuildHandCursorPlanes(int width, int height, std::vector<BYTE>& andPlane, std::vector<BYTE>& xorPlane);
// The hand shared by every link label, made on first use and kept for the rest of the run; null
// when it cannot be made.
HCURSOR SharedHandCursor();

class CLinkLabel : public CStatic {
 public:
  static constexpr COLORREF kTransparent = static_cast<COLORREF>(-1);

  CLinkLabel() = default;
  ~CLinkLabel() override;

  void SetTextColour(COLORREF colour);
  void SetBackColour(COLORREF colour);
  void EnableHandCursor(BOOL enable);
  BOOL SetFontDesc(LPCSTR face, int size, LPCSTR style);

  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

  BOOL m_bHandCursor = FALSE;
  CBrush m_brBack;
  CFont* m_pFont = nullptr;
  COLORREF m_crBack = kTransparent;
  COLORREF m_crText = RGB(0, 0, 0);

 private:
  void DeleteOwnFont();
};
