// Wait and WaitForInput: the slices, the early return, polling, clicks and masks, the discarded draws.
#include "engine/engine.h"
#include "platform/base/crt.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Every test runs its waits on a thread of its own, whose generator starts at 1 as the game thread's does.
template <typename F>
void OnFreshThread(F body) {
  // Joining at once keeps everything the body captures by reference alive while it runs. An
  // exception that leaves the body would end the whole process, so tests that expect a stop catch
  // it inside.
  std::thread(body).join();
}

// Where the current thread's slices are recorded; null records nothing. It points into a fixture,
// so tests clear it or aim it at the next fixture before recording again.
thread_local std::vector<DWORD>* t_slices = nullptr;
// Runs inside each slice with the number recorded so far, this one included; this is how a test
// changes the engine in the middle of a wait.
thread_local std::function<void(size_t)> t_onSlice;

// Stands in for the engine's sleep and returns at once, so even long waits take no real time.
void RecordSlice(DWORD milliseconds) {
  if (t_slices) t_slices->push_back(milliseconds);
  if (t_onSlice) t_onSlice(t_slices ? t_slices->size() : 0);
}

// Polls are answered by elapsed time. The default answerAt of -1 matches no elapsed time, and a
// throwAt of 0 turns throwing off.
class PollingScene : public CScene {
 public:
  explicit PollingScene(CEngine* engine) : CScene(engine) {}
  int Poll(int mask, int elapsed) override {
    masks.push_back(mask);
    elapsed_.push_back(elapsed);
    if (throwAt && elapsed == throwAt) throw 42;
    return elapsed == answerAt ? answer : 0;
  }
  std::vector<int> masks;
  std::vector<int> elapsed_;
  int answerAt = -1;
  int answer = 0;
  int throwAt = 0;
};

struct WaitFixture {
  CEngine engine;
  PollingScene* scene;
  std::vector<DWORD> slices;

  WaitFixture() : scene(new PollingScene(&engine)) {
    engine.m_pScene = scene;
    engine.m_pSleep = RecordSlice;
    engine.m_windowThreadId = 0;   // no thread of the tests is the window thread
  }
  ~WaitFixture() {
    // The fixture owns the scene. The engine member is destroyed after this body, so it must not
    // still point to the deleted scene.
    engine.m_pScene = nullptr;
    delete scene;
  }
  void Record() { t_slices = &slices; }
};

TEST(Wait, SleepsInSlicesOfAtMost100) {
  OnFreshThread([] {
    struct Case {
      DWORD ms;
      std::vector<DWORD> slices;
    };
    // 250 ms gives two full slices and the remaining 50; a wait of 0 does not sleep at all but
    // must still leave the waiting flag clear.
    const Case cases[] = {{250, {100, 100, 50}}, {100, {100}}, {30, {30}}, {0, {}}};
    for (const Case& c : cases) {
      WaitFixture f;
      f.Record();
      f.engine.Wait(c.ms);
      EXPECT_EQ(f.slices, c.slices) << c.ms;
      EXPECT_EQ(f.engine.m_bWaiting.load(), 0) << c.ms;
    }
    t_slices = nullptr;
  });
}

TEST(Wait, EndsEarlyWhenAnotherWaitClearedTheFlag) {
  OnFreshThread([] {
    WaitFixture f;
    f.Record();
    t_onSlice = [&](size_t n) {
      // Clears the flag during the first slice, as another wait would; the remaining 150 ms are
      // then never slept.
      if (n == 1) f.engine.m_bWaiting = 0;
    };
    f.engine.Wait(250);
    t_onSlice = nullptr;
    EXPECT_EQ(f.slices, (std::vector<DWORD>{100}));
    t_slices = nullptr;
  });
}

TEST(Wait, StopRequestEndsOtherThreadsButNotTheWindowThread) {
  OnFreshThread([] {
    WaitFixture f;
    f.Record();
    f.engine.m_bStopRequested = 1;
    bool after = false;
    // A stop arrives as an exception that unwinds out of Wait, so code waiting on the game thread
    // must let GameThreadStop pass.
    try {
      f.engine.Wait(250);
      after = true;
    } catch (const GameThreadStop&) {
    }
    EXPECT_FALSE(after) << "the code after a Wait never runs once a stop is requested";
    EXPECT_TRUE(f.slices.empty()) << "the check comes before the first slice";
    EXPECT_EQ(f.engine.m_bStopRequested.load(), 0) << "the request is consumed";

    f.engine.m_bStopRequested = 1;
    // Makes this thread the window thread. The request was set again because the first Wait
    // consumed it, and now it must stay set for the thread it is meant for.
    f.engine.m_windowThreadId = GetCurrentThreadId();
    f.engine.Wait(150);
    EXPECT_EQ(f.slices, (std::vector<DWORD>{100, 50})) << "the window thread sleeps normally";
    EXPECT_EQ(f.engine.m_bStopRequested.load(), 1);
    t_slices = nullptr;
  });
}

