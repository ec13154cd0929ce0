// The surface lock, BeginDraw brackets and the select rule of CGuardedDC.
#include "gfx/guarded_dc.h"
#include "gfx/surface.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

TEST(SurfaceLock, ReentersOnTheOwnerThreadAndIsFreeAfterwards) {
  CSurface surface(24, 8, 8, CLR_INVALID);
  surface.Lock();
  surface.Lock();
  EXPECT_EQ(surface.LockOwner(), GetCurrentThreadId());
  EXPECT_EQ(surface.LockCount(), 2);
  surface.SetPixelV(1, 1, RGB(9, 8, 7));                // a guarded operation inside the held lock
  EXPECT_EQ(surface.GetPixel(1, 1), RGB(9, 8, 7));
  EXPECT_EQ(surface.LockCount(), 2);
  surface.Unlock();
  surface.Unlock();
  EXPECT_EQ(surface.LockOwner(), 0u);
  EXPECT_NE(GetCurrentThreadId(), 0u);
}

TEST(SurfaceLock, GuardedOperationInsideAnotherOnTheSameSurface) {
  CSurface surface(24, 8, 8, CLR_INVALID);
  surface.FillSolidRect(0, 0, 8, 8, RGB(200, 100, 50));
  // MultiplyFrom with itself as the shade nests brackets and pixel operations on one surface.
  surface.MultiplyFrom(&surface, 0, 0, 2, 1, 0, 0);
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(200 * 200 / 255, 100 * 200 / 255, 50 * 200 / 255));
  EXPECT_EQ(surface.LockOwner(), 0u);
  EXPECT_EQ(surface.BoundDC(), nullptr);
}

TEST(SurfaceLock, UnlockFromAnotherThreadDoesNothing) {
  CSurface surface(24, 4, 4, CLR_INVALID);
  surface.Lock();
  std::thread stranger([&] { surface.Unlock(); });
  stranger.join();
  EXPECT_EQ(surface.LockOwner(), GetCurrentThreadId());
  EXPECT_EQ(surface.LockCount(), 1);
  surface.Unlock();
  EXPECT_EQ(surface.LockOwner(), 0u);
}

