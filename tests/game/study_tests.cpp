// The study screen's rules: the kana chart, the list's scroll arithmetic and hit lines, list entries,
// the two text layers of a saying page, and the kana-writing animation.
#include "game/study_scene.h"

#include "content/deck.h"
#include "content/strokes.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const RECT kTrack = {334, 32, 347, 288};
const RECT kList = {62, 52, 310, 275};

std::vector<std::string> Lines(const CString& text) {
  std::vector<std::string> lines(1);
  for (char ch : text.Str()) {
    if (ch == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += ch;
    }
  }
  return lines;
}

std::string FullWidthSpaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "　";
  return s;
}

}  // namespace

TEST(KanaChart, LabelsAndPlacesFromTheRight) {
  struct Case {
    int id;
    const char* label;
    int x, y;
  } cases[] = {
      {1, "あ", 683, 335}, {2, "い", 683, 383}, {5, "お", 683, 527}, {6, "か", 634, 335}, {36, "や", 340, 335},
      {37, "", 340, 383},  {38, "ゆ", 340, 431}, {39, "", 340, 479}, {40, "よ", 340, 527}, {47, "ゐ", 242, 383},
      {48, "", 242, 431},  {49, "ゑ", 242, 479}, {50, "を", 242, 527}, {51, "ん", 193, 335}, {55, "", 193, 527},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(KanaButtonLabel(c.id), c.label) << c.id;
    RECT r = KanaButtonRect(c.id);
    EXPECT_EQ(r.left, c.x) << c.id;
    EXPECT_EQ(r.top, c.y) << c.id;
    EXPECT_EQ(r.right - r.left, 48);
    EXPECT_EQ(r.bottom - r.top, 48);
  }
  // The chart offers exactly the deck's 48 kana, each button on the card of its own cardNumber.
  std::set<int> offered;
  for (int id = 1; id <= 55; ++id) {
    if (!KanaButtonLabel(id).IsEmpty()) offered.insert(id);
  }
  EXPECT_EQ(offered, std::set<int>(kDeckCardNumbers, kDeckCardNumbers + kDeckCardCount));
}

TEST(SayingList, FortyEightSayingsScrollAndMoveTheThumb) {
  ListScroller list{kTrack, 22, 48};
  struct Case {
    int top, delta, newTop, thumbTop;
  } cases[] = {
      {0, 0, 0, 48},    {20, 0, 0, 48},     // 0 goes back to the first line
      {0, 1, 1, 53},    {0, 9, 9, 98},      {30, 9, 36, 250},   // never beyond 48 - 12
      {36, 1, 36, 250}, {5, -9, 0, 48},     {20, -1, 19, 154},
  };
  for (const Case& c : cases) {
    int top = list.NewTop(c.top, c.delta);
    EXPECT_EQ(top, c.newTop) << c.top << " + " << c.delta;
    EXPECT_EQ(list.ThumbTop(top), c.thumbTop) << top;
  }
  // The thumb's lowest place leaves the bottom arrow free.
  EXPECT_EQ(list.ThumbTop(36) + 22, kTrack.bottom - 16);
}

TEST(SayingList, DraggingTheThumbPicksTheLineUnderIt) {
  ListScroller list{kTrack, 22, 48};
  struct Case {
    int y, offset, top;
  } cases[] = {
      {58, 10, 0},     // the thumb at its place for line 0
      {30, 10, 0},     // above the track: line 0
      {100, 0, 9},     // (100 - 48) / (202 / 37) = 9.5
      {260, 10, 36},   // 202 / 5.46 = 37, lowered to the last top
      {600, 0, 36},    // far below: the last top
  };
  for (const Case& c : cases) {
    int dragged = list.DragTop(c.y, c.offset);
    EXPECT_GE(dragged, 0);
    EXPECT_LE(dragged, 47);
    EXPECT_EQ(list.NewTop(0, dragged), c.top) << c.y;
  }
}

TEST(SayingList, TwelveOrFewerSayingsNeverScroll) {
  for (int count : {0, 1, 5, 11, 12}) {
    ListScroller list{kTrack, 22, count};
    for (int delta : {0, 1, 9, -1, -9}) EXPECT_EQ(list.NewTop(0, delta), 0) << count << " " << delta;
    EXPECT_EQ(list.ThumbTop(0), kTrack.top + 16) << count;
    for (int y : {0, 58, 150, 287, 1000}) EXPECT_EQ(list.DragTop(y, 0), 0) << count << " " << y;
  }
  ListScroller thirteen{kTrack, 22, 13};
  EXPECT_EQ(thirteen.NewTop(0, 9), 1);
  EXPECT_EQ(thirteen.ThumbTop(1), 250);
}