TEST(WaitForInput, TimeOutAfterWholeRounds) {
  OnFreshThread([] {
    WaitFixture f;
    f.Record();
    // Rounds are 50 ms and are not shortened at the end, so a limit of 120 sleeps 150 in all.
    EXPECT_EQ(f.engine.WaitForInput(0x8000, 120), 0);
    // 120 -> 70 -> 20, and 20 <= 50 ends the wait: three rounds.
    EXPECT_EQ(f.scene->elapsed_, (std::vector<int>{50, 100, 150}));
    EXPECT_EQ(f.slices, (std::vector<DWORD>{50, 50, 50}));
    EXPECT_EQ(f.scene->masks, (std::vector<int>{0x8000, 0x8000, 0x8000}));
    EXPECT_EQ(f.engine.m_bWaitingForInput.load(), 0);
    // One discarded draw per round: the next value is the fourth of the sequence.
    EXPECT_EQ(crt::rand(), 26500);
    t_slices = nullptr;
  });
}

TEST(WaitForInput, PollAnswersEndTheWait) {
  OnFreshThread([] {
    WaitFixture f;
    f.scene->answerAt = 100;
    f.scene->answer = 7;
    // A limit of 0 waits without end, so only the answer at 100 ms stops it: one poll at 50
    // returns 0, the second returns 7.
    EXPECT_EQ(f.engine.WaitForInput(0x8000, 0), 7);
    EXPECT_EQ(f.scene->elapsed_.size(), 2u);

    WaitFixture g;
    g.scene->throwAt = 50;
    EXPECT_EQ(g.engine.WaitForInput(0x8000, 0), 0) << "a fault in Poll ends the wait with 0";
  });
}

TEST(WaitForInput, ClicksCountOnlyDuringTheWaitAndByMask) {
  OnFreshThread([] {
    struct Case {
      const char* name;
      int mask;
      int type;
      int id;
      int expected;
    };
    // A click counts when its type shares a bit with the mask: 0x8800 and 0x8000 do, 0x4800 and
    // 0x8000 do not, so that case runs to its time-out. The result is the click's id, not its
    // type, as the last case shows with 12.
    const Case cases[] = {
        {"matching type", 0x8000, 0x8800, 0x8000, 0x8000},
        {"other marker", 0x8000, 0x4800, 0x4000, 0},
        {"several kinds at once", 0xF000, 0x2800, 0x2000, 0x2000},
        {"button areas", 0x0001, 0x0001, 12, 12},
    };
    for (const Case& c : cases) {
      WaitFixture f;
      f.Record();
      t_onSlice = [&](size_t n) {
        // The click lands in the second slice, well inside the 300 ms limit, so a mismatch shows
        // up as a time-out with 0.
        if (n == 2) {
          f.engine.m_lastClick.id = c.id;
          f.engine.m_lastClick.type = c.type;
        }
      };
      EXPECT_EQ(f.engine.WaitForInput(c.mask, 300), c.expected) << c.name;
      t_onSlice = nullptr;
      t_slices = nullptr;
    }

    WaitFixture f;
    // The same id and type as the first case above, which did match; only the moment of the click
    // differs.
    f.engine.m_lastClick.id = 0x8000;
    f.engine.m_lastClick.type = 0x8800;
    EXPECT_EQ(f.engine.WaitForInput(0x8000, 100), 0) << "a click before the wait does not count";
    t_slices = nullptr;
  });
}

TEST(WaitForInput, StopRequestEndsTheThreadInsideTheWait) {
  OnFreshThread([] {
    WaitFixture f;
    f.Record();
    t_onSlice = [&](size_t n) {
      // Set during the third slice with no time limit running, so the check before a fourth slice
      // is the only way out.
      if (n == 3) f.engine.m_bStopRequested = 1;
    };
    bool ended = false;
    try {
      f.engine.WaitForInput(0x8000, 0);
    } catch (const GameThreadStop&) {
      ended = true;
    }
    t_onSlice = nullptr;
    EXPECT_TRUE(ended);
    EXPECT_EQ(f.slices.size(), 3u) << "ends at the next slice's check";
    t_slices = nullptr;
  });
}

TEST(Scene, WithoutEngineDoesNothing) {
  // Without an engine the calls that return a value give 0, and Wait and PutText must simply
  // return.
  CScene scene(nullptr);
  EXPECT_EQ(scene.WaitForInput(0x8000, 0), 0);
  EXPECT_EQ(scene.AddClickArea(0, 0, 10, 10, 1, 1), 0);
  EXPECT_EQ(scene.SaveRegion(0, 0, 10, 10), 0);
  EXPECT_EQ(scene.RestoreRegion(), 0);
  scene.Wait(0);
  scene.PutText(0, 0, "x", 0);
}

}  // namespace
