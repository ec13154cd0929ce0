// The study screen: the saying list with its scroll bar and pages (window thread), the kana chart and
// the kana-writing animation (game thread).
#include "game/study_scene.h"

#include "content/strokes.h"
#include "engine/engine.h"
#include "platform/base/kernel.h"
#include "platform/user/afxwin.h"
#include "sound/cues.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

// Presents the deck's sayings to read and hear, and draws kana stroke by stroke. Run builds the
// screen and then serves the kana buttons on the game thread, while mouse and timer messages on
// the window thread drive the list, its scroll bar and the saying page. m_bListShown joins the
// two: Run sets it once sayings and thumb exist and clears it before the sayings go, and list
// clicks, drags and timer ticks return early without it. Both threads draw into the same page area
// and change its speaker and picture spots, which are therefore kept as SharedRect.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kListLines = 12;
constexpr int kLineHeight = 18;
constexpr int kThumbWidth = 16;    // bitmap 242
constexpr int kThumbHeight = 22;
// These three are timer ids, not periods; the periods are given to StartTimer.
constexpr int kPageTimer = 500;
constexpr int kUpTimer = 501;
constexpr int kDownTimer = 502;

// The kana of cardNumber 1..55 in the grid あ..ん; gaps where the grid has no kana.
constexpr LPCSTR kKanaLabels[55] = {
    "あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て",
    "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や", "",   "ゆ",
    "",   "よ", "ら", "り", "る", "れ", "ろ", "わ", "ゐ", "",   "ゑ", "を", "ん", "",   "",   "",   "",
};

constexpr LPCSTR kHelpText =
    "[説明]\n左のことわざをクリックすると、ことわざの意味が表示されます。ことわざの意味をよく読みながら、たくさん"
    "覚えましょう。\n\nまた、下の「あ」～「ん」までのボタンを押すと、ひらがなの勉強ができます。\n\n[せつめい]\nひだ"
    "りのことわざをクリックすると、ことわざのいみがひょうじされます。ことわざのいみをよくよみながら、たくさんおぼえ"
    "ましょう。\n\nまた、したの「あ」～「ん」までのボタンをおすと、ひらがなのべんきょうができます。";

// Right and bottom edges are outside, so a rectangle of zero size contains no point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

KanaAction Copy(int sx, int sy, int w, int h, int dx, int dy) { return KanaAction{sx, sy, w, h, dx, dy, 0}; }
// A wait above 0 is what marks an action as a pause in PlayKanaWriting; Copy leaves it 0.
KanaAction Pause(int ms) { return KanaAction{0, 0, 0, 0, 0, 0, ms}; }

}  // namespace

// ---- Rules of the screen ------------------------------------------------------------------------

CString KanaButtonLabel(int id) { return id >= 1 && id <= 55 ? CString(kKanaLabels[id - 1]) : CString(); }

// Ids run down a column of five, and the columns run from right to left: id 1 is at (683, 335), id
// 5 at (683, 527) and id 6 at (634, 335). The step of 49 leaves one pixel between columns. The id
// must be 1 or more.
RECT KanaButtonRect(int id) {
  int column = (id - 1) / 5;
  int row = (id - 1) % 5;
  int x = 683 - 49 * column;
  int y = 335 + 48 * row;
  return RECT{x, y, x + 48, y + 48};
}

CString ListEntryText(const CString& phrase) {
  if (phrase.GetLength() <= 30) return phrase;
  // 26 bytes, but never half a full-width character: a phrase with half-width letters in it would
  // otherwise end on a lone lead byte.
  const std::string& text = phrase.Str();
  int length = 0;
  // Text here is longer than 30 bytes, so the index stays inside it. One half-width letter
  // followed by full-width ones stops at 25 bytes, because the next pair would reach 27.
  while (length < 26) {
    int size = IsDBCSLeadByte(static_cast<BYTE>(text[length])) ? 2 : 1;
    if (length + size > 26) break;
    length += size;
  }
  return phrase.Left(length) + "...";
}

