// MFC's window classes over our USER: CWnd, CDialog, CStatic, CButton, CMenu, the window DCs,
// CWinThread and CWinApp, data exchange and message maps.
//
// Message handling: a window's messages go to CWnd::WindowProc, which first looks in the class's
// message map (commands, control notifications, ON_MESSAGE), then calls the virtual On... handler
// of the message. Every handler's default calls Default(), the built-in handling of the window's
// class. So a class overrides a handler simply by declaring it; the ON_WM_... entries of a message
// map are accepted and mean nothing more.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/afxgdi.h"
#include "platform/user/atltypes.h"
#include "platform/user/winuser.h"

#include <functional>

#define afx_msg

class CCmdTarget;
class CWnd;

// One entry of a message map: a command or notification (message WM_COMMAND, its code and id) or
// a message of its own (code kAnyCode).
struct AFX_MSGMAP_ENTRY {
  UINT message;
  UINT code;
  UINT id;
  LRESULT (*call)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};
constexpr UINT kAnyCode = 0xFFFFFFFFu;

#define DECLARE_MESSAGE_MAP() \
 protected:                   \
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                      \
  const AFX_MSGMAP_ENTRY* theClass::FindMessageEntry(UINT message_, UINT code_, UINT id_) const {  \
    typedef theClass ThisClass;                                                                     \
    typedef baseClass TheBaseClass;                                                                 \
    static const AFX_MSGMAP_ENTRY entries_[] = {
#define END_MESSAGE_MAP()                                                                        \
  {0, 0, 0, nullptr}};                                                                           \
  for (const AFX_MSGMAP_ENTRY* e = entries_; e->call; ++e) {                                     \
    if (e->message == message_ && (e->code == kAnyCode || (e->code == code_ && e->id == id_))) { \
      return e;                                                                                  \
    }                                                                                            \
  }                                                                                              \
  return TheBaseClass::FindMessageEntry(message_, code_, id_);                                   \
  }

#define ON_COMMAND(id, fn) \
  {WM_COMMAND, 0, (UINT)(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(t)->fn(); return 0; }},
#define ON_CONTROL(code, id, fn) \
  {WM_COMMAND, (UINT)(code), (UINT)(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { static_cast<ThisClass*>(t)->fn(); return 0; }},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_MESSAGE(msg, fn) \
  {(UINT)(msg), kAnyCode, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT { return static_cast<ThisClass*>(t)->fn(w, l); }},
// Handled through the virtual handlers; kept so message maps read as usual.
#define ON_WM_PAINT()
#define ON_WM_ERASEBKGND()
#define ON_WM_CLOSE()
#define ON_WM_DESTROY()
#define ON_WM_TIMER()
#define ON_WM_SYSCOMMAND()
#define ON_WM_QUERYDRAGICON()
#define ON_WM_LBUTTONDOWN()
#define ON_WM_LBUTTONUP()
#define ON_WM_RBUTTONDOWN()
#define ON_WM_RBUTTONUP()
#define ON_WM_MBUTTONDOWN()
#define ON_WM_MBUTTONUP()
#define ON_WM_MOUSEMOVE()
#define ON_WM_KEYDOWN()
#define ON_WM_SETCURSOR()
#define ON_WM_NCHITTEST()
#define ON_WM_NCACTIVATE()
#define ON_WM_ACTIVATE()
#define ON_WM_CTLCOLOR()
#define ON_WM_CTLCOLOR_REFLECT()
#define ON_WM_SIZE()
#define ON_WM_SHOWWINDOW()
#define ON_WM_NCLBUTTONDOWN()
#define ON_WM_NCLBUTTONUP()
#define ON_WM_NCMOUSEMOVE()

#define ID_HELP 0xE146

// Control kinds of the WM_CTLCOLOR messages (OnCtlColor's nCtlColor).
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_STATIC 6

class CCmdTarget : public CObject {
 public:
  virtual const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const {
    (void)message; (void)code; (void)id;
    return nullptr;
  }
};

class CMenu : public CObject {
 public:
  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU menu);
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenu(m_hMenu, flags, id, text); }
  UINT GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;   // TRUE: controls to variables
  CWnd* m_pDlgWnd;
};

