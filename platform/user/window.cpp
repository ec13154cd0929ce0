// Window records: creation and destruction, the tree, geometry, showing, repainting, window DCs
// over the backing stores, presenting them to the SDL windows, focus, capture and the screen.
#include "platform/user/inject.h"
#include "platform/user/user_internal.h"

#include "platform/base/codepage.h"
#include "platform/base/kernel.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace user {
namespace {

// Keeps the program's windows as records in a tree and gives each top-level record a picture in
// memory plus an SDL window that shows it. Drawing through a DC lands in the top-level window's
// picture, widens its dirty rectangle and wakes the event loop; PresentAll then copies that
// rectangle to the SDL surface. Repainting is tracked apart from this: invalidation grows one
// update rectangle per window, which UpdateWindow turns into WM_PAINT and BeginPaint takes and
// clears. A handle is the record's address and is good just while this set holds it, so handles go
// through Find, and again where a handler may have destroyed the window.
std::set<Window*> g_live;
// The order matters: hit testing and the choice of the next active window walk it forwards, and
// the desktop picture walks it backwards so that the front window is drawn last.
std::vector<Window*> g_tops;   // front first
// Zero until EnsureVideo first runs; the thread that makes that call becomes the window thread for
// good.
std::atomic<DWORD> g_windowThread{0};
std::atomic<bool> g_videoReady{false};
// Set on the first attempt, whatever its outcome, so a start that failed is not tried again.
bool g_videoTried = false;
Uint32 g_wakeEvent = 0;
Window* g_focus = nullptr;
Window* g_active = nullptr;
Window* g_capture = nullptr;
bool g_displayOverridden = false;
RECT g_screenOverride{0, 0, 0, 0};
RECT g_workOverride{0, 0, 0, 0};
// Only the address is used, as the desktop's handle. It is not in g_live, so Find answers null for
// it.
char g_desktopTag;
std::mutex g_desktopDcsLock;
// Each desktop DC with the bitmap selected into it, so that ReleaseDC can free both.
std::vector<std::pair<HDC, HBITMAP>> g_desktopDcs;

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap:
// {0,0,10,10} and {10,0,20,10} give left 10 and right 10, which is turned into all zeros. Callers
// can rely on that one form of empty.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) r = RECT{0, 0, 0, 0};
  return r;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The bounding box of both. An empty side is left out, as its zeros would otherwise pull the box
// to the origin: {0,0,0,0} with {50,60,70,80} must stay {50,60,70,80}.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The bounding box of what `old` still covers outside `now`.
RECT Uncovered(const RECT& old, const RECT& now) {
  RECT overlap = Intersect(old, now);
  if (Empty(overlap)) return old;
  // `now` spans the full width, so what is left lies above it, below it or both. With old
  // {0,0,100,100} and now {0,0,100,40} nothing is left above, r is still empty, its top moves to
  // 40 and the result is {0,40,100,100}. With now {0,40,100,60} both strips remain and their box
  // is all of `old`.
  if (now.left <= old.left && now.right >= old.right) {
    RECT r{old.left, old.top, old.right, old.top};
    if (now.top > old.top) r.bottom = now.top;
    if (now.bottom < old.bottom) {
      if (Empty(r)) r.top = now.bottom;
      r.bottom = old.bottom;
    }
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
  }
  // The same sideways: old {0,0,100,100} and now {30,0,100,100} leave {0,0,30,100}.
  if (now.top <= old.top && now.bottom >= old.bottom) {
    RECT r{old.left, old.top, old.left, old.bottom};
    if (now.left > old.left) r.right = now.left;
    if (now.right < old.right) {
      if (Empty(r)) r.left = now.right;
      r.right = old.right;
    }
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
  }
  // `now` covers a corner, a notch or a hole. The rest still reaches all four edges, so its
  // bounding box is `old` itself.
  return old;
}

// Replaces the bitmap inside an existing store, so whoever shares the Backing sees the new one.
// For a store already in use the caller must hold its lock, since bits, size and stride change one
// after another.
void MakeBacking(Backing& b, int width, int height) {
  // A window may have no width or height, but its store still gets at least one pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height makes the DIB bottom-up: the row y pixels from the top is stored at index
  // height - 1 - y. The copies below and in PresentAll count on it.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // On failure the store keeps its former bitmap and sizes. A new store is left with a null dib,
  // which CreateWindowFor tests for.
  if (!dib) return;
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 + 3)
  // & ~3 = 16, while a width of 4 stays at 12.
  int stride = (width * 3 + 3) & ~3;
  // Keep what was there: a larger window starts with its old picture in the corner.
  if (b.bits) {
    int rows = std::min(height, b.height), bytes = std::min(width, b.width) * 3;
    for (int y = 0; y < rows; ++y) {
      // Each side counts from its own height, so the pictures line up at the top: growing from 100
      // to 150 rows moves the top row from index 99 to index 149.
      std::memcpy(static_cast<BYTE*>(bits) + (height - 1 - y) * stride, b.bits + (b.height - 1 - y) * b.stride, bytes);
    }
  }
  // After the copy, because b.bits points into the bitmap being deleted.
  if (b.dib) DeleteObject(b.dib);
  b.dib = dib;
  b.bits = static_cast<BYTE*>(bits);
  b.width = width;
  b.height = height;
  b.stride = stride;
  b.dirty = RECT{0, 0, width, height};
}

// Draws into a top-level window's store and tells the window thread what changed.
class StoreTarget : public DcTarget {
 public:
  // Sharing the store keeps the Backing object alive for as long as the DC has this target, even
  // when the window is destroyed first.
  explicit StoreTarget(std::shared_ptr<Backing> backing) : m_backing(std::move(backing)) {}
  void Lock() override { m_backing->lock.lock(); }
  void Unlock() override { m_backing->lock.unlock(); }
  // The rectangle is in store coordinates and is cut to the store, so that PresentAll never reads
  // outside the bits. The lock is re-entrant and may already be held through Lock().
  void Touched(const RECT& rect) override {
    {
      std::lock_guard<std::recursive_mutex> hold(m_backing->lock);
      RECT r = Intersect(rect, RECT{0, 0, m_backing->width, m_backing->height});
      m_backing->dirty = Union(m_backing->dirty, r);
    }
    Wake();
  }

