// The caption tooltip: its state machine and its window.
#include "app/caption_tip.h"

// Decides when the caption tooltip appears and carries that out on its window. Mouse messages
// enter through RelayEvent, which turns the screen position into a tool index and hands it to
// CaptionTipState; the two timers enter through OnTimer. The state object touches no window: it
// returns a mask of TipAction bits, and Apply performs them. Create must run before messages are
// relayed, and an index into m_tools is what names a tool throughout.
bool IsTipMessage(UINT message) {
  return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP && message != WM_LBUTTONDBLCLK &&
         message != WM_RBUTTONDBLCLK;
}

unsigned CaptionTipState::Relay(UINT message, int tool) {
  if (tool < 0) {
    m_bPending = FALSE;
    m_nCurrent = -1;
    return kTipKillShowTimer | kTipKillHideTimer | kTipHide;
  }
  // Compared before m_nCurrent changes, so a move to another tool during the delay refills the tip
  // without restarting the timer: with tool 0 pending, a move over tool 1 returns only
  // kTipPrepare, and the timer then shows the text of tool 1.
  unsigned actions = tool != m_nCurrent ? kTipPrepare : 0u;
  if (message == WM_MOUSEMOVE) {
    if (m_bPending) return actions;
    if (m_nCurrent == -1) {
      m_nCurrent = tool;
      m_bPending = TRUE;
      return actions | kTipKillHideTimer | kTipStartShowTimer;
    }
    if (m_nCurrent == tool) return actions;
    // From one button straight to the other: the new name shows at once.
    m_nCurrent = tool;
    m_bPending = FALSE;
    // SetTimer on a running id restarts it, so kTipStartHideTimer alone gives the new name its
    // full 3000 ms.
    return actions | kTipKillShowTimer | kTipStartHideTimer | kTipShow;
  }
  m_bPending = FALSE;
  m_nCurrent = -1;
  return actions | kTipKillShowTimer | kTipKillHideTimer | kTipHide;
}

unsigned CaptionTipState::ShowDelayOver() {
  m_bPending = FALSE;
  return kTipKillShowTimer | kTipKillHideTimer | kTipShow | kTipStartHideTimer;
}

unsigned CaptionTipState::DisplayTimeOver() {
  m_bPending = FALSE;
  return kTipKillShowTimer | kTipKillHideTimer | kTipHide;
}

BOOL CCaptionTip::Create(CWnd* owner) {
  m_pOwner = owner;
  return CDialog::Create(IDD, owner);
}

BOOL CCaptionTip::AddTool(LPCSTR text, const RECT& rect, int id) {
  m_tools.push_back(TipTool{CString(text), rect.left, rect.top, rect.right, rect.bottom, id});
  return TRUE;
}

BOOL CCaptionTip::OnInitDialog() {
  CDialog::OnInitDialog();
  m_state = CaptionTipState();
  m_label.SetFontDesc("ＭＳ ゴシック", 90, "標準");
  m_brBack.DeleteObject();
  m_brBack.CreateSolidBrush(RGB(255, 255, 232));
  return TRUE;
}

void CCaptionTip::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1003, m_label);
  DDX_Text(dx, 1003, m_strLabel);
}

HBRUSH CCaptionTip::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // The label is transparent and answers for itself; the dialog's own background is light yellow.
  if (ctlColor == CTLCOLOR_DLG) return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
  return brush;
}

// Differs from Windows: the background is not erased when the window is shown, so the paint
// erases it (with the dialog's brush) as it validates the window.
void CCaptionTip::OnPaint() { CPaintDC dc(this); }

void CCaptionTip::RelayEvent(MSG* msg) {
  if (!m_hWnd || !m_pOwner || !m_pOwner->m_hWnd || !IsTipMessage(msg->message)) return;
  RECT owner;
  m_pOwner->GetWindowRect(&owner);
  // msg->pt is in screen coordinates, so it does not matter which window got the message: with the
  // owner at (100, 50), a mouse at (1060, 58) gives (960, 8).
  POINT p{msg->pt.x - owner.left, msg->pt.y - owner.top};
  int tool = -1;
  if (p.y < 25) {
    for (size_t i = 0; i < m_tools.size(); ++i) {
      const TipTool& t = m_tools[i];
      if (p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom) {
        tool = static_cast<int>(i);
        break;
      }
    }
  }
  // The tip is prepared for the tool under the mouse, even while the delay of another one runs.
  Apply(m_state.Relay(msg->message, tool), tool);
}

void CCaptionTip::Prepare(int index) {
  ShowWindow(SW_HIDE);
  if (index < 0 || index >= static_cast<int>(m_tools.size())) return;
  const TipTool& tool = m_tools[static_cast<size_t>(index)];
  CFont font;
  // Same face and size as the label's font in OnInitDialog; with another one the measured size
  // would not fit the text.
  font.CreatePointFont(90, "ＭＳ ゴシック");
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&font);
  CRect text(0, 0, 0, 0);
  dc.DrawText(tool.text, &text, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  dc.SelectObject(old);
  int w = text.Width(), h = text.Height();
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // A text of 48 x 12 with the cursor at (500, 300) gives a window of 58 x 16 at (476, 320).
  SetWindowPos(nullptr, cursor.x - w / 2, cursor.y + 20, w + 10, h + 4, SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_label.m_hWnd) m_label.MoveWindow(0, 1, w + 10, h + 4);
  m_strLabel = tool.text;
  UpdateData(FALSE);
}

void CCaptionTip::Apply(unsigned actions, int tool) {
  // Prepare hides the window, so it must precede kTipShow, and the kills precede the starts so
  // that a mask with both leaves the timer running.
  if (actions & kTipPrepare) Prepare(tool);
  if (actions & kTipKillShowTimer) KillTimer(kShowTimer);
  if (actions & kTipKillHideTimer) KillTimer(kHideTimer);
  if (actions & kTipStartShowTimer) SetTimer(kShowTimer, kShowDelay, nullptr);
  if (actions & kTipStartHideTimer) SetTimer(kHideTimer, kDisplayTime, nullptr);
  if (actions & kTipShow) ShowWindow(SW_SHOWNA);
  if (actions & kTipHide) ShowWindow(SW_HIDE);
}

void CCaptionTip::OnTimer(UINT_PTR id) {
  // Neither timer's mask contains kTipPrepare, so the -1 does not reach Prepare.
  if (id == kShowTimer) Apply(m_state.ShowDelayOver(), -1);
  if (id == kHideTimer) Apply(m_state.DisplayTimeOver(), -1);
  CDialog::OnTimer(id);
}

BOOL CCaptionTip::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  KillTimer(kShowTimer);
  KillTimer(kHideTimer);
  ShowWindow(SW_HIDE);
  return CDialog::DestroyWindow();
}
