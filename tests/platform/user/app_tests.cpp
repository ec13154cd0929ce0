// Icon and cursor files read with every size checked, and the application object's start and end.
#include "tests/platform/user/user_fixture.h"

#include "platform/user/user_internal.h"

#include <cstring>

namespace {

// Writes the low byte first, as the file format stores its fields: 0x1234 becomes 34 12. The
// vector is indexed without a check, so at + 1 must lie inside it.
void Put16(std::vector<BYTE>& v, size_t at, uint16_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = x >> 8;
}
void Put32(std::vector<BYTE>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// A 16 x 16 monochrome .cur: hot spot (3, 4); its top-left pixel white, the next black, the rest
// transparent.
std::vector<BYTE> SmallCursorFile() {
  // A 6-byte directory and one 16-byte entry make 22. The image is a 40-byte header, two 4-byte
  // colours and two masks of 16 rows, each row's 16 bits padded to 4 bytes: 40 + 8 + 64 + 64 =
  // 176, so the file has 198 bytes.
  const size_t header = 6 + 16, dib = 40 + 8 + 16 * 4 + 16 * 4;
  std::vector<BYTE> f(header + dib, 0);
  Put16(f, 2, 2);   // cursor
  Put16(f, 4, 1);
  f[6] = 16;
  f[7] = 16;
  // For a cursor these two entry words carry the hot spot; an icon keeps its planes and bit depth
  // there.
  Put16(f, 10, 3);
  Put16(f, 12, 4);
  Put32(f, 14, static_cast<uint32_t>(dib));
  Put32(f, 18, static_cast<uint32_t>(header));
  size_t d = header;
  Put32(f, d, 40);
  Put32(f, d + 4, 16);
  // Twice the real height, because the header counts the rows of both masks.
  Put32(f, d + 8, 32);
  Put16(f, d + 12, 1);
  Put16(f, d + 14, 1);
  // Colour table: 0 black, 1 white.
  f[d + 44] = f[d + 45] = f[d + 46] = 0xFF;
  size_t xorRows = d + 48, andRows = xorRows + 16 * 4;
  for (int row = 0; row < 16; ++row) {
    // A set AND bit over a zero XOR bit is transparent, so the picture starts out empty.
    std::memset(&f[andRows + row * 4], 0xFF, 4);
  }
  // The top row is the last row of the bottom-up data.
  f[xorRows + 15 * 4] = 0x80;
  // 0x3F is 00111111: the first two pixels become opaque. XOR 0x80 selects colour 1 for the first,
  // and the second keeps colour 0.
  f[andRows + 15 * 4] = 0x3F;
  return f;
}

TEST(IconFiles, ReadsAMonochromeCursor) {
  std::vector<BYTE> f = SmallCursorFile();
  user::IconImage image;
  ASSERT_TRUE(user::ParseIconFile(f.data(), f.size(), 32, image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 16);
  EXPECT_EQ(image.hotX, 3);
  EXPECT_EQ(image.hotY, 4);
  EXPECT_EQ(image.argb[0], 0xFFFFFFFFu);
  EXPECT_EQ(image.argb[1], 0xFF000000u);
  EXPECT_EQ(image.argb[2], 0u);
  EXPECT_EQ(image.argb[16], 0u);
}

TEST(IconFiles, RefusesMalformedFiles) {
  std::vector<BYTE> good = SmallCursorFile();
  user::IconImage image;
  // Tries each shorter length from 0 to 197, so a cut inside any header, table or mask has to be
  // noticed.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(user::ParseIconFile(good.data(), n, 32, image)) << "cut at " << n;
  }
  // Each case overwrites one field. Offsets written as 22 + n are n bytes into the image header.
  struct Case {
    const char* name;
    size_t at;
    int bytes;
    uint32_t value;
  } const cases[] = {
      {"not an icon or cursor", 2, 2, 3},     {"no images", 4, 2, 0},
      {"many images", 4, 2, 5000},           {"image beyond the end", 18, 4, 0xFFFFFFF0u},
      {"image size beyond the end", 14, 4, 100000}, {"two bits per pixel", 22 + 14, 2, 2},
      {"no width", 22 + 4, 4, 0},            {"odd height", 22 + 8, 4, 31},
      {"compressed", 22 + 16, 4, 1},         {"a huge colour table", 22 + 32, 4, 300},
      {"a header larger than the image", 22, 4, 5000},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so that a refusal can be put down to that one field.
    std::vector<BYTE> f = good;
    if (c.bytes == 2) Put16(f, c.at, static_cast<uint16_t>(c.value));
    else Put32(f, c.at, c.value);
    EXPECT_FALSE(user::ParseIconFile(f.data(), f.size(), 32, image)) << c.name;
  }
  EXPECT_FALSE(user::ParseIconFile(nullptr, 100, 32, image));
}

class CountingApp : public CWinApp {
 public:
  BOOL answer = TRUE;
  int inits = 0, exits = 0;
  BOOL InitInstance() override {
    ++inits;
    // The quit message is already waiting when the loop starts, so the loop ends by itself.
    if (answer) PostQuitMessage(0);
    return answer;
  }
  int ExitInstance() override {
    ++exits;
    // Puts the number of inits into the exit code: 41 proves that InitInstance had run once before
    // this.
    return 40 + inits;
  }
};

TEST(Application, InitInstanceThenTheLoopOrStraightToExitInstance) {
  for (BOOL answer : {TRUE, FALSE}) {
    CountingApp app;
    app.answer = answer;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(), 41) << answer;
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.exits, 1) << "ExitInstance runs whether or not the loop ran";
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(Application, TheMainWindowOwnsModalDialogsButNotAMessageBoxWithNoOwner) {
  CountingApp app;
  Recorder main(nullptr);
  ASSERT_TRUE(MakeTop(main, 0, 0, 100, 100));
  app.m_pMainWnd = &main;
  EXPECT_EQ(AfxGetMainWnd(), &main);
  CDialog dlg(9001);
  // Starts as the opposite of the expected value, so the probe has to have written it.
  BOOL enabledDuring = TRUE;
  struct Probe : CWnd {
    BOOL* out;
    HWND watched;
    CDialog* dialog;
    void OnTimer(UINT_PTR) override {
      *out = ::IsWindowEnabled(watched);
      KillTimer(1);
      dialog->EndDialog(5);
    }
  } probe;
  ASSERT_TRUE(MakeTop(probe, 0, 0, 10, 10));
  probe.out = &enabledDuring;
  probe.watched = main.m_hWnd;
  probe.dialog = &dlg;
  probe.SetTimer(1, 20, nullptr);
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_FALSE(enabledDuring) << "the main window is the owner";
  EXPECT_TRUE(main.IsWindowEnabled());
  struct Answer : CWnd {
    BOOL* out;
    HWND watched;
    void OnTimer(UINT_PTR) override {
      HWND box = GetActiveWindow();
      // Ticks that come before the box is active are ignored; the timer keeps running and tries
      // again.
      if (!box || box == m_hWnd || box == watched) return;
      *out = ::IsWindowEnabled(watched);
      KillTimer(1);
      InjectKey(box, 'N');
    }
  } answer;
  ASSERT_TRUE(MakeTop(answer, 0, 0, 10, 10));
  answer.out = &enabledDuring;
  answer.watched = main.m_hWnd;
  answer.SetTimer(1, 20, nullptr);
  EXPECT_EQ(MessageBox(nullptr, "?", "", MB_YESNO), IDNO);
  EXPECT_TRUE(enabledDuring) << "a message box with no owner disables nothing";
  // main is declared after app and so destroyed first; app must not keep a pointer to it.
  app.m_pMainWnd = nullptr;
}

}  // namespace