 private:
  std::shared_ptr<Backing> m_backing;
};

// A null name or a class given as an atom is a plain window, and so is any name not listed. The
// comparison ignores case, so "Button" and "BUTTON" are the same class.
Kind KindOfClass(LPCSTR className) {
  if (!className || IS_INTRESOURCE(className)) return Kind::Plain;
  std::string name(className);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes from 0x80 up have where char is signed.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "STATIC") return Kind::Static;
  if (name == "BUTTON") return Kind::Button;
  if (name == "#32770") return Kind::Dialog;
  if (name == "#32768") return Kind::Menu;
  return Kind::Plain;
}

// Every SDL window starts hidden, for ShowWindow to reveal, and without a system border, since
// frame and caption are part of the store's picture.
Uint32 SdlFlags(const Window* w) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (w->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // The first match wins: a menu is a popup even if it also has the tool window style, and an
  // owned window stays off the taskbar unless it asks for it with WS_EX_APPWINDOW.
  if (w->kind == Kind::Menu) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
  else if (w->exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR;
  else if (w->owner && !(w->exStyle & WS_EX_APPWINDOW)) flags |= SDL_WINDOW_SKIP_TASKBAR;
  return flags;
}

// The caller holds the tree's lock. `rect` is in the window's client coordinates, and null means
// the whole client area. A hidden window gathers nothing; ShowWindow invalidates it when it
// appears.
void InvalidateLocked(Window* w, const RECT* rect, bool erase) {
  if (!w || !w->visible) return;
  RECT client = ClientInTop(w);
  RECT area{0, 0, client.right - client.left, client.bottom - client.top};
  RECT r = rect ? Intersect(*rect, area) : area;
  if (Empty(r)) return;
  w->update = Union(w->update, r);
  // Once one request asks for erasing, later ones without it do not take that back; BeginPaint or
  // a complete validation clears it.
  w->erase = w->erase || erase;
  // A child paints over its parent's picture, so it repaints where the parent does.
  for (Window* c : w->children) {
    // Child rectangles are in this window's client coordinates, so the overlap must be moved to
    // the child's own origin: {10,10,60,60} meets a child at {40,40,100,80} in {40,40,60,60},
    // which the child receives as {0,0,20,20}.
    RECT cr = Intersect(r, c->rect);
    if (Empty(cr)) continue;
    RECT local{cr.left - c->rect.left, cr.top - c->rect.top, cr.right - c->rect.left, cr.bottom - c->rect.top};
    InvalidateLocked(c, &local, erase);
  }
}

// Walks up from the window holding the capture, so hiding, disabling or destroying a parent also
// frees a capture held by a descendant. No WM_CAPTURECHANGED is sent on this path.
void ReleaseCaptureIfIn(Window* w) {
  for (Window* c = g_capture; c; c = c->parent) {
    if (c == w) {
      g_capture = nullptr;
      return;
    }
  }
}

// SDL is given at least one pixel each way, while the record keeps its true size, which may be
// zero.
void ApplySdlGeometry(Window* w) {
  if (!w->sdl) return;
  SDL_SetWindowPosition(w->sdl, w->rect.left, w->rect.top);
  SDL_SetWindowSize(w->sdl, std::max<int>(1, w->rect.right - w->rect.left), std::max<int>(1, w->rect.bottom - w->rect.top));
}

// The window that becomes active when the active one goes: its owner, else the frontmost other
// shown window of ours that takes activation.
Window* NextActive(Window* leaving) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  // The owner is looked up in g_live before it is read, so a pointer to a window already gone is
  // not followed.
  if (leaving->owner && g_live.count(leaving->owner) && leaving->owner->visible) return leaving->owner;
  for (Window* t : g_tops) {
    // Menus, tool windows and windows marked as not activating are passed over, as are disabled
    // ones. With no candidate left the answer is null and the program has no active window.
    if (t != leaving && t->visible && t->enabled && t->kind != Kind::Menu &&
        !(t->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE))) {
      return t;
    }
  }
  return nullptr;
}

}  // namespace

// The store's bitmap is freed with its window, never here: the last holder may be a DC that the
// GDI is freeing at this moment, and the GDI is not to be called back from inside itself.
Backing::~Backing() = default;

// Made on first use, so it is ready even for a caller that runs during static initialisation.
std::recursive_mutex& TreeLock() {
  static std::recursive_mutex lock;
  return lock;
}

// The address is compared with the live set and not read, so a stale or made-up handle gives null.
// The lock is let go on return: the result stays good only until the window is destroyed.
Window* Find(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = reinterpret_cast<Window*>(hwnd);
  return g_live.count(w) ? w : nullptr;
}

Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// Answers a copy, so callers can run handlers that reorder, create or destroy windows while they
// loop.
std::vector<Window*> TopLevels() {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  return g_tops;
}

