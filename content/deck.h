// The deck ほたるびカルタ: its two card numberings, the card texts in the string table, the deck
// descriptor, voice file names, and the text rules of the reading card and the saying page.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/windef.h"

// cardIndex 0..47 is the place in iroha order (い ろ は … ん); it selects the strings and the voice.
// cardNumber 1..51 is the place of the head kana in the 5-column kana grid (あ = 1, い = 2, …, ん = 51);
// it selects the picture cells, the deal list and the kana-writing animation. 37, 39 and 48 are empty.
constexpr int kDeckCardCount = 48;
constexpr int kCardNumberLimit = 52;          // cardNumber 0..51
constexpr int kDeckCardNumberCount = 50;      // the deal list: 48 cards and two zeros

extern const int kCardNumberOfIndex[kDeckCardCount];
// 0 for い and also for the empty positions 0, 37, 39, 48: callers look up only positions with a card.
extern const int kIndexOfCardNumber[kCardNumberLimit];
extern const int kDeckCardNumbers[kDeckCardNumberCount];

// The seven strings of a card: string 2000 + 10 × cardIndex + field.
enum CardField {
  CARD_HEAD_LETTER = 0,
  CARD_PHRASE = 1,
  CARD_PHRASE_KANA = 2,
  CARD_EXPLANATION1 = 3,
  CARD_EXPLANATION2 = 4,
  CARD_EXPLANATION_KANA1 = 5,
  CARD_EXPLANATION_KANA2 = 6,
  CARD_FIELD_COUNT = 7,
};

struct CardEntry {
  CString headLetter;
  CString phrase;
  CString phraseKana;           // phrases separated by one ASCII space
  CString explanation1;
  CString explanation2;
  CString explanationKana1;
  CString explanationKana2;
};

constexpr UINT kCardStringBase = 2000;
constexpr UINT kCardStringsPerCard = 10;

UINT CardStringId(int cardIndex, int field);
// The text of one field; empty when the string (or the card) is missing.
CString CardText(int cardIndex, int field);
// All seven fields; missing ones stay empty.
CardEntry LoadCardEntry(int cardIndex);

// What the game flow knows about a deck. The program carries one: deck number 1.
struct DeckDescriptor {
  int number;
  LPCSTR name;
  int cardCount;                // the match copies all 50 deal-list entries and uses the first 48
  UINT stringBase;
  UINT stringsPerCard;
  LPCSTR voicePattern;          // formatted with voiceFolder and the cardIndex
  int voiceFolder;
  UINT smallSheet, largeSheet, mediumSheet;   // bitmaps of the 50 x 70, 150 x 210 and 128 x 180 cells
  LPCSTR labels[3];             // shown with the deck in the match: name, credit line, rights
};

extern const DeckDescriptor kHotarubiDeck;
// The deck of that number, or null.
const DeckDescriptor* FindDeck(int deckNumber);

// "Wave\001\%03d0.mp3" with the cardIndex: cardIndex 5 gives "Wave\001\0050.mp3".
CString CardVoiceFile(int cardIndex);

// The reading card's columns: every "ー" turned to "｜" for vertical writing, then split at the first
// space and at the next one; the third column is the rest. Answers the number of columns (1 to 3);
// columns beyond it are emptied.
int ReadingColumns(const CString& phraseKana, CString columns[3]);

// The saying page's stand-in for an explanation line: one full-width space per two bytes of it, so
// that the heading layer wraps exactly as the body layer does.
CString SpacerLine(const CString& line);
