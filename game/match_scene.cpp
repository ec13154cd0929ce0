// The match: set-up, level selection, the deal, 18 readings with takes and faults, the quit exit,
// and the computer opponent in Poll. Every random draw comes from the game thread's generator in the
// order written here: the sequence is part of how the computer plays.
#include "game/match_scene.h"

#include "content/deck.h"
#include "game/result.h"
#include "platform/base/crt.h"
#include "platform/base/kernel.h"
#include "registry/reaction_record.h"
#include "sound/cues.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

// Plays one match on the game thread while the window thread only raises m_quit. Run sets up the
// table, lets the player pick a level, deals, and calls ReadOneCard until every dealt card has
// been taken. Player and computer meet in WaitForInput: a click yields a positive card number,
// while Poll, the computer's side, yields a negative one. Poll stays idle until ReadOneCard sets
// m_currentCard, and PrepareRead must reset its state before each reading. After the waits m_quit
// is tested, and a quit leaves through QuitExit without a result.
constexpr int kPlayer = 0;
constexpr int kComputer = 1;
constexpr int kTableCards = 0x200;
constexpr int kAnyMarker = 0xf000;
constexpr int kYes = 0x8000;
// Poll answers this to end a wait early; callers then test m_quit rather than compare the value.
constexpr int kQuitResult = 1000;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNoColour = CLR_INVALID;

const LPCSTR kTakeMessage[2] = {"正解！！ カードをとりました", "コンピュータがカードをとりました"};
const LPCSTR kFaultMessage[2] = {"不正解！！ おてつきです", "コンピュータのおてつきです"};
constexpr GetCardSituation kTakeVoices[2] = {kPlayerTake, kComputerTake};
constexpr GetCardSituation kFaultVoices[2] = {kPlayerFault, kComputerFault};
constexpr int kPopupPanel[2] = {214, 215};
constexpr int kPopupMarker[2] = {0x8000, 0x2000};
// Indexed by side: the player's own popups wait for a click, while the computer's close by
// themselves.
constexpr int kFaultTimeout[2] = {0, 2000};
constexpr int kTakeTimeout[2] = {0, 5000};

struct LevelLine {
  LPCSTR sentence;
  LPCSTR voice;
};
const LevelLine kLevelLines[5] = {
    {"そうかい！ゆっくりでいいんだねぇ？", "Wave\\Level1.mp3"},
    {"わかったっ！少しゆっくりでいいんだねぇ？", "Wave\\Level2.mp3"},
    {"よーし、わかったっ！ふつうでいいんだねぇ？", "Wave\\Level3.mp3"},
    {"ほー！少しはやいでいいんだねぇ？", "Wave\\Level4.mp3"},
    {"おとこだねー！はやいでいいんだねぇ？", "Wave\\Level5.mp3"},
};

// Cells are 132 x 184 apart and a card covers 128 x 180, which leaves a gap of 4. Column 5 starts
// at 665 and ends at 793, inside the 800-pixel table.
int CellX(int column) { return 5 + 132 * column; }
int CellY(int row) { return 33 + 184 * row; }

// Right and bottom edges are outside: with the quit button's 864 to 916, x 915 hits and 916 does
// not.
bool InRect(const RECT& rect, int x, int y) { return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom; }

}  // namespace

// Unsigned subtraction stays right when the tick count wraps: t0 = 0xFFFFFFF0 and t1 = 0x10 give
// 32, plus 1 is 33. The added 1 keeps a take within the same tick from counting as 0.
int TakeElapsed(DWORD t0, DWORD t1) { return static_cast<int>(t1 - t0 + 1); }

LPCSTR NextMatchVoice(CGetCardRotation& voices, int side, int fault) {
  return voices.Next(fault ? kFaultVoices[side] : kTakeVoices[side]);
}

CString TakeTimeLine(int elapsed) {
  CString line;
  // Hundredths are cut, not rounded: 2345 ms gives 2 and 345 / 10 = 34, shown as 2.34.
  line.Format("とるまでにかかったじかん %d.%02d秒", elapsed / 1000, (elapsed % 1000) / 10);
  return line;
}