int FrameWidth(const Window* w) {
  if (w->IsChild()) return 0;
  // WS_CAPTION includes the WS_DLGFRAME bit, so a window with a caption also gets the three-pixel
  // frame.
  if ((w->style & WS_DLGFRAME) || (w->style & DS_MODALFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) return 3;
  if (w->style & WS_BORDER) return 1;
  return 0;
}

int CaptionHeight(const Window* w) {
  if (w->IsChild()) return 0;
  // WS_CAPTION is two bits, hence the comparison: WS_BORDER alone sets one of them and gives no
  // caption.
  return (w->style & WS_CAPTION) == WS_CAPTION ? 18 : 0;
}

// A top-level window loses its frame and caption; a child adds its rectangle to its parent's
// client area, up the whole chain. A captioned window of 300 by 200 has frame 3 and caption 18, so
// its client area is {3,21,297,197}, and a child at {10,10,60,30} lies at {13,31,63,51}. The lower
// bounds keep a window smaller than its frame from getting a negative client size.
RECT ClientInTop(Window* w) {
  if (!w->parent) {
    int f = FrameWidth(w), c = CaptionHeight(w);
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    return RECT{f, f + c, std::max(f, width - f), std::max(f + c, height - f)};
  }
  RECT p = ClientInTop(w->parent);
  return RECT{p.left + w->rect.left, p.top + w->rect.top, p.left + w->rect.right, p.top + w->rect.bottom};
}

// Cuts by each ancestor, not by siblings lying on top. A child scrolled wholly out of its parent
// gives an empty rectangle.
RECT VisibleClientInTop(Window* w) {
  RECT r = ClientInTop(w);
  for (Window* p = w->parent; p; p = p->parent) r = Intersect(r, ClientInTop(p));
  return r;
}

POINT ClientOriginOnScreen(Window* w) {
  Window* top = TopLevelOf(w);
  RECT c = ClientInTop(w);
  return POINT{top->rect.left + c.left, top->rect.top + c.top};
}

// Zero is tested as well, so that before EnsureVideo has run no thread counts as the window
// thread.
bool IsWindowThread() { return g_windowThread.load() != 0 && g_windowThread.load() == GetCurrentThreadId(); }
DWORD WindowThreadId() { return g_windowThread.load(); }
bool VideoReady() { return g_videoReady.load(); }

// Must first be called on the thread that is to own the windows, as that thread is recorded even
// if no display is found. Later calls return at once; VideoReady tells whether it worked.
void EnsureVideo() {
  if (g_videoTried) return;
  g_videoTried = true;
  g_windowThread = GetCurrentThreadId();
  // Hints go before the video start so that SDL sees them there. They leave the process's signal
  // handlers alone, leave the compositor running, and pass on the click that brings a window to
  // the front instead of swallowing it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Neither an X display nor a Wayland one, and no driver asked for: there is no display, and SDL's
  // own probing (which prints its complaints) is not started at all.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // A driver variable that is set but empty counts as not asked for.
  if (!(asked && *asked) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
  g_wakeEvent = SDL_RegisterEvents(1);
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  bool fallback = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // The offscreen and dummy drivers start without any display. Landing on one unasked counts as
  // having no display; naming it in SDL_VIDEODRIVER makes it a valid choice, so windows can then
  // be created.
  if (fallback && !(wanted && std::strcmp(wanted, driver) == 0)) return;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0) SetScreenSize(bounds.w, bounds.h);
  // Set last: Wake tests this flag before it reads g_wakeEvent, so other threads do not use the
  // event type before it is registered.
  g_videoReady = true;
}

// May be called from any thread, as SDL_PushEvent allows that. Without a display there is no loop
// to wake and the call does nothing.
void Wake() {
  if (!g_videoReady.load() || g_wakeEvent == 0) return;
  SDL_Event e{};
  e.type = g_wakeEvent;
  SDL_PushEvent(&e);
}

Uint32 WakeEventType() { return g_wakeEvent; }

// Children have no SDL window, so the top-level list is enough. An event for a window already gone
// finds nothing.
Window* FindBySdlId(unsigned id) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  for (Window* w : g_tops) {
    if (w->sdlId == id) return w;
  }
  return nullptr;
}

// These hand out the variables themselves. Assigning through them sends no messages; SetFocus,
// SetActive and SetCapture do.
Window*& FocusSlot() { return g_focus; }
Window*& ActiveSlot() { return g_active; }
Window*& CaptureSlot() { return g_capture; }

