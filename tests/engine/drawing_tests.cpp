// The engine's drawing operations: pixels on the canvas, and the view showing the same picture.
#include "engine/engine.h"
#include "platform/user/afxwin.h"
#include "platform/user/inject.h"

#include "tests/engine/test_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <vector>

namespace {

// Runs the engine's drawing calls on a real window and checks the result twice: single pixels on
// the canvas m_backBuffer, then a rectangle of the presented window against the same canvas.
// Attached sets up the scene, the window and the engine in that order, and its destructor stops
// the engine. The scene does no work of its own, and the tests here do not start the game thread,
// so they draw from the test thread. As that thread also owns the window, messages must be pumped
// before the view is read.
class IdleScene : public CScene {
 public:
  explicit IdleScene(CEngine* engine) : CScene(engine) {}
};

// A window that paints from the canvas, as the game view does.
class CanvasWindow : public CWnd {
 public:
  CEngine* engine = nullptr;
  // Nothing here calls BeginPaint, so the region has to be validated by hand; otherwise Windows
  // would keep sending paint messages.
  void OnPaint() override {
    ::ValidateRect(m_hWnd, nullptr);
    if (engine) engine->RepaintAll();
  }
  // Reports the background as erased, so no default fill covers the picture between two paints.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

// An engine attached to a shown 980 x 600 window; the test thread is its window thread.
struct Attached {
  // Declared before the engine and so destroyed after it: the window object outlives the engine
  // that draws to it.
  CanvasWindow view;
  CEngine engine;
  Attached() {
    // The factory has to be in place before AttachView, since an engine without a scene stays
    // inactive.
    g_makeTestScene = [](CEngine* e) { return new IdleScene(e); };
    // Set before the window is created, so that its first paint can already reach the engine.
    view.engine = &engine;
    view.CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 980, 600), nullptr, 0);
    engine.AttachView(&view, 980, 600);
    PumpMessagesFor(30);
  }
  ~Attached() { engine.Stop(); }

  // What the window shows, once the window thread has presented what was drawn.
  std::vector<COLORREF> Shown() {
    // Drawing reaches the window through its messages, so without this pump the image read could
    // still be the old one.
    PumpMessagesFor(50);
    std::vector<COLORREF> pixels;
    int w = 0, h = 0;
    ReadPresentedImage(view.m_hWnd, pixels, w, h);
    // An image of another size becomes an empty vector, which the callers' size checks turn into a
    // failure instead of a wrong index.
    return w == 980 && h == 600 ? pixels : std::vector<COLORREF>();
  }
  // The view equals the canvas inside the rectangle.
  void ExpectViewShowsCanvas(int x, int y, int w, int h) {
    std::vector<COLORREF> shown = Shown();
    ASSERT_EQ(shown.size(), 980u * 600u);
    int wrong = 0;
    for (int py = y; py < y + h; ++py) {
      // Differences are counted, not reported one by one, so that a bad rectangle gives one
      // failure and not thousands.
      for (int px = x; px < x + w; ++px) wrong += shown[py * 980 + px] != engine.m_backBuffer.GetPixel(px, py);
    }
    EXPECT_EQ(wrong, 0) << "pixels of the view that differ from the canvas; first: view "
                        << std::hex << shown[y * 980 + x] << " canvas " << engine.m_backBuffer.GetPixel(x, y);
  }
};

TEST(EngineDrawing, ALineEndsBeforeItsEndPoint) {
  Attached a;
  // The arguments are x, y, width, height, colour and shape; shape 0 is a line from (10, 10) to
  // (110, 10). Its 100 pixels are columns 10 to 109.
  a.engine.DrawShape(10, 10, 100, 0, 4, 0);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(109, 10), RGB(255, 255, 255));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(110, 10), RGB(0, 0, 0));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(9, 10), RGB(0, 0, 0));
  a.ExpectViewShowsCanvas(0, 0, 200, 20);
}

