// CLinkLabel: the style keywords, the hand cursor's picture, the colours, the font and the cursor.
#include "app/link_label.h"
#include "platform/user/inject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how a style string becomes font flags, how the hand picture becomes cursor bit planes,
// and how a label answers colour, font and cursor messages. The parser and the plane builder are
// called directly. The label tests share a fixture that creates a dialog first, because a control
// must exist before it can be subclassed. SharedHandCursor returns one handle throughout, which
// lets the cursor test compare it with GetCursor.
TEST(FontStyleKeywords, EachGroupSetsItsFlag) {
  struct Case {
    const char* style;
    LONG weight;
    BYTE italic, underline, strikeOut;
  } const cases[] = {
      {"標準", 0, 0, 0, 0},
      {"標準|下線", 0, 0, 1, 0},
      {"太字", FW_BOLD, 0, 0, 0},
      {"ボールド", FW_BOLD, 0, 0, 0},
      {"bold", FW_BOLD, 0, 0, 0},
      {"Italic|StrikeOut", 0, 1, 0, 1},
      {"斜体 アンダーライン", 0, 1, 1, 0},
      {"イタリック", 0, 1, 0, 0},
      {"取り消し線", 0, 0, 0, 1},
      {"取消線", 0, 0, 0, 1},
      {"取消し線", 0, 0, 0, 1},
      {"underline", 0, 0, 1, 0},
      {"太字|イタリック|下線|取消線", FW_BOLD, 1, 1, 1},
      {"", 0, 0, 0, 0},
      {"normal", 0, 0, 0, 0},
  };
  // Keywords are found anywhere in the string, whatever their ASCII case or separator, and their
  // flags add up. Text without a keyword, such as "normal", leaves everything at 0.
  for (const Case& c : cases) {
    FontStyle s = ParseFontStyle(c.style);
    EXPECT_EQ(s.weight, c.weight) << c.style;
    EXPECT_EQ(s.italic, c.italic) << c.style;
    EXPECT_EQ(s.underline, c.underline) << c.style;
    EXPECT_EQ(s.strikeOut, c.strikeOut) << c.style;
  }
  EXPECT_EQ(ParseFontStyle(nullptr).weight, 0);
}

TEST(FontStyleKeywords, ATrailByteIsNeverUpperCasedNorTheStartOfAKeyword) {
  // The full-width Ｃ is 0x82 0x62, and 0x62 is a "b": Ｃ followed by "old" holds no "BOLD".
  std::string text = "\x82\x62old";
  // 0x62 upper-cased is 0x42, a "B", so a byte by byte search would find the keyword here. The
  // string has to be walked by whole Shift-JIS characters.
  EXPECT_EQ(ParseFontStyle(text.c_str()).weight, 0);
  std::string bold = "x\x62old";   // a single-byte b: "XBOLD" contains the keyword
  EXPECT_EQ(ParseFontStyle(bold.c_str()).weight, FW_BOLD);
}

// The hand, as it should come out: # black, O white, . transparent.
const char* const kHand[17] = {
    "..###...........", "..#OO#..........", "..#OO#..........", "..#OO#..........", "..#OO##.........",
    "..#OOOO##.......", "..#OOOOOO#......", "###OOOOOOOO#....", "#O#OOOOOOOO#....", "#O#OOOOOOOO#....",
    "#OOOOOOOOOO#....", "#OOOOOOOOOO#....", ".#OOOOOOOOO#....", "..##OOOOOO##....", "...##OOOO##.....",
    "..#OOOOOOOO#....", "..##########....",
};

TEST(HandCursor, ThePlanesHoldTheHandInTheCornerAndNothingElse) {
  std::vector<BYTE> andPlane, xorPlane;
  BuildHandCursorPlanes(32, 32, andPlane, xorPlane);
  ASSERT_EQ(andPlane.size(), 4u * 32);
  ASSERT_EQ(xorPlane.size(), 4u * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The leftmost pixel is the high bit of its byte. AND 1 with XOR 0 keeps the screen, 0 with
      // 1 is white and 0 with 0 is black. Both bits set would invert the screen; that shows as ?,
      // which the picture never expects.
      bool mask = andPlane[y * 4 + x / 8] & (0x80 >> (x % 8));
      bool colour = xorPlane[y * 4 + x / 8] & (0x80 >> (x % 8));
      char expected = (y < 17 && x < 16) ? kHand[y][x] : '.';
      char got = mask ? (colour ? '?' : '.') : (colour ? 'O' : '#');
      EXPECT_EQ(got, expected) << x << ", " << y;
    }
  }
  // An odd width pads its rows to two bytes.
  BuildHandCursorPlanes(20, 18, andPlane, xorPlane);
  // 20 pixels take 3 bytes, padded to 4, and 18 rows of them make 72. The vectors still held 128
  // bytes from the first call, so they must be sized afresh, not appended to.
  EXPECT_EQ(andPlane.size(), 4u * 18);
}

