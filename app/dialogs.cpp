// The start-up picture, the version dialog and the welcome dialog.
#include "app/dialogs.h"

#include "app/settings.h"
#include "util/files.h"

// Fills and runs three dialogs: a picture sized to its bitmap, a version box and a welcome text
// that can be switched off. In the last two, OnInitDialog makes the base call first, because it
// runs DoDataExchange, which attaches the label members to their controls before colours and fonts
// are set. The welcome dialog reads its setting through m_strIniPath when it opens and stores it
// again on each click of the box.
FileVersion ProgramVersion() {
  FileVersion version{0, 0, 0, 0};
  CString module;
  if (!ModulePath(CString(), module) || !FileVersionNumbers(module, version)) version = FileVersion{0, 0, 0, 0};
  return version;
}

// ---- CSplashDlg ------------------------------------------------------------------------------

BOOL CSplashDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_picture.LoadBitmap(AfxGetInstanceHandle(), static_cast<UINT>(IDB_PICTURE), static_cast<COLORREF>(-1));
  // SWP_NOMOVE makes the two zeros irrelevant; CenterWindow follows because it needs the final
  // size.
  SetWindowPos(wndTopMost, 0, 0, m_picture.GetWidth(), m_picture.GetHeight(), SWP_NOMOVE | SWP_NOACTIVATE);
  CenterWindow();
  return TRUE;
}

void CSplashDlg::OnPaint() {
  // Made before the picture is checked, so the paint request is satisfied even when there is
  // nothing to draw.
  CPaintDC dc(this);
  if (m_picture.IsValid()) {
    m_picture.Draw(&dc, 0, 0, m_picture.GetWidth(), m_picture.GetHeight(), 0, 0, SRCCOPY);
  }
}

// ---- CAboutDlg -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_STN_CLICKED(1035, OnLink)
END_MESSAGE_MAP()

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1035, m_link);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_link.SetTextColour(RGB(0, 0, 255));
  m_link.SetFontDesc("ＭＳ ゴシック", 90, "標準|下線");
  m_link.EnableHandCursor(TRUE);
  FileVersion v = ProgramVersion();
  CString text;
  text.Format("縁側シリーズ\nほたるびカルタ Version %d.%d", v.major, v.minor);
  SetDlgItemText(1021, text);
  return TRUE;
}

void CAboutDlg::OnLink() { OpenHomePage(m_hWnd); }

// ---- CWelcomeDlg -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWelcomeDlg, CDialog)
ON_BN_CLICKED(1014, OnNoWelcome)
ON_STN_CLICKED(1015, OnLink)
END_MESSAGE_MAP()

CWelcomeDlg::CWelcomeDlg(BOOL fromMenu, const CString& folder, CWnd* parent)
    : CDialog(IDD, parent), m_bFromMenu(fromMenu), m_strIniPath(StartupIniPath(folder)) {}

void CWelcomeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1016, m_text);
  DDX_Control(dx, 1015, m_link);
  DDX_Check(dx, 1014, m_bNoWelcome);
  DDX_Text(dx, 1016, m_strText);
}

BOOL CWelcomeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bFromMenu) {
    m_bNoWelcome = WelcomeSuppressed(m_strIniPath) ? 1 : 0;
  } else if (WelcomeSuppressed(m_strIniPath)) {
    // At start-up a suppressed dialog ends while still initializing, before it is shown; opened
    // from the menu it appears whatever the setting.
    EndDialog(IDOK);
    return TRUE;
  }
  m_text.SetBackColour(RGB(255, 255, 224));
  m_text.SetTextColour(RGB(0, 0, 0));
  m_link.SetBackColour(RGB(255, 255, 224));
  m_link.SetTextColour(RGB(0, 0, 255));
  m_link.SetFontDesc("ＭＳ ゴシック", 90, "標準|下線");
  m_link.EnableHandCursor(TRUE);
  m_strText = kWelcomeText;
  // Carries the text and the box's stored state to the controls, which the base call had filled
  // from the members' earlier values.
  UpdateData(FALSE);
  return TRUE;
}

// The setting follows the box at once, so closing the dialog by its close box keeps it too.
void CWelcomeDlg::OnNoWelcome() {
  UpdateData(TRUE);
  StoreNoWelcome(m_strIniPath, m_bNoWelcome != 0);
}

void CWelcomeDlg::OnLink() { OpenHomePage(m_hWnd); }
