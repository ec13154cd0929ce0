// CWnd: objects attached to windows, dispatch through message maps and virtual handlers, window
// operations, data exchange, the window DCs and CMenu.
#include "platform/user/user_internal.h"

#include <map>
#include <memory>

using namespace user;

// An address that belongs to no object: pass it on or compare it, but never dereference it. It has
// the value of HWND_TOPMOST, as the null wndTop has that of HWND_TOP.
const CWnd* const CWnd::wndTopMost = reinterpret_cast<const CWnd*>(static_cast<intptr_t>(-1));
const CWnd* const CWnd::wndTop = nullptr;

// Destroys the window only when this object is the one attached to it. A wrapper made by
// FromHandle sits in w->wrapper, not w->object, so deleting one leaves the window alone. Virtual
// calls made from here resolve to CWnd, so a derived class that wants its own OnDestroy to run
// must destroy the window in its own destructor.
CWnd::~CWnd() {
  Window* w = Find(m_hWnd);
  // With destruction already under way a second DestroyWindow would re-enter it, so only the
  // window's pointer to this dying object is cleared.
  if (w && w->object == this && !w->destroying) ::DestroyWindow(m_hWnd);
  else if (w && w->object == this) w->object = nullptr;
}

// Prefers the attached object and otherwise creates one wrapper, cached on the window, so repeated
// calls give the same pointer until an object is attached. The caller must not delete a wrapper,
// as the window would keep a dangling pointer to it.
CWnd* CWnd::FromHandle(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->object) return w->object;
  if (!w->wrapper) {
    w->wrapper = new CWnd;
    w->wrapper->m_hWnd = hwnd;
  }
  return w->wrapper;
}

// Unlike FromHandle this creates nothing: null means the handle is unknown or no object is
// attached.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->object : nullptr;
}

// Keeps the pairing one to one: fails for an unknown handle, for an object that already has a
// window and for a window that already has an object. A wrapper does not count as an object here.
BOOL CWnd::Attach(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || m_hWnd || w->object) return FALSE;
  w->object = this;
  m_hWnd = hwnd;
  return TRUE;
}

// The window lives on and the caller gets its handle. The window's pointer is cleared only if it
// points here, so detaching a wrapper does not cut off the object really attached.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (Window* w = Find(h); w && w->object == this) w->object = nullptr;
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) { return Attach(hwnd); }

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// The rectangle holds corners, while CreateWindowFor wants position and size: {10, 20, 110, 70}
// becomes a window at 10, 20 measuring 100 by 50.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateWindowFor(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id, this) != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* msg) {
  (void)msg;
  return FALSE;
}

const MSG* CWnd::CurrentMessage() const { return user::CurrentMessage(); }

// Replays the message being dispatched with its original parameters. A handler that changes its
// arguments and then calls the base version does not change what the default handling sees.
// Outside a dispatch there is nothing to replay and the result is 0.
LRESULT CWnd::Default() {
  const MSG* m = user::CurrentMessage();
  return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

// The high word of wParam is the notification code and the low word the control or command id.
// FALSE tells WindowProc that nobody took the command, and it then runs Default.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
  if (!e) return FALSE;
  e->call(this, wParam, lParam);
  return TRUE;
}

// A message map entry wins over the virtual handler of the same message, which then runs only if
// the entry calls it. WM_COMMAND branches off first because its entries are looked up by code and
// id, where other messages use 0, 0.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return OnCommand(wParam, lParam) ? 0 : Default();
  if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0)) return e->call(this, wParam, lParam);
  // Unpacked for every message but meaningful only for the mouse ones. By Win32 convention the
  // WM_NC messages and WM_NCHITTEST carry screen coordinates, the others client coordinates.
  CPoint point(lParam);
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), point); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), point); return 0;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), point); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), point); return 0;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), point); return 0;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), point); return 0;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(static_cast<UINT>(wParam), point); return 0;
    case WM_NCLBUTTONUP: OnNcLButtonUp(static_cast<UINT>(wParam), point); return 0;
    case WM_NCMOUSEMOVE: OnNcMouseMove(static_cast<UINT>(wParam), point); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETCURSOR:
      // The low word is the hit-test code, the high word the mouse message that caused the
      // request.
      return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    case WM_NCHITTEST: return OnNcHitTest(point);
    case WM_NCACTIVATE: return OnNcActivate(static_cast<BOOL>(wParam));
    case WM_ACTIVATE:
      // wParam packs the activation state low and the minimized flag high; lParam is the other
      // window, which may be null.
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      UINT kind = message == WM_CTLCOLORDLG ? CTLCOLOR_DLG : message == WM_CTLCOLORSTATIC ? CTLCOLOR_STATIC : CTLCOLOR_BTN;
      return reinterpret_cast<LRESULT>(
          OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), kind));
    }
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    default: return DefWindowProc(message, wParam, lParam);
  }
}

