// The top-level scene and greeting flag of the application shell's tests.
#include "tests/app/shell_scene.h"

#include "platform/user/winuser.h"

std::atomic<int32_t> g_bGreetingPending{0};
ShellSceneLog g_shellLog;

namespace {

class ShellScene : public CScene {
 public:
  explicit ShellScene(CEngine* engine) : CScene(engine) {}
  ~ShellScene() override { ++g_shellLog.destroyed; }
  void Run() override {
    ++g_shellLog.runs;
    g_shellLog.running = 1;
    // The loop below has no exit of its own, so only an exception out of WaitForInput can leave
    // Run; unwinding then clears the flag through this destructor.
    struct Running {
      ~Running() { g_shellLog.running = 0; }
    } running;
    for (;;) WaitForInput(0x8000, 0);
  }
  void OnStop() override {
    ++g_shellLog.stops;
    // Gives -1 when no main window was noted, otherwise 1 for visible and 0 for hidden.
    g_shellLog.visibleAtStop = g_shellLog.mainWindow ? (IsWindowVisible(g_shellLog.mainWindow) ? 1 : 0) : -1;
    g_shellLog.runningAtStop = g_shellLog.running.load();
  }
};

}  // namespace

CScene* CreateTopLevelScene(CEngine* engine) { return new ShellScene(engine); }
