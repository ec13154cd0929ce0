// The main window: start-up, caption painting and hit testing, the system menu, edge scrolling and
// the close sequence.
#include "app/main_dlg.h"

#include "app/dialogs.h"
#include "game/game_flow.h"
#include "sound/sound.h"
#include "util/files.h"

// Builds the main window, paints its caption by hand and takes it all down again. OnInitDialog
// sizes the window, nests m_view in m_frame, connects the engine and only then starts the game
// thread; OnClose stops the engine before the windows go. PaintCaption also stores the button
// rectangles in the m_rc members, which hit testing, clicks and the tooltip rely on, so it must
// run before any of these can find a button. A timer opens the welcome dialog through the same
// system command the menu uses.
CMainDlg::CMainDlg(CWnd* parent) : CDialog(IDD, parent), m_strSettingsFolder(ProgramFolder()) {
  m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_PROGRAM));
}

BOOL CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  OpenSoundDevice(m_hWnd);

  // The start-up picture stays up while the engine loads and for two seconds more.
  CSplashDlg* splash = new CSplashDlg;
  splash->Create();
  // The picture is painted now rather than when the queue is next read, which is after the pause.
  // Our windows reach the display when the loop presents them: a look at the queue does that.
  splash->UpdateWindow();
  MSG look;
  ::PeekMessage(&look, splash->m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE);

  CString about;
  about.LoadString(101);
  if (!about.IsEmpty()) {
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kWelcomeCommand, "ようこそほたるびカルタ（縁側シリーズ）へ(&W)...");
      menu->AppendMenu(MF_STRING, kAboutCommand, about);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  FileVersion version = ProgramVersion();
  m_strTitle.Format("ほたるびカルタ（縁側シリーズ）version %d.%d", version.major, version.minor);

  SizeWindow();
  int width = m_rcClient.right - m_rcClient.left, height = m_rcClient.bottom - m_rcClient.top;
  m_frame.Create(IDD_FRAME, this);
  // The full client area of 984 x 628 gives a frame of 980 x 600, just the view's size; a smaller
  // frame clips the view, which keeps its size and is moved by ScrollNearEdge.
  m_frame.SetWindowPos(nullptr, 2, kCaptionHeight, width - 4, height - 28, SWP_NOZORDER | SWP_SHOWWINDOW);
  m_view.Create(&m_frame);
  m_view.SetWindowPos(nullptr, 0, 0, kViewWidth, kViewHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  m_engine.AttachView(&m_view, kViewWidth, kViewHeight);
  m_view.m_pEngine = &m_engine;

  Sleep(2000);
  splash->ShowWindow(SW_HIDE);
  splash->DestroyWindow();
  delete splash;

  SetWindowText(m_strTitle);
  // This fills m_rcClose and m_rcMinimize, which AddTool copies below; later layouts do not reach
  // the tip.
  PaintCaption();
  m_tip.Create(this);
  m_tip.AddTool("閉じる", m_rcClose, 100);
  m_tip.AddTool("最小化", m_rcMinimize, 101);
  m_engine.StartGameThread();
  SetTimer(kWelcomeTimer, 1000, nullptr);
  return TRUE;
}

// The client area becomes 984 x 628 where the window stands; a window that does not fit on the
// work area takes all of it from the corner, and the view scrolls.
void CMainDlg::SizeWindow() {
  RECT window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // What the borders take, added so that the client area, not the window, gets the wanted size.
  int extraW = (window.right - window.left) - client.right, extraH = (window.bottom - window.top) - client.bottom;
  SetWindowPos(nullptr, 0, 0, kClientWidth + extraW, kClientHeight + extraH, SWP_NOMOVE | SWP_NOZORDER);
  RECT work;
  GetWindowRect(&window);
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  MainWindowFit fit = FitMainWindow(window, work);
  if (fit.rangeX != 0 || fit.rangeY != 0 || fit.window.left != window.left || fit.window.top != window.top) {
    SetWindowPos(nullptr, fit.window.left, fit.window.top, fit.window.right - fit.window.left,
                 fit.window.bottom - fit.window.top, SWP_NOZORDER);
  }
  m_nScrollRangeX = fit.rangeX;
  m_nScrollRangeY = fit.rangeY;
  // Read after the last resize, because OnInitDialog sizes the frame from it and ScrollNearEdge
  // takes it as the visible part.
  GetClientRect(&m_rcClient);
}

void CMainDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The system keeps the low four bits of a WM_SYSCOMMAND id for itself, which is why the two
  // commands are multiples of 16.
  switch (id & 0xFFF0) {
    case kAboutCommand: {
      CAboutDlg about(this);
      about.DoModal();
      return;
    }
    case kWelcomeCommand: {
      // The start-up timer posts kStartupWelcome; any other value counts as opened from the menu,
      // where the stored setting does not close the dialog.
      CWelcomeDlg welcome(lParam != kStartupWelcome, m_strSettingsFolder, this);
      welcome.DoModal();
      return;
    }
    default:
      CDialog::OnSysCommand(id, lParam);
  }
}

void CMainDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    int x = (r.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (r.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
    return;
  }
  CDialog::OnPaint();
  PaintCaption();
}

HCURSOR CMainDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CMainDlg::PaintCaption() {
  if (!m_hWnd) return;
  CSurface icons, buttons;
  icons.LoadBitmap(AfxGetInstanceHandle(), static_cast<UINT>(IDB_ICONS), static_cast<COLORREF>(-1));
  buttons.LoadBitmap(AfxGetInstanceHandle(), static_cast<UINT>(IDB_BUTTONS), static_cast<COLORREF>(-1));
  bool active = m_bCaptionActive != 0;
  COLORREF border = active ? RGB(128, 128, 128) : RGB(170, 170, 170);
  COLORREF fill = active ? RGB(108, 95, 55) : RGB(128, 128, 128);
  COLORREF title = active ? RGB(255, 255, 255) : RGB(192, 192, 192);

  CWindowDC dc(this);
  CRect r;
  GetClientRect(&r);
  dc.FillSolidRect(0, kCaptionHeight, 2, r.Height() - kCaptionHeight, border);
  dc.FillSolidRect(r.right - 2, kCaptionHeight, 2, r.Height() - kCaptionHeight, border);
  dc.FillSolidRect(0, r.bottom - 2, r.Width(), 2, border);
  dc.FillSolidRect(CRect(r.left, r.top, r.right, r.top + kCaptionHeight), fill);
  // The borders come after the fill, which covers the strip's full width and would paint over
  // them.
  dc.FillSolidRect(0, 0, r.Width(), 2, border);
  dc.FillSolidRect(0, 0, 2, kCaptionHeight, border);
  dc.FillSolidRect(r.Width() - 2, 0, 2, kCaptionHeight, border);

  CFont font;
  // CreatePointFont scales with the resolution and this undoes it: 90 at 96 dpi and 72 at 120 dpi
  // both give 12 pixels.
  font.CreatePointFont(MulDiv(90, 96, dc.GetDeviceCaps(LOGPIXELSY)), "ＭＳ 明朝");
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(title);
  CRect text(r.left + 28, r.top, r.right + 28, r.top + kCaptionHeight);
  dc.DrawText(m_strTitle, &text, DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(old);

  CaptionLayout layout = LayoutCaption(r);
  m_rcIcon = layout.icon;
  m_rcClose = layout.close;
  m_rcMiddle = layout.middle;
  m_rcMinimize = layout.minimize;
  if (icons.IsValid()) icons.Draw(&dc, m_rcIcon.left, m_rcIcon.top, 16, 15, 0, active ? 0 : 15, SRCCOPY);
  if (buttons.IsValid()) {
    int row = active ? 0 : 28;
    buttons.Draw(&dc, m_rcClose.left, m_rcClose.top, 16, 14, 0, row, SRCCOPY);
    buttons.Draw(&dc, m_rcMiddle.left, m_rcMiddle.top, 16, 14, 16, row, SRCCOPY);
    buttons.Draw(&dc, m_rcMinimize.left, m_rcMinimize.top, 16, 14, 32, row, SRCCOPY);
  }
}

BOOL CMainDlg::OnNcActivate(BOOL active) {
  m_bCaptionActive = active;
  CDialog::OnNcActivate(active);
  // Painted after the base call, so that whatever it draws in the caption is covered, and with the
  // new state already stored.
  PaintCaption();
  return TRUE;
}

LRESULT CMainDlg::OnNcHitTest(CPoint point) {
  RECT window;
  GetWindowRect(&window);
  LRESULT hit = CaptionHitTest(Caption(), POINT{point.x - window.left, point.y - window.top});
  if (hit == kDefaultHitTest) return CDialog::OnNcHitTest(point);
  return hit;
}

void CMainDlg::OnLButtonUp(UINT flags, CPoint point) {
  // The point is in client coordinates, as are the rectangles, which PaintCaption derives from the
  // client rectangle. Where the button is released counts, not where it was pressed.
  if (::PtInRect(&m_rcClose, point)) {
    SendMessage(WM_CLOSE);
    return;
  }
  if (::PtInRect(&m_rcMinimize, point)) {
    ShowWindow(SW_MINIMIZE);
    return;
  }
  CDialog::OnLButtonUp(flags, point);
}

void CMainDlg::OnTimer(UINT_PTR id) {
  if (id != kWelcomeTimer) {
    m_view.OnTimer(id);
    return;
  }
  // The welcome dialog waits until the New-Year greeting is known not to be due, or is over.
  if (g_bGreetingPending.load() != 0) return;
  // Stopped before posting, so the command goes out once; posting lets this handler return before
  // the modal dialog opens.
  KillTimer(kWelcomeTimer);
  PostMessage(WM_SYSCOMMAND, kWelcomeCommand, kStartupWelcome);
  CDialog::OnTimer(id);
}

BOOL CMainDlg::PreTranslateMessage(MSG* msg) {
  if (IsCaptionTipMessage(msg->message)) m_tip.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

void CMainDlg::ScrollNearEdge(int x, int y) {
  SIZE client{m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top};
  POINT current{m_nScrollX, m_nScrollY};
  POINT next = NextScrollPosition(current, x, y, client, SIZE{m_nScrollRangeX, m_nScrollRangeY});
  if (next.x == current.x && next.y == current.y) return;
  m_nScrollX = next.x;
  m_nScrollY = next.y;
  m_view.SetWindowPos(nullptr, next.x, next.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The engine repaints the visible part itself, so the pending paint is dropped. A view at (-100,
  // 0) in a client area of 800 x 600 asks for 100, 0 to 900, 600.
  m_view.ValidateRect(nullptr);
  m_engine.RepaintRect(-next.x, -next.y, client.cx - next.x, client.cy - next.y);
}

// Hide first, so that the player sees the window go at once; then stop the game and its sounds,
// take the windows down and close the sound device.
void CMainDlg::OnClose() {
  // Lets a second WM_CLOSE during shutdown pass without repeating it.
  if (m_bClosed) return;
  m_bClosed = true;
  ShowWindow(SW_HIDE);
  m_engine.m_bActive = 0;
  m_engine.Wait(100);
  ShowWindow(SW_HIDE);
  // Cleared before Stop, so that the view no longer reaches the engine through this pointer while
  // it shuts down.
  m_view.m_pEngine = nullptr;
  m_engine.Stop();
  m_view.DestroyWindow();
  m_frame.DestroyWindow();
  m_tip.DestroyWindow();
  CloseSoundDevice();
  // Last, because it ends DoModal, after which RunMainWindow destroys this object.
  EndDialog(IDCANCEL);
}