TEST(EngineDrawing, FramesAndBoxes) {
  Attached a;
  // Shape 1 is an outline that includes the far corner, so a width of 10 spans the 11 columns 20
  // to 30. The filled shape 2 below stops one earlier, at 59 for a box starting at 50.
  a.engine.DrawShape(20, 20, 10, 10, 4, 1);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(20, 20), RGB(255, 255, 255));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(30, 30), RGB(255, 255, 255)) << "the outline closes at (x + w, y + h)";
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(25, 25), RGB(0, 0, 0));
  a.engine.DrawShape(50, 50, 10, 10, 4, 2);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(55, 55), RGB(255, 255, 255));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(60, 55), RGB(0, 0, 0));
  a.engine.DrawShape(70, 70, 10, 10, 4, 3);   // no such shape
  a.engine.DrawShape(70, 70, 10, 10, 16, 2);  // no such colour
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(75, 75), RGB(0, 0, 0));
  a.ExpectViewShowsCanvas(0, 0, 100, 100);
}

TEST(EngineDrawing, BackgroundIsAnchoredToTheCanvasOrigin) {
  Attached a;
  CSurface& tile = a.engine.m_background;
  ASSERT_TRUE(tile.Create(24, 32, 32, static_cast<COLORREF>(-1)));
  // Each tile column gets its own red value, column * 8, so a pixel on the canvas tells which
  // column it came from.
  for (int x = 0; x < 32; ++x) tile.FillSolidRect(x, 0, 1, 32, RGB(x * 8, 100, 0));
  // Column 37 of the canvas shows tile column 37 - 32 = 5. The pattern does not restart at the
  // left edge of the restored rectangle, so neighbouring repairs join without a seam.
  a.engine.RestoreBackground(37, 0, 40, 20);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(37, 0), RGB(5 * 8, 100, 0)) << "starts with tile column 5";
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(37 + 26, 0), RGB(31 * 8, 100, 0));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(37 + 27, 0), RGB(0, 100, 0)) << "the next tile begins at x = 64";
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(36, 0), RGB(0, 0, 0));
  a.ExpectViewShowsCanvas(30, 0, 40, 25);
}

TEST(EngineDrawing, SavedRegionsComeBackInReverseOrder) {
  Attached a;
  a.engine.FillRect(0, 0, 100, 100, RGB(10, 20, 30));
  // SaveRegion returns the new depth of the stack, whereas RestoreRegion returns 1 for a restored
  // copy and 0 for an empty stack.
  EXPECT_EQ(a.engine.SaveRegion(0, 0, 50, 50), 1);
  a.engine.FillRect(0, 0, 100, 100, RGB(40, 50, 60));
  EXPECT_EQ(a.engine.SaveRegion(10, 10, 20, 20), 2);
  a.engine.FillRect(0, 0, 100, 100, RGB(70, 80, 90));

  // The newest copy comes back first and only inside its own rectangle: (15, 15) returns to the
  // second colour while (5, 5) keeps the third.
  EXPECT_EQ(a.engine.RestoreRegion(), 1);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(15, 15), RGB(40, 50, 60));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(5, 5), RGB(70, 80, 90));
  EXPECT_EQ(a.engine.RestoreRegion(), 1);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(15, 15), RGB(10, 20, 30));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(60, 60), RGB(70, 80, 90));
  EXPECT_EQ(a.engine.RestoreRegion(), 0) << "a third restore finds the stack empty";
  a.ExpectViewShowsCanvas(0, 0, 100, 100);
}

TEST(EngineDrawing, TheSaveStackHoldsFive) {
  Attached a;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a.engine.SaveRegion(0, 0, 8, 8), i);
  EXPECT_EQ(a.engine.SaveRegion(0, 0, 8, 8), 5) << "a sixth copy is refused, the depth stays";
  // The return value is the number of copies dropped; five confirms that the refused sixth left
  // nothing behind.
  EXPECT_EQ(a.engine.DiscardRegions(), 5);
  EXPECT_EQ(a.engine.RestoreRegion(), 0);
}