// Answers null without a display, off the window thread, or for a child whose parent is not live.
// The record joins g_live before its SDL window exists and joins g_tops only when that has worked,
// so list walkers such as PresentAll meet complete windows.
HWND CreateWindowFor(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y, int width, int height,
                     HWND parent, UINT id, CWnd* object) {
  EnsureVideo();
  if (!g_videoReady.load() || !IsWindowThread()) return nullptr;
  Window* parentWindow = Find(parent);
  if ((style & WS_CHILD) && !parentWindow) return nullptr;
  auto* w = new Window;
  w->kind = KindOfClass(className);
  // Visibility lives in its own field, so the bit is kept out of the stored style and
  // GetWindowLong puts it back. The original argument still decides below whether the window is
  // shown.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->id = static_cast<int>(id);
  w->text = text ? text : "";
  w->thread = GetCurrentThreadId();
  w->enabled = !(style & WS_DISABLED);
  w->object = object;
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (object) object->m_hWnd = w->Handle();
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    if (style & WS_CHILD) {
      w->parent = parentWindow;
      // A new child goes behind its siblings, whereas a new top-level window goes to the front of
      // g_tops.
      parentWindow->children.push_back(w);
    } else {
      // An owner is a top-level window: when a child is passed as the parent, the window
      // containing it becomes the owner. With no parent the owner is null.
      w->owner = TopLevelOf(parentWindow);
      w->backing = std::make_shared<Backing>();
      MakeBacking(*w->backing, width, height);
    }
    g_live.insert(w);
  }
  if (!w->parent) {
    // The record keeps the text in code page 932; SDL wants UTF-8. Text that cannot be converted
    // gives an empty SDL title.
    std::string title = Cp932ToUtf8(w->text).value_or("");
    w->sdl = SDL_CreateWindow(title.c_str(), x, y, std::max(width, 1), std::max(height, 1), SdlFlags(w));
    if (!w->sdl || !w->backing->dib) {
      if (w->sdl) SDL_DestroyWindow(w->sdl);
      std::lock_guard<std::recursive_mutex> hold(TreeLock());
      g_live.erase(w);
      if (object) object->m_hWnd = nullptr;
      delete w;
      return nullptr;
    }
    w->sdlId = SDL_GetWindowID(w->sdl);
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    g_tops.insert(g_tops.begin(), w);
  }
  if (w->style & WS_SYSMENU) w->systemMenu = nullptr;   // made on first GetSystemMenu
  // Last, because showing needs the SDL window and calls handlers, which must find the window
  // complete and the object's handle set.
  if (style & WS_VISIBLE) ShowWindow(w->Handle(), (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  return w->Handle();
}

// Null for `screen` returns to the real display; null for `work` makes the whole overridden screen
// the work area. The resulting size is passed to SetScreenSize in both cases.
void SetScreenOverride(const RECT* screen, const RECT* work) {
  g_displayOverridden = screen != nullptr;
  if (screen) {
    g_screenOverride = *screen;
    g_workOverride = work ? *work : *screen;
  }
  RECT s = ScreenBounds();
  SetScreenSize(s.right - s.left, s.bottom - s.top);
}

// SDL gives position and size, a RECT needs edges: x 1920 with width 1280 becomes left 1920, right
// 3200. Without a display the answer is 1024 by 768.
RECT ScreenBounds() {
  if (g_displayOverridden) return g_screenOverride;
  SDL_Rect b{0, 0, 1024, 768};
  if (g_videoReady.load()) SDL_GetDisplayBounds(0, &b);
  return RECT{b.x, b.y, b.x + b.w, b.y + b.h};
}

RECT WorkArea() {
  if (g_displayOverridden) return g_workOverride;
  SDL_Rect b{0, 0, 1024, 768};
  // Usable bounds leave out the space of panels and taskbars; if SDL cannot tell, the full display
  // is used.
  if (g_videoReady.load() && SDL_GetDisplayUsableBounds(0, &b) != 0) SDL_GetDisplayBounds(0, &b);
  return RECT{b.x, b.y, b.x + b.w, b.y + b.h};
}

// Copies only what changed. The dirty rectangle is read and cleared under the store's lock, so
// drawing done by another thread meanwhile waits and is collected by the next pass.
void PresentAll() {
  for (Window* w : TopLevels()) {
    if (!w->visible || !w->sdl) continue;
    // Before the dirty rectangle is read, so that whatever this draws goes out in the same pass.
    if (w->ncDirty) RepaintNonClient(w);
    std::lock_guard<std::recursive_mutex> hold(w->backing->lock);
    Backing& b = *w->backing;
    SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
    // The dirty rectangle has not been cleared yet, so a later pass tries again.
    if (!s) continue;
    // Cut to both the store and the surface, as the two sizes need not agree at every moment.
    RECT r = Intersect(b.dirty, RECT{0, 0, std::min(b.width, s->w), std::min(b.height, s->h)});
    b.dirty = RECT{0, 0, 0, 0};
    if (Empty(r)) continue;
    SDL_LockSurface(s);
    // For the common 32-bit layout the pixel is put together directly, sparing a call of
    // SDL_MapRGB per pixel. The store holds blue, green, red, so the bytes 0x10, 0x20, 0x30 become
    // 0x302010.
    bool xrgb = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000 && s->format->Gmask == 0xFF00 &&
                s->format->Bmask == 0xFF;
    for (int y = r.top; y < r.bottom; ++y) {
      // The store runs bottom-up and the surface top-down, so the source row is counted from the
      // end.
      const BYTE* src = b.bits + (b.height - 1 - y) * b.stride + r.left * 3;
      BYTE* row = static_cast<BYTE*>(s->pixels) + y * s->pitch;
      for (int x = r.left; x < r.right; ++x, src += 3) {
        Uint32 p = xrgb ? (Uint32(src[2]) << 16 | Uint32(src[1]) << 8 | src[0]) : SDL_MapRGB(s->format, src[2], src[1], src[0]);
        switch (s->format->BytesPerPixel) {
          case 4: reinterpret_cast<Uint32*>(row)[x] = p; break;
          case 2: reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(p); break;
          case 3: std::memcpy(row + x * 3, &p, 3); break;
          default: row[x] = static_cast<Uint8>(p); break;
        }
      }
    }
    SDL_UnlockSurface(s);
    SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateWindowSurfaceRects(w->sdl, &sr, 1);
  }
}

void DestroyTree(Window* w);

}  // namespace user

using namespace user;

// ---- Creation and destruction -----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR text, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU idOrMenu, HINSTANCE instance, LPVOID param) {
  (void)instance;
  (void)param;
  // The menu argument is read as the control's id, as Windows does for child windows. No MFC
  // object is attached.
  return CreateWindowFor(exStyle, className, text, style, x, y, width, height, parent,
                         static_cast<UINT>(reinterpret_cast<UINT_PTR>(idOrMenu)), nullptr);
}

namespace user {

// WM_DESTROY reaches a parent before its children and WM_NCDESTROY after they are gone. During
// both the window is still in g_live, so handlers can use its handle. Only then is it unlinked,
// its resources freed and the record deleted.
void DestroyTree(Window* w) {
  // Makes DestroyWindow refuse a second call from within one of the handlers.
  w->destroying = true;
  CallWindow(w, WM_DESTROY, 0, 0);
  std::vector<Window*> children;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    // A copy, because each child removes itself from this list as it goes.
    children = w->children;
  }
  for (Window* c : children) DestroyTree(c);
  CallWindow(w, WM_NCDESTROY, 0, 0);
  KillTimersOf(w->Handle());
  // Read after the last message, so it is whatever object the handlers left attached.
  CWnd* object = w->object;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    // All unlinking happens under one hold of the lock: another thread asking for a DC finds the
    // window either fully linked or not at all.
    ReleaseCaptureIfIn(w);
    if (g_focus == w) g_focus = nullptr;
    if (g_active == w) g_active = nullptr;
    if (w->parent) {
      auto& sib = w->parent->children;
      sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    } else {
      g_tops.erase(std::remove(g_tops.begin(), g_tops.end(), w), g_tops.end());
      for (Window* t : g_tops) {
        // Windows it owned live on without an owner; their pointers must go before the record is
        // freed.
        if (t->owner == w) t->owner = nullptr;
      }
    }
    // From here on Find answers null for the handle.
    g_live.erase(w);
  }
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  if (w->backing) {
    std::lock_guard<std::recursive_mutex> hold(w->backing->lock);
    // DCs may still share the Backing, so the bitmap goes under the store's lock and the pointers
    // become null. TargetDc and DesktopDc test for that.
    if (w->backing->dib) DeleteObject(w->backing->dib);
    w->backing->dib = nullptr;
    w->backing->bits = nullptr;
  }
  if (w->systemMenu) DeleteMenu(w->systemMenu);
  if (object) {
    // The handle is cleared first and the object not touched afterwards, since in MFC an override
    // of PostNcDestroy often deletes the object.
    object->m_hWnd = nullptr;
    object->PostNcDestroy();
  }
  if (w->wrapper) {
    // The temporary object belongs to the window. Its handle is cleared before deletion so that it
    // no longer refers to a window that is going.
    w->wrapper->m_hWnd = nullptr;
    delete w->wrapper;
  }
  delete w;
}

}  // namespace user