int ListScroller::NewTop(int top, int delta) const {
  if (count <= kListLines) return 0;
  // A delta of 0 means back to the start, not stay. With 48 sayings the top ranges from 0 to 36,
  // so 30 + 9 is cut to 36.
  int next = delta == 0 ? 0 : top + delta;
  if (next > count - kListLines) next = count - kListLines;
  if (next < 0) next = 0;
  return next;
}

int ListScroller::ThumbTop(int top) const {
  int base = track.top + 16;
  if (count <= kListLines) return base;
  // The 32 pixels are the two arrow buttons of 16. The remaining travel is divided by the number
  // of steps, so the last top puts the thumb right above the lower arrow.
  double step = static_cast<double>(Height(track) - thumbHeight - 32) / (count - kListLines);
  return static_cast<int>(top * step) + base;
}

int ListScroller::DragTop(int y, int dragOffset) const {
  if (count <= kListLines) return 0;
  // The divisor is one larger than in ThumbTop, which gives each possible top an equal band of the
  // travel: 37 bands for 48 sayings. At the very end the result can pass the last top, and NewTop
  // cuts it back when Scroll applies it.
  double step = static_cast<double>(Height(track) - thumbHeight - 32) / (count - (kListLines - 1));
  double line = ((y - dragOffset) - track.top - 16) / step;
  if (line < 0) return 0;
  if (line > count - 1) return count - 1;
  return static_cast<int>(line);
}

int ListIndexAt(int y, const RECT& listRect, int top, int count) {
  int line = (y - listRect.top - 7) / kLineHeight;
  if (line < 0 || line >= kListLines) return -1;
  int index = top + line;
  return index >= 0 && index < count ? index : -1;
}

void SayingPageText(LPCSTR deckName, const CardEntry& card, CString& heading, CString& body) {
  // Heading and body are drawn over each other in one box, so their line breaks have to agree: in
  // both, explanation1 starts after six breaks and explanationKana1 after ten. A break added to
  // one text must be added to the other.
  heading.Format("%sの「%s」\n\n\n\n\n説明\n%s\n%s\n\nせつめい\n%s\n%s", deckName, (LPCSTR)card.headLetter,
                 (LPCSTR)SpacerLine(card.explanation1), (LPCSTR)SpacerLine(card.explanation2),
                 (LPCSTR)SpacerLine(card.explanationKana1), (LPCSTR)SpacerLine(card.explanationKana2));
  CString kana = card.phraseKana;
  kana.Remove(' ');
  body.Format("\n\n　　「 %s 」\n　　（%s）\n\n\n%s\n%s\n\n\n%s\n%s", (LPCSTR)card.phrase, (LPCSTR)kana,
              (LPCSTR)card.explanation1, (LPCSTR)card.explanation2, (LPCSTR)card.explanationKana1,
              (LPCSTR)card.explanationKana2);
}

