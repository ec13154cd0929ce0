// Acting and looking like a user, for tests and tools: events pushed into the SDL queue exactly as
// the display would deliver them, a display of another size, and the picture on the screen.
#pragma once

#include "platform/base/windef.h"

#include <vector>

// A mouse move to (x, y) of the top-level window (its whole-window coordinates, caption included).
void InjectMouseMove(HWND top, int x, int y);
// A press (down TRUE) or release of button 1 (left), 2 (middle) or 3 (right) at (x, y) of `top`.
void InjectMouseButton(HWND top, int x, int y, int button, BOOL down);
// A press and release of the left button at (x, y) of `top`.
void InjectClick(HWND top, int x, int y);
// A key press (and release) of a Windows virtual key, with Alt held when `alt` is set.
void InjectKey(HWND top, int virtualKey, BOOL alt = FALSE);
// The window is closed from outside (the window manager's close request).
void InjectCloseRequest(HWND top);
// The display's size and work area as the program sees them (null: the real display's again).
void OverrideDisplay(const RECT* screen, const RECT* workArea);
// The picture presented in the SDL window of `top` (rows top-down), on the window thread.
BOOL ReadPresentedImage(HWND top, std::vector<COLORREF>& pixels, int& width, int& height);
// Runs the calling thread's message loop for about `milliseconds`, dispatching everything.
void PumpMessagesFor(DWORD milliseconds);
