// What the player waits for at start-up and what every reading draws:
// - the eleven permanent sounds decoded from the build's own Data/ and Wave/ files (CSoundSlots::LoadAll);
// - the engine attached to a view until the game flow has drawn the title and waits at the menu;
// - one frame of the reader's turn-over: the card stretched into the work surface and shown on the view.
// Run headless (SDL's dummy video driver, OpenAL Soft's null backend) unless the caller chose others.
#include "engine/engine.h"
#include "game/card_table.h"
#include "platform/user/afxwin.h"
#include "platform/user/inject.h"
#include "sound/cues.h"
#include "sound/sound.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace {

struct Headless {
  Headless() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
  }
} g_headless;

// A window that paints from the canvas, as the game view does.
class CanvasWindow : public CWnd {
 public:
  CEngine* engine = nullptr;
  void OnPaint() override {
    ::ValidateRect(m_hWnd, nullptr);
    if (engine) engine->RepaintAll();
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_LoadEleven(benchmark::State& state) {
  if (!OpenSoundDevice(nullptr)) {
    state.SkipWithError("no sound device");
    return;
  }
  double pcm = 0;
  for (auto _ : state) {
    CSoundSlots slots;
    slots.LoadAll();
    state.PauseTiming();
    int loaded = 0;
    pcm = 0;
    for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
      const CSoundChannel& channel = slots.Slot(slot).Channel();
      loaded += channel.buffer != nullptr;
      pcm += channel.pcmBytes;
    }
    slots.ReleaseAll();
    state.ResumeTiming();
    if (loaded != kSoundSlotCount) {
      state.SkipWithError("not all eleven sounds loaded: is the program folder built?");
      break;
    }
  }
  state.counters["pcm_MiB"] = pcm / (1024.0 * 1024.0);
  CloseSoundDevice();
}
BENCHMARK(BM_LoadEleven)->Unit(benchmark::kMillisecond);

// From AttachView (cursors, the eleven sounds, fonts, badges, canvas, the game flow and its pictures)
// through the game thread's title and menu captions to the menu's wait for a choice. In the program
// the two-second start-up picture stands between AttachView and the game thread; it is left out here.
void BM_AttachToMenu(benchmark::State& state) {
  if (!OpenSoundDevice(nullptr)) {
    state.SkipWithError("no sound device");
    return;
  }
  double attach = 0;
  for (auto _ : state) {
    CanvasWindow view;
    CEngine engine;
    view.engine = &engine;
    view.CreateEx(0, "HotarubiBench", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 980, 600), nullptr, 0);
    auto start = std::chrono::steady_clock::now();
    engine.AttachView(&view, 980, 600);
    attach += Seconds(start);
    engine.StartGameThread();
    while (engine.m_bWaitingForInput.load() == 0 && Seconds(start) < 20) PumpMessagesFor(1);
    double elapsed = Seconds(start);
    bool reached = engine.m_bWaitingForInput.load() != 0;
    engine.Stop();
    DestroyCursor(engine.m_hHandCursor);
    view.DestroyWindow();
    if (!reached) {
      state.SkipWithError("the menu never waited");
      break;
    }
    state.SetIterationTime(elapsed);
  }
  state.counters["attach_ms"] = 1000 * attach / static_cast<double>(state.iterations());
  ReleasePictureCache();
  CloseSoundDevice();
}
BENCHMARK(BM_AttachToMenu)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One frame of the reader's turn-over at a given card width: the work surface cleared, the back (or
// face) stretched into its middle, and the work surface shown on the view at the reading place.
void BM_TurnOverFrame(benchmark::State& state) {
  int w = static_cast<int>(state.range(0));
  CanvasWindow view;
  CEngine engine;
  view.engine = &engine;
  view.CreateEx(0, "HotarubiBench", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 980, 600), nullptr, 0);
  engine.AttachView(&view, 980, 600);   // its game flow loads the card back and face
  PumpMessagesFor(30);
  CSurface* back = CachedPicture(208);
  CSurface work;
  work.Create(24, 150, 210, CLR_INVALID);
  if (!back || !back->IsValid()) {
    state.SkipWithError("no card back picture");
  } else {
    for (auto _ : state) {
      work.FillSolidRect(0, 0, 150, 210, RGB(0, 0, 0));
      work.StretchFrom(back, (150 - w) / 2, 0, w, 210, 0, 0, 150, 210, SRCCOPY);
      engine.ShowSurface(&work, CCardTable::kReadX, CCardTable::kReadY, 150, 210, 0, 0);
    }
  }
  engine.Stop();
  DestroyCursor(engine.m_hHandCursor);
  view.DestroyWindow();
  ReleasePictureCache();
}
BENCHMARK(BM_TurnOverFrame)->Arg(146)->Arg(74)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same frame split: the stretch alone, and the showing alone.
void BM_TurnOverParts(benchmark::State& state) {
  CanvasWindow view;
  CEngine engine;
  view.engine = &engine;
  view.CreateEx(0, "HotarubiBench", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 980, 600), nullptr, 0);
  engine.AttachView(&view, 980, 600);
  PumpMessagesFor(30);
  CSurface* back = CachedPicture(208);
  CSurface work;
  work.Create(24, 150, 210, CLR_INVALID);
  if (!back || !back->IsValid()) {
    state.SkipWithError("no card back picture");
  } else if (state.range(0) == 0) {
    for (auto _ : state) work.StretchFrom(back, 38, 0, 74, 210, 0, 0, 150, 210, SRCCOPY);
    state.SetLabel("stretch");
  } else {
    for (auto _ : state) engine.ShowSurface(&work, CCardTable::kReadX, CCardTable::kReadY, 150, 210, 0, 0);
    state.SetLabel("show");
  }
  engine.Stop();
  DestroyCursor(engine.m_hHandCursor);
  view.DestroyWindow();
  ReleasePictureCache();
}
BENCHMARK(BM_TurnOverParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
