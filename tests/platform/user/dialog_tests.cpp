// Dialogs headless: text templates, layout in dialog units, the modal loop (check box, ending,
// the owner's input), the message box's answers and the system menu.
#include "tests/platform/user/user_fixture.h"

#include "platform/base/kernel.h"
#include "platform/user/dialog_template.h"

#include <cstring>
#include <map>

namespace {

// The template behind this id must hold the controls 1001 to 1003, IDOK and IDCANCEL, placed as
// the layout test below lists them.
constexpr UINT kSampleDialog = 9001;

// A dialog whose behaviour each test supplies through onInit. DoModal blocks, so a test sets the
// hook first, and the hook measures controls, injects input or ends the dialog from inside the
// call.
class SampleDlg : public CDialog {
 public:
  explicit SampleDlg(CWnd* parent = nullptr) : CDialog(kSampleDialog, parent) {}
  int m_bNoWelcome = 0;
  std::function<void(SampleDlg&)> onInit;

  // One line serves both directions: the variable sets the box when the dialog starts, and the
  // box's state goes back into the variable on OK.
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, 1003, m_bNoWelcome); }
  BOOL OnInitDialog() override {
    // Must come before the hook: the base class does the first data exchange, and the hook may
    // read the check box.
    CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return TRUE;
  }
  // A control's rectangle in the dialog's client coordinates.
  CRect ControlRect(int id) {
    CRect r;
    // GetWindowRect answers in screen coordinates, hence the conversion after it. The id must
    // exist in the template, as the pointer is used without a check.
    GetDlgItem(id)->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  }
  // A point of a control (its centre) in whole-window coordinates, where events are injected.
  CPoint WindowPointOf(int id) {
    CRect r, me;
    GetDlgItem(id)->GetWindowRect(&r);
    GetWindowRect(&me);
    // Both rectangles are in screen coordinates, so the difference counts from the window's outer
    // corner and includes frame and caption, unlike ControlRect.
    return r.CenterPoint() - me.TopLeft();
  }
  void Click(int id) {
    CPoint p = WindowPointOf(id);
    InjectClick(m_hWnd, p.x, p.y);
  }
};

