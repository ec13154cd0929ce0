// CStudyScene: the study screen — the list of the 48 sayings with its scroll bar and saying pages, and
// the chart of kana buttons that show a card, speak it and write its kana stroke by stroke.
#pragma once

#include "content/deck.h"
#include "engine/scene.h"
#include "game/card_table.h"
#include "gfx/surface.h"
#include "platform/base/cstring.h"
#include "platform/base/windef.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// ---- Rules of the screen, testable without a window -----------------------------------------------

// The label of kana button id 1..55 (the kana of that cardNumber); empty where the chart has a gap.
CString KanaButtonLabel(int id);
// Button id 1..55 in columns from the right: column (id - 1) / 5, row (id - 1) % 5, 48 x 48.
RECT KanaButtonRect(int id);

// A saying as the list shows it: longer than 30 bytes, its first 26 bytes and "...".
CString ListEntryText(const CString& phrase);

// The list's scroll arithmetic over a track and a thumb of the given height. With 12 sayings or fewer
// everything fits: nothing scrolls and the thumb stays at the top.
struct ListScroller {
  RECT track;
  int thumbHeight;
  int count;

  // The top line after a scroll by delta from top (delta 0 goes back to line 0).
  int NewTop(int top, int delta) const;
  // The thumb's top for a top line.
  int ThumbTop(int top) const;
  // The top line that a drag puts under the pointer: pointer y minus the offset of the press.
  int DragTop(int y, int dragOffset) const;
};

// The saying under y in the list whose lines start at listTop + 7, 18 pixels apart, 12 lines; -1 for
// none (also below the last saying).
int ListIndexAt(int y, const RECT& listRect, int top, int count);

// The two text layers of a saying page: the headings (with stand-ins for the explanation lines, so
// that both layers wrap alike) and the body.
void SayingPageText(LPCSTR deckName, const CardEntry& card, CString& heading, CString& body);

// One action of the kana-writing animation: copy the sheet rectangle (sx, sy, w, h) to the animation
// cell at (dx, dy), or wait `wait` milliseconds.
struct KanaAction {
  int sx, sy, w, h;
  int dx, dy;
  int wait;
};
// The animation of cardNumber n; masked(x, y) tells whether the sheet pixel there is magenta. Empty
// when the stroke table has nothing for n.
std::vector<KanaAction> KanaWritingActions(int n, const std::function<bool(int, int)>& masked);

// A rectangle that two threads read and write word by word.
struct SharedRect {
  std::atomic<int32_t> left{0}, top{0}, right{0}, bottom{0};
  void Set(const RECT& r);
  RECT Get() const;
  void Clear() { Set(RECT{0, 0, 0, 0}); }
};

struct KanaButton {
  CString label;
  RECT rect;
  int id;
  int released;
};

class CStudyScene : public CScene {
 public:
  static constexpr int kExitButton = 83;
  static constexpr int kButtonType = 0x100;
  static constexpr int kMaxSayings = 200;

  explicit CStudyScene(CEngine* engine);
  ~CStudyScene() override;

  void Run() override;
  void OnLButtonDown(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  void OnMouseMove(int flags, int x, int y) override;
  void OnTimer(int id) override;
  int IsOverClickable(int x, int y) override;
  void OnStop() override;
  int Poll(int mask, int elapsed) override { return (void)mask, (void)elapsed, 0; }

  void DrawButton(int id);
  void Scroll(int delta);
  void DrawList(int clear);
  void ShowSayingPage(int index);
  void ShowLargePicture(int index);
  void SpeakSaying(int index);
  void ShowKana(int n);

  CCardTable m_table;
  KanaButton m_buttons[100] = {};
  CSurface m_buttonPicture;
  CSurface m_exitPicture;
  CSurface m_listPicture;
  CSurface m_thumbPicture;
  RECT m_listPanel = {30, 20, 730, 300};
  RECT m_listRect = {62, 52, 310, 275};
  SharedRect m_speakerRect;
  SharedRect m_pictureRect;
  RECT m_trackRect = {334, 32, 347, 288};
  RECT m_thumbRect = {0, 0, 0, 0};
  POINT m_pressPoint = {0, 0};
  int m_dragOffset = 0;
  int m_dragging = 0;
  int m_listTop = 0;
  int m_selected = -1;
  std::vector<CString> m_sayings;
  int m_sayingCount = 0;
  RECT m_pagePanel = {370, 20, 770, 300};
  RECT m_pageRect = {400, 50, 740, 280};
  // 1 while the list and its scroll bar are on the screen and answer the mouse.
  std::atomic<int32_t> m_bListShown{0};

 private:
  ListScroller Scroller();
  // The release of the left button at an already adjusted point (x + 2).
  void ReleaseAt(int x, int y);
  void StartTimer(int id, int period);
  void KillTimers();
  void PlayKanaWriting(int n, const RECT& panel);
};
