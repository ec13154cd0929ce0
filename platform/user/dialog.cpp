// Dialogs: the text templates, their layout in dialog units, CDialog's modal and modeless forms,
// the dialog keys, and our own message box.
#include "platform/user/dialog_template.h"
#include "platform/user/user_internal.h"

#include "platform/base/kernel.h"
#include "platform/base/resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Pairs a word of the template text with the style bits it sets. Matching is exact, including
// case.
struct Word {
  const char* name;
  DWORD bits;
};

const Word kStyles[] = {
    {"POPUP", WS_POPUP},         {"CHILD", WS_CHILD},     {"VISIBLE", WS_VISIBLE},   {"SYSMENU", WS_SYSMENU},
    {"CAPTION", WS_CAPTION},     {"MODALFRAME", DS_MODALFRAME}, {"BORDER", WS_BORDER}, {"CENTER", DS_CENTER},
    {"CLIPCHILDREN", WS_CLIPCHILDREN}, {"DISABLED", WS_DISABLED},
};
const Word kExStyles[] = {
    {"APPWINDOW", WS_EX_APPWINDOW}, {"TOPMOST", WS_EX_TOPMOST}, {"TOOLWINDOW", WS_EX_TOOLWINDOW},
    {"NOACTIVATE", WS_EX_NOACTIVATE},
};
// One list serves every kind of control; MakeControl decides which bits a kind really uses.
const Word kControlWords[] = {
    {"LEFT", SS_LEFT},     {"CENTER", SS_CENTER},       {"RIGHT", SS_RIGHT},       {"SUNKEN", SS_SUNKEN},
    {"NOTIFY", SS_NOTIFY}, {"NOPREFIX", SS_NOPREFIX}, {"DISABLED", WS_DISABLED}, {"HIDDEN", 0x80000000u},
};
// The same bit as WS_POPUP, so it must be masked out before a style reaches window creation, as
// MakeControl does.
constexpr DWORD kHidden = 0x80000000u;   // a template word only: the control starts hidden

// Splits a line into words and quoted strings; false for an unterminated string.
bool Tokens(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted) {
  // out and quoted grow together, one flag per word, so the parser can tell a quoted word from a
  // bare one with the same letters. An empty pair of quotes still yields a word, which is how
  // CAPTION "" gets its argument.
  size_t i = 0;
  while (i < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        unsigned char d = static_cast<unsigned char>(line[i]);
        // A Shift_JIS lead byte takes its trail byte with it, even when that is a backslash.
        if (IsDBCSLeadByte(d) && i + 1 < line.size()) {
          s += line.substr(i, 2);
          i += 2;
          continue;
        }
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        // \n becomes a line break and any other escaped character stands for itself, so \" puts a
        // quote into the string without closing it.
        if (d == '\\' && i + 1 < line.size()) {
          char e = line[i + 1];
          s += e == 'n' ? '\n' : e;
          i += 2;
          continue;
        }
        s += static_cast<char>(d);
        ++i;
      }
      if (!closed) return false;
      out.push_back(s);
      quoted.push_back(true);
      continue;
    }
    // A bare word runs up to the next blank, so a quote in its middle is an ordinary character and
    // opens no string.
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out.push_back(line.substr(start, i - start));
    quoted.push_back(false);
  }
  return true;
}

// The limit of six characters, sign included, keeps strtol far from overflow. Trailing letters are
// refused, as in 12px, and value is left untouched on failure.
bool Number(const std::string& s, int& value) {
  if (s.empty() || s.size() > 6) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end) return false;
  value = static_cast<int>(v);
  return true;
}