// The dialog font's base units the way Windows defines them, measured here with the GDI.
SIZE ExpectedBaseUnits() {
  LOGFONT lf{};
  // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels. The minus sign asks for that
  // character height rather than the cell height.
  lf.lfHeight = -MulDiv(9, 96, 72);
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
  HFONT font = CreateFontIndirect(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SIZE letters{};
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  // The font has to leave the DC before it can be deleted, so the old one is put back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  // The 52 letters' width divided by 26 is twice the average, and adding 1 before halving rounds
  // it to nearest: 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
  return SIZE{(letters.cx / 26 + 1) / 2, tm.tmHeight};
}

TEST(DialogTemplate, ParsesTheTextForm) {
  const char text[] =
      "# comment\n"
      "DIALOG 1 2 183 119\r\n"
      "STYLE POPUP SYSMENU CAPTION MODALFRAME\n"
      "EXSTYLE APPWINDOW\n"
      "CAPTION \"a \\\"b\\\" \\\\ c\"\n"
      "FONT 8 \"MS Shell Dlg\"\n"
      "CONTROL STATIC 1035 7 40 169 8 \"two\\nlines\" CENTER NOTIFY\n"
      "CONTROL CHECKBOX 1014 7 248 157 10 \"\"\n";
  // sizeof counts the closing NUL too, so the parser has to accept one at the end of the text. The
  // sample also mixes CR LF with plain LF line ends.
  std::optional<DialogTemplate> t = ParseDialogTemplate(text, sizeof text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->x, 1);
  EXPECT_EQ(t->height, 119);
  // The template's words carry no prefix; MODALFRAME maps to a DS_ flag while its neighbours map
  // to WS_ flags.
  EXPECT_EQ(t->style, WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_MODALFRAME);
  EXPECT_EQ(t->exStyle, WS_EX_APPWINDOW);
  EXPECT_EQ(t->caption, "a \"b\" \\ c");
  EXPECT_EQ(t->pointSize, 8);
  EXPECT_EQ(t->face, "MS Shell Dlg");
  ASSERT_EQ(t->controls.size(), 2u);
  EXPECT_EQ(t->controls[0].id, 1035);
  // The template holds a backslash and an n, which the parser turns into a real line feed.
  EXPECT_EQ(t->controls[0].text, "two\nlines");
  EXPECT_EQ(t->controls[0].style, SS_CENTER | SS_NOTIFY);
  EXPECT_EQ(t->controls[1].kind, "CHECKBOX");
}

TEST(DialogTemplate, AShiftJisTrailByteBackslashIsNoEscape) {
  // 表 is 0x95 0x5C and ソ is 0x83 0x5C: the backslash byte belongs to the character.
  const char text[] = "DIALOG 0 0 10 10\nCAPTION \"\x95\x5C\x83\x5C\"\n";
  // Read byte by byte, the last 0x5C would escape the closing quote and leave the string open.
  // Taking 0x95 and 0x83 as lead bytes consumes each 0x5C as a trail byte, and the quote closes
  // the caption.
  std::optional<DialogTemplate> t = ParseDialogTemplate(text, sizeof text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->caption, "\x95\x5C\x83\x5C");
}

TEST(DialogTemplate, RefusesMalformedText) {
  const char* cases[] = {
      "STYLE POPUP\n",                                        // no DIALOG line
      "DIALOG 0 0 10\n",                                      // too few numbers
      "DIALOG 0 0 10 x\n",                                    // not a number
      "DIALOG 0 0 -5 10\n",                                   // negative size
      "DIALOG 0 0 99999999 10\n",                             // absurd size
      "DIALOG 0 0 10 10\nSTYLE POPUP SPARKLY\n",              // unknown style
      "DIALOG 0 0 10 10\nCAPTION \"open\n",                   // unterminated string
      "DIALOG 0 0 10 10\nCAPTION \"\x95\"\n",                 // lead byte eats the closing quote
      "DIALOG 0 0 10 10\nCONTROL SLIDER 1 0 0 5 5 \"\"\n",    // unknown control kind
      "DIALOG 0 0 10 10\nCONTROL STATIC 1 0 0 5 5\n",         // no text
      "DIALOG 0 0 10 10\nFONT 0 \"x\"\n",                     // no size
      "DIALOG 0 0 10 10\nMENU 5\n",                           // unknown statement
  };
  // strlen leaves the NUL out, so here the text stops exactly at its last character.
  for (const char* c : cases) EXPECT_FALSE(ParseDialogTemplate(c, std::strlen(c))) << c;
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 10));
  const char cut[] = "DIALOG 0 0 10 10\nCAPTION \"cut here\"";
  // The first line takes 17 bytes and CAPTION with its space and opening quote 9 more, so 30 bytes
  // end after "cut " and the closing quote lies outside the size given.
  EXPECT_FALSE(ParseDialogTemplate(cut, 30)) << "the size given ends the text";
}

TEST(ModalDialog, ControlsAreWhereTheTemplateSaysInDialogUnits) {
  // Measured at run time, because the font that is actually found decides the units; fixed pixel
  // numbers would tie the test to one machine.
  SIZE units = ExpectedBaseUnits();
  ASSERT_GT(units.cx, 0);
  ASSERT_GT(units.cy, 0);
  struct Placed {
    int id, x, y, w, h;
  } const placed[] = {
      {1001, 7, 7, 125, 30}, {1002, 7, 42, 125, 8}, {1003, 7, 60, 157, 10}, {1, 143, 7, 50, 14}, {2, 143, 24, 50, 14},
  };
  std::map<int, CRect> got;
  CRect client, window;
  CString caption, text;
  SampleDlg dlg;
  // Everything is measured inside the hook, since the window no longer exists once DoModal has
  // returned. 77 is an arbitrary result that no button gives.
  dlg.onInit = [&](SampleDlg& d) {
    for (const Placed& p : placed) got[p.id] = d.ControlRect(p.id);
    d.GetClientRect(&client);
    d.GetWindowRect(&window);
    d.GetWindowText(caption);
    d.GetDlgItem(1002)->GetWindowText(text);
    d.EndDialog(77);
  };
  EXPECT_EQ(dlg.DoModal(), 77);
  for (const Placed& p : placed) {
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With base units of 6 by 12, x 143 becomes 214.5, which MulDiv rounds to 215.
    CRect want(MulDiv(p.x, units.cx, 4), MulDiv(p.y, units.cy, 8), 0, 0);
    // The size is scaled on its own and then added. With a base width of 6, control 1003 runs from
    // 11 to 11 + 236 = 247, whereas scaling its right edge of 164 would give 246.
    want.right = want.left + MulDiv(p.w, units.cx, 4);
    want.bottom = want.top + MulDiv(p.h, units.cy, 8);
    EXPECT_EQ(got[p.id], want) << "control " << p.id;
  }
  EXPECT_EQ(client.Width(), MulDiv(200, units.cx, 4));
  EXPECT_EQ(client.Height(), MulDiv(100, units.cy, 8));
  EXPECT_EQ(window.Width(), client.Width() + 6) << "a modal frame of 3 pixels";
  EXPECT_EQ(window.Height(), client.Height() + 6 + 18) << "and the caption";
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // One pixel of tolerance covers the halves lost when an odd size or an odd work area is divided
  // by two.
  EXPECT_LE(std::abs(window.CenterPoint().x - (work.left + work.right) / 2), 1) << "centred";
  EXPECT_STREQ(caption, "表示のテスト");
  EXPECT_STREQ(text, "AOBA-SOFTホームページはこちら");
  EXPECT_FALSE(IsWindow(dlg.m_hWnd));
}

