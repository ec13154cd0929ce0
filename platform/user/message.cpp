// Message queues (one per thread that uses one), posting and sending, the fetch loop with its
// paints and timers, dispatch, the default window handling, and thread ids.
#include "platform/user/inject.h"
#include "platform/user/user_internal.h"

#include "platform/base/kernel.h"

#include <algorithm>
#include <map>

namespace user {
namespace {

// Gives each thread that needs one a message queue and carries messages from it to window
// handlers. Post appends a copy and returns. SendMessage calls the handler directly on the
// window's own thread; from another thread it leaves a shared record in the owner's queue and
// blocks until that thread fetches. Fetch looks in turn at sent calls, posted messages, input,
// quit, paints and timers. Handlers run through CallWindow or DispatchMessage, which fall back to
// DefWindowProc when a window has no object. Each queue has its own lock; the queue map, the
// timers and the send results each have a global one.
struct Sent {
  Window* window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

// Quit is a flag and not an entry in posted, so Fetch can hold it back until the matching posted
// messages are gone. The lock covers both lists and the quit fields.
struct Queue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Sent>> sent;
  bool quit = false;
  int quitCode = 0;
};

// A timer is known by hwnd and id together. The thread is copied from the window, so DueTimer can
// pick its timers without the tree's lock.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  DWORD thread;
  DWORD due;
  TIMERPROC proc;
};

std::mutex g_queuesLock;
std::map<DWORD, std::shared_ptr<Queue>> g_queues;
std::mutex g_timersLock;
std::vector<Timer> g_timers;
// One condition serves all blocked senders, so it is signalled with notify_all and each sender
// checks its own done flag.
std::condition_variable g_sentDone;
std::mutex g_sentLock;
// A stack, because a handler can send further messages before it returns; the back is the
// innermost one.
thread_local std::vector<MSG> t_current;
thread_local MSG t_last{};
bool g_closePressed = false;

// Creates the queue on first request, so a message can be posted to a thread that has not fetched
// yet.
std::shared_ptr<Queue> QueueOf(DWORD thread) {
  std::lock_guard<std::mutex> hold(g_queuesLock);
  std::shared_ptr<Queue>& q = g_queues[thread];
  if (!q) q = std::make_shared<Queue>();
  return q;
}

// A null filter accepts every window and a range of 0 to 0 every message. Otherwise both ends
// count: with 0x100 to 0x108, 0x108 passes and 0x109 does not.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter && m.hwnd != filter) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

void ProcessSent(Queue& q) {
  for (;;) {
    std::shared_ptr<Sent> s;
    {
      // The lock is dropped before the handler runs: the handler may post to this same queue, and
      // the mutex is not recursive.
      std::lock_guard<std::mutex> hold(q.lock);
      if (q.sent.empty()) return;
      s = q.sent.front();
      q.sent.pop_front();
    }
    LRESULT r = 0;
    Window* w = Find(s->window->Handle());
    if (w) r = CallWindow(w, s->message, s->wParam, s->lParam);
    // The result is stored before done, under the lock the sender waits with, so the sender can
    // neither miss the signal nor read an unset result.
    std::lock_guard<std::mutex> hold(g_sentLock);
    s->result = r;
    s->done = true;
    g_sentDone.notify_all();
  }
}

// Looks at a window before its children, so a parent paints first. A hidden window, or one of
// another thread, hides its whole subtree from the search.
Window* NeedsPaint(Window* w, DWORD thread) {
  if (!w->visible || w->thread != thread) return nullptr;
  if (w->update.left < w->update.right && w->update.top < w->update.bottom) return w;
  for (Window* c : w->children) {
    if (Window* p = NeedsPaint(c, thread)) return p;
  }
  return nullptr;
}

// Next timer due on this thread: fills msg and answers true; else the ms until the next one.
bool DueTimer(DWORD thread, HWND filter, MSG* msg, DWORD& wait) {
  std::lock_guard<std::mutex> hold(g_timersLock);
  DWORD now = GetTickCount();
  // With no nearer timer the caller sleeps at most 100 ms before it looks again.
  wait = 100;
  for (Timer& t : g_timers) {
    if (t.thread != thread || (filter && t.hwnd != filter)) continue;
    // The signed difference survives the tick counter's wrap: due 5 and now 0xFFFFFFFB leave 10
    // ms, not a huge or negative wait.
    int32_t left = static_cast<int32_t>(t.due - now);
    if (left <= 0) {
      // Counted from now and not from the old due time, so missed ticks merge into one. A 50 ms
      // timer due at 1000 but fetched at 1180 fires once and is next due at 1230.
      t.due = now + t.period;
      *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, POINT{0, 0}};
      return true;
    }
    wait = std::min<DWORD>(wait, static_cast<DWORD>(left));
  }
  return false;
}