// The base handlers ignore their arguments, since Default takes the whole message from the current
// one. Those whose answer matters to the sender pass its result on.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }

// The control answers its own colours first (message reflection), as MFC does.
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // A dialog is asked for its own background with itself as the window, and the test against this
  // keeps that case from being reflected. A null brush from the control means it has no wish, and
  // the default applies.
  if (wnd && wnd != this) {
    if (HBRUSH own = wnd->CtlColor(dc, ctlColor)) return own;
  }
  return reinterpret_cast<HBRUSH>(Default());
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

// Bits are removed before others are added, so a bit named in both ends up set: style 6, remove 2,
// add 3 gives 7. The flags are ignored, so no repositioning or frame update is requested here.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  (void)flags;
  DWORD style = GetStyle();
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~remove) | add));
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  (void)flags;
  DWORD style = GetExStyle();
  ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>((style & ~remove) | add));
  return TRUE;
}

void CWnd::ScreenToClient(LPRECT rect) const {
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT rect) const {
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

// A child is centred in its parent's client area, in the parent's coordinates, and the alternate
// is ignored. A top-level window is centred in screen coordinates. With an area from 0 to 1024 and
// a width of 300, left becomes 362; a window larger than the area overhangs it on both sides.
void CWnd::CenterWindow(CWnd* alternate) {
  Window* w = Find(m_hWnd);
  if (!w) return;
  RECT mine;
  ::GetWindowRect(m_hWnd, &mine);
  int width = mine.right - mine.left, height = mine.bottom - mine.top;
  RECT area;
  if (w->parent) {
    ::GetClientRect(w->parent->Handle(), &area);
  } else {
    // The work area is the fallback, kept when the alternate or owner is missing, hidden or
    // minimized.
    area = WorkArea();
    HWND over = alternate ? alternate->m_hWnd : (w->owner ? w->owner->Handle() : nullptr);
    if (over && ::IsWindowVisible(over) && !::IsIconic(over)) ::GetWindowRect(over, &area);
  }
  ::SetWindowPos(m_hWnd, nullptr, area.left + ((area.right - area.left) - width) / 2,
                 area.top + ((area.bottom - area.top) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLength(m_hWnd);
  // One byte more than the text, for the terminator that the call writes; the CString then takes n
  // characters without it.
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  ::GetWindowText(m_hWnd, buffer.data(), n + 1);
  text = CString(buffer.c_str(), n);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const {
  // Reads the window record directly, so no WM_GETICON is sent for a handler to answer.
  Window* w = Find(m_hWnd);
  return w ? (big ? w->iconBig : w->iconSmall) : nullptr;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)));
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

// The caller owns the returned object and must hand it to ReleaseDC of the same window, which also
// deletes it.
CDC* CWnd::GetDC() {
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return nullptr;
  auto* object = new CDC;
  object->Attach(dc);
  return object;
}

CDC* CWnd::GetWindowDC() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return nullptr;
  auto* object = new CDC;
  object->Attach(dc);
  return object;
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  // The handle is taken out of the object first, so that it is given back once, here, and not
  // touched by the delete below.
  int r = ::ReleaseDC(m_hWnd, dc->Detach());
  delete dc;
  return r;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) { return ::MessageBox(m_hWnd, text, caption, type); }

// Any nonzero value checks the box. On saving, value receives the button state, which can also be
// BST_INDETERMINATE (2).
void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND dialog = dx->m_pDlgWnd->m_hWnd;
  if (dx->m_bSaveAndValidate) value = static_cast<int>(IsDlgButtonChecked(dialog, id));
  else CheckDlgButton(dialog, id, value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (dx->m_bSaveAndValidate) {
    CWnd* w = CWnd::FromHandle(item);
    // Without the control, value keeps its old content.
    if (w) w->GetWindowText(value);
  } else {
    ::SetWindowText(item, value);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // DoDataExchange runs for loading and for saving, so after the first pass the control is already
  // attached and must be left alone.
  if (control.m_hWnd) return;
  control.SubclassWindow(::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id));
}

// ---- Window DCs ---------------------------------------------------------------------------------

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Releasing needs the window as well as the DC, which is why m_hWnd is kept. A null window gives
// the DC of the screen.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
// EndPaint gives the DC back itself and needs the same m_ps that BeginPaint filled, so the handle
// is only detached here.
CPaintDC::~CPaintDC() {
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

// ---- CMenu --------------------------------------------------------------------------------------

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  static std::mutex lock;
  // Entries are never erased, so a returned pointer stays valid for the run, and a handle value
  // used again gets the same wrapper. The lock covers both lookup and creation.
  static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<CMenu>& m = wrappers[menu];
  if (!m) m = std::make_unique<CMenu>();
  m->m_hMenu = menu;
  return m.get();
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // Holds 255 characters and the terminator; longer menu text is cut.
  char buffer[256];
  int n = ::GetMenuString(m_hMenu, item, buffer, sizeof buffer, flags);
  text = CString(buffer, n);
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