TEST(ModalDialog, TheCheckBoxTogglesAndReportsItsStateThroughDataExchange) {
  // Two clicks must cancel out, and the case with no clicks shows that OK alone carries the value
  // back unchanged.
  struct Case {
    int initial, clicks, expected;
  } const cases[] = {{0, 1, 1}, {0, 2, 0}, {1, 1, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    SampleDlg dlg;
    dlg.m_bNoWelcome = c.initial;
    // Neither 0 nor 1, so a hook that never ran cannot pass for a box state.
    int shown = -1;
    dlg.onInit = [&](SampleDlg& d) {
      // Read before the clicks, so it shows what the variable put into the box.
      shown = static_cast<int>(IsDlgButtonChecked(d.m_hWnd, 1003));
      for (int i = 0; i < c.clicks; ++i) d.Click(1003);
      d.Click(IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, c.initial) << "the variable reaches the box";
    EXPECT_EQ(dlg.m_bNoWelcome, c.expected) << c.initial << " clicked " << c.clicks;
  }
}

TEST(ModalDialog, EscapeEnterTheCloseBoxAndTheButtonsEndIt) {
  struct Case {
    const char* name;
    std::function<void(SampleDlg&)> act;
    INT_PTR expected;
  } const cases[] = {
      {"Escape", [](SampleDlg& d) { InjectKey(d.m_hWnd, VK_ESCAPE); }, IDCANCEL},
      {"Enter presses the default button", [](SampleDlg& d) { InjectKey(d.m_hWnd, VK_RETURN); }, IDOK},
      {"the close box",
       [](SampleDlg& d) {
         CRect r;
         d.GetWindowRect(&r);
         // With a 3-pixel frame and an 18-pixel caption, y 12 is the middle of the caption, and 13
         // pixels in from the right edge falls on the close box.
         InjectClick(d.m_hWnd, r.Width() - 13, 12);
       },
       IDCANCEL},
      {"the window manager's close", [](SampleDlg& d) { InjectCloseRequest(d.m_hWnd); }, IDCANCEL},
      {"Alt+F4", [](SampleDlg& d) { InjectKey(d.m_hWnd, VK_F4, TRUE); }, IDCANCEL},
      {"the cancel button", [](SampleDlg& d) { d.Click(IDCANCEL); }, IDCANCEL},
      {"the default button", [](SampleDlg& d) { d.Click(IDOK); }, IDOK},
  };
  for (const Case& c : cases) {
    SampleDlg dlg;
    dlg.onInit = c.act;
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.name;
  }
}

TEST(ModalDialog, TheOwnerGetsNoInputMeanwhile) {
  std::vector<Received> log;
  Recorder owner(&log);
  ASSERT_TRUE(MakeTop(owner, 0, 0, 300, 200));
  SampleDlg dlg(&owner);
  BOOL enabledDuring = TRUE;
  dlg.onInit = [&](SampleDlg& d) {
    enabledDuring = owner.IsWindowEnabled();
    // These three are aimed at the disabled owner. The Escape after them goes to the dialog and
    // ends the loop, so DoModal returns with the owner's events already behind it.
    InjectClick(owner, 10, 10);
    InjectMouseMove(owner, 20, 20);
    InjectKey(owner, 'A');
    InjectKey(d.m_hWnd, VK_ESCAPE);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(enabledDuring);
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN) + Count(log, WM_LBUTTONUP) + Count(log, WM_MOUSEMOVE), 0);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(GetActiveWindow(), owner.m_hWnd) << "the owner is active again";
  // Emptied so that the count of 1 below belongs to the new click alone.
  log.clear();
  InjectClick(owner, 10, 10);
  PumpMessagesFor(100);
  EXPECT_EQ(Count(log, WM_LBUTTONDOWN), 1) << "and takes input again";
}

TEST(ModalDialog, EndingInInitialisationNeverShowsIt) {
  SampleDlg dlg;
  bool visible = true;
  dlg.onInit = [&](SampleDlg& d) { d.EndDialog(1); };
  EXPECT_EQ(dlg.DoModal(), 1);
  // The same object runs a second time, so DoModal must leave it fit for reuse. visible starts as
  // true and has to be overwritten by the hook.
  dlg.onInit = [&](SampleDlg& d) {
    visible = d.IsWindowVisible() != 0;
    d.EndDialog(2);
  };
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_FALSE(visible) << "initialisation runs before the dialog is shown";
}

TEST(ModalDialog, AMissingTemplateFails) {
  CDialog dlg(12345);
  // -1 reports that no dialog could be made, which keeps it apart from results such as IDOK and
  // IDCANCEL.
  EXPECT_EQ(dlg.DoModal(), -1);
}

// A modeless dialog with link-label colours through the reflected colour message.
class Label : public CStatic {
 public:
  HBRUSH CtlColor(CDC* dc, UINT) override {
    dc->SetTextColor(RGB(0, 0, 255));
    dc->SetBkMode(TRANSPARENT);
    // With the null brush and transparent text mode the label fills nothing, so the dialog's
    // background shows between the glyphs.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
};

class ColourDlg : public CDialog {
 public:
  Label m_link;
  // The first exchange attaches m_link to the existing control 1002; from then on the control's
  // messages reach Label, including the colour message sent back to it.
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1002, m_link); }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
    // The base class runs first because it hands the message on to the control, and Label's choice
    // comes back in b. Just the dialog's own background is replaced below.
    HBRUSH b = CDialog::OnCtlColor(dc, wnd, kind);
    if (kind == CTLCOLOR_DLG) return m_yellow;
    return b;
  }
  // Lives as long as the object: whoever asks for a colour uses the returned brush but does not
  // free it, so one brush serves all paints and the destructor deletes it.
  HBRUSH m_yellow = CreateSolidBrush(RGB(255, 255, 224));
  ~ColourDlg() override { DeleteObject(m_yellow); }
};