// Fills out and answers true for one message. It answers false only when wait is false and nothing
// is ready; with wait set it loops until there is something.
bool Fetch(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  DWORD thread = GetCurrentThreadId();
  std::shared_ptr<Queue> q = QueueOf(thread);
  bool windowThread = IsWindowThread();
  for (;;) {
    ProcessSent(*q);
    {
      std::lock_guard<std::mutex> hold(q->lock);
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!Matches(*it, filter, first, last)) continue;
        *out = *it;
        // Without remove the message stays queued, and a later fetch can return it again.
        if (remove) q->posted.erase(it);
        return true;
      }
    }
    // Input is turned into messages one event at a time, so that what one message does (a
    // capture, a drag) applies to the next.
    if (windowThread && TranslateOneSdlEvent(false, 0)) continue;
    {
      std::lock_guard<std::mutex> hold(q->lock);
      // Comes after the posted messages, so those already queued and matching are delivered before
      // the loop ends. A zero bound is open on its side.
      if (q->quit && (first == 0 || first <= WM_QUIT) && (last == 0 || last >= WM_QUIT)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, GetTickCount(), POINT{0, 0}};
        // Clearing the flag makes one quit request end one loop; a nested loop that takes it has
        // to post it again.
        if (remove) q->quit = false;
        return true;
      }
    }
    // Reached only when this pass found no matching posted message, input or quit, so a burst of
    // messages costs one present.
    if (windowThread) {
      PresentAll();
      ApplyCursorOnWindowThread();
    }
    // Paint messages are never queued here but derived from the update rectangles, so one comes
    // back on each fetch until the window's rectangle is empty.
    if (first == 0 || (first <= WM_PAINT && last >= WM_PAINT)) {
      std::lock_guard<std::recursive_mutex> hold(TreeLock());
      for (Window* t : TopLevels()) {
        if (filter && TopLevelOf(Find(filter)) != t) continue;
        if (Window* p = NeedsPaint(t, thread)) {
          *out = MSG{p->Handle(), WM_PAINT, 0, 0, GetTickCount(), POINT{0, 0}};
          return true;
        }
      }
    }
    DWORD sleep = 100;
    // Timers come last and so give way to all other work. The call also shortens sleep to the time
    // left until the next timer.
    if ((first == 0 || (first <= WM_TIMER && last >= WM_TIMER)) && DueTimer(thread, filter, out, sleep)) return true;
    if (!wait) return false;
    if (windowThread) {
      // The window thread sleeps in the SDL event wait, not on the condition variable, which is
      // why posting to it also needs Wake.
      TranslateOneSdlEvent(true, static_cast<int>(std::max<DWORD>(sleep, 1)));
    } else {
      // The predicate is tested before sleeping, so a message added since the last look is not
      // missed. Timers do not signal; the timeout covers them.
      std::unique_lock<std::mutex> hold(q->lock);
      q->changed.wait_for(hold, std::chrono::milliseconds(std::max<DWORD>(sleep, 1)),
                          [&] { return !q->posted.empty() || !q->sent.empty() || q->quit; });
    }
  }
}

}  // namespace

void Post(DWORD thread, const MSG& msg) {
  std::shared_ptr<Queue> q = QueueOf(thread);
  {
    std::lock_guard<std::mutex> hold(q->lock);
    q->posted.push_back(msg);
  }
  q->changed.notify_all();
  if (thread == WindowThreadId()) Wake();
}

// Runs the handler at once on the calling thread. The handle and object are read beforehand and w
// is not touched afterwards, since the handler may destroy the window.
LRESULT CallWindow(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->Handle();
  MSG m{hwnd, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
  GetCursorPos(&m.pt);
  t_current.push_back(m);
  LRESULT r = 0;
  CWnd* object = w->object;
  if (object) r = object->WindowProc(message, wParam, lParam);
  else r = DefWindowProc(hwnd, message, wParam, lParam);
  t_current.pop_back();
  return r;
}

// The pointer leads into the stack's storage, so it holds only until another message is pushed or
// this one is finished.
const MSG* CurrentMessage() { return t_current.empty() ? nullptr : &t_current.back(); }

// DueTimer makes timer messages on demand, so there are no queued ones to remove along with the
// entries.
void KillTimersOf(HWND hwnd) {
  std::lock_guard<std::mutex> hold(g_timersLock);
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 g_timers.end());
}