class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;

  CWnd() = default;
  ~CWnd() override;   // destroys a window the object still holds
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Differs from MFC: must not be called through a null pointer.
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The object attached to the window, or a temporary wrapper that lives as long as the window.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Routes the control's messages to this object (its class's drawing stays the default).
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void PostNcDestroy() {}
  virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The built-in handling of the message being handled.
  LRESULT Default();
  // Reflected WM_CTLCOLOR: a control answers its own brush (null: the parent decides).
  virtual HBRUSH CtlColor(CDC* dc, UINT ctlColor) { (void)dc; (void)ctlColor; return nullptr; }

  // Handlers (MFC's signatures).
  afx_msg virtual void OnPaint();
  afx_msg virtual BOOL OnEraseBkgnd(CDC* dc);
  afx_msg virtual void OnClose();
  afx_msg virtual void OnDestroy();
  afx_msg virtual void OnTimer(UINT_PTR id);
  afx_msg virtual void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg virtual HCURSOR OnQueryDragIcon();
  afx_msg virtual void OnLButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnLButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnRButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnMButtonDown(UINT flags, CPoint point);
  afx_msg virtual void OnMButtonUp(UINT flags, CPoint point);
  afx_msg virtual void OnMouseMove(UINT flags, CPoint point);
  afx_msg virtual void OnNcLButtonDown(UINT hitTest, CPoint point);
  afx_msg virtual void OnNcLButtonUp(UINT hitTest, CPoint point);
  afx_msg virtual void OnNcMouseMove(UINT hitTest, CPoint point);
  afx_msg virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
  afx_msg virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg virtual LRESULT OnNcHitTest(CPoint point);
  afx_msg virtual BOOL OnNcActivate(BOOL active);
  afx_msg virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg virtual void OnSize(UINT type, int cx, int cy);
  afx_msg virtual void OnShowWindow(BOOL show, UINT status);

  // Window operations.
  CWnd* GetParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after == wndTopMost ? HWND_TOPMOST : after ? after->m_hWnd : nullptr, x, y, cx, cy,
                          flags);
  }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(LPRECT rect) const;
  void CenterWindow(CWnd* alternate = nullptr);
  void SetWindowText(LPCSTR text) { ::SetWindowText(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
  void ValidateRgn(CRgn* region) { ::ValidateRgn(m_hWnd, region ? (HRGN)region->m_hObject : nullptr); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, region ? (HRGN)region->m_hObject : nullptr, flags);
  }
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  UINT_PTR SetTimer(UINT_PTR id, UINT period, TIMERPROC proc) { return ::SetTimer(m_hWnd, id, period, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
  }
  CMenu* GetSystemMenu(BOOL revert) const;
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
  static const CWnd* const wndTopMost;
  static const CWnd* const wndTop;

 protected:
  const MSG* CurrentMessage() const;
};

class CStatic : public CWnd {
 public:
  HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
};

class CButton : public CWnd {
 public:
  int GetCheck() const { return (int)::SendMessage(m_hWnd, BM_GETCHECK, 0, 0); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
};

// A dialog built from a DIALOG resource of our own text form (see platform/user/dialog_template.h).
class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  // Modeless.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Modal: disables the owner (the parent's top-level window) and runs a nested message loop until
  // EndDialog; answers the result, or -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClose() override;
  void NextDlgCtrl() const {}

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // The modal loop around a dialog window that `create` makes for the given owner: the parent's
  // top-level window, else (with `mainAsOwner`) the application's main window.
  INT_PTR RunModal(const std::function<HWND(HWND owner)>& create, bool mainAsOwner = true);

 private:
  bool m_modal = false;
  bool m_ended = false;
  int m_result = 0;
};

// Data exchange between a dialog's controls and its variables.
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Window DCs. Each may be made on any thread; it draws into the window's top-level backing store.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// ---- Threads and the application ---------------------------------------------------------------

typedef UINT(* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
 public:
  CWinThread();
  ~CWinThread() override;
  // The thread's kernel handle (GetExitCodeThread, WaitForSingleObject); closed by the destructor.
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;   // delete the object when the thread ends
  CWnd* m_pMainWnd = nullptr;

  DWORD ResumeThread();
  BOOL SetThreadPriority(int priority) { (void)priority; return TRUE; }
  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance() { return 0; }
  // The message loop: dispatches until WM_QUIT, then ExitInstance.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, void*);
  friend class ThreadRunner;
  AFX_THREADPROC m_proc = nullptr;
  LPVOID m_param = nullptr;
};

// Starts `proc(param)` on a new thread (suspended with CREATE_SUSPENDED until ResumeThread).
// The object deletes itself when the thread ends unless m_bAutoDelete is cleared first; its
// m_hThread then reports the exit code. A thread still running when its object is deleted keeps
// running on its own.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);
// Ends the calling thread (started by AfxBeginThread) at once with `exitCode`: the stack unwinds
// to the thread's start, destroying its objects. `deleteObject` FALSE keeps the CWinThread.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteObject = TRUE);

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCSTR appName = nullptr);
  ~CWinApp() override;
  LPCSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }
  afx_msg void OnHelp() {}
  HICON LoadIcon(UINT id) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCSTR name) const { return ::LoadCursor(nullptr, name); }
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
void AfxEnableControlContainer();
int AfxMessageBox(LPCSTR text, UINT type = MB_OK);

// Whether the program has a display: SDL found a real video driver, or the environment asked for
// the dummy one (the tests). With no display no window can be created.
BOOL HasDisplay();
// The program's main: starts the window layer on this thread, runs the application object's
// InitInstance, then its message loop if InitInstance answered TRUE, and its ExitInstance.
// Answers the process exit code; 1 when there is no display.
int AfxWinMain();
