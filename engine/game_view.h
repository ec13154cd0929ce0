// CGameView: the 980 x 600 child window that shows the canvas. It draws nothing of its own: a paint
// copies the engine's back buffer, and every mouse, key, cursor and timer event goes to the engine.
#pragma once

#include "platform/user/afxwin.h"

class CEngine;

// What the view asks of the main window: edge scrolling on mouse moves, and the caption tooltip's
// sight of the mouse messages.
class CGameViewOwner {
 public:
  virtual ~CGameViewOwner() = default;
  virtual void EdgeScroll(int x, int y) = 0;
  virtual void RelayToCaptionTip(MSG* msg) = 0;
};

// The mouse messages the caption tooltip sees: moves and left, right and middle button presses and
// releases, in the client and the non-client area (not the double-clicks).
bool IsCaptionTipMessage(UINT message);

class CGameView : public CDialog {
 public:
  enum { IDD = 264 };

  CGameView() : CDialog(IDD) {}
  // Modeless, as a child of the frame dialog.
  BOOL Create(CWnd* frame) { return CDialog::Create(IDD, frame); }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnTimer(UINT_PTR id) override;
  // Dialog keys (Enter, Escape) must not close the view.
  void OnOK() override {}
  void OnCancel() override {}

  CGameViewOwner* m_pMainDlg = nullptr;
  CEngine* m_pEngine = nullptr;
};