CMatchScene::CMatchScene(CEngine* engine) : CScene(engine), m_table(this) {}

// ---- Window thread --------------------------------------------------------------------------------

void CMatchScene::OnLButtonDown(int flags, int x, int y) {
  (void)flags;
  if (!InRect(m_quitRect, x, y)) return;
  m_quit = 1;
  DrawBitmap(275, 864, 580, 0, 0, 0, 0);
}

int CMatchScene::IsOverClickable(int x, int y) { return InRect(m_quitRect, x, y) ? 1 : 0; }

void CMatchScene::OnStop() { m_table.StopReaderThread(); }

// ---- The match ------------------------------------------------------------------------------------

void CMatchScene::Run() {
  DiscardRegions();
  ResetClickAreas();
  StopSlot(0);
  PlaySlot(2, -1);

  LoadBackground(173);
  DrawBitmap(221, 800, 0, 0, 0, 0, 0);
  RestoreBackground(0, 0, 800, 600);
  DrawShape(0, 0, 799, 599, 13, 1);

  PutText(815, 102, "ｺﾝﾋﾟｭｰﾀ", 4);
  PutText(899, 102, "あなた", 4);
  PutText(850, 122, "まい", 4);
  PutText(937, 122, "まい", 4);

  const DeckDescriptor& deck = kHotarubiDeck;
  PutText(833, 448, deck.labels[0], 4);
  PutSmallText(837, 470, deck.labels[1], 4);
  PutSmallText(857, 488, deck.labels[2], 4);
  LoadDeckPictures(m_deck);

  DrawBitmap(274, 864, 580, 0, 0, 0, 0);
  m_quitRect = RECT{864, 580, 916, 596};

  m_table.SetCards(kDeckCardNumbers, kDeckCardCount);
  m_cardCount = kDeckCardCount;
  m_readCount = 0;
  m_quit = 0;
  m_level = 1;
  m_currentCard = 0;

  // The last wait in SelectLevel, after the "yes", does not test m_quit itself, so it is tested
  // again here.
  if (!SelectLevel() || m_quit.load()) return QuitExit();

  m_table.DrawCounts();
  m_table.StartReaderThread();
  ClearClickAreas(0);
  DiscardRegions();

  // The whole deck is shuffled, but only the first kCardsInPlay entries are used from here on,
  // which makes the dealt cards a random choice.
  m_table.ShuffleAll();
  m_cardCount = kCardsInPlay;
  // Needs the chosen level and the shuffled list, and must run before RemoveCard starts to put
  // zeros into it.
  PickKnownCards();

  if (!Deal()) return QuitExit();

  // The reading order is a shuffled copy: m_cards itself has to keep its order, since an index
  // there is a place on the table.
  m_table.CopyCards(m_order, 0, kCardsInPlay);
  m_table.ShuffleRange(m_order, 0, kCardsInPlay);

  if (m_quit.load()) return QuitExit();
  DiscardRegions();
  CSurface back;
  back.Create(24, 150, 210, kNoColour);
  CSurface backPicture;
  if (backPicture.LoadBitmap(nullptr, 208u, kNoColour)) back.BltFrom(&backPicture, 0, 0, 150, 210, 0, 0, SRCCOPY);

  // Each side's take and fault voices rotate on their own through the match.
  CGetCardRotation voices;
  // ReadOneCard raises m_readCount only after a correct take; faults stay within the same reading.
  while (m_readCount < kCardsInPlay) {
    if (!ReadOneCard(back, voices)) return QuitExit();
  }

  m_table.StopReaderThread();
  DiscardRegions();
  Wait(2000);
  StopSlot(0);
  FinishMatch();
}