std::vector<KanaAction> KanaWritingActions(int n, const std::function<bool(int, int)>& masked) {
  std::vector<KanaAction> actions;
  const StrokeRecord* stroke = FirstStrokeOf(n);
  if (!stroke) return actions;
  const int cell = kKanaCellSize;
  const int row = cell * (n - 1);
  actions.push_back(Copy(cell * kEmptySquareColumn, 0, cell, cell, 0, 0));
  actions.push_back(Pause(1000));
  int index = 0;
  // The records of one kana must stand together in the table, ended by a record with another
  // cardNumber. Each record has its own frame in the kana's sheet row, so index advances even for
  // a record without a step.
  for (; stroke->cardNumber == n; ++stroke, ++index) {
    if (stroke->delay != 0) actions.push_back(Pause(stroke->delay));
    const int frame = cell * index;
    // An xStep decides for a sweep by columns, and yStep counts only when xStep is 0.
    bool horizontal = stroke->xStep != 0;
    int step = horizontal ? stroke->xStep : stroke->yStep;
    if (step == 0) continue;
    // A sweep starts one step in from its edge and ends at the first mask after it has drawn.
    bool drawn = false;
    for (int p = (horizontal ? stroke->xStart : stroke->yStart) + step; p >= 0 && p < cell; p += step) {
      // Only one pixel per line is tested, in the frame's top row for columns and in its left
      // column for rows. If positions 1 to 9 are masked, 10 to 40 open and 41 masked, the sweep
      // draws 10 to 40 and stops.
      bool hidden = horizontal ? masked(frame + p, row) : masked(frame, row + p);
      if (hidden) {
        if (drawn) break;
        continue;
      }
      actions.push_back(horizontal ? Copy(frame + p, row, 1, cell, p, 0) : Copy(frame, row + p, cell, 1, 0, p));
      actions.push_back(Pause(10));
      drawn = true;
    }
  }
  // index now points to the frame after the last stroke. Copying that whole cell also fills lines
  // the sweeps skipped, such as every second one with a step of 2.
  actions.push_back(Copy(cell * index, row, cell, cell, 0, 0));
  return actions;
}

void SharedRect::Set(const RECT& r) {
  left = r.left;
  top = r.top;
  right = r.right;
  bottom = r.bottom;
}

RECT SharedRect::Get() const { return RECT{left.load(), top.load(), right.load(), bottom.load()}; }

// ---- The scene ----------------------------------------------------------------------------------

CStudyScene::CStudyScene(CEngine* engine) : CScene(engine), m_table(this) {}

// Clearing the flag makes later list clicks, drags and timer ticks return early.
CStudyScene::~CStudyScene() { m_bListShown = 0; }

ListScroller CStudyScene::Scroller() { return ListScroller{m_trackRect, kThumbHeight, m_sayingCount}; }