TEST(ModelessDialog, TheColourMessagePaintsTheBackgroundAndTheControlChoosesItsOwn) {
  ColourDlg dlg;
  ASSERT_TRUE(dlg.Create(kSampleDialog));
  dlg.ShowWindow(SW_SHOW);
  // A modeless dialog has no loop of its own, so painting needs the messages pumped here.
  PumpMessagesFor(150);
  EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(dlg.m_hWnd, 1002)), &dlg.m_link) << "the control is subclassed";
  CClientDC dc(&dlg);
  CRect link = CRect(0, 0, 0, 0);
  // The pixels are read through a client DC, so the label's screen rectangle is converted to
  // client coordinates first.
  dlg.GetDlgItem(1002)->GetWindowRect(&link);
  dlg.ScreenToClient(&link);
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 224)) << "the dialog's brush";
  EXPECT_EQ(dc.GetPixel(link.left, link.top), RGB(255, 255, 224)) << "transparent label background";
  int blue = 0;
  for (int y = link.top; y < link.bottom; ++y) {
    for (int x = link.left; x < link.right; ++x) {
      // Glyph edges are blended with the background: count the pixels that are clearly blue.
      COLORREF c = dc.GetPixel(x, y);
      // Adds 1 for a matching pixel. The background's blue of 224 passes the first test, but its
      // red and green of 255 fail the other two.
      blue += GetBValue(c) > 200 && GetRValue(c) < 128 && GetGValue(c) < 128;
    }
  }
  EXPECT_GT(blue, 10) << "blue text";
  // Destroyed here while the brush and m_link still exist, not during the destructor.
  dlg.DestroyWindow();
}

// ---- Message box ----------------------------------------------------------------------------

// Acts on the message box once it is up, from a timer of a helper window.
class BoxDriver : public CWnd {
 public:
  std::function<void(HWND box)> act;
  void OnTimer(UINT_PTR) override {
    HWND box = GetActiveWindow();
    // The helper may itself be the active window until the box appears; such ticks are skipped and
    // the next one tries again.
    if (!box || box == m_hWnd) return;
    // Stopped before acting, so a box that takes longer than one period to close is not acted on
    // twice.
    KillTimer(1);
    act(box);
  }
};

