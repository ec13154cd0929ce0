// The game view's message handling.
#include "engine/game_view.h"

#include "engine/engine.h"

// Passes the view's window messages on to two optional receivers, the engine and the main window.
// OnInitDialog finds the main window by climbing two parents; until then m_pMainDlg is null and
// the handlers go without it. Button, move and timer events go to the engine first and then to
// CDialog, while a cursor request ends at the engine if it answers non-zero. PreTranslateMessage
// sees messages before dispatch and consumes none itself.
BOOL CGameView::OnInitDialog() {
  CDialog::OnInitDialog();
  // The view's parent is the frame dialog; the main window is the frame's parent.
  CWnd* frame = CWnd::FromHandle(::GetParent(m_hWnd));
  HWND main = frame ? ::GetParent(frame->m_hWnd) : nullptr;
  // FromHandlePermanent finds the C++ object already attached to the handle. FromHandle could
  // answer a temporary plain CWnd, on which the cast would give null.
  m_pMainDlg = main ? dynamic_cast<CGameViewOwner*>(CWnd::FromHandlePermanent(main)) : nullptr;
  return TRUE;
}

bool IsCaptionTipMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      return true;
    default:
      return false;
  }
}

BOOL CGameView::PreTranslateMessage(MSG* msg) {
  if (IsCaptionTipMessage(msg->message) && m_pMainDlg) m_pMainDlg->RelayToCaptionTip(msg);
  // Keys reach the scene before the dialog's own keyboard handling sees them.
  if (msg->message == WM_KEYDOWN && m_pEngine) {
    // The low word of lParam is the repeat count. The key is not swallowed: CDialog still gets it,
    // so Enter and Escape end in the empty OnOK and OnCancel.
    m_pEngine->OnKeyDown(static_cast<int>(msg->wParam), static_cast<int>(LOWORD(msg->lParam)),
                         static_cast<int>(msg->lParam));
  }
  return CDialog::PreTranslateMessage(msg);
}

// There is no BeginPaint here, so the update region is cleared by hand; otherwise WM_PAINT would
// keep coming, even with no engine. Clearing it first keeps an area invalidated during RepaintAll
// pending for another paint.
void CGameView::OnPaint() {
  ::ValidateRect(m_hWnd, nullptr);
  if (m_pEngine) m_pEngine->RepaintAll();
}

void CGameView::OnLButtonDown(UINT flags, CPoint point) {
  if (m_pEngine) m_pEngine->OnLButtonDown(static_cast<int>(flags), point.x, point.y);
  CDialog::OnLButtonDown(flags, point);
}

void CGameView::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pEngine) m_pEngine->OnLButtonUp(static_cast<int>(flags), point.x, point.y);
  CDialog::OnLButtonUp(flags, point);
}

void CGameView::OnMouseMove(UINT flags, CPoint point) {
  if (m_pEngine) m_pEngine->OnMouseMove(static_cast<int>(flags), point.x, point.y);
  // Edge scrolling works whether or not an engine is attached.
  if (m_pMainDlg) m_pMainDlg->EdgeScroll(point.x, point.y);
  CDialog::OnMouseMove(flags, point);
}

void CGameView::OnRButtonDown(UINT flags, CPoint point) {
  if (m_pEngine) m_pEngine->OnRButtonDown(static_cast<int>(flags), point.x, point.y);
  CDialog::OnRButtonDown(flags, point);
}

void CGameView::OnRButtonUp(UINT flags, CPoint point) {
  if (m_pEngine) m_pEngine->OnRButtonUp(static_cast<int>(flags), point.x, point.y);
  CDialog::OnRButtonUp(flags, point);
}

BOOL CGameView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_pEngine && m_pEngine->OnSetCursor(wnd, hitTest, message)) return TRUE;
  return CDialog::OnSetCursor(wnd, hitTest, message);
}

void CGameView::OnTimer(UINT_PTR id) {
  if (m_pEngine) m_pEngine->OnTimer(static_cast<int>(id));
  CDialog::OnTimer(id);
}
