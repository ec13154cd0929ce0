// Shows the sample dialog and a message box with Japanese text, for a screenshot under Xvfb:
//   xvfb-run -s "-screen 0 1024x768x24" sh -c './user_screenshot & sleep 3; import -window root shot.png'
// The program answers its own message box after a few seconds and ends.
#include "platform/user/afxwin.h"
#include "platform/user/inject.h"

#include <cstdio>

namespace {

class Closer : public CDialog {
 public:
  void OnTimer(UINT_PTR) override {
    HWND box = GetActiveWindow();
    if (box && box != m_hWnd) InjectKey(box, VK_RETURN);
  }
};

}  // namespace

int main() {
  if (!HasDisplay()) {
    std::fprintf(stderr, "user_screenshot: no display\n");
    return 1;
  }
  Closer sample;
  if (!sample.Create(9001)) return 1;
  sample.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  sample.ShowWindow(SW_SHOW);
  CheckDlgButton(sample.m_hWnd, 1003, BST_CHECKED);
  sample.SetTimer(1, 6000, nullptr);
  int answer = MessageBox(nullptr,
                          "本製品は１０２４×７６８以上の画面サイズでお楽しみください。\n\n"
                          "[ｺﾝﾄﾛｰﾙﾊﾟﾈﾙ]の[画面]を起動し[設定]タブの[画面の領域]を変更してください。\n"
                          "このままでゲームを始めますか？",
                          "ほたるびカルタ（縁側シリーズ）", MB_YESNO | MB_ICONINFORMATION);
  std::printf("answer %d\n", answer);
  sample.DestroyWindow();
  return 0;
}