void CStudyScene::Run() {
  DiscardRegions();
  ResetClickAreas();
  StopSlot(0);
  PlaySlot(kSlotMatchMusic, -1);
  LoadBackground(173);
  DrawBitmap(221, 800, 0, 0, 0, 0, 0);
  DrawBitmap(297, 810, 97, 0, 0, 0, 0);
  RestoreBackground(0, 0, 800, 600);
  DrawShape(0, 0, 799, 599, 13, 1);

  PutText(837, 448, "ひらがなの勉強", 4);
  PutSmallText(817, 470, "(C) AOBA-SOFT", 4);
  PutSmallText(857, 488, "無断転写禁止", 4);

  const COLORREF none = static_cast<COLORREF>(-1);
  m_buttonPicture.LoadBitmap(nullptr, 235u, none);
  m_exitPicture.LoadBitmap(nullptr, 237u, kMagenta);
  m_listPicture.LoadBitmap(nullptr, 241u, none);
  m_thumbPicture.LoadBitmap(nullptr, 242u, none);
  m_dragging = 0;
  LoadDeckPictures(1);
  ClearClickAreas(0);
  DiscardRegions();

  for (int id = 1; id <= 55; ++id) {
    KanaButton& button = m_buttons[id];
    button.label = KanaButtonLabel(id);
    button.rect = KanaButtonRect(id);
    button.id = id;
    button.released = 1;
    DrawButton(id);
    const RECT& r = button.rect;
    // Ids without a label, such as 37 or 52, get no click area and so can't be chosen.
    if (!button.label.IsEmpty()) AddClickArea(r.left, r.top, Width(r), Height(r), id, kButtonType);
  }
  KanaButton& exit = m_buttons[kExitButton];
  exit.label = " お わ り ";
  exit.rect = RECT{62, 535, 161, 582};
  exit.id = kExitButton;
  exit.released = 1;
  DrawButton(kExitButton);
  AddClickArea(exit.rect.left, exit.rect.top, Width(exit.rect), Height(exit.rect), kExitButton, kButtonType);

  m_sayings.clear();
  // The first empty phrase ends the list, so a gap in the strings would hide the sayings after it.
  for (int cardIndex = 0; kCardStringBase + kCardStringsPerCard * cardIndex + CARD_PHRASE < 2481; ++cardIndex) {
    CString phrase = CardText(cardIndex, CARD_PHRASE);
    if (phrase.IsEmpty() || static_cast<int>(m_sayings.size()) >= kMaxSayings) break;
    m_sayings.push_back(ListEntryText(phrase));
  }
  m_sayingCount = static_cast<int>(m_sayings.size());

  DrawBitmap(239, m_pagePanel.left, m_pagePanel.top, 0, 0, 0, 0);
  DrawSurface(&m_listPicture, m_listPanel.left, m_listPanel.top, 0, 0, 0, 0);
  // The empty rectangle sends Scroll(0) down its first-draw path; otherwise it would return early
  // because the top is still 0.
  m_thumbRect = RECT{0, 0, 0, 0};
  Scroll(0);
  // Set only now, because the window thread may use the sayings and the thumb from here on.
  m_bListShown = 1;

  FillRect(m_pageRect.left, m_pageRect.top, Width(m_pageRect), Height(m_pageRect), kWhite);
  CFont helpFont;
  helpFont.CreatePointFont(105, "ＭＳ ゴシック");
  RECT help = m_pageRect;
  DrawTextBox(&help, kHelpText, kBlack, &helpFont);
  helpFont.DeleteObject();

  DrawBitmap(296, 70, 346, 0, 0, 0, 0);

  for (;;) {
    int r = WaitForInput(kButtonType, 0);
    if (r == kExitButton) {
      m_buttons[kExitButton].released = 0;
      DrawButton(kExitButton);
      Wait(200);
      m_buttons[kExitButton].released = 1;
      DrawButton(kExitButton);
      break;
    }
    if (r >= 1 && r <= 52) {
      // The button stays pressed through the whole of ShowKana, voice and writing included.
      m_buttons[r].released = 0;
      DrawButton(r);
      ShowKana(r);
      Wait(200);
      m_buttons[r].released = 1;
      DrawButton(r);
    }
  }

  // Cleared before the sayings are emptied, so that new list events stop first.
  m_bListShown = 0;
  m_speakerRect.Clear();
  m_pictureRect.Clear();
  m_sayings.clear();
  RemoveClickAreasByType(kButtonType);
  m_table.StopReaderThread();
  DiscardRegions();
  StopSlot(0);
}

void CStudyScene::DrawButton(int id) {
  if (id < 0 || id >= 100) return;
  const KanaButton& button = m_buttons[id];
  if (button.label.IsEmpty()) return;
  const RECT& r = button.rect;
  int b = 47;
  if (id == kExitButton) {
    // Pressed faces lie beside the normal ones for the exit and the small buttons, and below for
    // the wide ones.
    DrawSurface(&m_exitPicture, r.left, r.top, 100, 48, button.released ? 0 : 100, 144);
  } else if (button.label.GetLength() <= 4) {
    b = 23;
    DrawSurface(&m_buttonPicture, r.left, r.top, 48, 48, button.released ? 0 : 48, 0);
  } else {
    DrawSurface(&m_buttonPicture, r.left, r.top, 96, 48, 0, button.released ? 48 : 96);
  }
  // Each two bytes of label move the start 7 pixels left of the middle b: a two-byte kana starts
  // at 23 - 7 = 16 pixels in a 48 pixel button.
  int x = r.left + b - (button.label.GetLength() / 2) * 7;
  int y = r.top + (button.released ? 16 : 17);
  int colour = button.released ? 0 : 12;
  PutText(x, y, button.label, colour);
  PutText(x + 1, y, button.label, colour);
}

