// CMainDlg: the program's only top-level window. A borderless modal dialog that paints its own
// caption strip, frame and caption buttons, hosts the 980 x 600 game view inside a frame, owns the
// engine, scrolls the view when the screen is too small, and shuts everything down in order.
#pragma once

#include "app/caption_tip.h"
#include "app/shell_layout.h"
#include "engine/engine.h"
#include "engine/game_view.h"
#include "platform/base/cstring.h"
#include "platform/user/afxwin.h"

class CMainDlg : public CDialog, public CGameViewOwner {
 public:
  enum { IDD = 102, IDD_FRAME = 313, IDB_BUTTONS = 314, IDB_ICONS = 315, IDI_PROGRAM = 128 };
  static constexpr UINT_PTR kWelcomeTimer = 121212;
  static constexpr UINT kAboutCommand = 0x10;
  static constexpr UINT kWelcomeCommand = 0x20;
  // The second parameter of the welcome command that the start-up timer posts.
  static constexpr LPARAM kStartupWelcome = 1234;

  explicit CMainDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnClose() override;
  BOOL OnNcActivate(BOOL active) override;
  LRESULT OnNcHitTest(CPoint point) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Enter and Escape are the game's keys here: they must not end the main window behind the back
  // of the close sequence.
  void OnOK() override {}
  void OnCancel() override {}

  void EdgeScroll(int x, int y) override { ScrollNearEdge(x, y); }
  void RelayToCaptionTip(MSG* msg) override { m_tip.RelayEvent(msg); }
  // Scrolls the view when the mouse (view coordinates) is near an edge of the visible part.
  void ScrollNearEdge(int x, int y);
  void PaintCaption();
  CaptionLayout Caption() const { return CaptionLayout{m_rcIcon, m_rcClose, m_rcMiddle, m_rcMinimize}; }

  CDialog m_frame;
  CGameView m_view;
  CEngine m_engine;
  CCaptionTip m_tip;
  RECT m_rcClient = {};
  int m_nScrollRangeX = 0, m_nScrollRangeY = 0;
  int m_nScrollX = 0, m_nScrollY = 0;
  BOOL m_bCaptionActive = FALSE;
  RECT m_rcIcon = {}, m_rcClose = {}, m_rcMiddle = {}, m_rcMinimize = {};
  CString m_strTitle;
  HICON m_hIcon = nullptr;
  // The folder of startup.ini: the program's folder unless a test gives its own.
  CString m_strSettingsFolder;

 private:
  void SizeWindow();
  bool m_bClosed = false;
};