void ClickItem(HWND box, int id) {
  CRect r, me;
  ::GetWindowRect(::GetDlgItem(box, id), &r);
  ::GetWindowRect(box, &me);
  // A screen position less the box's screen corner gives the whole-window coordinates InjectClick
  // takes.
  CPoint p = r.CenterPoint() - me.TopLeft();
  InjectClick(box, p.x, p.y);
}

TEST(MessageBoxTest, AnswersFromInjectedClicksAndKeys) {
  struct Case {
    const char* name;
    UINT type;
    std::function<void(HWND)> act;
    int expected;
  } const cases[] = {
      {"click Yes", MB_YESNO, [](HWND b) { ClickItem(b, IDYES); }, IDYES},
      {"click No", MB_YESNO, [](HWND b) { ClickItem(b, IDNO); }, IDNO},
      {"key N", MB_YESNO, [](HWND b) { InjectKey(b, 'N'); }, IDNO},
      {"Enter takes the first button", MB_YESNO, [](HWND b) { InjectKey(b, VK_RETURN); }, IDYES},
      {"Escape does not answer Yes/No",
       MB_YESNO,
       [](HWND b) {
         // Escape must leave the box open. If it closed the box, the result would not come from
         // the click on No that follows.
         InjectKey(b, VK_ESCAPE);
         ClickItem(b, IDNO);
       },
       IDNO},
      {"Escape closes an OK box", MB_OK, [](HWND b) { InjectKey(b, VK_ESCAPE); }, IDOK},
  };
  for (const Case& c : cases) {
    BoxDriver driver;
    ASSERT_TRUE(MakeTop(driver, 0, 0, 10, 10));
    driver.act = c.act;
    driver.SetTimer(1, 20, nullptr);
    int answer = MessageBox(nullptr, "一行目\n\nこのままでゲームを始めますか？", "ほたるびカルタ（縁側シリーズ）",
                            c.type | MB_ICONINFORMATION);
    EXPECT_EQ(answer, c.expected) << c.name;
  }
}

TEST(MessageBoxTest, ShowsTheCaptionTheTextAndButtons) {
  BoxDriver driver;
  ASSERT_TRUE(MakeTop(driver, 0, 0, 10, 10));
  CString caption, yes, no;
  CRect text, yesRect, noRect;
  // The texts and rectangles are collected while the box is up, as its controls go away with it.
  driver.act = [&](HWND box) {
    CWnd* w = CWnd::FromHandle(box);
    w->GetWindowText(caption);
    w->GetDlgItem(IDYES)->GetWindowText(yes);
    w->GetDlgItem(IDNO)->GetWindowText(no);
    ::GetWindowRect(::GetDlgItem(box, 0xFFFF), &text);
    ::GetWindowRect(::GetDlgItem(box, IDYES), &yesRect);
    ::GetWindowRect(::GetDlgItem(box, IDNO), &noRect);
    // Y is the mnemonic in the button's text, so no Alt key and no click are needed.
    InjectKey(box, 'Y');
  };
  driver.SetTimer(1, 20, nullptr);
  EXPECT_EQ(MessageBox(nullptr, "一行目\n\n三行目", "題", MB_YESNO | MB_ICONINFORMATION), IDYES);
  EXPECT_STREQ(caption, "題");
  EXPECT_STREQ(yes, "はい(&Y)");
  EXPECT_STREQ(no, "いいえ(&N)");
  EXPECT_GT(text.Height(), 30) << "three lines";
  EXPECT_EQ(yesRect.top, noRect.top);
  EXPECT_LT(yesRect.right, noRect.left);
  EXPECT_GE(yesRect.top, text.bottom);
}

// ---- System menu ----------------------------------------------------------------------------

LRESULT IconAndCaption(CPoint p) {
  if (p.y >= 25) return HTCLIENT;
  if (p.x >= 6 && p.x < 22 && p.y >= 5 && p.y < 20) return HTMENU;
  return HTCAPTION;
}

