// CKarutaApp: the application object. It checks the screen width, then runs the main window as a
// modal dialog for the whole life of the program.
#pragma once

#include "platform/user/afxwin.h"

// Narrower screens than this ask whether to start at all (only the width is looked at).
constexpr int kMinimumScreenWidth = 1024;
bool ScreenNeedsQuestion(int screenWidth);

// The question's text and caption.
extern const char kSmallScreenText[];
extern const char kSmallScreenCaption[];

class CKarutaApp : public CWinApp {
 public:
  CKarutaApp() = default;
  // Always FALSE: the program ends when the main window has closed.
  BOOL InitInstance() override;

 protected:
  // Constructs, runs and destroys the main window.
  virtual void RunMainWindow();

  DECLARE_MESSAGE_MAP()
};