bool& ClosePressed() { return g_closePressed; }

}  // namespace user

using namespace user;

namespace user {
namespace {
// Ids start at 1, which leaves 0 free to mean "none yet" here and "no window" in ThreadOfWindow.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
}  // namespace

DWORD NewThreadId() { return g_nextThreadId.fetch_add(1); }
// Has to run before the thread first asks for its id; otherwise it would draw a different one and
// read a different queue.
void AdoptThreadId(DWORD id) { t_threadId = id; }

}  // namespace user

DWORD GetCurrentThreadId() {
  if (!t_threadId) t_threadId = NewThreadId();
  return t_threadId;
}

// A null window means the calling thread's own queue, and an unknown one fails. Time and cursor
// position are those of posting, not of delivery.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread;
  POINT pt{0, 0};
  GetCursorPos(&pt);
  if (!hwnd) {
    thread = GetCurrentThreadId();
  } else {
    std::lock_guard<std::recursive_mutex> hold(TreeLock());
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    thread = w->thread;
  }
  Post(thread, MSG{hwnd, message, wParam, lParam, GetTickCount(), pt});
  return TRUE;
}

// Such a message has no window, so DispatchMessage drops it; the receiving loop has to act on it
// itself.
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  Post(threadId, MSG{nullptr, message, wParam, lParam, GetTickCount(), POINT{0, 0}});
  return TRUE;
}

// Acts on the calling thread's queue. A second call before the quit is fetched just replaces the
// exit code.
void PostQuitMessage(int exitCode) {
  std::shared_ptr<Queue> q = QueueOf(GetCurrentThreadId());
  {
    std::lock_guard<std::mutex> hold(q->lock);
    q->quit = true;
    q->quitCode = exitCode;
  }
  q->changed.notify_all();
  if (IsWindowThread()) Wake();
}

// The thread of a live window, read under the tree's lock; 0 for none.
DWORD ThreadOfWindow(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(TreeLock());
  Window* w = Find(hwnd);
  return w ? w->thread : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread = ThreadOfWindow(hwnd);
  if (!thread) return 0;
  Window* w = reinterpret_cast<Window*>(hwnd);
  // Queueing here would block forever, as the thread would be waiting for itself to fetch.
  if (thread == GetCurrentThreadId()) return CallWindow(w, message, wParam, lParam);
  auto s = std::make_shared<Sent>();
  s->window = w;
  s->message = message;
  s->wParam = wParam;
  s->lParam = lParam;
  std::shared_ptr<Queue> q = QueueOf(thread);
  {
    std::lock_guard<std::mutex> hold(q->lock);
    q->sent.push_back(s);
  }
  q->changed.notify_all();
  if (thread == WindowThreadId()) Wake();
  // The sender handles nothing while it waits, so it must not hold a lock the receiving handler
  // needs.
  std::unique_lock<std::mutex> hold(g_sentLock);
  // A window that goes away meanwhile answers 0 once its thread has looked at the message.
  g_sentDone.wait(hold, [&] { return s->done; });
  return s->result;
}

// Never waits. The message becomes the source for GetMessagePos and GetMessageTime even when it is
// left in the queue.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  if (!Fetch(msg, hwnd, first, last, (remove & PM_REMOVE) != 0, false)) return FALSE;
  t_last = *msg;
  return TRUE;
}

// Waits for a message and answers FALSE for WM_QUIT, whose wParam holds the exit code, or for a
// null msg.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return FALSE;
  Fetch(msg, hwnd, first, last, true, true);
  t_last = *msg;
  return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG* msg) {
  (void)msg;
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  Window* w = Find(msg->hwnd);
  if (!w) return 0;
  // DueTimer puts the callback in lParam; when there is one it gets the tick instead of the
  // window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // Pushed here rather than through CallWindow, which would replace the message's own time and
  // position with current ones.
  t_current.push_back(*msg);
  LRESULT r = 0;
  if (CWnd* object = w->object) r = object->WindowProc(msg->message, msg->wParam, msg->lParam);
  else r = DefWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  t_current.pop_back();
  return r;
}

// x goes in the low 16 bits and y in the high: (300, 200) gives 200 * 65536 + 300 = 13107500.
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(t_last.pt.x, t_last.pt.y)); }
DWORD GetMessageTime() { return t_last.time; }

