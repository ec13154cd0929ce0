// Small windows for the window layer's tests: a recorder of what a window receives, and helpers
// to make top-level and child windows and to let the loop run.
#pragma once

#include "platform/user/afxwin.h"
#include "platform/user/inject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  int x, y;   // client coordinates for client messages, screen coordinates for the others
  DWORD thread;
};

// Logs every mouse, cursor, timer, command and system-command message, then handles it as usual.
// `hitTest` (when set) answers WM_NCHITTEST for window points (relative to the window's corner).
class Recorder : public CWnd {
 public:
  explicit Recorder(std::vector<Received>* log) : m_log(log) {}
  std::function<LRESULT(CPoint windowPoint)> hitTest;
  std::function<void(UINT_PTR id)> onTimer;
  int paints = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    bool logged = (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP) ||
                  (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONUP) || message == WM_SETCURSOR ||
                  message == WM_TIMER || message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_KEYDOWN ||
                  message == WM_SYSKEYDOWN;
    if (logged && m_log) {
      m_log->push_back(Received{m_hWnd, message, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), GetCurrentThreadId()});
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT OnNcHitTest(CPoint point) override {
    if (hitTest) {
      RECT r;
      GetWindowRect(&r);
      return hitTest(CPoint(point.x - r.left, point.y - r.top));
    }
    return CWnd::OnNcHitTest(point);
  }
  void OnTimer(UINT_PTR id) override {
    if (onTimer) onTimer(id);
  }
  void OnPaint() override {
    ++paints;
    CPaintDC dc(this);
  }

 private:
  std::vector<Received>* m_log;
};

// A shown top-level popup window (no border, so window and client coordinates agree).
inline BOOL MakeTop(CWnd& wnd, int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
  return wnd.CreateEx(0, "HotarubiTest", "", style, CRect(x, y, x + w, y + h), nullptr, 0);
}

inline BOOL MakeChild(CWnd& wnd, CWnd& parent, int x, int y, int w, int h, UINT id) {
  return wnd.CreateEx(0, "HotarubiTest", "", WS_CHILD | WS_VISIBLE, CRect(x, y, x + w, y + h), &parent, id);
}

inline int Count(const std::vector<Received>& log, UINT message, HWND hwnd = nullptr) {
  int n = 0;
  for (const Received& r : log) n += r.message == message && (!hwnd || r.hwnd == hwnd);
  return n;
}

inline const Received* First(const std::vector<Received>& log, UINT message) {
  for (const Received& r : log) {
    if (r.message == message) return &r;
  }
  return nullptr;
}
