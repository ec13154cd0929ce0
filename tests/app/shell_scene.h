// The application shell's tests give the engine a scene of their own, which waits for clicks for
// ever and notes when it is stopped, and they own the greeting flag that the game flow would clear.
#pragma once

#include "engine/engine.h"

#include <atomic>
#include <cstdint>

struct ShellSceneLog {
  std::atomic<int> runs{0};
  std::atomic<int> stops{0};
  std::atomic<int> destroyed{0};
  // Whether the main window was still visible when the scene was told to stop.
  std::atomic<int> visibleAtStop{-1};
  // Whether the game thread was still running when the scene was told to stop.
  std::atomic<int> runningAtStop{-1};
  std::atomic<int> running{0};
  HWND mainWindow = nullptr;
  void Reset() {
    runs = 0;
    stops = 0;
    destroyed = 0;
    visibleAtStop = -1;
    runningAtStop = -1;
    running = 0;
    mainWindow = nullptr;
  }
};
extern ShellSceneLog g_shellLog;