// Adds to bits instead of replacing them, so several STYLE lines accumulate. One unknown word
// fails the whole call, perhaps after some bits were set; the parser then throws the template
// away.
template <size_t N>
bool Flags(const Word (&table)[N], const std::vector<std::string>& words, size_t from, DWORD& bits) {
  for (size_t i = from; i < words.size(); ++i) {
    bool found = false;
    for (const Word& w : table) {
      if (words[i] == w.name) {
        bits |= w.bits;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Bounds sizes and control positions in dialog units, before they are scaled to pixels.
bool Dimension(int v) { return v >= -4096 && v <= 4096; }

}  // namespace

// Reads one statement per line, in any order. A repeated DIALOG, CAPTION or FONT replaces the
// earlier one, while CONTROL lines append. Any malformed line rejects the whole template, so
// callers never see a partial one.
std::optional<DialogTemplate> ParseDialogTemplate(const char* text, size_t size) {
  if (!text) return std::nullopt;
  // The text may or may not end in a null character; parsing stops at the first one or at size,
  // whichever comes first.
  size = strnlen(text, size);
  DialogTemplate t;
  bool haveSize = false;
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    std::string line(text + pos, end - pos);
    pos = end + 1;
    std::vector<std::string> w;
    std::vector<bool> q;
    if (!Tokens(line, w, q)) return std::nullopt;
    // A line starting with an unquoted # is a comment. It has been through Tokens by now, so
    // quotes in it must still be balanced. A bare word is never empty, which makes w[0][0] valid.
    if (w.empty() || (!q[0] && w[0][0] == '#')) continue;
    const std::string& key = w[0];
    if (key == "DIALOG") {
      if (w.size() != 5 || !Number(w[1], t.x) || !Number(w[2], t.y) || !Number(w[3], t.width) ||
          !Number(w[4], t.height) || t.width < 0 || t.height < 0 || !Dimension(t.width) || !Dimension(t.height)) {
        return std::nullopt;
      }
      haveSize = true;
    } else if (key == "STYLE") {
      if (!Flags(kStyles, w, 1, t.style)) return std::nullopt;
    } else if (key == "EXSTYLE") {
      if (!Flags(kExStyles, w, 1, t.exStyle)) return std::nullopt;
    } else if (key == "CAPTION") {
      if (w.size() != 2 || !q[1]) return std::nullopt;
      t.caption = w[1];
    } else if (key == "FONT") {
      if (w.size() != 3 || !Number(w[1], t.pointSize) || !q[2] || t.pointSize <= 0 || t.pointSize > 72) {
        return std::nullopt;
      }
      t.face = w[2];
    } else if (key == "CONTROL") {
      DialogControlTemplate c;
      // The order is kind, id, x, y, width, height, text, then style words. CONTROL BUTTON 1 10 20
      // 50 14 "OK" gives exactly eight words, with the style words starting at index 8. The size
      // test must come first, since the others index into w and q.
      if (w.size() < 8 || !q[7] || !Number(w[2], c.id) || !Number(w[3], c.x) || !Number(w[4], c.y) ||
          !Number(w[5], c.width) || !Number(w[6], c.height) || !Dimension(c.x) || !Dimension(c.y) ||
          c.width < 0 || c.height < 0 || !Dimension(c.width) || !Dimension(c.height)) {
        return std::nullopt;
      }
      c.kind = w[1];
      if (c.kind != "STATIC" && c.kind != "ICON" && c.kind != "BUTTON" && c.kind != "DEFBUTTON" && c.kind != "CHECKBOX") {
        return std::nullopt;
      }
      c.text = w[7];
      if (!Flags(kControlWords, w, 8, c.style)) return std::nullopt;
      if (t.controls.size() >= 256) return std::nullopt;
      t.controls.push_back(c);
    } else {
      return std::nullopt;
    }
  }
  // DIALOG is the one statement a template cannot do without.
  if (!haveSize) return std::nullopt;
  return t;
}

namespace user {
namespace {

// Dialog fonts live for the whole run: a handful of (face, size) pairs.
HFONT DialogFont(const std::string& face, int points) {
  // Held across creation too, so two threads asking for the same font cannot both create it.
  static std::mutex lock;
  static std::map<std::pair<std::string, int>, HFONT> fonts;
  std::lock_guard<std::mutex> hold(lock);
  // A failed creation leaves a null entry, so the next request tries again.
  HFONT& f = fonts[{face, points}];
  if (!f) {
    LOGFONT lf{};
    // Points become pixels at 96 dpi: 9 points give -12. The negative sign asks for a character
    // height rather than a cell height.
    lf.lfHeight = -MulDiv(points, 96, 72);
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // Copies at most one character less than the field holds; the zeroed structure supplies the
    // terminator.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    f = CreateFontIndirect(&lf);
  }
  return f;
}

// Gives the average letter width and the height of the font, the measures behind dialog units. If
// no DC or metrics can be had, 8 by 16 is used.
SIZE BaseUnitsOf(HFONT font) {
  SIZE units{8, 16};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm{};
  SIZE letters{0, 0};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetrics(dc, &tm) && GetTextExtentPoint32(dc, kLetters, 52, &letters)) {
    // The extent covers 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it. An extent of 312 gives 12, then 13 / 2 = 6.
    units.cx = (letters.cx / 26 + 1) / 2;
    units.cy = tm.tmHeight;
  }
  // The font must be selected out before the DC is deleted, since it is cached and shared.
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

// Turns one template entry into a child window. Only STATIC takes over all its own style words,
// ICON keeps just NOTIFY, and the buttons get their style from the kind. Hidden and disabled apply
// to every kind.
HWND MakeControl(const DialogControlTemplate& c, HWND dialog, SIZE units, HFONT font) {
  DWORD style = WS_CHILD | ((c.style & kHidden) ? 0 : WS_VISIBLE) | (c.style & WS_DISABLED);
  LPCSTR cls = "STATIC";
  DWORD own = c.style & ~(kHidden | WS_DISABLED);
  if (c.kind == "STATIC") style |= own;
  else if (c.kind == "ICON") style |= SS_ICON | (own & SS_NOTIFY);
  else {
    cls = "BUTTON";
    style |= WS_TABSTOP | (c.kind == "DEFBUTTON" ? BS_DEFPUSHBUTTON : c.kind == "CHECKBOX" ? BS_AUTOCHECKBOX : BS_PUSHBUTTON);
  }
  // Horizontal units are quarters of the base width, vertical ones eighths of the height. With
  // base units of 6 by 12, x = 10 becomes 15 pixels and a height of 14 becomes 21.
  int x = MulDiv(c.x, units.cx, 4), y = MulDiv(c.y, units.cy, 8);
  int w = MulDiv(c.width, units.cx, 4), h = MulDiv(c.height, units.cy, 8);
  HICON icon = nullptr;
  if (c.kind == "ICON") {
    // For an icon the text is the decimal resource id, not a caption. The control takes the icon's
    // own size, or 32 by 32 if loading fails, and the template's width and height are ignored.
    icon = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(std::atoi(c.text.c_str())));
    SIZE s{32, 32};
    if (icon) GetIconSize(icon, &s);
    w = s.cx;
    h = s.cy;
  }
  HWND hwnd = CreateWindowFor(0, cls, c.kind == "ICON" ? "" : c.text.c_str(), style, x, y, w, h, dialog,
                              static_cast<UINT>(c.id), nullptr);
  if (!hwnd) return nullptr;
  SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (icon) SendMessage(hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return hwnd;
}

// Looks only at direct children, and skips those that are hidden or disabled, as they could not
// take the focus.
HWND FirstTabStop(HWND dialog) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  for (Window* c : d->children) {
    if ((c->style & WS_TABSTOP) && c->visible && c->enabled) return c->Handle();
  }
  return nullptr;
}

}  // namespace

// Builds in a fixed order: window, font, controls, WM_INITDIALOG, then display. The init handler
// can thus rely on every control being there. Null means the text was bad, the window could not be
// created, or the handler destroyed it.
HWND CreateDialogFromText(const char* text, size_t size, HWND parent, CWnd* object) {
  std::optional<DialogTemplate> t = ParseDialogTemplate(text, size);
  if (!t) return nullptr;
  HFONT font = DialogFont(t->face, t->pointSize);
  SIZE units = BaseUnitsOf(font);
  int cw = MulDiv(t->width, units.cx, 4), ch = MulDiv(t->height, units.cy, 8);
  int x = MulDiv(t->x, units.cx, 4), y = MulDiv(t->y, units.cy, 8);
  // Created hidden whatever the template says, so the dialog is not seen half built; it is shown
  // at the end if VISIBLE was given.
  DWORD style = t->style & ~WS_VISIBLE;
  // A throwaway record that lets the frame and caption sizes be computed from the styles before
  // the window exists.
  Window probe;
  probe.style = style;
  probe.exStyle = t->exStyle;
  // The template gives the client size, so a frame on both sides and the caption are added for the
  // outer size.
  int ww = cw + 2 * FrameWidth(&probe), wh = ch + 2 * FrameWidth(&probe) + CaptionHeight(&probe);
  Window* parentWindow = Find(parent);
  if (!(style & WS_CHILD)) {
    Window* owner = TopLevelOf(parentWindow);
    POINT origin{0, 0};
    // A popup's position is relative to the owner's client area but must be passed in screen
    // coordinates. Child dialogs skip this and stay relative to their parent.
    if (owner) origin = ClientOriginOnScreen(owner);
    x += origin.x;
    y += origin.y;
    // CENTER overrides the template's position. The owner's rectangle is used only while it can be
    // seen.
    if (style & DS_CENTER) {
      RECT area = WorkArea();
      if (owner && owner->visible && !owner->minimized) area = owner->rect;
      x = area.left + ((area.right - area.left) - ww) / 2;
      y = area.top + ((area.bottom - area.top) - wh) / 2;
    }
  }
  HWND hwnd = CreateWindowFor(t->exStyle, "#32770", t->caption.c_str(), style, x, y, ww, wh, parent, 0, object);
  if (!hwnd) return nullptr;
  SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DialogControlTemplate& c : t->controls) MakeControl(c, hwnd, units, font);
  HWND focus = FirstTabStop(hwnd);
  // A nonzero answer asks for the default focus; a handler that set the focus itself returns 0.
  // The handler may also have destroyed windows, hence the IsWindow tests here and below.
  if (SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), 0) && focus && IsWindow(focus) &&
      (t->style & WS_VISIBLE)) {
    SetFocus(focus);
  }
  if (IsWindow(hwnd) && (t->style & WS_VISIBLE)) {
    ShowWindow(hwnd, (t->exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateDialogFromTemplate(UINT templateId, HWND parent, CWnd* object) {
  HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(templateId), RT_DIALOG);
  if (!r) return nullptr;
  const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, r)));
  // The resource size goes along because the text need not be terminated; null text is refused by
  // the parser.
  return CreateDialogFromText(text, SizeofResource(nullptr, r), parent, object);
}

}  // namespace user

