// Inside the window layer: the window records behind HWND, the backing stores, menus, queues and
// the pieces the USER files share. Not for use outside platform/user.
#pragma once

#include "platform/gdi/target.h"
#include "platform/user/afxwin.h"
#include "platform/user/winuser.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

namespace user {

// The picture of one top-level window: a 24-bit DIB section as large as the window, with the
// rectangle that changed since the window thread last presented it. A DC made over an earlier
// store keeps that bitmap alive until the DC is gone.
struct Backing {
  std::recursive_mutex lock;
  HBITMAP dib = nullptr;
  BYTE* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  RECT dirty{0, 0, 0, 0};
  ~Backing();
};

enum class Kind { Plain, Static, Button, Dialog, Menu };

struct Window {
  Kind kind = Kind::Plain;
  DWORD style = 0, exStyle = 0;
  int id = 0;
  std::string text;
  Window* parent = nullptr;            // children only
  Window* owner = nullptr;             // top-level windows: the window they belong to
  std::vector<Window*> children;       // top of the z-order first
  RECT rect{0, 0, 0, 0};               // screen (top-level) or parent client coordinates (child)
  bool visible = false, enabled = true, minimized = false;
  DWORD thread = 0;
  CWnd* object = nullptr;              // the MFC object attached, if any
  CWnd* wrapper = nullptr;             // temporary object made by FromHandle, deleted with the window
  RECT update{0, 0, 0, 0};
  bool erase = false;
  HFONT font = nullptr;
  HICON iconBig = nullptr, iconSmall = nullptr, image = nullptr;
  int check = 0;                       // check boxes
  bool pressed = false, tracking = false;   // buttons held down with the mouse
  bool active = false;                 // top-level: caption drawn active
  bool destroying = false;
  HMENU systemMenu = nullptr;
  // Top-level windows.
  SDL_Window* sdl = nullptr;
  unsigned sdlId = 0;
  std::shared_ptr<Backing> backing;
  bool ncDirty = false;

  HWND Handle() { return reinterpret_cast<HWND>(this); }
  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

// Every window and its fields are guarded by this lock (re-entrant). Handlers are never called
// while it is held by the caller's frame.
std::recursive_mutex& TreeLock();
// The live window behind a handle, or null.
Window* Find(HWND hwnd);
Window* TopLevelOf(Window* w);
std::vector<Window*> TopLevels();   // front first
// Width of the frame and height of the caption of a top-level window.
int FrameWidth(const Window* w);
int CaptionHeight(const Window* w);
// Client area in the top-level window's coordinates (the backing store's), and the part of it
// that the window's ancestors leave visible.
RECT ClientInTop(Window* w);
RECT VisibleClientInTop(Window* w);
POINT ClientOriginOnScreen(Window* w);

HWND CreateWindowFor(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y, int width, int height,
                     HWND parent, UINT id, CWnd* object);
Window* FindBySdlId(unsigned id);
Window*& FocusSlot();
Window*& ActiveSlot();
Window*& CaptureSlot();
RECT ScreenBounds();
RECT WorkArea();
void SetScreenOverride(const RECT* screen, const RECT* work);
void KillTimersOf(HWND hwnd);
unsigned WakeEventType();

// Thread ids: a new one, and giving one to the calling thread before it asks for its own.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);

bool IsWindowThread();
DWORD WindowThreadId();
void EnsureVideo();
bool VideoReady();
// Wakes the window thread's event loop.
void Wake();

// Queues.
void Post(DWORD thread, const MSG& msg);
LRESULT CallWindow(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
// The message the calling thread is handling right now (for CWnd::Default).
const MSG* CurrentMessage();

// The window thread's event translation (events.cpp).
// Handles one SDL event (waiting up to timeoutMs for it when `wait`); answers whether there was one.
bool TranslateOneSdlEvent(bool wait, int timeoutMs);
// Offers the message to PreTranslateMessage of its window and the window's parents.
bool PreTranslate(MSG* msg);
bool& ClosePressed();
// The calling thread's PreTranslateMessage (its CWinThread's, or the window walk).
bool ThreadPreTranslate(MSG* msg);
HWND FirstTabStopOf(HWND dialog);
LRESULT MenuProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
// The caption's close box and system-menu icon, in window coordinates (empty when absent).
RECT CloseBoxRect(const Window* w);
RECT SystemIconRect(const Window* w);
void PresentAll();
void RepaintNonClient(Window* w);
void StartCaptionDrag(Window* top, POINT screen);
void SetActive(Window* top);
void RefreshCursor();

// Drawn parts (controls.cpp).
void PaintControl(Window* w, HDC dc);
LRESULT ControlProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
void DrawFrameAndCaption(Window* w, HDC dc);
HFONT DefaultGuiFont();

// Menus (menu.cpp).
struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
};
struct Menu {
  std::vector<MenuItem> items;
};
Menu* FindMenu(HMENU menu);
HMENU NewMenu();
void DeleteMenu(HMENU menu);
// Modal tracking at a screen point; answers the chosen id or 0.
UINT_PTR TrackMenu(Menu* menu, POINT screen, Window* owner);
void OpenSystemMenu(Window* top, POINT screen);

// Cursors (cursor.cpp).
void ApplyCursorOnWindowThread();
struct IconImage {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> argb;   // top-down 0xAARRGGBB; alpha 0 is transparent
};
// One image of an .ico or .cur file: the entry whose width is `wanted` (else the first), a DIB
// of 1, 4, 8, 24 or 32 bits with its AND mask. Every size is checked against the data.
bool ParseIconFile(const BYTE* data, size_t size, int wanted, IconImage& out);

// Dialog templates (dialog.cpp): creates the dialog window and its controls.
HWND CreateDialogFromTemplate(UINT templateId, HWND parent, CWnd* object);
HWND CreateDialogFromText(const char* text, size_t size, HWND parent, CWnd* object);

// Focus of the program as a whole changed (mute or unmute the sound).
void ProgramFocusChanged(bool focused);

}  // namespace user
