// The application object's start-up.
#include "app/karuta_app.h"

#include "app/main_dlg.h"

// Asks before starting on a screen narrower than 1024 pixels, then runs the main window modally
// from InitInstance, so the program's whole life passes inside that call.
const char kSmallScreenText[] =
    "本製品は１０２４×７６８以上の画面サイズでお楽しみください。\n"
    "\n"
    "[ｺﾝﾄﾛｰﾙﾊﾟﾈﾙ]の[画面]を起動し[設定]タブの[画面の領域]を変更してください。\n"
    "このままでゲームを始めますか？";
const char kSmallScreenCaption[] = "ほたるびカルタ（縁側シリーズ）";

bool ScreenNeedsQuestion(int screenWidth) { return screenWidth < kMinimumScreenWidth; }

BEGIN_MESSAGE_MAP(CKarutaApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CKarutaApp::InitInstance() {
  AfxEnableControlContainer();
  if (ScreenNeedsQuestion(GetSystemMetrics(SM_CXSCREEN)) &&
      MessageBox(nullptr, kSmallScreenText, kSmallScreenCaption, MB_YESNO | MB_ICONINFORMATION) == IDNO) {
    return FALSE;
  }
  try {
    RunMainWindow();
  } catch (...) {
    // An exception skips the reset in RunMainWindow, and the dialog is already destroyed by then,
    // so the pointer would dangle.
    m_pMainWnd = nullptr;
  }
  // Every window repaints over whatever the program left on the screen.
  ::InvalidateRect(nullptr, nullptr, FALSE);
  return FALSE;
}

void CKarutaApp::RunMainWindow() {
  CMainDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
}