bool CMatchScene::ReadOneCard(CSurface& back, CGetCardRotation& voices) {
  // Two seconds in steps of 100 ms, so that a quit is noticed soon.
  for (int k = 0; k < 20; ++k) {
    Wait(100);
    if (m_quit.load()) return false;
  }
  PrepareRead();
  DiscardRegions();
  SlideCardIn(&back, 4, 7);
  int card = m_order[m_readCount];
  m_table.ReadCard(m_deck, card);
  while (!m_table.IsTakeable()) {
    Wait(100);
    if (m_quit.load()) return false;
  }
  // The clock starts when the reader declares the card takeable, not when the reading was
  // requested.
  DWORD t0 = GetTickCount();
  // Wakes the computer: Poll answers 0 for as long as this is 0.
  m_currentCard = card;

  for (;;) {
    int r = WaitForInput(kTableCards, 0);
    if (m_quit.load()) return false;
    DWORD t1 = GetTickCount();
    PlaySlot(7, 0);
    int side = kPlayer;
    // A negative number is the computer's grab; its absolute value is the card.
    if (r < 0) {
      side = kComputer;
      r = -r;
    }
    if (r != 0) MarkCard(r, 1);

    if (r == card) {
      // Puts Poll back to sleep before the popup. On a fault the card stays set, because the same
      // reading goes on.
      m_currentCard = 0;
      m_table.m_taken[side] += 1;
      m_table.StopReading(0);
      LPCSTR voice = NextMatchVoice(voices, side, 0);
      int elapsed = TakeElapsed(t0, t1);
      CString line = TakeTimeLine(elapsed);
      m_table.Announce(r, kTakeMessage[side], line, voice, kPopupPanel[side], kPopupMarker[side],
                       kTakeTimeout[side], 0);
      if (m_quit.load()) return false;
      if (side == kPlayer) {
        // Only the player's times go into the record.
        ReactionRecord record("Hotarubi");
        record.Update(elapsed);
      }
      if (m_markedCard != -1) MarkCard(m_markedCard, 0);
      RemoveCard(r);
      m_table.DrawCounts();
      m_table.StopReading(0);
      SlideBoardIn();
      m_readCount += 1;
      return true;
    }

    // A fault: the reading holds while it is announced, then goes on where it stopped.
    m_table.PauseReading();
    LPCSTR voice = NextMatchVoice(voices, side, 1);
    // Poll keeps running during popups; this flag freezes the computer's countdown while its own
    // fault is shown. During the player's fault popup it goes on counting.
    if (side == kComputer) m_computerFaultShowing = 1;
    m_table.Announce(r, kFaultMessage[side], "", voice, kPopupPanel[side], kPopupMarker[side],
                     kFaultTimeout[side], 1);
    m_computerFaultShowing = 0;
    if (m_quit.load()) return false;
    m_table.ResumeReading();
    m_table.DrawCounts();
    if (r != 0) MarkCard(r, 0);
    if (m_markedCard != -1 && m_markedCard != 0) MarkCard(m_markedCard, 0);
    // After its own fault the computer waits afresh before the next try: 30 to 39 polls at level
    // 1, 10 to 19 at level 5.
    if (side == kComputer) m_countdown = crt::rand() % 10 + (7 - m_level) * 5;
  }
}

