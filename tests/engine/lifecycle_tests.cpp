// The engine's life on the real game thread: Init, one game thread, the stop handshake, faults.
#include "engine/engine.h"
#include "platform/user/afxwin.h"

#include "tests/engine/test_scene.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Takes the engine through attach, start and stop with small scenes that wait, throw or return at
// once. The scenes run on the game thread and report through shared counters, which are atomic
// because the test thread reads them meanwhile. Each test first clears the counters, then sets the
// scene factory, attaches the engine without a window and, where it needs a running scene, starts
// the game thread. Stop ends every test; the pointers to the scene and the thread show what has
// been given up by then.
std::atomic<int> g_runs{0};
std::atomic<int> g_exits{0};
std::atomic<int> g_stops{0};
// Goes up only if WaitForInput returns to Run, so 0 after a stop means the thread never came back
// from its wait.
std::atomic<int> g_afterWait{0};
std::atomic<int> g_destroyed{0};

class WaitingScene : public CScene {
 public:
  explicit WaitingScene(CEngine* engine) : CScene(engine) {}
  ~WaitingScene() override { ++g_destroyed; }
  void Run() override {
    ++g_runs;
    // The tests send no input to this scene, so Run stays here until the engine is stopped.
    WaitForInput(0x8000, 0);
    ++g_afterWait;
  }
  void Exit() override { ++g_exits; }
  void OnStop() override { ++g_stops; }
};

class FaultyScene : public CScene {
 public:
  explicit FaultyScene(CEngine* engine) : CScene(engine) {}
  void Run() override {
    ++g_runs;
    // A plain int is thrown, so a handler for std::exception alone would not catch it.
    throw 7;
  }
};

class ReturningScene : public CScene {
 public:
  explicit ReturningScene(CEngine* engine) : CScene(engine) {}
  void Run() override { ++g_runs; }
};

// The counters outlive each test, so without this a test would see the runs and exits of the one
// before it.
void ResetCounts() {
  g_runs = 0;
  g_exits = 0;
  g_stops = 0;
  g_afterWait = 0;
  g_destroyed = 0;
}

// Waits (generously) until the game thread has left, by its exit code.
bool ThreadEnds(CWinThread* thread) {
  // 300 rounds of 10 ms give the thread about 3 seconds to end.
  for (int i = 0; i < 300; ++i) {
    // Starting from STILL_ACTIVE makes a failed query count as a thread still running, not as one
    // that has ended.
    DWORD code = STILL_ACTIVE;
    GetExitCodeThread(thread->m_hThread, &code);
    if (code != STILL_ACTIVE) return true;
    Sleep(10);
  }
  return false;
}

TEST(EngineLife, InitMakesTheCanvasAndIsActive) {
  ResetCounts();
  g_makeTestScene = [](CEngine* e) { return new WaitingScene(e); };
  {
    // The inner block destroys the engine before the counters are read, so the checks after it
    // cover the whole life of the scene.
    CEngine engine;
    // A null view is enough here: the canvas, badges and fonts are made without a window.
    engine.AttachView(nullptr, 980, 600);
    EXPECT_EQ(engine.m_bActive.load(), 1);
    EXPECT_EQ(engine.m_backBuffer.GetWidth(), 980);
    EXPECT_EQ(engine.m_backBuffer.GetHeight(), 600);
    EXPECT_EQ(engine.m_snapshot.GetWidth(), 980);
    EXPECT_EQ(engine.m_backBuffer.GetPixel(10, 10), RGB(0, 0, 0)) << "the canvas starts black";
    for (int k = 0; k < CEngine::kMarkers; ++k) {
      EXPECT_EQ(engine.m_badges[k].GetWidth(), 32) << k;
      EXPECT_NE(engine.m_badges[k].GetMask(), nullptr) << "badges have their magenta key";
      EXPECT_EQ(engine.m_markerArea[k].load(), -1);
    }
    EXPECT_EQ(engine.m_colours[4], RGB(255, 255, 255));
    // The 24-bit canvas has the halftone palette: the engine's colours come out quantised to it.
    EXPECT_EQ(engine.m_colours[2], RGB(255, 0, 0));
    EXPECT_NE(engine.m_fontLarge.GetSafeHandle(), nullptr);
    EXPECT_NE(engine.m_fontSmall.GetSafeHandle(), nullptr);
    engine.Stop();
    EXPECT_EQ(engine.m_pScene.load(), nullptr);
  }
  // The scene is left and deleted exactly once, although no game thread was ever started.
  EXPECT_EQ(g_exits.load(), 1);
  EXPECT_EQ(g_destroyed.load(), 1);
}