// Fails for a dead handle, for a window already being destroyed and on any thread but the window
// thread.
BOOL DestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying || !IsWindowThread()) return FALSE;
  if (!w->parent) {
    // Owned windows go first, as in Windows.
    for (Window* t : TopLevels()) {
      if (t->owner == w && Find(t->Handle())) DestroyWindow(t->Handle());
    }
  }
  // Hidden while the record is still whole: ShowWindow passes activation on to the owner or the
  // next window, for which it needs the owner link and the list.
  ShowWindow(hwnd, SW_HIDE);
  DestroyTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// A window counts as visible when it and all its ancestors are shown. The flag of a child alone
// says only that it would show if they did.
BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  for (Window* w = Find(hwnd); w; w = w->parent) {
    if (!w->visible) return FALSE;
  }
  return Find(hwnd) != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->enabled;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->minimized;
}

// Answers whether the window was disabled before, not whether the call worked. The style bit and
// the field are kept in step.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  bool wasDisabled = !w->enabled;
  w->enabled = enable != 0;
  if (w->enabled) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  // Nothing changed, so no WM_ENABLE and no repaint: enabling an enabled window compares false
  // with false and leaves here.
  if (wasDisabled == !w->enabled) return wasDisabled;
  if (!w->enabled) {
    ReleaseCaptureIfIn(w);
    if (g_focus && TopLevelOf(g_focus) == w) g_focus = nullptr;
  }
  CallWindow(w, WM_ENABLE, enable, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return wasDisabled;
}

// A top-level window answers its owner, as in Windows, so a result does not prove that the window
// is a child.
HWND GetParent(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent->Handle();
  return w->owner ? w->owner->Handle() : nullptr;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(&g_desktopTag); }

// Searches direct children only. If two share an id, the one higher in the z-order is found.
HWND GetDlgItem(HWND dialog, int id) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (Window* c : w->children) {
    if (c->id == id) return c->Handle();
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->id : 0;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->Handle();
  if (relation == GW_OWNER) return w->owner ? w->owner->Handle() : nullptr;
  // The next window is the one behind, since both lists run front to back. The last one has none
  // and gives null.
  if (relation == GW_HWNDNEXT) {
    const std::vector<Window*>& list = w->parent ? w->parent->children : g_tops;
    auto it = std::find(list.begin(), list.end(), w);
    if (it != list.end() && ++it != list.end()) return (*it)->Handle();
  }
  return nullptr;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Shown and minimized are fields of their own, so their bits are added here from the current
  // state.
  if (index == GWL_STYLE) return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->minimized ? WS_MINIMIZE : 0));
  if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
  if (index == GWL_ID) return w->id;
  return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, index);
  // The two state bits are dropped again: a caller that writes back a value it read does not
  // change visibility. That takes ShowWindow.
  if (index == GWL_STYLE) w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
  else if (index == GWL_EXSTYLE) w->exStyle = static_cast<DWORD>(value);
  else if (index == GWL_ID) w->id = value;
  // Styles decide frame and caption, so the next PresentAll redraws them.
  w->ncDirty = true;
  return old;
}

// ---- Showing and placing ----------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  bool wasVisible = w->visible;
  bool show = command != SW_HIDE;
  bool activate = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE;
  // A plain SW_SHOW does not activate tool windows or windows marked as not activating;
  // SW_SHOWNORMAL and SW_RESTORE still do.
  if ((w->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)) && command == SW_SHOW) activate = false;
  // Sent only on a change and before the flag is set, so a handler still sees the old state.
  if (show != wasVisible) CallWindow(w, WM_SHOWWINDOW, show, 0);
  // The handler may have destroyed the window, and then w must not be touched again.
  if (!Find(hwnd)) return wasVisible;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    w->visible = show;
    if (!show) ReleaseCaptureIfIn(w);
  }
  if (w->parent) {
    // A child has no SDL window: showing it repaints it, and hiding it repaints the parent where
    // it stood. Its rectangle is already in the parent's client coordinates.
    if (show) InvalidateRect(hwnd, nullptr, TRUE);
    else InvalidateRect(w->parent->Handle(), &w->rect, TRUE);
    return wasVisible;
  }
  if (!show) {
    SDL_HideWindow(w->sdl);
    if (g_focus && TopLevelOf(g_focus) == w) g_focus = nullptr;
    // The focus was cleared just before, so the window that becomes active takes it over.
    if (g_active == w) SetActive(NextActive(w));
    return wasVisible;
  }
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
    if (!w->minimized) {
      w->minimized = true;
      SDL_ShowWindow(w->sdl);
      SDL_MinimizeWindow(w->sdl);
      CallWindow(w, WM_SIZE, SIZE_MINIMIZED, 0);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasVisible;
  }
  // Only these two commands undo minimizing; SW_SHOW leaves a minimized window as it is.
  bool restoring = w->minimized && (command == SW_RESTORE || command == SW_SHOWNORMAL);
  // SDL reads the hint when it shows the window, and the hint is global, so it is set anew before
  // every show.
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, activate ? "0" : "1");
  SDL_ShowWindow(w->sdl);
  if (restoring) {
    w->minimized = false;
    SDL_RestoreWindow(w->sdl);
    CallWindow(w, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
  }
  {
    std::lock_guard<std::recursive_mutex> hold(w->backing->lock);
    // The whole picture is sent again, even the parts for which no repaint is asked.
    w->backing->dirty = RECT{0, 0, w->backing->width, w->backing->height};
  }
  w->ncDirty = true;
  if (!wasVisible || restoring) InvalidateRect(hwnd, nullptr, TRUE);
  if (activate && w->enabled) {
    SDL_RaiseWindow(w->sdl);
    SetActive(w);
  }
  Wake();
  return wasVisible;
}