// While this thread holds a bracket, another thread's GetPixel waits for EndDraw and then sees the
// last colour written inside the bracket.
TEST(SurfaceLock, OtherThreadWaitsForTheBracket) {
  CSurface surface(24, 4, 4, CLR_INVALID);
  surface.BeginDraw();
  surface.SetPixelV(2, 2, RGB(1, 1, 1));
  std::atomic<bool> started{false};
  COLORREF seen = 0;
  std::thread reader([&] {
    started = true;
    seen = surface.GetPixel(2, 2);
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  surface.SetPixelV(2, 2, RGB(40, 50, 60));
  surface.EndDraw();
  reader.join();
  EXPECT_EQ(seen, RGB(40, 50, 60));
  EXPECT_EQ(surface.LockOwner(), 0u);
}

TEST(SurfaceLock, TwoThreadsDrawingTakeTurns) {
  CSurface surface(24, 16, 16, CLR_INVALID);
  auto work = [&](COLORREF color) {
    for (int i = 0; i < 50; ++i) {
      surface.BeginDraw();
      surface.FillSolidRect(0, 0, 16, 16, color);
      COLORREF seen = surface.GetPixel(15, 15);
      surface.EndDraw();
      if (seen != color) return false;
    }
    return true;
  };
  bool first = false, second = false;
  std::thread a([&] { first = work(RGB(255, 0, 0)); });
  std::thread b([&] { second = work(RGB(0, 0, 255)); });
  a.join();
  b.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

// The game thread composes into the canvas while the window thread copies it to the view: every copy
// sees whole operations (a canvas filled in one colour), never half of one.
TEST(SurfaceLock, PainterSeesOnlyWholeOperations) {
  CSurface canvas(24, 64, 32, CLR_INVALID), view(24, 64, 32, CLR_INVALID);
  std::atomic<bool> done{false};
  std::thread composer([&] {
    for (int i = 0; i < 40; ++i) {
      COLORREF color = i % 2 ? RGB(200, 0, 0) : RGB(0, 0, 200);
      canvas.BeginDraw();
      canvas.FillSolidRect(0, 0, 64, 32, color);
      canvas.DrawGlyphText("あ", 0, 0, 64, 32, "ＭＳ ゴシック", 20, 400, color, CLR_INVALID);
      canvas.EndDraw();
    }
    done = true;
  });
  int torn = 0;
  while (!done) {
    view.BltFrom(&canvas, 0, 0, 0, 0, 0, 0, SRCCOPY);
    torn += view.GetPixel(0, 0) != view.GetPixel(63, 31);
  }
  composer.join();
  EXPECT_EQ(torn, 0);
}

TEST(TextWithFont, FontMadeForTheCallAndTakenOutAgain) {
  CSurface surface(24, 200, 80, CLR_INVALID);
  surface.FillSolidRect(0, 0, 200, 80, RGB(255, 255, 255));
  surface.TextOutFont(4, 4, CString("AB"), RGB(255, 0, 0), 240, CString("ＭＳ ゴシック"));
  int red = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) red += surface.GetPixel(x, y) == RGB(255, 0, 0);
  EXPECT_GT(red, 40);
  RECT small{0, 0, 300, 0}, large{0, 0, 300, 0};
  surface.CalcTextRect(CString("いろは"), &small, 90, CString("ＭＳ ゴシック"));
  surface.CalcTextRect(CString("いろは"), &large, 240, CString("ＭＳ ゴシック"));
  EXPECT_GT(large.right, small.right);
  EXPECT_GT(large.bottom, small.bottom);
  EXPECT_GT(small.bottom, 0);
  // Word breaks inside a narrow box: the text grows downwards, and DrawTextFont answers its height.
  RECT box{0, 0, 60, 80};
  int height = surface.DrawTextFont(CString("いろはにほへとちりぬるを"), &box, DT_WORDBREAK | DT_NOPREFIX,
                                    RGB(0, 0, 0), 120, CString("ＭＳ ゴシック"));
  EXPECT_GT(height, 2 * 16);
  EXPECT_EQ(surface.LockOwner(), 0u);
}

TEST(BeginDraw, NestedBracketsFreeTheLockAfterAsManyEnds) {
  CSurface surface(24, 4, 4, CLR_INVALID);
  surface.BeginDraw();
  CGuardedDC* outer = surface.BoundDC();
  ASSERT_NE(outer, nullptr);
  surface.BeginDraw();
  EXPECT_EQ(surface.LockCount(), 2);
  ASSERT_NE(surface.BoundDC(), nullptr);
  surface.SetPixelV(0, 0, RGB(5, 6, 7));
  surface.EndDraw();
  EXPECT_EQ(surface.BoundDC(), nullptr);
  EXPECT_EQ(surface.LockOwner(), GetCurrentThreadId());
  surface.EndDraw();
  EXPECT_EQ(surface.LockOwner(), 0u);
  EXPECT_EQ(surface.BoundDC(), nullptr);
  EXPECT_EQ(surface.GetPixel(0, 0), RGB(5, 6, 7));
}

// A new image made inside an open bracket replaces the old one without leaving it behind (the leak
// check of the sanitizer build sees that), and the bracket still ends cleanly.
TEST(BeginDraw, CreatingInsideABracket) {
  CSurface surface(24, 4, 4, CLR_INVALID);
  surface.BeginDraw();
  ASSERT_TRUE(surface.Create(24, 6, 6, CLR_INVALID));
  EXPECT_EQ(surface.BoundDC(), nullptr);
  surface.SetPixelV(5, 5, RGB(1, 2, 3));
  EXPECT_EQ(surface.GetPixel(5, 5), RGB(1, 2, 3));
  surface.EndDraw();
  EXPECT_EQ(surface.LockOwner(), 0u);
}

TEST(SelectRule, SecondPenInABracketAnswersTheInitialPen) {
  CSurface surface(24, 8, 8, CLR_INVALID);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
  surface.BeginDraw();
  CPen* initial = surface.SelectPen(&red);
  ASSERT_NE(initial, nullptr);
  EXPECT_NE(initial->GetSafeHandle(), red.GetSafeHandle());
  CPen* second = surface.SelectPen(&blue);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetSafeHandle(), initial->GetSafeHandle());
  surface.MoveTo(0, 3);
  surface.LineTo(POINT{8, 3});
  surface.EndDraw();
  EXPECT_EQ(surface.GetPixel(4, 3), RGB(0, 0, 255));
}

TEST(SelectRule, FontOutsideABracketHasNoLastingEffect) {
  CSurface surface(24, 8, 8, CLR_INVALID);
  CFont first, second;
  ASSERT_TRUE(first.CreatePointFont(300, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"));   // ＭＳ ゴシック
  ASSERT_TRUE(second.CreatePointFont(120, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"));
  CFont* a = surface.SelectFont(&first);
  CFont* b = surface.SelectFont(&second);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetSafeHandle(), b->GetSafeHandle()) << "both answer the DC's initial font";
  EXPECT_NE(a->GetSafeHandle(), first.GetSafeHandle());
  EXPECT_EQ(surface.LockOwner(), 0u);
}

// Both texts of a bracket use the bracket's font; afterwards the font can be deleted.
TEST(SelectRule, BracketFontServesEveryTextCall) {
  CSurface withFont(24, 200, 60, CLR_INVALID);
  CSurface plain(24, 200, 60, CLR_INVALID);
  CFont big;
  ASSERT_TRUE(big.CreatePointFont(300, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"));
  auto inkedRows = [](CSurface& s) {
    int rows = 0;
    for (int y = 0; y < s.GetHeight(); ++y) {
      bool ink = false;
      for (int x = 0; x < s.GetWidth() && !ink; ++x) ink = s.GetPixel(x, y) != RGB(255, 255, 255);
      rows += ink;
    }
    return rows;
  };
  for (CSurface* s : {&withFont, &plain}) {
    s->FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
    s->BeginDraw();
    if (s == &withFont) s->SelectFont(&big);
    s->SetBkMode(TRANSPARENT);
    s->SetTextColor(RGB(0, 0, 0));
    s->TextOut(0, 0, CString("Hg"));
    s->TextOut(100, 0, CString("Hg"));
    s->EndDraw();
  }
  int bigRows = inkedRows(withFont);
  EXPECT_GT(bigRows, inkedRows(plain) + 10);
  // The second text is in the same font as the first: its ink reaches as far down.
  int leftBottom = 0, rightBottom = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (withFont.GetPixel(x, y) != RGB(255, 255, 255)) (x < 100 ? leftBottom : rightBottom) = y;
  EXPECT_EQ(leftBottom, rightBottom);
  EXPECT_TRUE(big.DeleteObject());
}

TEST(SelectRule, DrawingASurfaceInsideItsOwnBracket) {
  CSurface sprite(24, 4, 4, CLR_INVALID);
  sprite.FillSolidRect(0, 0, 4, 4, RGB(0, 200, 0));
  CSurface target(24, 10, 10, CLR_INVALID);
  sprite.BeginDraw();
  sprite.FillSolidRect(0, 0, 2, 2, RGB(200, 0, 0));
  target.BltFrom(&sprite, 3, 3, 0, 0, 0, 0, SRCCOPY);
  sprite.SetPixelV(3, 3, RGB(0, 0, 200));   // the bracket still draws into the image
  sprite.EndDraw();
  EXPECT_EQ(target.GetPixel(3, 3), RGB(200, 0, 0));
  EXPECT_EQ(target.GetPixel(6, 6), RGB(0, 200, 0));
  EXPECT_EQ(sprite.GetPixel(3, 3), RGB(0, 0, 200));
}

BOOL CALLBACK Throwing(HDC, LPARAM, WPARAM, int, int) { throw std::runtime_error("drawing failed"); }

TEST(GuardedOperation, ACallThatRaisesAnswersTheFallbackAndFreesTheLock) {
  CSurface surface(24, 8, 8, CLR_INVALID);
  EXPECT_FALSE(surface.DrawState(0, 0, 4, 4, Throwing, 0, DST_COMPLEX, static_cast<HBRUSH>(nullptr)));
  EXPECT_EQ(surface.LockOwner(), 0u);
  EXPECT_TRUE(surface.SetPixelV(1, 1, RGB(3, 3, 3)));
  EXPECT_EQ(surface.GetPixel(1, 1), RGB(3, 3, 3));
}

}  // namespace