TEST(EngineLife, OneGameThreadAndTheStopHandshake) {
  ResetCounts();
  g_makeTestScene = [](CEngine* e) { return new WaitingScene(e); };
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  engine.StartGameThread();
  // Kept so that the second start can be shown to leave the same thread object in place.
  CWinThread* thread = engine.m_pGameThread.load();
  ASSERT_NE(thread, nullptr);
  engine.StartGameThread();
  EXPECT_EQ(engine.m_pGameThread.load(), thread) << "a second start starts nothing";
  // Waits up to 2 seconds for Run to begin; a stop before that would not test the interruption of
  // a running scene.
  for (int i = 0; i < 200 && g_runs.load() == 0; ++i) Sleep(10);
  EXPECT_EQ(g_runs.load(), 1);

  engine.Stop();
  EXPECT_EQ(g_stops.load(), 1);
  EXPECT_EQ(g_afterWait.load(), 0) << "the thread ended inside its wait";
  EXPECT_EQ(engine.m_pGameThread.load(), nullptr);
  EXPECT_EQ(engine.m_pScene.load(), nullptr);
  EXPECT_EQ(engine.m_bActive.load(), 0);
  EXPECT_FALSE(engine.m_bThreadAbandoned);
}

TEST(EngineLife, AFaultInASceneEndsTheThreadQuietly) {
  ResetCounts();
  g_makeTestScene = [](CEngine* e) { return new FaultyScene(e); };
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  engine.StartGameThread();
  CWinThread* thread = engine.m_pGameThread.load();
  ASSERT_NE(thread, nullptr);
  // The thread must have ended before the pointer is compared, or the check would only show a
  // thread that is still running.
  ASSERT_TRUE(ThreadEnds(thread));
  EXPECT_EQ(g_runs.load(), 1);
  EXPECT_EQ(engine.m_pGameThread.load(), thread) << "the thread object stays for Stop to delete";
  engine.Stop();
  EXPECT_EQ(engine.m_pGameThread.load(), nullptr);
}

TEST(EngineLife, ARunThatReturnsClearsTheThread) {
  ResetCounts();
  g_makeTestScene = [](CEngine* e) { return new ReturningScene(e); };
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  engine.StartGameThread();
  // Stop has not been called yet, so the pointer can only be cleared by the thread's own normal
  // end. After a fault, as in the test above, it stays set until Stop.
  for (int i = 0; i < 300 && engine.m_pGameThread.load(); ++i) Sleep(10);
  EXPECT_EQ(engine.m_pGameThread.load(), nullptr);
  engine.Stop();
}

TEST(EngineLife, WithoutASceneNothingRuns) {
  ResetCounts();
  // No factory means no scene: the engine stays inactive, and the start, the click and the stop
  // that follow must all cope with that.
  g_makeTestScene = nullptr;
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  EXPECT_EQ(engine.m_bActive.load(), 0);
  engine.StartGameThread();
  EXPECT_EQ(engine.m_pGameThread.load(), nullptr);
  engine.OnLButtonUp(0, 10, 10);   // dropped: no scene
  engine.Stop();
}

TEST(EngineLife, EverySoundIsSilentWithoutTheFiles) {
  // The test program's folder has no Data or Wave: every slot stays empty and every call is silent.
  ResetCounts();
  g_makeTestScene = [](CEngine* e) { return new WaitingScene(e); };
  CEngine engine;
  engine.AttachView(nullptr, 980, 600);
  for (int slot = 0; slot <= 12; ++slot) {
    // Each slot is played and stopped in turn, so stopping a slot that never got a sound is
    // covered as well.
    engine.PlaySlot(slot, -1);
    engine.StopSlot(slot);
  }
  EXPECT_EQ(engine.m_sounds.Slot(1).Channel().buffer, nullptr);
  engine.Stop();
}

}  // namespace