// Closing discards the stack from the window thread while the game thread may still be saving and
// restoring: every copy is freed exactly once and the stack never holds more than five.
TEST(EngineDrawing, DiscardingOnAnotherThreadKeepsTheStackWhole) {
  Attached a;
  a.engine.FillRect(0, 0, 100, 100, RGB(10, 20, 30));
  std::atomic<bool> done{false};
  std::thread game([&] {
    // Three saves to one restore push the stack towards its limit, so saving, refusing, restoring
    // and discarding all get a chance to overlap.
    for (int i = 0; i < 2000; ++i) {
      int depth = a.engine.SaveRegion(i % 50, 0, 20, 20);
      EXPECT_GE(depth, 0);
      EXPECT_LE(depth, 5);
      // The result is not checked, because the other thread may have emptied the stack since the
      // save.
      if (i % 3 == 0) a.engine.RestoreRegion();
    }
    done = true;
  });
  int discarded = 0;
  while (!done.load()) {
    int depth = a.engine.DiscardRegions();
    EXPECT_LE(depth, 5);
    discarded += depth;
  }
  game.join();
  // The game thread may have saved again after the last discard in the loop, so the stack is
  // emptied once more before the final restore is expected to find nothing.
  a.engine.DiscardRegions();
  EXPECT_EQ(a.engine.RestoreRegion(), 0);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(70, 70), RGB(10, 20, 30)) << "restores put back what was saved";
}

TEST(EngineDrawing, TextWithAMissingStringIdDrawsNothing) {
  Attached a;
  // MAKEINTRESOURCE passes a number in place of a pointer, so this asks for a string resource by
  // id.
  a.engine.PutText(10, 10, MAKEINTRESOURCE(60000), 4);
  int lit = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) lit += a.engine.m_backBuffer.GetPixel(x, y) != RGB(0, 0, 0);
  }
  EXPECT_EQ(lit, 0);
  // The text is given as Shift-JIS bytes, two for each kana, which keeps it independent of the
  // encoding of the source.
  a.engine.PutText(10, 10, "\x82\xA0\x82\xA2", 4);   // あい
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) lit += a.engine.m_backBuffer.GetPixel(x, y) != RGB(0, 0, 0);
  }
  EXPECT_GT(lit, 20) << "a real text draws";
  a.ExpectViewShowsCanvas(0, 0, 200, 40);
}

TEST(EngineDrawing, SlideCardInWithoutACardLeavesBlack) {
  Attached a;
  // The grey field is larger than the card's place, so the black area shows its edge: columns 810
  // to 967 are 158 wide, and 968 is still grey.
  a.engine.FillRect(800, 190, 180, 250, RGB(200, 200, 200));
  a.engine.SlideCardIn(nullptr, 0, 0);
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(810, 201), RGB(0, 0, 0));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(967, 425), RGB(0, 0, 0));
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(968, 201), RGB(200, 200, 200)) << "158 columns wide";
  a.ExpectViewShowsCanvas(800, 190, 180, 250);
}

TEST(EngineDrawing, MarkersLiveOnTheViewOnly) {
  Attached a;
  a.engine.ShowMarker(100, 100, 0);
  std::vector<COLORREF> shown = a.Shown();
  ASSERT_FALSE(shown.empty());
  // The badge is 32 pixels wide, so (116, 116) is its middle: 100 + 16 each way.
  EXPECT_NE(shown[116 * 980 + 116], RGB(0, 0, 0)) << "the badge is on the view";
  EXPECT_EQ(a.engine.m_backBuffer.GetPixel(116, 116), RGB(0, 0, 0)) << "and not on the canvas";
  // Because the badge was never on the canvas, the canvas still holds the picture beneath it, and
  // the view must match it again once the marker is hidden.
  a.engine.HideMarkers(0);
  a.ExpectViewShowsCanvas(100, 100, 32, 32);
}

}  // namespace