// Works out the new rectangle, changes the record under the tree's lock, then brings the store and
// SDL in line, and sends WM_SIZE last so that its handler sees the finished state.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT now = old;
  // Moving keeps the size and sizing starts from the position just set, so the two combine:
  // {10,10,110,60} moved to 50,20 is {50,20,150,70}, and sized to 200 by 80 it is {50,20,250,100}.
  if (!(flags & SWP_NOMOVE)) {
    now.right = x + (old.right - old.left);
    now.bottom = y + (old.bottom - old.top);
    now.left = x;
    now.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + std::max(width, 0);
    now.bottom = now.top + std::max(height, 0);
  }
  bool resized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    w->rect = now;
    if (!(flags & SWP_NOZORDER) && after != HWND_NOTOPMOST) {
      std::vector<Window*>& list = w->parent ? w->parent->children : g_tops;
      list.erase(std::remove(list.begin(), list.end(), w), list.end());
      if (after == HWND_BOTTOM) list.push_back(w);
      else list.insert(list.begin(), w);
    }
    if (!w->parent && after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (!w->parent && after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  if (!w->parent) {
    if (resized) {
      // Keeps drawing threads and PresentAll away from the old bits while the bitmap is exchanged.
      std::lock_guard<std::recursive_mutex> hold(w->backing->lock);
      MakeBacking(*w->backing, now.right - now.left, now.bottom - now.top);
    }
    ApplySdlGeometry(w);
    if (!(flags & SWP_NOZORDER)) SDL_SetWindowAlwaysOnTop(w->sdl, (w->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    if (resized) {
      w->ncDirty = true;
      if (!(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
    }
  } else if (!(flags & SWP_NOREDRAW) && (resized || old.left != now.left || old.top != now.top)) {
    // The child's old place shows the parent again. Moving {0,0,50,50} to {20,0,70,50} uncovers
    // {0,0,20,50}; the child itself is then repainted whole.
    RECT uncovered = Uncovered(old, now);
    InvalidateRect(w->parent->Handle(), &uncovered, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (resized) CallWindow(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(now.right - now.left, now.bottom - now.top));
  // These take the handle and look it up again, so they do nothing if the WM_SIZE handler
  // destroyed the window.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  Wake();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  if (!w->parent) {
    *rect = w->rect;
    return TRUE;
  }
  // A child has no frame here, so its client origin is also its window's corner.
  POINT o = ClientOriginOnScreen(w);
  *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w || !rect) return FALSE;
  RECT c = ClientInTop(w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOriginOnScreen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w || !point) return FALSE;
  POINT o = ClientOriginOnScreen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// A null, dead or desktop handle stands for the screen, with its origin at 0,0. From a client
// origin of 100,100 to one of 130,90 every point moves by -30,10, so 5,5 becomes -25,15. The shift
// is also returned, x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  POINT a{0, 0}, b{0, 0};
  if (Window* f = Find(from)) a = ClientOriginOnScreen(f);
  if (Window* t = Find(to)) b = ClientOriginOnScreen(t);
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  return MAKELONG(a.x - b.x, a.y - b.y);
}

// Looks at direct children in z-order and skips hidden ones but not disabled ones. If none is hit
// the parent itself is the answer, even for a point outside it.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(parent);
  if (!w) return nullptr;
  for (Window* c : w->children) {
    if (c->visible && point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top &&
        point.y < c->rect.bottom) {
      return c->Handle();
    }
  }
  return parent;
}

// Finds the frontmost shown top-level window under the point, then goes down one level of children
// at a time. The search ends when a window answers with itself, which is also what happens over a
// caption or frame.
HWND WindowFromPoint(POINT point) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  for (Window* t : g_tops) {
    if (!t->visible || point.x < t->rect.left || point.x >= t->rect.right || point.y < t->rect.top ||
        point.y >= t->rect.bottom) {
      continue;
    }
    Window* w = t;
    for (;;) {
      // The origin is worked out anew on each level, because child rectangles are relative to
      // their parent.
      POINT o = ClientOriginOnScreen(w);
      HWND c = ChildWindowFromPoint(w->Handle(), POINT{point.x - o.x, point.y - o.y});
      if (c == w->Handle()) break;
      w = Find(c);
    }
    return w->Handle();
  }
  return nullptr;
}

// ---- Text ---------------------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    w->text = text ? text : "";
  }
  // The title SDL knows is set on the window thread only. The caption drawn in the picture follows
  // from ncDirty, whichever thread called.
  if (w->sdl && IsWindowThread()) SDL_SetWindowTitle(w->sdl, Cp932ToUtf8(w->text).value_or("").c_str());
  w->ncDirty = true;
  if (w->kind == Kind::Static || w->kind == Kind::Button) InvalidateRect(hwnd, nullptr, TRUE);
  Wake();
  return TRUE;
}

// Counts bytes and cuts the text to fit with its terminating zero: ten bytes into a buffer of 8
// copy 7 and answer 7. A buffer size of zero or less writes nothing.
int GetWindowText(HWND hwnd, LPSTR text, int size) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w || !text || size <= 0) return 0;
  int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
  std::memcpy(text, w->text.data(), n);
  text[n] = 0;
  return n;
}

int GetWindowTextLength(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  return w ? static_cast<int>(w->text.size()) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int size) {
  return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), text, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessage(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

// ---- Repainting ---------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    // No window means every top-level window, frames included. A dead handle, by contrast, fails.
    if (!hwnd) {
      for (Window* t : g_tops) {
        InvalidateLocked(t, nullptr, erase != 0);
        t->ncDirty = true;
      }
    } else {
      Window* w = Find(hwnd);
      if (!w) return FALSE;
      InvalidateLocked(w, rect, erase != 0);
    }
  }
  Wake();
  return TRUE;
}