void CStudyScene::Scroll(int delta) {
  ListScroller scroller = Scroller();
  int top = scroller.NewTop(m_listTop, delta);
  int thumbTop = scroller.ThumbTop(top);
  // The rectangle is two pixels narrower than the thumb picture, which is drawn one pixel further
  // left. The restoring copy below therefore widens by one pixel on each side.
  RECT thumb = {m_trackRect.left, thumbTop, m_trackRect.left + kThumbWidth - 2, thumbTop + kThumbHeight};
  if (Empty(m_thumbRect)) {
    m_thumbRect = thumb;
  } else {
    if (top == m_listTop) return;
    // Only the band of the old thumb that the new one leaves open comes back from the panel picture.
    const RECT& old = m_thumbRect;
    // A thumb moving from 100..122 to 109..131 uncovers 100..109, and one moving up to 91..113
    // uncovers 113..122. After a jump without overlap the whole old thumb is restored.
    int from = thumb.top > old.top ? old.top : std::max<int>(old.top, thumb.bottom);
    int to = thumb.top > old.top ? std::min<int>(old.bottom, thumb.top) : old.bottom;
    if (to > from) {
      int left = old.left - 1;
      DrawSurface(&m_listPicture, left, from, Width(old) + 2, to - from, left - m_listPanel.left, from - m_listPanel.top);
    }
    m_thumbRect = thumb;
  }
  DrawSurface(&m_thumbPicture, thumb.left - 1, thumb.top, 0, 0, 0, 0);
  // DrawList reads m_listTop, so the new top must be stored first.
  m_listTop = top;
  DrawList(1);
}

void CStudyScene::DrawList(int clear) {
  const RECT& list = m_listRect;
  if (clear) FillRect(list.left, list.top, Width(list), Height(list), kWhite);
  for (int n = 0; n < kListLines; ++n) {
    int index = m_listTop + n;
    // The second test guards the index itself, since Run empties m_sayings without resetting
    // m_sayingCount.
    if (index >= m_sayingCount || index >= static_cast<int>(m_sayings.size())) break;
    int colour = 0;
    if (index == m_selected) {
      FillRect(list.left, list.top + 6 + kLineHeight * n, Width(list), kLineHeight, RGB(0, 0, 255));
      colour = 4;
    }
    PutText(list.left, list.top + 7 + kLineHeight * n, m_sayings[index], colour);
  }
}

void CStudyScene::ShowSayingPage(int index) {
  if (index < 0 || index >= kDeckCardCount) return;
  const RECT& page = m_pageRect;
  CString heading;
  CString body;
  SayingPageText(kHotarubiDeck.name, LoadCardEntry(index), heading, body);
  FillRect(page.left, page.top, Width(page), Height(page), kWhite);
  CFont font;
  font.CreatePointFont(100, "ＭＳ ゴシック");
  RECT box = page;
  DrawTextBox(&box, heading, kBlack, &font);
  // Drawing the heading again one pixel to the right makes it bold; the body is drawn once, in
  // grey.
  RECT bold = {page.left + 1, page.top, page.right + 1, page.bottom};
  DrawTextBox(&bold, heading, kBlack, &font);
  box = page;
  DrawTextBox(&box, body, RGB(64, 64, 64), &font);
  font.DeleteObject();

  DrawBitmap(269, page.left, page.top + 28, 0, 0, 0, 0);
  // The spots are set after their pictures are drawn, and with them clicks on the speaker and the
  // small card take effect.
  m_speakerRect.Set(RECT{page.left, page.top + 28, page.left + 20, page.top + 48});
  m_table.DrawSmallCard(kCardNumberOfIndex[index], page.left + 280, page.top);
  m_pictureRect.Set(RECT{page.left + 280, page.top, page.left + 330, page.top + 70});
}

