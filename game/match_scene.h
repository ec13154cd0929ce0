// CMatchScene: one game of karuta against the computer — level selection, the deal, the readings,
// takes and faults, and the computer opponent, which lives in Poll.
#pragma once

#include "engine/scene.h"
#include "game/card_table.h"
#include "platform/base/cstring.h"
#include "sound/cues.h"

#include <atomic>
#include <cstdint>

// The time a take needed, from the tick when the card became takeable to the tick of the click, both
// counted: t1 - t0 + 1 milliseconds.
int TakeElapsed(DWORD t0, DWORD t1);
// "とるまでにかかったじかん %d.%02d秒" for a take that needed `elapsed` milliseconds.
CString TakeTimeLine(int elapsed);

// The voice of a right take (fault 0) or a fault (fault 1) by side 0 (the player) or 1 (the computer),
// each of the four rotating on its own.
LPCSTR NextMatchVoice(CGetCardRotation& voices, int side, int fault);


class CMatchScene : public CScene {
 public:
  static constexpr int kCardsInPlay = 18;
  static constexpr int kSlotCount = 18;
  static constexpr int kNoSlot = 100;

  explicit CMatchScene(CEngine* engine);
  ~CMatchScene() override = default;

  void Run() override;
  void OnLButtonDown(int flags, int x, int y) override;
  int IsOverClickable(int x, int y) override;
  void OnStop() override;
  // The computer opponent: 1000 once the player quit, -card for a take, 0 otherwise.
  int Poll(int mask, int elapsed) override;

  // Slot index (0..17) of a card on the table with its column and row, or -1.
  int FindSlot(int card, int* column, int* row);
  void MarkCard(int card, int highlight);
  void RemoveCard(int card);

  // The computer's preparation: known cards after the deal's shuffle, and the state before each card.
  void PickKnownCards();
  int IsKnownCard(int card) const;
  void PrepareRead();
  static int SlotAt(int column, int row);

  // Cards still on the table.
  int Remaining() const { return m_cardCount - m_table.m_taken[0] - m_table.m_taken[1]; }
  // The card number in a table slot; 0 for an emptied slot or a slot outside the table.
  int SlotCard(int slot) const { return slot >= 0 && slot < kSlotCount ? m_table.m_cards[slot] : 0; }

  CCardTable m_table;
  int m_deck = 1;
  int m_cardCount = 48;
  int m_order[100] = {};
  int m_readCount = 0;
  std::atomic<int32_t> m_currentCard{0};   // read by tests' players on other threads
  int m_computerFaultShowing = 0;
  RECT m_quitRect = {864, 580, 916, 596};
  std::atomic<int32_t> m_quit{0};
  int m_level = 1;
  // Where the result is filed; empty: Score.dat beside the program.
  CString m_scoreFile;

  // The computer opponent.
  int32_t m_scanSpeed = 0;
  int32_t m_leadFactor = 0;
  int32_t m_missed = 0;
  int32_t m_wideScan = 0;
  int32_t m_looks = 0;
  int32_t m_lookSlot = -1;
  int32_t m_markedCard = -1;
  int32_t m_countdown = 0;
  int32_t m_scanCol = -1;
  int32_t m_scanRow = -1;
  int32_t m_scanStepCol = -1;
  int32_t m_scanStepRow = -1;
  int32_t m_commitCard = -1;
  int32_t m_knownCards[5] = {};

 private:
  // Level selection: true with a confirmed level, false once the player quit.
  bool SelectLevel();
  // One reading, from the pause before it to the right take; false once the player quit.
  bool ReadOneCard(CSurface& back, CGetCardRotation& voices);
  // The deal of the 18 cards; false once the player quit.
  bool Deal();
  void QuitExit();
  void FinishMatch();
  // The eyes of the computer move to the next slot that holds a card.
  void MoveEyes();
};