// The update area is a single rectangle, so a region counts as its bounding box. A null region, or
// one whose box cannot be had, means the whole client area.
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  RECT box;
  if (region && GetRgnBox(region, &box) != ERROR) return InvalidateRect(hwnd, &box, erase);
  return InvalidateRect(hwnd, nullptr, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The update area is one rectangle: validating a part that cuts it leaves its bounding box.
  if (!rect) {
    w->update = RECT{0, 0, 0, 0};
  } else {
    // From {0,0,100,100}, validating {0,0,100,30} leaves {0,30,100,100}, but validating
    // {20,20,50,50} takes nothing away.
    RECT rest = Uncovered(w->update, *rect);
    w->update = rest;
  }
  // With nothing left to paint, a pending erase lapses too.
  if (Empty(w->update)) w->erase = false;
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  RECT box;
  if (region && GetRgnBox(region, &box) != ERROR) return ValidateRect(hwnd, &box);
  return ValidateRect(hwnd, nullptr);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  (void)erase;
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  return !Empty(w->update);
}

// Sends WM_PAINT straight to the window without the queue, and to parents before children, as
// children draw over their parent's picture.
BOOL UpdateWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !IsWindowThread()) return FALSE;
  if (!Empty(w->update) && w->visible) CallWindow(w, WM_PAINT, 0, 0);
  // A copy, with each handle looked up again before use, since a paint handler may create or
  // destroy children.
  std::vector<Window*> children = w->children;
  for (Window* c : children) {
    if (Find(c->Handle())) UpdateWindow(c->Handle());
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  // Invalidation comes first so that RDW_UPDATENOW paints the new area at once. A region takes
  // precedence over the rectangle.
  if (flags & RDW_INVALIDATE) {
    if (region) InvalidateRgn(hwnd, region, (flags & RDW_ERASE) != 0);
    else InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

// ---- DCs ----------------------------------------------------------------------------------------

namespace {

// Any thread: the window is looked up again under the tree's lock, as it may be going away.
HDC TargetDc(HWND hwnd, bool whole, const RECT* limit) {
  // Holds on to the store after the tree's lock is let go, even if the window is destroyed in
  // between.
  std::shared_ptr<Backing> backing;
  POINT origin;
  RECT clip;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    Window* top = TopLevelOf(w);
    backing = top->backing;
    // Only a top-level window has a frame to draw on. For a child, the whole window and its client
    // area are the same.
    if (whole && !w->parent) {
      origin = POINT{0, 0};
      clip = RECT{0, 0, top->rect.right - top->rect.left, top->rect.bottom - top->rect.top};
    } else {
      // The origin comes from the full client area and the clip from its visible part, so a child
      // partly outside its parent still draws in its own coordinates and merely loses what is cut
      // off.
      RECT c = ClientInTop(w);
      origin = POINT{c.left, c.top};
      clip = VisibleClientInTop(w);
    }
    if (limit) {
      // The limit arrives in client coordinates and the clip is in store coordinates, hence the
      // shift by the origin.
      RECT l{limit->left + origin.x, limit->top + origin.y, limit->right + origin.x, limit->bottom + origin.y};
      clip = Intersect(clip, l);
    }
  }
  std::lock_guard<std::recursive_mutex> hold(backing->lock);
  // The window may have been destroyed since the tree's lock was released; its bitmap is gone
  // then.
  if (!backing->dib) return nullptr;
  return CreateTargetDC(backing->dib, origin, clip, std::make_shared<StoreTarget>(backing));
}

// The picture of the program's windows on the display, back to front.
HDC DesktopDc() {
  // Builds a separate bitmap, so the DC shows the windows as they were at the call, and drawing
  // into it does not reach them.
  RECT screen = ScreenBounds();
  int width = screen.right - screen.left, height = screen.bottom - screen.top;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !dib) {
    if (dc) DeleteDC(dc);
    if (dib) DeleteObject(dib);
    return nullptr;
  }
  SelectObject(dc, dib);
  // What is shown where, taken under the tree's lock (any thread may ask while windows go away).
  std::vector<std::pair<std::shared_ptr<Backing>, RECT>> shown;
  {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    // Backwards from the rearmost window, so that those in front cover the others.
    for (auto it = g_tops.rbegin(); it != g_tops.rend(); ++it) {
      if ((*it)->visible && !(*it)->minimized) shown.emplace_back((*it)->backing, (*it)->rect);
    }
  }
  for (const auto& [backing, rect] : shown) {
    std::lock_guard<std::recursive_mutex> hold(backing->lock);
    if (!backing->dib) continue;
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, backing->dib);
    // Window rectangles are in screen coordinates, while the picture starts at the screen's own
    // corner, which need not be 0,0.
    BitBlt(dc, rect.left - screen.left, rect.top - screen.top, rect.right - rect.left, rect.bottom - rect.top, src, 0, 0,
           SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  }
  std::lock_guard<std::mutex> hold(g_desktopDcsLock);
  g_desktopDcs.emplace_back(dc, dib);
  return dc;
}

}  // namespace

HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return DesktopDc();
  return TargetDc(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == GetDesktopWindow()) return DesktopDc();
  return TargetDc(hwnd, true, nullptr);
}

// Serves both sorts of DC: one found in the desktop list has its bitmap freed too, any other is
// simply deleted.
int ReleaseDC(HWND hwnd, HDC dc) {
  (void)hwnd;
  if (!dc) return 0;
  HBITMAP picture = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_desktopDcsLock);
    for (auto it = g_desktopDcs.begin(); it != g_desktopDcs.end(); ++it) {
      if (it->first == dc) {
        picture = it->second;
        g_desktopDcs.erase(it);
        break;
      }
    }
  }
  // The DC goes first, as a bitmap should not be deleted while it is selected into one.
  BOOL ok = DeleteDC(dc);
  if (picture) DeleteObject(picture);
  return ok ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  Window* w = Find(hwnd);
  if (!w || !paint) return nullptr;
  RECT update;
  bool erase;
  {
    // Area and erase flag are taken and cleared in one step, before any painting. An invalidation
    // that comes during the paint thus starts a new area and is not lost.
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    update = w->update;
    erase = w->erase;
    w->update = RECT{0, 0, 0, 0};
    w->erase = false;
  }
  *paint = PAINTSTRUCT{};
  paint->rcPaint = update;
  // Clipped to the area just taken, so the handler can draw everything and change only what was
  // invalid.
  HDC dc = TargetDc(hwnd, false, &update);
  paint->hdc = dc;
  // A handler that answers zero has not erased the background, and fErase then tells the painter
  // to do it.
  if (erase && dc) paint->fErase = CallWindow(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  (void)hwnd;
  if (paint && paint->hdc) DeleteDC(paint->hdc);
  return TRUE;
}