void CStudyScene::ShowLargePicture(int index) {
  if (index < 0 || index >= kDeckCardCount) return;
  const RECT& page = m_pageRect;
  FillRect(page.left, page.top, Width(page), Height(page), kWhite);
  m_table.DrawLargeCard(kCardNumberOfIndex[index], page.left + (Width(page) - 150) / 2, page.top + 5);
  Wait(3000);
  // Redrawing the saying page wipes the large card and brings back its text and both spots.
  ShowSayingPage(index);
}

void CStudyScene::SpeakSaying(int index) {
  CString name;
  name.Format(kHotarubiDeck.voicePattern, kHotarubiDeck.voiceFolder, index);
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  CSoundSlot voice;
  PlaySoundFile(voice, name, 0);
  // voice is local, so FinishSound has to run before it goes out of scope. The wait cursor stays
  // until then.
  FinishSound(voice, RunningFlag());
  SetCursor(previous);
}

void CStudyScene::ShowKana(int n) {
  if (n < 1 || n >= kCardNumberLimit) return;
  int cardIndex = kIndexOfCardNumber[n];
  // The kana page has no speaker or small card. Spots left from a saying page would still react
  // and act on m_selected.
  m_speakerRect.Clear();
  m_pictureRect.Clear();
  const RECT& page = m_pageRect;
  FillRect(page.left, page.top, Width(page), Height(page), kWhite);
  m_table.DrawLargeCard(n, page.left + (Width(page) - 150) / 4, page.top + 5);
  CString name;
  name.Format(kHotarubiDeck.voicePattern, kHotarubiDeck.voiceFolder, cardIndex);
  CSoundSlot voice;
  PlaySoundFile(voice, name, 0);
  // The writing is drawn between the start of the voice and FinishSound. The card above stands
  // left of the middle to leave room for it.
  PlayKanaWriting(n, page);
  FinishSound(voice, RunningFlag());
}

void CStudyScene::PlayKanaWriting(int n, const RECT& panel) {
  // Without a key: the sweeps stop at the sheet's magenta, which a key mask would turn black.
  CSurface sheet;
  if (!sheet.LoadBitmap(nullptr, static_cast<UINT>(kKanaSheetBitmap), static_cast<COLORREF>(-1))) return;
  auto masked = [&sheet](int x, int y) { return sheet.GetPixel(x, y) == kMagenta; };
  int cellX = panel.right - 120;
  int cellY = panel.top + (Height(panel) - kKanaCellSize) / 2;
  // The whole list of actions is worked out from the sheet before the first one is drawn; dx and
  // dy are relative to the cell on the panel.
  for (const KanaAction& action : KanaWritingActions(n, masked)) {
    if (action.wait > 0) {
      Wait(static_cast<DWORD>(action.wait));
    } else {
      DrawSurface(&sheet, cellX + action.dx, cellY + action.dy, action.w, action.h, action.sx, action.sy);
    }
  }
}

// ---- The list, its scroll bar and the page (window thread) -------------------------------------

void CStudyScene::StartTimer(int id, int period) {
  if (m_pEngine && m_pEngine->m_pView) m_pEngine->m_pView->SetTimer(id, period, nullptr);
}

void CStudyScene::KillTimers() {
  if (!m_pEngine || !m_pEngine->m_pView) return;
  m_pEngine->m_pView->KillTimer(kPageTimer);
  m_pEngine->m_pView->KillTimer(kUpTimer);
  m_pEngine->m_pView->KillTimer(kDownTimer);
}

void CStudyScene::OnLButtonDown(int flags, int x, int y) {
  (void)flags;
  // The same shift of 2 is applied on release and in IsOverClickable, so all three test the same
  // point.
  x += 2;
  m_dragOffset = y - m_thumbRect.top;
  m_pressPoint = POINT{x, y};
  if (!m_bListShown.load() || !Inside(m_trackRect, x, y)) return;
  if (y < m_trackRect.top + 15) {
    // A press shorter than 100 ms ends before the first tick, and its single step then comes from
    // ReleaseAt.
    StartTimer(kUpTimer, 100);
  } else if (y >= m_trackRect.bottom - 16) {
    StartTimer(kDownTimer, 100);
  } else if (Inside(m_thumbRect, x, y)) {
    // With the capture, moves and the release still arrive when the pointer leaves the view during
    // a drag.
    if (m_pEngine && m_pEngine->m_pView) m_pEngine->m_pView->SetCapture();
    m_dragging = 1;
  } else {
    StartTimer(kPageTimer, 500);
  }
}