TEST(HandCursor, OneSharedCursor) {
  HCURSOR hand = SharedHandCursor();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(SharedHandCursor(), hand);
}

class LabelInDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window layer's sample dialog: 1001 is a sunken static, 1002 a static with notifications.
    ASSERT_TRUE(dialog.Create(9001, nullptr));
    ASSERT_TRUE(label.SubclassDlgItem(1002, &dialog));
  }
  // The control goes with its dialog here, while the label and dialog objects are both still
  // alive.
  void TearDown() override { dialog.DestroyWindow(); }
  CDialog dialog;
  CLinkLabel label;
};

TEST_F(LabelInDialog, StartsTransparentAndBlackWithoutAFontOrHand) {
  EXPECT_EQ(label.m_crBack, CLinkLabel::kTransparent);
  EXPECT_EQ(label.m_crText, RGB(0, 0, 0));
  EXPECT_EQ(label.m_pFont, nullptr);
  EXPECT_FALSE(label.m_bHandCursor);
}

TEST_F(LabelInDialog, TheColourAnswerFollowsTheColours) {
  CClientDC dc(&label);
  label.SetTextColour(RGB(0, 0, 255));
  HBRUSH brush = label.CtlColor(&dc, CTLCOLOR_STATIC);
  EXPECT_EQ(brush, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))) << "transparent";
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 255));
  label.SetBackColour(RGB(255, 255, 224));
  brush = label.CtlColor(&dc, CTLCOLOR_STATIC);
  EXPECT_EQ(brush, static_cast<HBRUSH>(label.m_brBack.GetSafeHandle()));
  LOGBRUSH lb{};
  ASSERT_TRUE(GetObject(brush, sizeof lb, &lb));
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 224));
  EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 224));
  // And through the dialog, as the control asks when it paints.
  HBRUSH answered = reinterpret_cast<HBRUSH>(
      dialog.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(label.m_hWnd)));
  // The dialog hands the question on to the label, and the same handle comes back: the brush
  // belongs to the label and is not made anew for a paint.
  EXPECT_EQ(answered, brush);
}

TEST_F(LabelInDialog, SetFontDescBuildsAPointFontAndGivesItToTheControl) {
  ASSERT_TRUE(label.SetFontDesc("ＭＳ ゴシック", 90, "標準|下線"));
  ASSERT_NE(label.m_pFont, nullptr);
  LOGFONT lf{};
  label.m_pFont->GetLogFont(&lf);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  // A weight of 0 leaves the choice to the system, so the test asks only that the font is not
  // bold.
  EXPECT_LT(lf.lfWeight, FW_BOLD);
  EXPECT_STREQ(lf.lfFaceName, "ＭＳ ゴシック");
  EXPECT_EQ(reinterpret_cast<HFONT>(label.SendMessage(WM_GETFONT)), static_cast<HFONT>(label.m_pFont->m_hObject));
  CFont* first = label.m_pFont;
  ASSERT_TRUE(label.SetFontDesc("ＭＳ ゴシック", 120, "太字"));
  EXPECT_NE(label.m_pFont, nullptr);
  label.m_pFont->GetLogFont(&lf);
  EXPECT_GE(lf.lfWeight, FW_BOLD);
  // The new style string replaces the old one as a whole, so the earlier underline does not carry
  // over.
  EXPECT_EQ(lf.lfUnderline, 0);
  (void)first;
}

TEST_F(LabelInDialog, TheHandShowsOnlyWhenEnabled) {
  CRect r;
  label.GetWindowRect(&r);
  label.EnableHandCursor(TRUE);
  EXPECT_TRUE(label.m_bHandCursor);
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  EXPECT_TRUE(label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  // The arrow set just before rules out a hand left over from another test, so this handle can
  // only come from the message.
  EXPECT_EQ(GetCursor(), SharedHandCursor());
  label.EnableHandCursor(FALSE);
  EXPECT_FALSE(label.m_bHandCursor);
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), SharedHandCursor());
}

}  // namespace
