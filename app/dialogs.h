// The small windows of the application shell: the start-up picture, the version dialog and the
// welcome dialog of the system menu.
#pragma once

#include "app/link_label.h"
#include "gfx/surface.h"
#include "platform/base/cstring.h"
#include "platform/user/afxwin.h"
#include "util/files.h"

// The version numbers of the program file; all 0 when they cannot be read.
FileVersion ProgramVersion();

// The start-up picture (bitmap 219) in a top-most popup of its size, centred on the screen.
class CSplashDlg : public CDialog {
 public:
  enum { IDD = 220, IDB_PICTURE = 219 };
  CSplashDlg() : CDialog(IDD) {}
  BOOL Create() { return CDialog::Create(IDD, nullptr); }
  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnOK() override {}
  void OnCancel() override {}

  CSurface m_picture;
};

class CAboutDlg : public CDialog {
 public:
  enum { IDD = 100 };
  explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnLink();

  CLinkLabel m_link;

  DECLARE_MESSAGE_MAP()
};

// The welcome text shown in the welcome dialog (Shift_JIS, line feeds, starting with an empty line).
extern const char kWelcomeText[];

class CWelcomeDlg : public CDialog {
 public:
  enum { IDD = 263 };
  // `folder` holds startup.ini: the program's folder unless a test gives its own.
  CWelcomeDlg(BOOL fromMenu, const CString& folder, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnNoWelcome();
  void OnLink();

  BOOL m_bFromMenu;
  CLinkLabel m_text;
  CLinkLabel m_link;
  int m_bNoWelcome = 0;
  CString m_strText;
  CString m_strIniPath;

  DECLARE_MESSAGE_MAP()
};