TEST(SayingList, ClickedLineGivesTheSaying) {
  struct Case {
    int y, top, count, index;
  } cases[] = {
      {59, 0, 48, 0},       {76, 0, 48, 0},   {77, 0, 48, 1},   {52, 0, 48, 0},   // above the first line
      {59 + 18 * 11, 0, 48, 11}, {59 + 18 * 12, 0, 48, -1},                     // a thirteenth line
      {59, 36, 48, 36},     {59 + 18 * 11, 36, 48, 47},
      {59 + 18 * 4, 0, 5, 4}, {59 + 18 * 5, 0, 5, -1},                          // below the last saying
      {59, 0, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ListIndexAt(c.y, kList, c.top, c.count), c.index) << c.y << " " << c.top;
}

TEST(SayingList, LongSayingsAreCutAtTwentySixBytes) {
  struct Case {
    const char* phrase;
    const char* entry;
  } cases[] = {
      {"意味のないイメージトレーニング", "意味のないイメージトレーニング"},              // 30 bytes
      {"あいうえおかきくけこさしすせそ", "あいうえおかきくけこさしすせそ"},              // 30 bytes
      {"あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしす..."},              // 32 bytes
      {"Aあいうえおかきくけこさしすせそた", "Aあいうえおかきくけこさし..."},             // never half a kana
      {"ABあいうえおかきくけこさしすせそ", "ABあいうえおかきくけこさし..."},
  };
  for (const Case& c : cases) EXPECT_STREQ(ListEntryText(c.phrase), c.entry) << c.entry;
}

TEST(SayingPage, TheHeadingLayerWrapsLikeTheBody) {
  CardEntry card;
  card.headLetter = "い";
  card.phrase = "意味のないイメージトレーニング";
  card.phraseKana = "いみのない イメージ トレーニング";
  card.explanation1 = "玉が出ているところを想像してから打つと出ると思っている。";
  card.explanation2 = "イメージトレーニングで玉は出ない。";
  card.explanationKana1 = "たまがでているところをそうぞうしてからうつとでるとおもっている。";
  card.explanationKana2 = "イメージ、トレーニングでたまはでない。";
  CString heading;
  CString body;
  SayingPageText("ほたるびカルタ", card, heading, body);
  std::vector<std::string> h = Lines(heading);
  std::vector<std::string> b = Lines(body);
  ASSERT_EQ(h.size(), 12u);
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(h[0], "ほたるびカルタの「い」");
  EXPECT_EQ(h[5], "説明");
  EXPECT_EQ(h[9], "せつめい");
  EXPECT_EQ(b[2], "　　「 意味のないイメージトレーニング 」");
  EXPECT_EQ(b[3], "　　（いみのないイメージトレーニング）");
  // Each explanation line stands in the heading layer as one full-width space per character, on the
  // same line as in the body.
  for (int line : {6, 7, 10, 11}) {
    EXPECT_EQ(h[line], FullWidthSpaces(static_cast<int>(b[line].size()) / 2)) << line;
    EXPECT_FALSE(b[line].empty());
  }
  EXPECT_EQ(b[6], std::string(card.explanation1));
  EXPECT_EQ(b[11], std::string(card.explanationKana2));
  for (int line : {1, 2, 3, 4, 8}) EXPECT_TRUE(h[line].empty()) << line;
}

// ---- The kana-writing animation -------------------------------------------------------------------

namespace {

// A sheet that is magenta everywhere except the listed pixels.
struct Sheet {
  std::set<std::pair<int, int>> visible;
  bool operator()(int x, int y) const { return visible.count({x, y}) == 0; }
};

std::vector<int> Waits(const std::vector<KanaAction>& actions) {
  std::vector<int> waits;
  for (const KanaAction& a : actions) {
    if (a.wait > 0) waits.push_back(a.wait);
  }
  return waits;
}

}  // namespace

TEST(KanaWriting, AllMaskedStrokesCostOnlyTheirDelays) {
  std::vector<KanaAction> actions = KanaWritingActions(1, Sheet{});
  ASSERT_GE(actions.size(), 3u);
  const KanaAction& square = actions.front();
  EXPECT_EQ(square.sx, 900);
  EXPECT_EQ(square.sy, 0);
  EXPECT_EQ(square.w, 100);
  EXPECT_EQ(actions[1].wait, 1000);
  EXPECT_EQ(Waits(actions), std::vector<int>({1000, 500, 500}));   // あ: strokes two and three wait
  const KanaAction& finished = actions.back();
  EXPECT_EQ(finished.sx, 700) << "seven strokes: the finished kana in column 7";
  EXPECT_EQ(finished.sy, 0);
  EXPECT_EQ(finished.w, 100);
  EXPECT_EQ(finished.h, 100);
}

TEST(KanaWriting, SweepsCopyStripsUntilTheMaskAfterTheirFirst) {
  // あ: stroke 0 sweeps left to right along frame 0's top row, stroke 1 top to bottom along frame
  // 100's left column, stroke 6 right to left along frame 600's top row.
  Sheet sheet;
  for (int x : {0, 20, 21, 22, 25}) sheet.visible.insert({x, 0});
  for (int y : {0, 1, 2}) sheet.visible.insert({100, y});
  for (int x : {699, 698, 697}) sheet.visible.insert({x, 0});
  std::vector<KanaAction> actions = KanaWritingActions(1, sheet);

  std::vector<std::vector<int>> copies;   // sx, sy, w, h, dx, dy
  for (const KanaAction& a : actions) {
    if (a.wait == 0) copies.push_back({a.sx, a.sy, a.w, a.h, a.dx, a.dy});
  }
  std::vector<std::vector<int>> expected = {
      {900, 0, 100, 100, 0, 0},                                                   // the empty square
      {20, 0, 1, 100, 20, 0},  {21, 0, 1, 100, 21, 0},  {22, 0, 1, 100, 22, 0},   // 0 and 25 never
      {100, 1, 100, 1, 0, 1},  {100, 2, 100, 1, 0, 2},                            // row 0 is left out
      {699, 0, 1, 100, 99, 0}, {698, 0, 1, 100, 98, 0}, {697, 0, 1, 100, 97, 0},  // from column 99
      {700, 0, 100, 100, 0, 0},
  };
  EXPECT_EQ(copies, expected);
  // Every strip is followed by 10 ms.
  for (size_t i = 0; i + 1 < actions.size(); ++i) {
    if (actions[i].wait == 0 && (actions[i].w == 1 || actions[i].h == 1)) {
      EXPECT_EQ(actions[i + 1].wait, 10) << i;
    }
  }
}

TEST(KanaWriting, RowsAndFinalColumnsByCardNumber) {
  struct Case {
    int n;
    int finishedColumn;
  } cases[] = {{1, 7}, {2, 3}, {33, 9}, {47, 9}, {51, 4}};
  for (const Case& c : cases) {
    std::vector<KanaAction> actions = KanaWritingActions(c.n, Sheet{});
    ASSERT_FALSE(actions.empty()) << c.n;
    EXPECT_EQ(actions.back().sx, 100 * c.finishedColumn) << c.n;
    EXPECT_EQ(actions.back().sy, 100 * (c.n - 1)) << c.n;
  }
  for (int empty : {0, 37, 39, 48, 52}) EXPECT_TRUE(KanaWritingActions(empty, Sheet{}).empty()) << empty;
}

// ---- The list on a study scene of a headless engine, as the window thread drives it ---------------

namespace {

class HeadlessStudy : public testing::Test {
 protected:
  void SetUp() override { m_engine.AttachView(nullptr, 980, 600); }
  void TearDown() override {
    if (CScene* flow = m_engine.m_pScene.exchange(nullptr)) {
      flow->OnStop();
      flow->Exit();
      delete flow;
    }
  }
  // A scene whose list holds `count` sayings, shown as Run leaves it.
  void ShowList(CStudyScene& study, int count) {
    for (int i = 0; i < count; ++i) study.m_sayings.push_back(CardText(i, CARD_PHRASE));
    study.m_sayingCount = count;
    study.Scroll(0);
    study.m_bListShown = 1;
  }
  // A release at canvas x: the scene adds 2 to every x it hears.
  static void Release(CStudyScene& study, int x, int y) { study.OnLButtonUp(0, x - 2, y); }
  CEngine m_engine;
};

}  // namespace

TEST_F(HeadlessStudy, TrackClicksAndTimersScrollTheFortyEightSayings) {
  CStudyScene study(&m_engine);
  ShowList(study, 48);
  ListScroller list{kTrack, 22, 48};
  EXPECT_EQ(study.m_thumbRect.top, 48);
  struct Step {
    const char* what;
    int y;
    int top;
  } steps[] = {
      {"bottom arrow", 285, 1}, {"below the thumb", 200, 10}, {"top arrow", 35, 9},
      {"above the thumb", 60, 0}, {"top arrow at the top", 33, 0},
  };
  for (const Step& s : steps) {
    Release(study, 340, s.y);
    EXPECT_EQ(study.m_listTop, s.top) << s.what;
    EXPECT_EQ(study.m_thumbRect.top, list.ThumbTop(s.top)) << s.what;
    EXPECT_EQ(study.m_thumbRect.bottom - study.m_thumbRect.top, 22);
  }
  Release(study, 340, study.m_thumbRect.top + 5);
  EXPECT_EQ(study.m_listTop, 0) << "on the thumb: nothing";
  for (int i = 0; i < 50; ++i) study.OnTimer(502);
  EXPECT_EQ(study.m_listTop, 36) << "holding the bottom arrow stops at the last top";
  study.OnTimer(501);
  EXPECT_EQ(study.m_listTop, 35);
}

TEST_F(HeadlessStudy, DraggingTheThumbScrollsAndTheReleaseEndsIt) {
  CStudyScene study(&m_engine);
  ShowList(study, 48);
  int thumbTop = study.m_thumbRect.top;
  study.OnLButtonDown(0, 340 - 2, thumbTop + 4);
  EXPECT_EQ(study.m_dragging, 1);
  EXPECT_EQ(study.IsOverClickable(0, 0), 1) << "the hand stays while dragging";
  study.OnMouseMove(0, 600, thumbTop + 4 + 100);
  int dragged = study.m_listTop;
  ListScroller list{kTrack, 22, 48};
  EXPECT_EQ(dragged, list.DragTop(thumbTop + 4 + 100, 4));
  EXPECT_GT(dragged, 0);
  study.OnLButtonUp(0, 600, thumbTop + 300);
  EXPECT_EQ(study.m_dragging, 0);
  EXPECT_EQ(study.m_listTop, dragged) << "the release of a drag does nothing else";
}

TEST_F(HeadlessStudy, FewSayingsNeverScrollAndLinesBelowThemDoNothing) {
  CStudyScene study(&m_engine);
  ShowList(study, 5);
  for (int y : {285, 200, 60}) {
    Release(study, 340, y);
    EXPECT_EQ(study.m_listTop, 0) << y;
    EXPECT_EQ(study.m_thumbRect.top, 48) << y;
  }
  study.OnTimer(502);
  EXPECT_EQ(study.m_listTop, 0);

  Release(study, 100, 59 + 18 * 6 + 5);
  EXPECT_EQ(study.m_selected, -1) << "no saying on the seventh line";
  EXPECT_EQ(study.m_speakerRect.Get().right, 0);

  Release(study, 100, 59 + 18 * 2 + 5);
  EXPECT_EQ(study.m_selected, 2);
  RECT speaker = study.m_speakerRect.Get();
  EXPECT_EQ(speaker.left, 400);
  EXPECT_EQ(speaker.right, 420);
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(305, 52 + 6 + 18 * 2 + 1), RGB(0, 0, 255)) << "the selected line's bar";
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(305, 52 + 6 + 18 * 1 + 1), RGB(255, 255, 255));

  // Choosing another line takes the old bar away.
  Release(study, 100, 59 + 5);
  EXPECT_EQ(study.m_selected, 0);
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(305, 52 + 6 + 18 * 2 + 1), RGB(255, 255, 255));
  EXPECT_EQ(m_engine.m_backBuffer.GetPixel(305, 52 + 6 + 1), RGB(0, 0, 255));
}

TEST_F(HeadlessStudy, NothingAnswersBeforeTheListIsShown) {
  CStudyScene study(&m_engine);
  Release(study, 340, 285);
  Release(study, 100, 64);
  study.OnTimer(502);
  EXPECT_EQ(study.m_listTop, 0);
  EXPECT_EQ(study.m_selected, -1);
}
