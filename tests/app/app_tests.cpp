// CKarutaApp: the screen-width question and what each answer leads to.
#include "app/karuta_app.h"
#include "platform/base/codepage.h"
#include "platform/user/inject.h"

#include "tests/support/utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// 1024 is the smallest width that passes without a question; the pair 1023 and 1024 pins that
// limit.
TEST(ScreenCheck, OnlyTheWidthCounts) {
  struct Case {
    int width;
    bool asks;
  } const cases[] = {{1024, false}, {1280, false}, {1023, true}, {1000, true}, {640, true}};
  for (const Case& c : cases) EXPECT_EQ(ScreenNeedsQuestion(c.width), c.asks) << c.width;
}

// Counts the main windows it would run instead of running one.
class CountingKarutaApp : public CKarutaApp {
 public:
  int mainWindows = 0;

 protected:
  // Replacing the real window lets InitInstance return at once and shows whether startup got as
  // far as the main window.
  void RunMainWindow() override { ++mainWindows; }
};

// Answers the message box when one is up, and notes what it showed.
class BoxAnswerer : public CWnd {
 public:
  int answer = 'N';
  int boxes = 0;
  CString caption, text;
  // InitInstance does not return while the box is up, so the answer has to come from a timer,
  // which the box's own message loop delivers. Ticks that find no active window, or only this one,
  // do nothing.
  void OnTimer(UINT_PTR) override {
    HWND box = GetActiveWindow();
    if (!box || box == m_hWnd) return;
    ++boxes;
    CWnd* w = CWnd::FromHandle(box);
    w->GetWindowText(caption);
    // 0xFFFF is the control that holds a message box's text.
    w->GetDlgItem(0xFFFF)->GetWindowText(text);
    InjectKey(box, answer);
  }
};

class ScreenQuestion : public ::testing::Test {
 protected:
  // The display override, the answer and the timer must all be in place before InitInstance, which
  // may block on the box.
  void Start(int screenWidth, int answer) {
    RECT screen{0, 0, screenWidth, 768}, work{0, 0, screenWidth, 738};
    OverrideDisplay(&screen, &work);
    ASSERT_TRUE(answerer.CreateEx(0, "HotarubiTest", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0));
    answerer.answer = answer;
    answerer.SetTimer(1, 20, nullptr);
    result = app.InitInstance();
  }
  // The override outlives the app object, so it is cleared here to keep later tests from seeing
  // this screen.
  void TearDown() override {
    answerer.DestroyWindow();
    OverrideDisplay(nullptr, nullptr);
  }
  CountingKarutaApp app;
  BoxAnswerer answerer;
  // Starts as TRUE so that a Start that gives up early cannot pass for InitInstance's FALSE.
  BOOL result = TRUE;
};

// The answer 'N' would end the program if a box did appear, so a wrongly asked question shows in
// both counts.
TEST_F(ScreenQuestion, AWideEnoughScreenStartsWithoutAsking) {
  Start(1024, 'N');
  EXPECT_FALSE(result) << "InitInstance always answers FALSE";
  EXPECT_EQ(answerer.boxes, 0);
  EXPECT_EQ(app.mainWindows, 1);
}

TEST_F(ScreenQuestion, NoEndsWithoutAWindow) {
  Start(1000, 'N');
  EXPECT_FALSE(result);
  EXPECT_EQ(answerer.boxes, 1);
  EXPECT_EQ(app.mainWindows, 0);
  // The window texts are in code page 932 and are compared as UTF-8; a failed conversion becomes
  // an empty string and so a mismatch.
  EXPECT_EQ(Cp932ToUtf8(static_cast<LPCSTR>(answerer.caption)).value_or(""), Utf8(u8"ほたるびカルタ（縁側シリーズ）"));
  EXPECT_EQ(Cp932ToUtf8(static_cast<LPCSTR>(answerer.text)).value_or(""),
            Utf8(u8"本製品は１０２４×７６８以上の画面サイズでお楽しみください。\n\n"
                 u8"[ｺﾝﾄﾛｰﾙﾊﾟﾈﾙ]の[画面]を起動し[設定]タブの[画面の領域]を変更してください。\n"
                 u8"このままでゲームを始めますか？"));
}

TEST_F(ScreenQuestion, YesStartsTheGame) {
  Start(1000, 'Y');
  EXPECT_FALSE(result);
  EXPECT_EQ(answerer.boxes, 1);
  EXPECT_EQ(app.mainWindows, 1);
}

// A main window that cannot be made ends the program quietly.
class ThrowingKarutaApp : public CKarutaApp {
 protected:
  void RunMainWindow() override { throw 3; }
};

// The width of 1280 avoids the question, so no answerer is needed and the run goes straight to the
// throw. InitInstance has to catch it and leave no main window pointer behind.
TEST(Startup, AFailureInTheMainWindowEndsQuietly) {
  RECT screen{0, 0, 1280, 1024};
  OverrideDisplay(&screen, &screen);
  ThrowingKarutaApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  OverrideDisplay(nullptr, nullptr);
}

}  // namespace