// Needs a live window. Setting the same window and id again restarts that timer instead of adding
// one, and a period under 10 ms is raised to 10.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT period, TIMERPROC proc) {
  DWORD thread = ThreadOfWindow(hwnd);
  if (!thread) return 0;
  period = std::max<UINT>(period, 10);
  std::lock_guard<std::mutex> hold(g_timersLock);
  DWORD due = GetTickCount() + period;
  for (Timer& t : g_timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.due = due;
      t.proc = proc;
      return id;
    }
  }
  g_timers.push_back(Timer{hwnd, id, period, thread, due, proc});
  // Wakes a sleeping window thread so that it works out its sleep again with the new timer in the
  // list.
  if (thread == WindowThreadId()) Wake();
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> hold(g_timersLock);
  auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  return TRUE;
}

void PumpMessagesFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  MSG msg;
  // Unsigned subtraction stays right across a wrap of the tick counter. The time is checked only
  // once the queue has run dry.
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The peek has already cleared the quit flag, so it is raised again for the outer loop to
        // see.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      if (!PreTranslate(&msg)) DispatchMessage(&msg);
    }
    Sleep(1);
  }
}

// ---- The default handling ---------------------------------------------------------------------

namespace {

// Children count as client area throughout. For a top-level window the point is made relative to
// its corner: a window at (100, 50) sees screen point (110, 60) as (10, 10).
LRESULT DefaultHitTest(Window* w, POINT screen) {
  if (w->parent) return HTCLIENT;
  POINT p{screen.x - w->rect.left, screen.y - w->rect.top};
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  RECT client = ClientInTop(w);
  if (p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom) return HTCLIENT;
  int f = FrameWidth(w), c = CaptionHeight(w);
  // With a frame of 4 and a caption of 20, rows 4 to 23 are the caption. The close box is tested
  // before the icon and counts only with WS_SYSMENU.
  if (c > 0 && p.y >= f && p.y < f + c) {
    RECT close = CloseBoxRect(w);
    if ((w->style & WS_SYSMENU) && PtInRect(&close, p)) return HTCLOSE;
    RECT icon = SystemIconRect(w);
    if (PtInRect(&icon, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  bool handled = false;
  // Built-in controls get the message first; what they handle never reaches the switch.
  LRESULT r = ControlProc(w, message, wParam, lParam, handled);
  if (handled) return r;
  Window* top = TopLevelOf(w);
  switch (message) {
    // Draws nothing, but the pair validates the window; otherwise NeedsPaint would keep finding
    // it.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
      // A dialog is asked for its own background brush first; a null answer keeps the button face
      // colour.
      if (w->kind == Kind::Dialog) {
        HBRUSH answered = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (answered) brush = answered;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NCHITTEST:
      return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
      // The question climbs to the top-level window before anything is set, so an ancestor that
      // answers TRUE keeps its cursor. Only the top level falls back to the arrow.
      if (w->parent && SendMessage(w->parent->Handle(), WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (!w->parent) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) {
        StartCaptionDrag(top, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      } else if (wParam == HTSYSMENU || wParam == HTMENU) {
        // Below our caption's icon; a window that draws its own caption gets it where it was clicked.
        RECT icon = SystemIconRect(top);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (icon.right > icon.left) at = POINT{top->rect.left + icon.left, top->rect.top + FrameWidth(top) + CaptionHeight(top)};
        OpenSystemMenu(top, at);
      } else if (wParam == HTCLOSE) {
        // The press is only remembered; closing waits for a release that is also on the box.
        ClosePressed() = true;
      }
      return 0;
    case WM_NCLBUTTONUP:
      if (wParam == HTCLOSE && ClosePressed()) {
        // Cleared before sending, because closing may run a message loop of its own that must not
        // see the old press.
        ClosePressed() = false;
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      }
      ClosePressed() = false;
      return 0;
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION || wParam == HTSYSMENU || wParam == HTMENU) {
        OpenSystemMenu(top, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_SPACE) SendMessage(top->Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      else if (wParam == VK_F4) SendMessage(top->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are reserved by Windows, so they are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_KEYMENU:
          if (lParam == ' ') OpenSystemMenu(top, POINT{top->rect.left, top->rect.top + FrameWidth(top) + CaptionHeight(top)});
          break;
        default: break;
      }
      return 0;
    // A window that wants to refuse closing has to handle WM_CLOSE itself and not pass it on to
    // here.
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCACTIVATE:
      w->active = wParam != 0;
      w->ncDirty = true;
      Wake();
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->iconBig);
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
      // Read before the overwrite, so the caller gets the previous icon back. Any wParam other
      // than ICON_BIG means the small one.
      HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = reinterpret_cast<HICON>(lParam);
      w->ncDirty = true;
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_SETTEXT:
      SetWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    default:
      return 0;
  }
}