// Shows the five levels, then asks for confirmation; a "no" starts over with the buttons. Answers
// false only on a quit, and otherwise leaves m_level between 1 and 5.
bool CMatchScene::SelectLevel() {
  CSurface buttons;
  buttons.LoadBitmap(nullptr, 293u, kNoColour);
  CSoundSlot voice;
  RECT titleRow = {0, 150, 800, 180};
  RECT sentenceRow = {0, 130, 800, 160};
  RECT answerRow = {0, 180, 800, 210};
  auto caption = [&](RECT& row, LPCSTR text) { DrawCaption(&row, text, "ＭＳ ゴシック", 24, 600, kBlack, kNoColour); };

  for (;;) {
    caption(titleRow, "コンピュータのつよさをえらんでくれい");
    for (int i = 0; i < 5; ++i) {
      DrawSurface(&buttons, 138 + 105 * i, 230, 98, 139, 98 * i, 0);
      // The area's id is the level itself, 1 to 5, while the picture strip is cut from 0. Level
      // and card waits share one mask, but Poll stays out of this one because m_currentCard is 0.
      AddClickArea(138 + 105 * i, 230, 98, 139, i + 1, kTableCards);
    }
    PlaySoundFile(voice, "Wave\\ChoiceLevel.mp3", 0);
    int chosen = WaitForInput(kTableCards, 0);
    StopAndRelease(voice);
    if (m_quit.load()) return false;
    // Later code relies on this range: m_level - 1 indexes kLevelLines, and PrepareRead divides by
    // m_level.
    if (chosen < 1 || chosen > 5) chosen = 1;
    m_level = chosen;

    ClearClickAreas(0);
    RestoreBackground(0, 0, 800, 600);
    // Redraws the chosen button alone in the middle place: 138 + 105 * 2 = 348.
    DrawSurface(&buttons, 348, 230, 98, 139, 98 * (m_level - 1), 0);
    caption(sentenceRow, kLevelLines[m_level - 1].sentence);
    PlaySoundFile(voice, kLevelLines[m_level - 1].voice, 0);
    caption(answerRow, "はい　   　いいえ    ");
    ShowMarker(328, 183, 0x8000);
    ShowMarker(488, 183, 0x4000);

    bool yes = WaitForInput(kAnyMarker, 0) == kYes;
    StopAndRelease(voice);
    if (m_quit.load()) return false;
    HideMarkers(kAnyMarker);

    if (yes) {
      RestoreBackground(0, 130, 800, 30);
      RestoreBackground(0, 180, 800, 30);
      caption(sentenceRow, "ほんじゃ～、がんばってくれやぁ～");
      ShowMarker(608, 130, 0x8000);
      PlaySoundFile(voice, "Wave\\Start.mp3", 0);
      WaitForInput(kAnyMarker, 3000);
      StopAndRelease(voice);
      HideMarkers(kAnyMarker);
    }
    RestoreBackground(0, 0, 800, 600);
    if (yes) return true;
  }
}

bool CMatchScene::Deal() {
  // The top row fills from the left while the bottom row fills from the right, then the middle row
  // from both ends inward.
  auto place = [&](int column, int row) {
    // Slots run row by row, so column 5 of row 2 is slot 17. FindSlot reverses this with % 6 and /
    // 6.
    int slot = row * 6 + column;
    int card = m_table.m_cards[slot];
    if (card == 0) return false;
    m_table.PlaceCard(card, CellX(column), CellY(row));
    return true;
  };
  for (int k = 0; k < 6; ++k) {
    bool placed = place(k, 0);
    // place stands before the || so that the second card is dealt even when the first one was.
    placed = place(5 - k, 2) || placed;
    if (placed) Wait(100);
    if (m_quit.load()) return false;
  }
  for (int k = 0; k < 3; ++k) {
    bool placed = place(k, 1);
    placed = place(5 - k, 1) || placed;
    if (placed) Wait(100);
    if (m_quit.load()) return false;
  }
  return true;
}

void CMatchScene::QuitExit() {
  ResetClickAreas();
  HideMarkers(kAnyMarker);
  m_table.StopReaderThread();
  DiscardRegions();
  StopSlot(0);
}

void CMatchScene::FinishMatch() {
  int player = m_table.m_taken[0];
  int computer = m_table.m_taken[1];
  ClearClickAreas(0);
  Wait(5000);
  if (m_scoreFile.IsEmpty()) {
    // A draw counts for the player: 9 to 9 passes true.
    ShowResult(this, player >= computer, player, computer, 20);
  } else {
    ShowResultWith(this, m_scoreFile, player >= computer, player, computer, 20);
  }
  RevealSnapshot();
}

// ---- The table ------------------------------------------------------------------------------------

int CMatchScene::FindSlot(int card, int* column, int* row) {
  if (card <= 0) return -1;
  int slot = m_table.FindCard(card);
  // The list still holds the cards shuffled beyond the table; those count as not found.
  if (slot < 0 || slot >= kSlotCount) return -1;
  if (column) *column = slot % 6;
  if (row) *row = slot / 6;
  return slot;
}