TEST(SystemMenu, HasTheStandardEntriesAndWhatTheProgramAppends) {
  Recorder top(nullptr);
  ASSERT_TRUE(MakeTop(top, 100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  CMenu* menu = top.GetSystemMenu(FALSE);
  ASSERT_TRUE(menu);
  // Counted before anything is appended, so the test does not depend on how many standard entries
  // there are.
  int standard = static_cast<int>(menu->GetMenuItemCount());
  bool minimise = false, close = false;
  for (int i = 0; i < standard; ++i) {
    minimise |= menu->GetMenuItemID(i) == SC_MINIMIZE;
    close |= menu->GetMenuItemID(i) == SC_CLOSE;
  }
  EXPECT_TRUE(minimise);
  EXPECT_TRUE(close);
  menu->AppendMenu(MF_SEPARATOR);
  // Ids of appended entries are multiples of 16, because Windows keeps the low four bits of a
  // WM_SYSCOMMAND parameter for itself.
  menu->AppendMenu(MF_STRING, 0x20, "ようこそ(&W)...");
  EXPECT_EQ(static_cast<int>(menu->GetMenuItemCount()), standard + 2);
  CString text;
  menu->GetMenuString(0x20, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "ようこそ(&W)...");
  Recorder plain(nullptr);
  ASSERT_TRUE(MakeTop(plain, 0, 0, 10, 10));
  // Without WS_SYSMENU the window has no menu to hand out, so callers must expect null.
  EXPECT_EQ(plain.GetSystemMenu(FALSE), nullptr) << "no system menu style, no menu";
}

TEST(SystemMenu, OpensFromTheIconTheCaptionAndAltSpaceAndSendsTheChoice) {
  struct Case {
    const char* name;
    std::function<void(HWND)> open;
    // Up in a freshly opened menu wraps to the last entry. Entries are appended as 0x20 and then
    // 0x10, so one Up reaches 0x10 and two reach 0x20.
    std::vector<int> keys;
    UINT expected;   // 0: nothing chosen
  } const cases[] = {
      {"icon, last item", [](HWND h) { InjectClick(h, 10, 10); }, {VK_UP, VK_RETURN}, 0x10},
      {"icon, one up", [](HWND h) { InjectClick(h, 10, 10); }, {VK_UP, VK_UP, VK_RETURN}, 0x20},
      {"right click on the caption",
       [](HWND h) {
         // Button 3 is the right one; press and release are injected separately because
         // InjectClick takes no button.
         InjectMouseButton(h, 150, 12, 3, TRUE);
         InjectMouseButton(h, 150, 12, 3, FALSE);
       },
       {VK_UP, VK_RETURN},
       0x10},
      {"Alt+Space", [](HWND h) { InjectKey(h, VK_SPACE, TRUE); }, {VK_UP, VK_RETURN}, 0x10},
      {"mnemonic", [](HWND h) { InjectKey(h, VK_SPACE, TRUE); }, {'W'}, 0x20},
      {"Escape chooses nothing", [](HWND h) { InjectClick(h, 10, 10); }, {VK_ESCAPE}, 0},
      {"a click elsewhere chooses nothing",
       [](HWND h) {
         InjectClick(h, 10, 10);
         // This point lies in the client area, away from the open menu, and so dismisses it.
         InjectClick(h, 250, 150);
       },
       {},
       0},
  };
  for (const Case& c : cases) {
    std::vector<Received> log;
    Recorder top(&log);
    // Set before the window is made, so that its very first hit test already gets these answers.
    top.hitTest = IconAndCaption;
    ASSERT_TRUE(MakeTop(top, 100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    CMenu* menu = top.GetSystemMenu(FALSE);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, 0x20, "ようこそ(&W)...");
    menu->AppendMenu(MF_STRING, 0x10, "バージョン情報(&A)...");
    c.open(top);
    for (int k : c.keys) InjectKey(top, k);
    PumpMessagesFor(300);
    UINT chosen = 0;
    for (const Received& r : log) {
      // Alt+Space itself may arrive as SC_KEYMENU, which opens the menu and is no choice, so it is
      // left out. The mask drops the four low bits before comparing.
      if (r.message == WM_SYSCOMMAND && (r.wParam & 0xFFF0) != SC_KEYMENU) chosen = static_cast<UINT>(r.wParam);
    }
    EXPECT_EQ(chosen, c.expected) << c.name;
  }
}

TEST(SystemMenu, CloseFromTheMenuClosesTheWindow) {
  Recorder top(nullptr);
  top.hitTest = IconAndCaption;
  ASSERT_TRUE(MakeTop(top, 100, 100, 300, 200, WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  // Kept in a local, as the object's own handle is not to be relied on once the window is
  // destroyed.
  HWND hwnd = top.m_hWnd;
  InjectClick(hwnd, 10, 10);
  // Nothing is appended in this test, so Up wraps to the last standard entry, which is Close.
  InjectKey(hwnd, VK_UP);
  InjectKey(hwnd, VK_RETURN);
  PumpMessagesFor(300);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
