// The window thread's SDL events turned into window messages: mouse input routed by hit testing
// and capture, caption drags, keys as virtual keys, window events; the display check, the
// injected events of tests, and the shell's "open".
#include "platform/user/inject.h"
#include "platform/user/user_internal.h"

#include "platform/base/kernel.h"

#include <SDL.h>

#include <cstring>

namespace user {
namespace {

// Takes SDL events off the queue one at a time and turns them into work for our windows:
// TranslateOneSdlEvent fetches, Handle sorts by type, and MouseInput, KeyInput and WindowEvent
// post messages or change the window directly. The pointer position, the key states, a running
// caption drag and a pending focus loss are kept in the globals here. Handle has to record a
// button in g_keys before it calls MouseInput, because the posted message's key flags are read
// from there. The Inject functions push into the same SDL queue, so their input takes the same
// path as the display's.
struct Drag {
  Window* top = nullptr;
  POINT start{0, 0};
  // The window's top left corner when the drag began. Each move is computed from this and `start`,
  // not from the previous move, so errors cannot add up.
  POINT origin{0, 0};
};

Drag g_drag;
POINT g_cursor{0, 0};
std::mutex g_cursorLock;
// Indexed by virtual key: 0x80 while held, bit 0 flipped by each key-down event. Mouse buttons use
// only 0x80.
BYTE g_keys[256];
// Stays 0 until SetCursorPos is first called off the window thread, which is why Handle tests it
// before comparing.
Uint32 g_refreshCursorEvent = 0;
bool g_focusLost = false;   // the display took the focus from our active window at g_focusLostAt
DWORD g_focusLostAt = 0;

// True when there is no real pointer to query or warp; callers then rely on the coordinates in the
// events.
bool DummyDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

void SetCursorPoint(POINT p) {
  std::lock_guard<std::mutex> hold(g_cursorLock);
  g_cursor = p;
}

// Reflects the events handled so far. A WM_LBUTTONDOWN therefore carries MK_LBUTTON and the
// matching WM_LBUTTONUP does not.
WPARAM KeyFlags() {
  WPARAM f = 0;
  if (g_keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (g_keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (g_keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (g_keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (g_keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Right and bottom are exclusive, so a point on the edge shared by two adjacent children belongs
// to just one of them.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest shown, enabled window of `top` under the screen point.
Window* Deepest(Window* top, POINT screen) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = top;
  for (;;) {
    POINT o = ClientOriginOnScreen(w);
    // Child rectangles are relative to the parent's client area, so the point is converted again
    // at each level.
    POINT local{screen.x - o.x, screen.y - o.y};
    Window* next = nullptr;
    // The first match in list order wins where siblings overlap. A disabled child is passed over,
    // which leaves the input to its parent.
    for (Window* c : w->children) {
      if (c->visible && c->enabled && Contains(c->rect, local)) {
        next = c;
        break;
      }
    }
    if (!next) return w;
    w = next;
  }
}

// The enabled popup that a disabled (modal-owner) window is waiting for.
Window* EnabledOwnedPopup(Window* top) {
  for (Window* t : TopLevels()) {
    if (t->owner == top && t->visible && t->enabled) return t;
  }
  return nullptr;
}

// A running drag comes first, then the capture window, then hit testing. Activation and
// WM_SETCURSOR happen before the mouse message is posted, so the window is already active when it
// reads a click.
void MouseInput(Window* top, POINT screen, UINT clientMessage) {
  SetCursorPoint(screen);
  if (g_drag.top) {
    if (!Find(g_drag.top->Handle())) {
      g_drag.top = nullptr;
    } else if (clientMessage == WM_MOUSEMOVE) {
      POINT p = screen;
      // The event's point was built from the window's current rectangle, which the drag itself
      // keeps changing. The global pointer does not depend on it.
      if (!DummyDriver()) {
        int gx, gy;
        SDL_GetGlobalMouseState(&gx, &gy);
        p = POINT{gx, gy};
      }
      // With origin (100, 50), start (120, 60) and the pointer now at (150, 70), the window goes
      // to (130, 60).
      SetWindowPos(g_drag.top->Handle(), nullptr, g_drag.origin.x + p.x - g_drag.start.x,
                   g_drag.origin.y + p.y - g_drag.start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    } else if (clientMessage == WM_LBUTTONUP) {
      g_drag.top = nullptr;
      return;
    }
  }
  // A capturing window gets the input without a hit test. `hit` stays HTCLIENT, so it receives
  // client coordinates even for points outside it.
  Window* target = CaptureSlot();
  LRESULT hit = HTCLIENT;
  if (!target) {
    if (!top) top = Find(WindowFromPoint(screen));
    if (!top) return;
    target = Deepest(TopLevelOf(top), screen);
    // A window answering HTTRANSPARENT hands the point to its parent. The walk ends at the latest
    // at the top-level window, which has no parent.
    for (;;) {
      hit = SendMessage(target->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (!Find(target->Handle())) return;
      if (hit != HTTRANSPARENT || !target->parent) break;
      target = target->parent;
    }
    if (hit == HTTRANSPARENT) hit = HTNOWHERE;
  }
  Window* targetTop = TopLevelOf(target);
  bool buttonDown = clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN || clientMessage == WM_MBUTTONDOWN;
  if (!targetTop->enabled) {
    // The owner of a modal dialog takes no input; a click brings the dialog forward.
    if (buttonDown) {
      if (Window* popup = EnabledOwnedPopup(targetTop)) SetActiveWindow(popup->Handle());
    }
    return;
  }
  // Clicking a tool window, a no-activate window or a menu leaves the active window as it is.
  if (buttonDown && ActiveSlot() != targetTop && !(targetTop->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) &&
      targetTop->kind != Kind::Menu) {
    SetActiveWindow(targetTop->Handle());
  }
  // While the mouse is captured no WM_SETCURSOR goes out, so the capturing window keeps control of
  // the cursor.
  if (!CaptureSlot()) {
    SendMessage(target->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(target->Handle()),
                MAKELPARAM(static_cast<WORD>(hit), clientMessage));
    if (!Find(target->Handle())) return;
  }
  MSG m{target->Handle(), clientMessage, 0, 0, GetTickCount(), screen};
  if (hit == HTCLIENT) {
    POINT o = ClientOriginOnScreen(target);
    m.wParam = KeyFlags();
    // The WORD casts keep negative offsets as 16-bit two's complement: -5 becomes 0xFFFB, and the
    // receiver must sign-extend it.
    m.lParam = MAKELPARAM(static_cast<WORD>(screen.x - o.x), static_cast<WORD>(screen.y - o.y));
  } else {
    // Client and non-client mouse messages run in the same order, so a fixed shift converts them:
    // WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. These carry the hit code and
    // screen coordinates instead of key flags and client ones.
    m.message = clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  }
  // Posted rather than sent, so that message loops see it first; TrackMenu depends on this to
  // intercept clicks.
  Post(GetCurrentThreadId(), m);
}

// Several rows may share a virtual key: the two Shift keys differ in scan code, the two Ctrl keys
// only in `extended`.
struct KeyName {
  SDL_Keycode sym;
  int vk;
  int scan;   // the PC keyboard's set-1 scan code Windows puts in the key data
  bool extended;
};

// Row order matters to SymOfVirtualKey, which takes the first match: VK_RETURN must give the main
// Enter key, not the keypad's.
const KeyName kKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE, 0x01, false},  {SDLK_RETURN, VK_RETURN, 0x1C, false},
    {SDLK_KP_ENTER, VK_RETURN, 0x1C, true}, {SDLK_SPACE, VK_SPACE, 0x39, false},
    {SDLK_TAB, VK_TAB, 0x0F, false},        {SDLK_BACKSPACE, VK_BACK, 0x0E, false},
    {SDLK_LEFT, VK_LEFT, 0x4B, true},       {SDLK_RIGHT, VK_RIGHT, 0x4D, true},
    {SDLK_UP, VK_UP, 0x48, true},           {SDLK_DOWN, VK_DOWN, 0x50, true},
    {SDLK_PAGEUP, VK_PRIOR, 0x49, true},    {SDLK_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDLK_HOME, VK_HOME, 0x47, true},       {SDLK_END, VK_END, 0x4F, true},
    {SDLK_INSERT, VK_INSERT, 0x52, true},   {SDLK_DELETE, VK_DELETE, 0x53, true},
    {SDLK_LSHIFT, VK_SHIFT, 0x2A, false},   {SDLK_RSHIFT, VK_SHIFT, 0x36, false},
    {SDLK_LCTRL, VK_CONTROL, 0x1D, false},  {SDLK_RCTRL, VK_CONTROL, 0x1D, true},
    {SDLK_LALT, VK_MENU, 0x38, false},      {SDLK_RALT, VK_MENU, 0x38, true},
    {SDLK_PAUSE, VK_PAUSE, 0x45, false},
};

// Set-1 scan codes of the letter and digit keys, in the order A..Z and 0..9.
const BYTE kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                               0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by digit value, so 0 comes first although its key sits after 9.
const BYTE kDigitScans[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// On false, `vk` and `scan` are left unset and must not be read. SDLK_c, for example, gives 'C'
// and the third letter scan, 0x2E.
bool VirtualKeyOf(SDL_Keycode sym, int& vk, int& scan, bool& extended) {
  extended = false;
  for (const KeyName& k : kKeys) {
    if (k.sym == sym) {
      vk = k.vk;
      scan = k.scan;
      extended = k.extended;
      return true;
    }
  }
  if (sym >= SDLK_a && sym <= SDLK_z) {
    vk = 'A' + (sym - SDLK_a);
    scan = kLetterScans[sym - SDLK_a];
    return true;
  }
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    vk = '0' + (sym - SDLK_0);
    scan = kDigitScans[sym - SDLK_0];
    return true;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    vk = VK_F1 + (sym - SDLK_F1);
    // F1 to F10 have consecutive scan codes from 0x3B to 0x44; F11 and F12 sit apart at 0x57 and
    // 0x58.
    scan = sym <= SDLK_F10 ? 0x3B + (sym - SDLK_F1) : 0x57 + (sym - SDLK_F11);
    return true;
  }
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    vk = VK_NUMPAD0 + 1 + (sym - SDLK_KP_1);
    scan = 0;
    return true;
  }
  return false;
}

// Reverse lookup for InjectKey. A key not covered gives SDLK_UNKNOWN, which KeyInput later drops.
SDL_Keycode SymOfVirtualKey(int vk) {
  for (const KeyName& k : kKeys) {
    if (k.vk == vk) return k.sym;
  }
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return SDLK_F1 + (vk - VK_F1);
  return SDLK_UNKNOWN;
}

// The key state is updated even when no window can take the message, so GetKeyState stays right
// while a disabled window has the focus.
void KeyInput(const SDL_KeyboardEvent& e) {
  int vk, scan;
  bool extended;
  if (!VirtualKeyOf(e.keysym.sym, vk, scan, extended)) return;
  bool down = e.type == SDL_KEYDOWN;
  // Has to be read before the next line overwrites the state.
  bool wasDown = (g_keys[vk] & 0x80) != 0;
  // Successive presses and releases from 0 give 0x81, 0x01, 0x80, 0x00: the toggle bit survives
  // the release.
  g_keys[vk] = down ? static_cast<BYTE>(0x80 | ((g_keys[vk] ^ 1) & 1)) : static_cast<BYTE>(g_keys[vk] & 1);
  // The modifier state covers injected keys, which set Alt there without pressing VK_MENU.
  bool alt = (e.keysym.mod & KMOD_ALT) != 0 || (g_keys[VK_MENU] & 0x80);
  Window* target = FocusSlot();
  if (!target) target = ActiveSlot();
  if (!target || !TopLevelOf(target)->enabled) return;
  // The key data of WM_KEYDOWN: repeat count 1, scan code from bit 16, extended bit 24, Alt bit
  // 29. Pressing the right arrow gives 0x014D0001, and its release, with bits 30 and 31 added,
  // 0xC14D0001.
  DWORD data = 1u | (static_cast<DWORD>(scan & 0xFF) << 16) | (extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0);
  if (down && (wasDown || e.repeat)) data |= 1u << 30;
  if (!down) data |= (1u << 30) | (1u << 31);
  UINT message = down ? WM_KEYDOWN : WM_KEYUP;
  // F10 (VK_F1 + 9) counts as a system key even without Alt, as on Windows.
  if (alt || vk == VK_MENU || vk == VK_F1 + 9) message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  POINT pt;
  GetCursorPos(&pt);
  Post(GetCurrentThreadId(), MSG{target->Handle(), message, static_cast<WPARAM>(vk), static_cast<LPARAM>(data), GetTickCount(), pt});
}

void WindowEvent(const SDL_WindowEvent& e) {
  Window* top = FindBySdlId(e.windowID);
  if (!top) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Takes the same route as the Close entry of the system menu, so the window can handle or
      // refuse both in one place.
      Post(GetCurrentThreadId(), MSG{top->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0, GetTickCount(), POINT{0, 0}});
      break;
    case SDL_WINDOWEVENT_EXPOSED: {
      // The store still holds the picture, but the window repaints too, as on Windows.
      {
        std::lock_guard<std::recursive_mutex> hold(top->backing->lock);
        top->backing->dirty = RECT{0, 0, top->backing->width, top->backing->height};
      }
      InvalidateRect(top->Handle(), nullptr, FALSE);
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      // During our own drag SetWindowPos already keeps the rectangle; late reports from the
      // display would pull it back. Otherwise only the position is taken over and the size kept.
      if (!g_drag.top) {
        std::lock_guard<std::recursive_mutex> hold(TreeLock());
        int w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
        top->rect = RECT{e.data1, e.data2, e.data1 + w, e.data2 + h};
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Among our own windows, our activation decides (the display's focus events come late and
      // in any order); the display's focus matters when it comes back from another program.
      g_focusLost = false;
      if (ActiveSlot()) break;
      if (top->enabled) {
        // When the owner of a modal dialog gets the focus, the branch below activates the dialog
        // instead.
        SetActive(top);
      } else if (Window* popup = EnabledOwnedPopup(top)) {
        SetActiveWindow(popup->Handle());
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Only a loss that no gain of another of our windows follows means the program lost it.
      if (ActiveSlot() == top) {
        // Only noted here; TranslateOneSdlEvent drops the activation if no focus gain clears this
        // in time.
        g_focusLost = true;
        g_focusLostAt = GetTickCount();
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // The flag filters repeated events, so each real change sends one WM_SIZE.
      if (!top->minimized) {
        top->minimized = true;
        SendMessage(top->Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (top->minimized) {
        top->minimized = false;
        SendMessage(top->Handle(), WM_SIZE, SIZE_RESTORED, 0);
        InvalidateRect(top->Handle(), nullptr, TRUE);
      }
      break;
    default:
      break;
  }
}

void Handle(const SDL_Event& e) {
  // Carries no input; fetching it has already ended the wait.
  if (e.type == WakeEventType()) return;
  if (g_refreshCursorEvent && e.type == g_refreshCursorEvent) {
    RefreshCursor();
    return;
  }
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Window* top = FindBySdlId(e.motion.windowID);
      POINT p{e.motion.x, e.motion.y};
      // SDL reports positions relative to its window, while MouseInput works in screen
      // coordinates: 15 in a window whose left edge is 200 becomes 215.
      if (top) p = POINT{top->rect.left + p.x, top->rect.top + p.y};
      MouseInput(top, p, WM_MOUSEMOVE);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int vk = e.button.button == SDL_BUTTON_LEFT ? VK_LBUTTON : e.button.button == SDL_BUTTON_RIGHT ? VK_RBUTTON : VK_MBUTTON;
      UINT base = vk == VK_LBUTTON ? WM_LBUTTONDOWN : vk == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
      // Must come before MouseInput, which reads it through KeyFlags.
      g_keys[vk] = down ? 0x80 : 0;
      Window* top = FindBySdlId(e.button.windowID);
      POINT p{e.button.x, e.button.y};
      if (top) p = POINT{top->rect.left + p.x, top->rect.top + p.y};
      // Each button's up message is its down message plus one.
      MouseInput(top, p, down ? base : base + 1);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      KeyInput(e.key);
      break;
    case SDL_WINDOWEVENT:
      WindowEvent(e.window);
      break;
    default:
      break;
  }
}

void PushMouseButton(HWND top, int x, int y, int button, bool down) {
  Window* w = Find(top);
  if (!w || !w->sdl) return;
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = w->sdlId;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

}  // namespace

// Returns true when an event was handled, false when none came or there is no video.
bool TranslateOneSdlEvent(bool wait, int timeoutMs) {
  // A focus change between our own windows may report the loss before the gain, hence the 100 ms
  // of grace. The unsigned difference stays correct when the tick count wraps.
  if (g_focusLost && GetTickCount() - g_focusLostAt > 100) {
    g_focusLost = false;
    SetActive(nullptr);
  }
  if (!VideoReady()) {
    // Sleeping the full timeout keeps a waiting caller from spinning without a display.
    if (wait) Sleep(static_cast<DWORD>(timeoutMs));
    return false;
  }
  SDL_Event e;
  int got = wait ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
  if (!got) return false;
  Handle(e);
  return true;
}

void StartCaptionDrag(Window* top, POINT screen) {
  // The start must come from the same source as the moves in MouseInput, or the window would jump
  // by the difference at the first move.
  if (!DummyDriver()) {
    int gx, gy;
    SDL_GetGlobalMouseState(&gx, &gy);
    screen = POINT{gx, gy};
  }
  g_drag.top = top;
  g_drag.start = screen;
  g_drag.origin = POINT{top->rect.left, top->rect.top};
}

// A fresh WM_SETCURSOR for the window under the pointer.
void RefreshCursor() {
  POINT p;
  GetCursorPos(&p);
  Window* target = CaptureSlot();
  LRESULT hit = HTCLIENT;
  // A capturing window decides its own cursor, as in MouseInput.
  if (target) return;
  target = Find(WindowFromPoint(p));
  if (!target) return;
  target = Deepest(TopLevelOf(target), p);
  for (;;) {
    hit = SendMessage(target->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (!Find(target->Handle())) return;
    if (hit != HTTRANSPARENT || !target->parent) break;
    target = target->parent;
  }
  if (!TopLevelOf(target)->enabled) return;
  SendMessage(target->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(target->Handle()),
              MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

// Offers the message to the target window, then to each parent in turn. True means it was consumed
// and must not be dispatched.
bool PreTranslate(MSG* msg) {
  HWND hwnd = msg->hwnd;
  while (Window* w = Find(hwnd)) {
    // Read before the call below, which may destroy the window.
    HWND parent = w->parent ? w->parent->Handle() : nullptr;
    if (w->object && w->object->PreTranslateMessage(msg)) return true;
    if (!parent) break;
    hwnd = parent;
  }
  return false;
}

}  // namespace user

using namespace user;

// Gives the position from the last handled mouse event or SetCursorPos, so it can lag behind the
// real pointer.
BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> hold(g_cursorLock);
  *point = g_cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  SetCursorPoint(POINT{x, y});
  if (!VideoReady()) return TRUE;
  if (IsWindowThread()) {
    if (!DummyDriver()) {
      int gx, gy;
      SDL_GetGlobalMouseState(&gx, &gy);
      if (gx != x || gy != y) SDL_WarpMouseGlobal(x, y);
    }
    // Sends messages directly, so it runs only on the window thread; other threads push an event
    // that makes Handle do it.
    RefreshCursor();
    return TRUE;
  }
  static std::once_flag once;
  std::call_once(once, [] { g_refreshCursorEvent = SDL_RegisterEvents(1); });
  if (!DummyDriver()) SDL_WarpMouseGlobal(x, y);
  SDL_Event e{};
  e.type = g_refreshCursorEvent;
  SDL_PushEvent(&e);
  return TRUE;
}

// A held key sets the sign bit, so callers can test for a negative result: 0x81 in the table
// returns 0x8001.
SHORT GetKeyState(int virtualKey) {
  BYTE k = g_keys[virtualKey & 0xFF];
  return static_cast<SHORT>((k & 0x80 ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int virtualKey) { return static_cast<SHORT>(g_keys[virtualKey & 0xFF] & 0x80 ? 0x8000 : 0); }

BOOL HasDisplay() {
  EnsureVideo();
  return VideoReady();
}

// Only queues the move; GetCursorPos changes once the window thread has handled it.
void InjectMouseMove(HWND top, int x, int y) {
  Window* w = Find(top);
  if (!w || !w->sdl) return;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = w->sdlId;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void InjectMouseButton(HWND top, int x, int y, int button, BOOL down) { PushMouseButton(top, x, y, button, down != 0); }

void InjectClick(HWND top, int x, int y) {
  InjectMouseMove(top, x, y);
  PushMouseButton(top, x, y, SDL_BUTTON_LEFT, true);
  PushMouseButton(top, x, y, SDL_BUTTON_LEFT, false);
}

void InjectKey(HWND top, int virtualKey, BOOL alt) {
  Window* w = Find(top);
  if (!w || !w->sdl) return;
  SDL_Keycode sym = SymOfVirtualKey(virtualKey);
  SDL_Event e{};
  e.key.windowID = w->sdlId;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  // The same event is reused, changed from press to release, so both carry the same Alt state.
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void InjectCloseRequest(HWND top) {
  Window* w = Find(top);
  if (!w || !w->sdl) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = w->sdlId;
  SDL_PushEvent(&e);
}

// As on Windows, a result above 32 means success. A null verb counts as "open".
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show) {
  (void)hwnd;
  (void)parameters;
  (void)folder;
  (void)show;
  auto refused = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(5));   // SE_ERR_ACCESSDENIED
  if (!file || (verb && std::strcmp(verb, "open") != 0)) return refused;
  // Only a web address goes out, and only as one: no spaces or control characters that a
  // browser launcher could read as more than the address.
  bool web = std::strncmp(file, "http://", 7) == 0 || std::strncmp(file, "https://", 8) == 0;
  for (const char* c = file; *c && web; ++c) {
    // Also refuses bytes from 0x80 up, so an address with Shift_JIS text must be percent-encoded
    // first. The cast matters because such bytes are negative where char is signed.
    if (static_cast<unsigned char>(*c) <= ' ' || static_cast<unsigned char>(*c) >= 0x7F) web = false;
  }
  if (!web) return refused;
  EnsureVideo();
  if (SDL_OpenURL(file) != 0) return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(31));   // SE_ERR_NOASSOC
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}