// ---- Focus, activation, capture -----------------------------------------------------------------

namespace user {

void SetActive(Window* top) {
  Window* old = g_active;
  if (old == top) return;
  // Set before the messages, so handlers that ask see the new window, and a nested call for the
  // same window returns at once.
  g_active = top;
  if (old && Find(old->Handle())) {
    old->active = false;
    CallWindow(old, WM_NCACTIVATE, FALSE, 0);
    CallWindow(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top ? top->Handle() : nullptr));
  }
  // Looked up only now, because the handlers of the old window may have destroyed this one.
  if (top && Find(top->Handle())) {
    top->active = true;
    CallWindow(top, WM_NCACTIVATE, TRUE, 0);
    CallWindow(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old ? old->Handle() : nullptr));
    // Focus already inside the window stays where it is; otherwise the window itself gets it,
    // without a WM_SETFOCUS.
    if (!g_focus || TopLevelOf(g_focus) != top) g_focus = top;
  }
  // Reported only when activation passes between some window and none, not between two windows of
  // the program.
  if ((old == nullptr) != (top == nullptr)) ProgramFocusChanged(top != nullptr);
}

}  // namespace user

HWND SetFocus(HWND hwnd) {
  HWND old = g_focus ? g_focus->Handle() : nullptr;
  Window* w = Find(hwnd);
  // A null handle takes the focus from everyone; a dead one changes nothing.
  if (hwnd && !w) return nullptr;
  if (w == g_focus) return old;
  if (g_focus) CallWindow(g_focus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  g_focus = w;
  if (w) {
    Window* top = TopLevelOf(w);
    if (top != g_active && top->visible) SetActive(top);
    // Set again, because activation handlers may have moved the focus in the meantime.
    g_focus = w;
    CallWindow(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() { return g_focus ? g_focus->Handle() : nullptr; }
HWND GetActiveWindow() { return g_active ? g_active->Handle() : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }

// Children and dead handles change nothing; the answer is still the window that was active before.
HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Window* w = Find(hwnd);
  if (w && !w->parent) {
    if (w->sdl) SDL_RaiseWindow(w->sdl);
    SetActive(w);
  }
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) != nullptr || GetActiveWindow() == hwnd; }

// Null or a dead handle leaves the capture alone; ReleaseCapture ends it. The former holder is
// told after the change, so it sees the new state.
HWND SetCapture(HWND hwnd) {
  HWND old = g_capture ? g_capture->Handle() : nullptr;
  Window* w = Find(hwnd);
  if (!w) return old;
  g_capture = w;
  // Lets SDL go on reporting the mouse when it leaves the window during a drag.
  if (IsWindowThread()) SDL_CaptureMouse(SDL_TRUE);
  if (old && old != hwnd) {
    if (Window* o = Find(old)) CallWindow(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return old;
}

BOOL ReleaseCapture() {
  Window* old = g_capture;
  // Cleared before the message, so a handler that calls this again has no window left to notify.
  g_capture = nullptr;
  if (IsWindowThread()) SDL_CaptureMouse(SDL_FALSE);
  if (old && Find(old->Handle())) CallWindow(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g_capture ? g_capture->Handle() : nullptr; }

// ---- Screen -------------------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  // The sizes should come from the real display. As this may be the first call, it can also settle
  // which thread is the window thread.
  EnsureVideo();
  RECT s = ScreenBounds();
  switch (index) {
    case SM_CXSCREEN: return s.right - s.left;
    case SM_CYSCREEN: return s.bottom - s.top;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    // This and the dialog frame below must agree with CaptionHeight and FrameWidth, or sizes
    // computed by callers do not fit the client area.
    case SM_CYCAPTION: return 18;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID param, UINT winIni) {
  (void)uiParam;
  (void)winIni;
  if (action != SPI_GETWORKAREA || !param) return FALSE;
  EnsureVideo();
  *static_cast<RECT*>(param) = WorkArea();
  return TRUE;
}

void OverrideDisplay(const RECT* screen, const RECT* workArea) { SetScreenOverride(screen, workArea); }

// Reads the SDL surface and not the store, so it shows what PresentAll last copied; drawing not
// yet presented is missing. Works for top-level windows on the window thread, and gives rows from
// the top down.
BOOL ReadPresentedImage(HWND hwnd, std::vector<COLORREF>& pixels, int& width, int& height) {
  Window* w = Find(hwnd);
  if (!w || w->parent || !w->sdl || !IsWindowThread()) return FALSE;
  SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
  if (!s) return FALSE;
  width = s->w;
  height = s->h;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  SDL_LockSurface(s);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < width; ++x) {
      // Starts at zero because pixels of fewer than four bytes fill only a part of it.
      Uint32 p = 0;
      std::memcpy(&p, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
      Uint8 r, g, b;
      SDL_GetRGB(p, s->format, &r, &g, &b);
      pixels[static_cast<size_t>(y) * width + x] = RGB(r, g, b);
    }
  }
  SDL_UnlockSurface(s);
  return TRUE;
}

// ---- Rectangles ---------------------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
// A missing rectangle counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }
// Left and top belong to the rectangle, right and bottom do not: {0,0,10,10} contains 9,9 but not
// 10,10.
BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}
BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}
// Grows on every side, so the size changes by twice the amount: {10,10,20,20} by 2,3 gives
// {8,7,22,23}. Negative amounts shrink it, and too large ones leave it empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}
BOOL CopyRect(LPRECT dest, const RECT* source) {
  if (!dest || !source) return FALSE;
  *dest = *source;
  return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// Without an overlap `dest` becomes all zeros and the answer is FALSE. The result is computed
// before it is stored, so `dest` may be one of the inputs.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  *dest = Intersect(*a, *b);
  return !Empty(*dest);
}
// Empty inputs are left out of the box; the answer is FALSE only when both are empty.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
  if (!dest || !a || !b) return FALSE;
  *dest = Union(*a, *b);
  return !Empty(*dest);
}