void CStudyScene::OnMouseMove(int flags, int x, int y) {
  (void)flags, (void)x;
  if (!m_dragging || !m_bListShown.load()) return;
  int top = Scroller().DragTop(y, m_dragOffset);
  // The test is needed because Scroll takes a delta of 0 as a jump to the start.
  if (top != m_listTop) Scroll(top - m_listTop);
}

void CStudyScene::OnLButtonUp(int flags, int x, int y) {
  (void)flags;
  if (m_dragging) {
    ReleaseCapture();
    m_dragging = 0;
    // Ending a drag skips ReleaseAt, so letting go over the track doesn't page. No timer needs
    // stopping, as a press on the thumb starts none.
    return;
  }
  KillTimers();
  ReleaseAt(x + 2, y);
}

void CStudyScene::ReleaseAt(int x, int y) {
  if (!m_bListShown.load()) return;
  if (Inside(m_listRect, x, y)) {
    int index = ListIndexAt(y, m_listRect, m_listTop, m_sayingCount);
    if (index < 0) return;
    int line = m_selected - m_listTop;
    // Only a highlight that is still in view is wiped. DrawList(0) then writes the text again
    // without clearing the rest of the list.
    if (m_selected >= 0 && line >= 0 && line < kListLines) {
      FillRect(m_listRect.left, m_listRect.top + 6 + kLineHeight * line, Width(m_listRect), kLineHeight, kWhite);
    }
    m_selected = index;
    DrawList(0);
    ShowSayingPage(m_selected);
  } else if (Inside(m_trackRect, x, y)) {
    if (y < m_trackRect.top + 15) {
      Scroll(-1);
    } else if (y >= m_trackRect.bottom - 16) {
      Scroll(+1);
    } else if (Inside(m_thumbRect, x, y)) {
      // on the thumb: nothing
    } else if (y < m_thumbRect.top) {
      // A page moves 9 of the 12 visible lines, so three stay in view, except where the end of the
      // list shortens the move.
      Scroll(-9);
    } else {
      Scroll(+9);
    }
  } else if (Inside(m_speakerRect.Get(), x, y) && m_selected >= 0) {
    SpeakSaying(m_selected);
  } else if (Inside(m_pictureRect.Get(), x, y) && m_selected >= 0) {
    ShowLargePicture(m_selected);
  }
}

void CStudyScene::OnTimer(int id) {
  if (!m_bListShown.load()) return;
  switch (id) {
    case kPageTimer:
      // Holding the button on the track pages again every 100 ms after the first 500.
      KillTimers();
      // The point of the press is used, not the current pointer. Once the thumb lies under that
      // point, ReleaseAt does nothing more.
      ReleaseAt(m_pressPoint.x, m_pressPoint.y);
      StartTimer(kPageTimer, 100);
      break;
    case kUpTimer:
      Scroll(-1);
      break;
    case kDownTimer:
      Scroll(+1);
      break;
    default:
      break;
  }
}

int CStudyScene::IsOverClickable(int x, int y) {
  x += 2;
  // During a drag the pointer counts as over something clickable wherever it is.
  if (m_dragging) return 1;
  if (Inside(m_listRect, x, y) || Inside(m_trackRect, x, y)) return 1;
  return Inside(m_speakerRect.Get(), x, y) || Inside(m_pictureRect.Get(), x, y) ? 1 : 0;
}

void CStudyScene::OnStop() { m_table.StopReaderThread(); }