void CMatchScene::MarkCard(int card, int highlight) {
  // With few cards left no highlight is drawn, but a call with 0 still clears one.
  if (highlight == 1 && Remaining() < 5) return;
  int column = 0, row = 0;
  if (FindSlot(card, &column, &row) < 0) return;
  m_table.DrawCardMark(highlight, card, CellX(column), CellY(row));
}

void CMatchScene::RemoveCard(int card) {
  int column = 0, row = 0;
  int slot = FindSlot(card, &column, &row);
  if (slot < 0) return;
  ClearClickAreas(card);
  // The slot is emptied, not closed up: the other cards keep their index and thereby their place.
  m_table.m_cards[slot] = 0;
  RestoreBackground(CellX(column), CellY(row), 128, 180);
}

// ---- The computer opponent ------------------------------------------------------------------------

int CMatchScene::SlotAt(int column, int row) {
  if (column < 0 || column > 5 || row < 0 || row > 2) return kNoSlot;
  return row * 6 + column;
}

// Draws one card per level step from the dealt ones. The same card can come up twice, so level 5
// knows five cards at most.
void CMatchScene::PickKnownCards() {
  for (int i = 0; i < m_level && i < 5; ++i) m_knownCards[i] = m_table.m_cards[crt::rand() % kCardsInPlay];
}

int CMatchScene::IsKnownCard(int card) const {
  for (int i = 0; i < m_level && i < 5; ++i) {
    if (m_knownCards[i] == card) return 1;
  }
  return 0;
}

// Resets the computer for one reading. -1 means "none yet" for the eyes, the card looked at, the
// marked card and the decided take; countdowns are measured in calls of Poll.
void CMatchScene::PrepareRead() {
  m_scanCol = m_scanRow = m_scanStepCol = m_scanStepRow = -1;
  m_commitCard = m_lookSlot = m_markedCard = -1;
  m_currentCard = 0;
  m_looks = 0;
  if (Remaining() >= 5) {
    m_countdown = crt::rand() % 10 + (7 - m_level) * 5;
  } else {
    // Near the end the computer starts sooner: 5 to 24 polls at level 1, 1 to 20 at level 5.
    m_countdown = crt::rand() % 20 - m_level + 6;
  }
  m_missed = 0;
  m_computerFaultShowing = 0;
  m_wideScan = m_readCount < 5 ? 1 : 0;
  // Ten points per card the player is ahead, kept within 10 to 50: three ahead gives 30, level or
  // behind gives 10.
  m_leadFactor = std::clamp((m_table.m_taken[0] - m_table.m_taken[1]) * 10, 10, 50);
  // At level 1 with a lead factor of 10 this is 10 - 100 + 120 = 30, the lowest possible value, so
  // Poll's 400 / m_scanSpeed never divides by zero. Level 5 gives 110, capped at 100.
  m_scanSpeed = std::min(m_leadFactor - 100 / m_level + 120, 100);
}