SIZE DialogBaseUnits(const DialogTemplate& dialog) {
  return user::BaseUnitsOf(user::DialogFont(dialog.face, dialog.pointSize));
}

using namespace user;

// ---- CDialog ------------------------------------------------------------------------------------

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  // Makes EndDialog record its result only. Closing a modeless dialog is left to its user.
  m_modal = false;
  return CreateDialogFromTemplate(templateId, parent ? parent->m_hWnd : nullptr, this) != nullptr;
}

// Creation is passed as a callback because RunModal has to disable the owner before the dialog
// exists.
INT_PTR CDialog::DoModal() { return RunModal([&](HWND owner) { return CreateDialogFromTemplate(m_nIDTemplate, owner, this); }); }

// Picks and disables an owner, creates the dialog through the callback, runs a message loop until
// EndDialog or destruction, then restores the owner. Returns -1 if creation failed or the loop
// ended without a result.
INT_PTR CDialog::RunModal(const std::function<HWND(HWND)>& create, bool mainAsOwner) {
  HWND owner = nullptr;
  if (m_pParentWnd && m_pParentWnd->m_hWnd) owner = m_pParentWnd->m_hWnd;
  else if (CWnd* main = AfxGetMainWnd(); mainAsOwner && main && main != this && main->m_hWnd) owner = main->m_hWnd;
  // Disabling a child window would leave the rest of its frame usable, so the owner is raised to
  // its top-level window.
  if (Window* o = TopLevelOf(Find(owner))) owner = o->Handle();
  // Only an owner disabled by this call is enabled again. If an outer dialog had already disabled
  // it, it stays so.
  bool disabledOwner = owner && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);
  m_modal = true;
  // Reset before creation, because OnInitDialog may already call EndDialog. The loop is then
  // skipped and the result still counts.
  m_ended = false;
  m_result = -1;
  HWND self = create(owner);
  if (self && !m_ended) {
    ::ShowWindow(self, SW_SHOW);
    // Leaves the focus alone if the init handler put it somewhere inside the dialog.
    if (HWND focus = ::GetFocus(); !focus || TopLevelOf(Find(focus)) != Find(self)) {
      HWND first = FirstTabStopOf(self);
      ::SetFocus(first ? first : self);
    }
    MSG msg;
    while (!m_ended && ::IsWindow(self)) {
      // GetMessage returns 0 for WM_QUIT. The message is posted again with its exit code, so that
      // the outer loop ends as well.
      if (!::GetMessage(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (!ThreadPreTranslate(&msg)) ::DispatchMessage(&msg);
    }
  }
  // The owner comes back before the dialog goes, so that it becomes the active window again.
  if (disabledOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (self && ::IsWindow(self)) {
    if (owner && ::IsWindow(owner) && ::IsWindowVisible(owner)) ::SetActiveWindow(owner);
    ::DestroyWindow(self);
  }
  m_modal = false;
  return self ? m_result : -1;
}

void CDialog::EndDialog(int result) {
  // Differs from Windows: a modeless dialog only records the result; it stays as it is.
  m_result = result;
  m_ended = true;
  // RunModal tests m_ended only between messages, so a loop waiting in GetMessage has to be woken.
  if (m_modal) Wake();
}

// UpdateData(FALSE) fills the controls and attaches the members bound by DDX_Control, so an
// override should call this before it uses them. TRUE lets the first tab stop take the focus.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { Default(); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The message map comes first, so an entry for IDOK or IDCANCEL replaces the call to OnOK or
  // OnCancel.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    OnOK();
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the map lookup, so a map entry for WM_INITDIALOG is not reached.
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

// Enter presses the default button and Escape cancels, in dialogs that are windows of their own.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || (GetStyle() & WS_CHILD)) return FALSE;
  Window* self = Find(m_hWnd);
  Window* target = Find(msg->hwnd);
  // Takes only keys aimed at this dialog or a window inside it.
  if (!self || !target || TopLevelOf(target) != self) return FALSE;
  if (msg->wParam == VK_ESCAPE) {
    // Sent like a click, even when there is no Cancel button; OnCommand goes by the id alone.
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
    return TRUE;
  }
  if (msg->wParam == VK_RETURN) {
    int id = IDOK;
    // A focused push button is pressed itself, in place of the default one. The comparison lets
    // through BS_PUSHBUTTON (0) and BS_DEFPUSHBUTTON (1), so Enter on a check box goes to the
    // default button. If the dialog names none, IDOK stands.
    if (target->kind == Kind::Button && (target->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON && target != self) {
      id = target->id;
    } else if (LRESULT def = SendMessage(DM_GETDEFID); HIWORD(def) == 0x534B) {
      id = LOWORD(def);
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    return TRUE;
  }
  return FALSE;
}

namespace user {

HWND FirstTabStopOf(HWND dialog) { return FirstTabStop(dialog); }

}  // namespace user

// ---- The message box ----------------------------------------------------------------------------

namespace {

// The size is zero because Layout sets it once the text is measured. VISIBLE is left out, so
// nothing shows before RunModal displays the finished box.
const char kMessageBoxTemplate[] = "DIALOG 0 0 0 0\nSTYLE POPUP CAPTION MODALFRAME CENTER\nFONT 9 \"ＭＳ Ｐゴシック\"\n";
const char kMessageBoxTemplateClosable[] =
    "DIALOG 0 0 0 0\nSTYLE POPUP CAPTION SYSMENU MODALFRAME CENTER\nFONT 9 \"ＭＳ Ｐゴシック\"\n";

struct BoxButton {
  int id;
  const char* text;
};

// The constructor chooses the buttons from the type, Run the template, and OnInitDialog builds the
// content in code. The id of the button that was pressed becomes the result of the modal loop.
class CMessageBoxDlg : public CDialog {
 public:
  CMessageBoxDlg(LPCSTR text, LPCSTR caption, UINT type) : m_text(text ? text : ""), m_caption(caption), m_type(type) {
    switch (type & MB_TYPEMASK) {
      case MB_YESNO: m_buttons = {{IDYES, "はい(&Y)"}, {IDNO, "いいえ(&N)"}}; break;
      case MB_OKCANCEL: m_buttons = {{IDOK, "OK"}, {IDCANCEL, "キャンセル"}}; break;
      default: m_buttons = {{IDOK, "OK"}}; break;
    }
  }

  INT_PTR Run(HWND owner) {
    if (owner) {
      // RunModal reads just the handle from this object, so a wrapper for a window without an
      // object will do.
      m_pParentWnd = CWnd::FromHandle(owner);
    }
    bool closable = Cancel() != 0;
    const char* t = closable ? kMessageBoxTemplateClosable : kMessageBoxTemplate;
    // With no owner given, no window is disabled, as with Windows' message box.
    return RunModal([&](HWND o) { return CreateDialogFromText(t, std::strlen(t), o, this); }, false);
  }

  BOOL OnInitDialog() override {
    SetWindowText(m_caption ? m_caption : "エラー");
    Layout();
    return TRUE;
  }

  // Does not pass on to CDialog, so OnOK and its data exchange are not involved. Escape and the
  // close box arrive as IDCANCEL: with only an OK button that answers IDOK, with Yes/No it is
  // swallowed.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    (void)lParam;
    int id = LOWORD(wParam);
    for (const BoxButton& b : m_buttons) {
      if (b.id == id) {
        EndDialog(id);
        return TRUE;
      }
    }
    if (id == IDCANCEL && Cancel()) EndDialog(Cancel());
    return TRUE;
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) {
      for (const BoxButton& b : m_buttons) {
        const char* amp = std::strchr(b.text, '&');
        // The letter after & works without Alt. Key codes of letters equal their capitals, hence
        // toupper: Y answers (&Y). Labels without & are passed over.
        if (amp && std::toupper(static_cast<unsigned char>(amp[1])) == static_cast<int>(msg->wParam)) {
          EndDialog(b.id);
          return TRUE;
        }
      }
    }
    return CDialog::PreTranslateMessage(msg);
  }

 private:
  // The answer of Escape and the close box: Cancel, or OK when it is the only button; none for Yes/No.
  int Cancel() const {
    for (const BoxButton& b : m_buttons) {
      if (b.id == IDCANCEL) return IDCANCEL;
    }
    return m_buttons.size() == 1 ? IDOK : 0;
  }

  // Measures the text, derives the client size from it and the buttons, creates the controls and
  // finally sizes and centres the window in the work area.
  void Layout() {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // Text wraps at five eighths of the screen width, 640 pixels on a screen of 1024. DT_CALCRECT
    // draws nothing and only sets the right and bottom of the rectangle.
    RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
    DrawText(dc, m_text.c_str(), static_cast<int>(m_text.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    bool icon = (m_type & MB_ICONMASK) != 0;
    int textLeft = icon ? 12 + 32 + 12 : 16;
    // Text lower than the 32-pixel icon is centred beside it: a height of 12 starts at 12 + 10 =
    // 22.
    int textTop = icon && text.bottom < 32 ? 12 + (32 - text.bottom) / 2 : 16;
    int contentBottom = std::max<int>(icon ? 12 + 32 : 0, textTop + text.bottom);
    const int bw = 75, bh = 23, gap = 6;
    int buttonsWidth = static_cast<int>(m_buttons.size()) * bw + (static_cast<int>(m_buttons.size()) - 1) * gap;
    // Wide enough for text or buttons, whichever needs more. Two buttons take 2 * 75 + 6 = 156, so
    // the client area is at least 180 wide.
    int width = std::max<int>(textLeft + text.right + 16, buttonsWidth + 24);
    int buttonsTop = contentBottom + 14;
    int height = buttonsTop + bh + 12;
    if (icon) {
      HWND h = CreateWindowFor(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, 12, 12, 32, 32, m_hWnd, 20, nullptr);
      ::SendMessage(h, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_INFORMATION)), 0);
    }
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an & in the text is shown as it is
    // and the sizes agree.
    HWND label = CreateWindowFor(0, "STATIC", m_text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, textLeft, textTop,
                                 text.right + 1, text.bottom, m_hWnd, 0xFFFF, nullptr);
    ::SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    int x = (width - buttonsWidth) / 2;
    HWND first = nullptr;
    for (const BoxButton& b : m_buttons) {
      // first is still null on the first pass, so the leftmost button becomes the default one.
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (first ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON);
      HWND h = CreateWindowFor(0, "BUTTON", b.text, style, x, buttonsTop, bw, bh, m_hWnd, static_cast<UINT>(b.id), nullptr);
      ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (!first) first = h;
      x += bw + gap;
    }
    Window* self = Find(m_hWnd);
    int ww = width + 2 * FrameWidth(self), wh = height + 2 * FrameWidth(self) + CaptionHeight(self);
    RECT area = WorkArea();
    ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - ww) / 2, area.top + (area.bottom - area.top - wh) / 2,
                   ww, wh, SWP_NOZORDER | SWP_NOACTIVATE);
    // RunModal finds the focus inside the box and leaves it there.
    if (first) ::SetFocus(first);
  }

  std::string m_text;
  // Not copied, unlike the text: the caller's string must last until OnInitDialog has run, which
  // it does as the box is run within the MessageBox call.
  LPCSTR m_caption;
  UINT m_type;
  std::vector<BoxButton> m_buttons;
};

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  EnsureVideo();
  // Without video or off the window thread no box can be shown; 0 is returned, the same answer as
  // for a failed creation.
  if (!VideoReady() || !IsWindowThread()) return 0;
  CMessageBoxDlg box(text, caption, type);
  INT_PTR r = box.Run(owner);
  return r < 0 ? 0 : static_cast<int>(r);
}

int AfxMessageBox(LPCSTR text, UINT type) {
  CWinApp* app = AfxGetApp();
  // An app without a name gives an empty caption, not null, so the box's default title is not
  // used.
  return MessageBox(nullptr, text, app && app->m_pszAppName ? app->m_pszAppName : "", type);
}
