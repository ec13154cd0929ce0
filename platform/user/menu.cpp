// Menus: the system menu with its standard entries, appended items, and a popup drawn by us that
// is tracked modally with the mouse and the keys.
#include "platform/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace user {
namespace {

// Keeps menus as item lists behind HMENU handles and shows them in a popup window with its own
// modal message loop. A handle is the Menu pointer itself, and FindMenu checks it against g_menus,
// guarded by this lock, before it is used. TrackMenu measures the items, creates the popup, stores
// its state in g_tracking and reads messages until something is chosen or the menu is dismissed,
// while MenuProc paints from that state. The chosen id goes back to OpenSystemMenu, which sends it
// as WM_SYSCOMMAND, or to TrackPopupMenu, which returns it or posts WM_COMMAND.
std::mutex g_menusLock;
std::set<Menu*> g_menus;

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;

struct Tracking {
  Menu* menu = nullptr;
  // Index into the menu's items, -1 when nothing is lit.
  int highlight = -1;
  // Client rectangles parallel to the menu's items, computed once before the popup opens.
  std::vector<RECT> items;
  int textWidth = 0;
};
// An entry lives from just after the popup's creation until TrackMenu ends.
std::map<Window*, Tracking> g_tracking;

// The ids are SC_ codes, so a choice can go out as WM_SYSCOMMAND unchanged. In the text '&' marks
// the mnemonic and a tab separates the shortcut shown at the right.
void AddStandardItems(Menu* m) {
  m->items.push_back(MenuItem{MF_STRING, SC_RESTORE, "元のサイズに戻す(&R)"});
  m->items.push_back(MenuItem{MF_STRING, SC_MINIMIZE, "最小化(&N)"});
  m->items.push_back(MenuItem{MF_SEPARATOR, 0, ""});
  m->items.push_back(MenuItem{MF_STRING, SC_CLOSE, "閉じる(&C)\tAlt+F4"});
}

// Finds separators and grayed items too; callers must filter them.
int ItemAt(const Tracking& t, POINT p) {
  for (size_t i = 0; i < t.items.size(); ++i) {
    if (PtInRect(&t.items[i], p)) return static_cast<int>(i);
  }
  return -1;
}

bool Choosable(const MenuItem& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void PaintMenu(Window* w, HDC dc) {
  Tracking& t = g_tracking[w];
  RECT client;
  GetClientRect(w->Handle(), &client);
  HBRUSH face = GetSysColorBrush(COLOR_MENU);
  FillRect(dc, &client, face);
  HGDIOBJ old = SelectObject(dc, DefaultGuiFont());
  SetBkMode(dc, TRANSPARENT);
  // Bounded by both lists, since an item appended while the menu is open has no rectangle yet.
  for (size_t i = 0; i < t.menu->items.size() && i < t.items.size(); ++i) {
    const MenuItem& item = t.menu->items[i];
    RECT r = t.items[i];
    if (item.flags & MF_SEPARATOR) {
      // A shadow line directly above a highlight line gives the etched look in the middle of the
      // 8-pixel row.
      RECT a{r.left + 1, r.top + 3, r.right - 1, r.top + 4}, b{r.left + 1, r.top + 4, r.right - 1, r.top + 5};
      FillRect(dc, &a, GetSysColorBrush(COLOR_BTNSHADOW));
      FillRect(dc, &b, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      continue;
    }
    bool lit = static_cast<int>(i) == t.highlight;
    if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Grayed text wins over the highlight colour, because a grayed item can still be lit.
    SetTextColor(dc, GetSysColor(!Choosable(item) ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string label = item.text, accel;
    size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT text{r.left + 18, r.top, r.right - 8, r.bottom};
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!accel.empty()) {
      DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, old);
}

void Highlight(Window* w, int index) {
  Tracking& t = g_tracking[w];
  // Mouse moves within one item would otherwise repaint the menu each time.
  if (t.highlight == index) return;
  t.highlight = index;
  InvalidateRect(w->Handle(), nullptr, FALSE);
}

// Finds the next item that is not a separator, wrapping at both ends; -1 if there is none.
int Step(const Tracking& t, int from, int delta) {
  int n = static_cast<int>(t.menu->items.size());
  for (int k = 1; k <= n; ++k) {
    // With nothing lit, down starts at the first item and up at the last. Adding n * 2 keeps the
    // dividend positive. In the standard four-entry menu, down from 1 tries 2, a separator, and
    // lands on 3; the next step gives (3 + 1 + 8) % 4 = 0.
    int i = ((from < 0 ? (delta > 0 ? -1 : 0) : from) + delta * k + n * 2) % n;
    if (!(t.menu->items[i].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

}  // namespace

Menu* FindMenu(HMENU menu) {
  std::lock_guard<std::mutex> hold(g_menusLock);
  Menu* m = reinterpret_cast<Menu*>(menu);
  // The pointer is only compared, never followed, so a deleted or foreign handle gives null.
  return g_menus.count(m) ? m : nullptr;
}

HMENU NewMenu() {
  auto* m = new Menu;
  std::lock_guard<std::mutex> hold(g_menusLock);
  g_menus.insert(m);
  return reinterpret_cast<HMENU>(m);
}

void DeleteMenu(HMENU menu) {
  // FindMenu takes the lock itself, and the mutex is not recursive, so this has to stay outside
  // the locked block.
  Menu* m = FindMenu(menu);
  if (!m) return;
  {
    std::lock_guard<std::mutex> hold(g_menusLock);
    g_menus.erase(m);
  }
  delete m;
}

LRESULT MenuProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  (void)wParam;
  (void)lParam;
  handled = true;
  switch (message) {
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_ERASEBKGND:
      // Claims the background is erased, since PaintMenu fills it; this avoids flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w->Handle(), &ps);
      // The check also keeps PaintMenu's map lookup from creating an entry with a null menu.
      if (dc && g_tracking.count(w)) PaintMenu(w, dc);
      EndPaint(w->Handle(), &ps);
      return 0;
    }
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    default:
      handled = false;
      return 0;
  }
}

// Blocks until the menu closes. 0 means nothing was chosen, so an item with id 0 looks the same as
// a cancel.
UINT_PTR TrackMenu(Menu* menu, POINT screen, Window* owner) {
  if (!menu || menu->items.empty() || !IsWindowThread()) return 0;
  Tracking t;
  t.menu = menu;
  HDC measure = CreateCompatibleDC(nullptr);
  // Must be the font PaintMenu uses, or the measured widths would not fit the drawn text.
  HGDIOBJ old = SelectObject(measure, DefaultGuiFont());
  int widest = 0, accelWidest = 0;
  for (const MenuItem& item : menu->items) {
    std::string label = item.text, accel;
    size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT r{0, 0, 0, 0};
    DrawText(measure, label.c_str(), static_cast<int>(label.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max<int>(widest, r.right);
    if (!accel.empty()) {
      RECT a{0, 0, 0, 0};
      DrawText(measure, accel.c_str(), static_cast<int>(accel.size()), &a, DT_CALCRECT | DT_SINGLELINE);
      accelWidest = std::max<int>(accelWidest, a.right);
    }
  }
  SelectObject(measure, old);
  DeleteDC(measure);
  // The 18 matches the left text margin in PaintMenu. A label of 80 and a shortcut of 40 give 18 +
  // 80 + 24 + 40 + 12 = 174, and the border makes it 176.
  int width = 18 + widest + (accelWidest ? 24 + accelWidest : 0) + 12;
  int y = 1;
  for (const MenuItem& item : menu->items) {
    int h = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    // `y` counts from 1 for the border, while client coordinates start at 0. The standard entries
    // end at 18 + 18 + 8 + 18 = 62, for a window height of 64.
    t.items.push_back(RECT{0, y - 1, width, y - 1 + h});
    y += h;
  }
  int height = y + 1;
  width += 2;
  RECT screenRect = ScreenBounds();
  int x = std::min<int>(screen.x, screenRect.right - width);
  // Opens upward when there is no room below: at y 590 on a 600-pixel screen, a height of 64 puts
  // the top at 526.
  int top = screen.y + height > screenRect.bottom ? screen.y - height : screen.y;
  // Applied last, so a menu larger than the screen keeps its left and top edges visible.
  x = std::max<int>(x, screenRect.left);
  top = std::max<int>(top, screenRect.top);
  HWND hwnd = CreateWindowFor(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP | WS_BORDER, x, top, width,
                              height, owner ? owner->Handle() : nullptr, 0, nullptr);
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Stored before the window is shown, so the first paint finds it.
  g_tracking[w] = t;
  ShowWindow(hwnd, SW_SHOWNA);
  // Brings clicks outside the popup here too, which is how they can dismiss it.
  SetCapture(hwnd);
  UINT_PTR chosen = 0;
  bool done = false;
  MSG msg;
  while (!done && Find(hwnd)) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // Puts the quit back for the outer message loop, which would otherwise never see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Tracking& tr = g_tracking[w];
    bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK;
    bool ncMouse = msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONUP;
    bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    if (mouse || ncMouse) {
      // The message's own point is in screen coordinates for client and non-client messages alike.
      POINT p = msg.pt;
      ScreenToClient(hwnd, &p);
      int at = ItemAt(tr, p);
      if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        Highlight(w, at >= 0 && !(menu->items[at].flags & MF_SEPARATOR) ? at : -1);
      } else if (at < 0 && (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                            msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN)) {
        // A press outside only closes the menu; it is not passed on to the window beneath. A
        // release outside does nothing, so letting go of the click that opened the menu leaves it
        // open.
        done = true;
      } else if (at >= 0 && (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP)) {
        if (Choosable(menu->items[at])) {
          chosen = menu->items[at].id;
          done = true;
        }
      }
      continue;
    }
    if (key) {
      if (msg.wParam == VK_ESCAPE || msg.wParam == VK_MENU) {
        done = true;
      } else if (msg.wParam == VK_DOWN || msg.wParam == VK_UP) {
        Highlight(w, Step(tr, tr.highlight, msg.wParam == VK_DOWN ? 1 : -1));
      } else if (msg.wParam == VK_RETURN) {
        // Enter closes the menu even when nothing choosable is lit; the result is then 0.
        if (tr.highlight >= 0 && Choosable(menu->items[tr.highlight])) chosen = menu->items[tr.highlight].id;
        done = true;
      } else {
        // A mnemonic: the letter after '&'.
        for (const MenuItem& item : menu->items) {
          size_t amp = item.text.find('&');
          // Key messages carry upper-case letters, so "(&N)" is chosen by VK 'N'. The first
          // choosable match wins.
          if (amp != std::string::npos && amp + 1 < item.text.size() &&
              std::toupper(static_cast<unsigned char>(item.text[amp + 1])) == static_cast<int>(msg.wParam) &&
              Choosable(item)) {
            chosen = item.id;
            done = true;
            break;
          }
        }
      }
      continue;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) continue;
    // Paints, timers and the like go on as in a normal loop, so other windows stay alive behind
    // the menu.
    if (!PreTranslate(&msg)) DispatchMessage(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  g_tracking.erase(w);
  DestroyWindow(hwnd);
  return chosen;
}

void OpenSystemMenu(Window* top, POINT screen) {
  HMENU handle = GetSystemMenu(top->Handle(), FALSE);
  Menu* m = FindMenu(handle);
  if (!m) return;
  bool modal = (top->style & DS_MODALFRAME) || (top->exStyle & WS_EX_DLGMODALFRAME);
  for (MenuItem& item : m->items) {
    // Both states are recomputed at each opening, replacing what EnableMenuItem set on these two
    // entries.
    if (item.id == SC_RESTORE) item.flags = top->minimized ? MF_STRING : MF_GRAYED;
    if (item.id == SC_MINIMIZE) item.flags = (modal || top->minimized) ? MF_GRAYED : MF_STRING;
  }
  // Kept because the window may be destroyed while the menu is open; it is looked up again before
  // the command is sent.
  HWND hwnd = top->Handle();
  UINT_PTR id = TrackMenu(m, screen, top);
  if (id && Find(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, id, MAKELPARAM(screen.x, screen.y));
}

}  // namespace user

using namespace user;

// The menu is created at the first request. Reverting deletes it, which makes earlier handles
// invalid, and the next request builds a standard one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Window* w = Find(hwnd);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  if (revert) {
    if (w->systemMenu) DeleteMenu(w->systemMenu);
    w->systemMenu = nullptr;
    return nullptr;
  }
  if (!w->systemMenu) {
    w->systemMenu = NewMenu();
    AddStandardItems(FindMenu(w->systemMenu));
  }
  return w->systemMenu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  // Separators are stored with id 0 and no text, whatever the caller passes.
  m->items.push_back(MenuItem{flags, (flags & MF_SEPARATOR) ? 0 : id, (flags & MF_SEPARATOR) || !text ? "" : text});
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = FindMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = FindMenu(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
  return static_cast<UINT>(m->items[position].id);
}

// Returns the length copied without the terminator: an 8-byte text and a size of 5 copy 4 bytes
// and return 4. Without a buffer it returns the full length.
int GetMenuString(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  Menu* m = FindMenu(menu);
  if (!m) return 0;
  const MenuItem* found = nullptr;
  if (flags & MF_BYPOSITION) {
    if (item < m->items.size()) found = &m->items[item];
  } else {
    for (const MenuItem& i : m->items) {
      if (i.id == item && !(i.flags & MF_SEPARATOR)) found = &i;
    }
  }
  if (!found) return 0;
  int n = static_cast<int>(found->text.size());
  if (text && size > 0) {
    n = std::min(n, size - 1);
    std::memcpy(text, found->text.data(), n);
    text[n] = 0;
  }
  return n;
}

// Returns the earlier grayed and disabled bits, so 0 means the item was enabled; -1 means no such
// menu or item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Menu* m = FindMenu(menu);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if ((flags & MF_BYPOSITION) ? i == item : it.id == item) {
      BOOL old = it.flags & (MF_GRAYED | MF_DISABLED);
      it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
      return old;
    }
  }
  return -1;
}

// With TPM_RETURNCMD the result is the chosen id itself; otherwise it only tells whether something
// was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored) {
  (void)reserved;
  (void)ignored;
  UINT_PTR id = TrackMenu(FindMenu(menu), POINT{x, y}, Find(owner));
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (id && owner) PostMessage(owner, WM_COMMAND, id, 0);
  return id != 0;
}