// One step of the computer's thinking. It counts down, then decides on a card it knows or has its
// eyes on, or moves the eyes to another card. A decision goes into m_commitCard and is played by a
// later call.
int CMatchScene::Poll(int mask, int elapsed) {
  (void)elapsed;
  if (m_quit.load()) return kQuitResult;
  if (m_computerFaultShowing) return 0;
  if (m_currentCard == 0) return 0;
  // Only while the match waits for a take does the computer take, grab or mark; during a popup it
  // keeps counting and looking.
  bool acting = mask == kTableCards;
  if (m_commitCard != -1 && acting) return -m_commitCard;

  bool known = IsKnownCard(m_currentCard) != 0;
  if (m_countdown <= 0 && known) {
    if (acting) m_markedCard = m_currentCard;
    m_countdown = crt::rand() % 10 + 30;
  }
  if (m_countdown == 5 && known && acting) m_markedCard = m_currentCard;
  m_countdown -= 1;
  if (m_countdown > 0) return 0;

  m_countdown = 0;
  if (known) {
    // The eyes jump straight to a card the computer knows.
    m_lookSlot = FindSlot(m_currentCard, nullptr, nullptr);
    m_missed = 0;
  }
  if (m_lookSlot != -1) {
    // The eyes reached this card on an earlier turn, so a card found by scanning is taken only
    // after the countdown set at that time.
    if (SlotCard(m_lookSlot) == m_currentCard && m_missed == 0) {
      m_commitCard = m_currentCard;
      return 0;
    }
    int r = crt::rand() % 100;
    // A hasty grab at the card in view, usually a fault: 2 in 100 at a lead factor of 10, 10 in
    // 100 at 50.
    if (r < m_leadFactor / 5 && acting) {
      int slot = m_lookSlot;
      m_lookSlot = -1;
      m_countdown = 0;
      return -SlotCard(slot);
    }
  }

  if (m_scanCol == -1) {
    m_scanCol = crt::rand() % 6;
    // Row 3 lies off the table; SlotAt then answers kNoSlot and MoveEyes walks on until it meets a
    // card.
    m_scanRow = crt::rand() % 4;
    m_scanStepCol = crt::rand() % 2 != 0 ? 1 : -1;
    m_scanStepRow = crt::rand() % 3 != 0 ? 1 : -1;
  }
  // The old mark must go before the eyes move, as m_markedCard remembers only one card.
  if (acting && m_markedCard != -1) {
    MarkCard(m_markedCard, 0);
    m_markedCard = -1;
  }
  MoveEyes();
  if (acting) {
    m_markedCard = SlotCard(m_lookSlot);
    MarkCard(m_markedCard, 1);
  }
  m_looks += 1;
  // Once about half of the remaining cards have been looked at, the search widens: with 18 cards
  // and 8 read, from the sixth look on.
  if (m_looks > (m_cardCount - m_readCount) / 2) m_wideScan = 1;
  m_missed = 0;
  // A speed of 30 gives 13 polls per look, 100 gives 4.
  m_countdown = 400 / m_scanSpeed;
  if (SlotCard(m_lookSlot) == m_currentCard) {
    // Now and then the computer overlooks the right card; it keeps looking at it.
    if (crt::rand() % 5 == 0) m_missed = 1;
  }
  return 0;
}

// Walks along a row and changes row at the edge until it meets a slot that still holds a card. It
// steps before it looks, so each call leaves the current slot first.
void CMatchScene::MoveEyes() {
  m_lookSlot = kNoSlot;
  // The card being read is always on the table, so the eyes find a card; the bound only keeps a
  // table without cards from hanging the game.
  for (int guard = 0; guard < 1000000; ++guard) {
    if (m_lookSlot != kNoSlot && SlotCard(m_lookSlot) != 0) return;
    m_scanCol += m_scanStepCol;
    if (m_scanCol < 0 || m_scanCol > 5) {
      m_scanCol = std::clamp(m_scanCol, 0, 5);
      m_scanRow += m_scanStepRow;
      if (m_scanRow < 0 || m_scanRow > 2) {
        int r1 = crt::rand() % 5;
        // Four times in five the eyes jump to a random row.
        if (r1 != 0) {
          // In a wide scan the second draw is skipped, which also shifts all later random numbers.
          if (m_wideScan || crt::rand() % 2 != 0) m_scanStepRow = -m_scanStepRow;
          m_scanRow = crt::rand() % 3;
        } else {
          // The eyes bounce back one row inside.
          m_scanStepRow = -m_scanStepRow;
          // Row 3 with step 1 turns to step -1 and lands on row 3 - 2 = 1.
          m_scanRow += 2 * m_scanStepRow;
        }
      }
      // Four draws in five send the eyes left, whichever edge they reached.
      m_scanStepCol = crt::rand() % 5 != 0 ? -1 : 1;
    }
    m_lookSlot = SlotAt(m_scanCol, m_scanRow);
  }
}
