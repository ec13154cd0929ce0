// CCaptionTip: the tooltip of the main window's painted caption buttons. A small borderless popup
// with a light-yellow background names the button under the mouse 1.2 seconds after the mouse came
// to rest on it and hides again 3 seconds later, on a click, or when the mouse leaves the caption.
#pragma once

#include "app/link_label.h"
#include "platform/base/cstring.h"
#include "platform/user/afxwin.h"

#include <vector>

// What one event asks of the tip window, as bits, applied in this order.
enum TipAction : unsigned {
  kTipPrepare = 1u << 0,          // hide, then size, place and fill the tip for the current tool
  kTipKillShowTimer = 1u << 1,    // timer 2100
  kTipKillHideTimer = 1u << 2,    // timer 2200
  kTipStartShowTimer = 1u << 3,   // timer 2100, 1200 ms
  kTipStartHideTimer = 1u << 4,   // timer 2200, 3000 ms
  kTipShow = 1u << 5,             // without activating it
  kTipHide = 1u << 6,
};

// The tip's states: idle (-1, not pending), pending (the show delay runs), showing (the display time
// runs), expired (hidden, m_nCurrent still the tool, so it does not come back over the same button).
class CaptionTipState {
 public:
  // A relayed mouse message over tool `tool` (-1: the point is on the view or over no tool).
  unsigned Relay(UINT message, int tool);
  unsigned ShowDelayOver();     // timer 2100
  unsigned DisplayTimeOver();   // timer 2200

  int m_nCurrent = -1;
  BOOL m_bPending = FALSE;
};

// Whether the message is one the tip looks at: mouse moves and button presses and releases of the
// client area, not the double-clicks.
bool IsTipMessage(UINT message);

struct TipTool {
  CString text;
  int left, top, right, bottom;   // window coordinates of the owner
  int id;
};

class CCaptionTip : public CDialog {
 public:
  enum { IDD = 299 };
  static constexpr UINT_PTR kShowTimer = 2100;
  static constexpr UINT_PTR kHideTimer = 2200;
  static constexpr UINT kShowDelay = 1200;
  static constexpr UINT kDisplayTime = 3000;

  CCaptionTip() : CDialog(IDD) {}

  BOOL Create(CWnd* owner);
  BOOL AddTool(LPCSTR text, const RECT& rect, int id);
  void RelayEvent(MSG* msg);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  BOOL DestroyWindow() override;
  void OnOK() override {}
  void OnCancel() override {}

  std::vector<TipTool> m_tools;
  CWnd* m_pOwner = nullptr;
  CBrush m_brBack;
  CaptionTipState m_state;   // m_nCurrent and m_bPending
  CLinkLabel m_label;
  CString m_strLabel;

 private:
  void Apply(unsigned actions, int tool);
  void Prepare(int tool);
};
