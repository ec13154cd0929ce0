// The deck ほたるびカルタ: numbering tables, card texts, descriptor, voice names, reading columns.
#include "content/deck.h"

#include "platform/base/kernel.h"
#include "platform/base/resource.h"

// い ろ は に ほ へ と ち り ぬ る を わ か よ た / れ そ つ ね な ら む う ゐ の お く や ま け ふ /
// こ え て あ さ き ゆ め み し ゑ ひ も せ す ん, each at row × 5 + column + 1 of the kana grid.
const int kCardNumberOfIndex[kDeckCardCount] = {
    2,  45, 26, 22, 30, 29, 20, 17, 42, 23, 43, 50, 46, 6,  40, 16,
    44, 15, 18, 24, 21, 41, 33, 3,  47, 25, 5,  8,  36, 31, 9,  28,
    10, 4,  19, 1,  11, 7,  38, 34, 32, 12, 49, 27, 35, 14, 13, 51,
};

// The inverse; the empty grid positions 37 (yi), 39 (ye) and 48 (wu) and position 0 hold 0.
const int kIndexOfCardNumber[kCardNumberLimit] = {
    0,                        //
    35, 0,  23, 33, 26,       // あ い う え お
    13, 37, 27, 30, 32,       // か き く け こ
    36, 41, 46, 45, 17,       // さ し す せ そ
    15, 7,  18, 34, 6,        // た ち つ て と
    20, 3,  9,  19, 25,       // な に ぬ ね の
    2,  43, 31, 5,  4,        // は ひ ふ へ ほ
    29, 40, 22, 39, 44,       // ま み む め も
    28, 0,  38, 0,  14,       // や (yi) ゆ (ye) よ
    21, 8,  10, 16, 1,        // ら り る れ ろ
    12, 24, 0,  42, 11,       // わ ゐ (wu) ゑ を
    47,                       // ん
};

const int kDeckCardNumbers[kDeckCardNumberCount] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 0,  0,
};

UINT CardStringId(int cardIndex, int field) {
  return kCardStringBase + kCardStringsPerCard * static_cast<UINT>(cardIndex) + static_cast<UINT>(field);
}

CString CardText(int cardIndex, int field) {
  CString text;
  if (cardIndex < 0 || cardIndex >= kDeckCardCount || field < 0 || field >= CARD_FIELD_COUNT) return text;
  text.LoadString(CardStringId(cardIndex, field));
  return text;
}

CardEntry LoadCardEntry(int cardIndex) {
  CardEntry entry;
  entry.headLetter = CardText(cardIndex, CARD_HEAD_LETTER);
  entry.phrase = CardText(cardIndex, CARD_PHRASE);
  entry.phraseKana = CardText(cardIndex, CARD_PHRASE_KANA);
  entry.explanation1 = CardText(cardIndex, CARD_EXPLANATION1);
  entry.explanation2 = CardText(cardIndex, CARD_EXPLANATION2);
  entry.explanationKana1 = CardText(cardIndex, CARD_EXPLANATION_KANA1);
  entry.explanationKana2 = CardText(cardIndex, CARD_EXPLANATION_KANA2);
  return entry;
}

// The illustrations are the studio's work; the credit names the studio, not a person.
const DeckDescriptor kHotarubiDeck = {
    1,
    "ほたるびカルタ",
    kDeckCardCount,
    kCardStringBase,
    kCardStringsPerCard,
    "Wave\\%03d\\%03d0.mp3",
    1,
    283, 284, 285,
    {"ほたるびカルタ", "絵：縁側スタジオ", "無断転写禁止"},
};

const DeckDescriptor* FindDeck(int deckNumber) { return deckNumber == kHotarubiDeck.number ? &kHotarubiDeck : nullptr; }

CString CardVoiceFile(int cardIndex) {
  CString name;
  name.Format("Wave\\001\\%03d0.mp3", cardIndex);
  return name;
}

int ReadingColumns(const CString& phraseKana, CString columns[3]) {
  static const char kLongVowel[] = "ー";
  static const char kVerticalBar[] = "｜";
  for (int c = 0; c < 3; ++c) columns[c].Empty();
  int column = 0;
  const std::string& text = phraseKana.Str();
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(ch)) && i + 1 < text.size()) {
      if (ch == kLongVowel[0] && text[i + 1] == kLongVowel[1]) {
        columns[column] += kVerticalBar;
      } else {
        columns[column] += ch;
        columns[column] += text[i + 1];
      }
      ++i;
    } else if (ch == ' ' && column < 2) {
      ++column;
    } else {
      columns[column] += ch;
    }
  }
  return column + 1;
}

CString SpacerLine(const CString& line) {
  CString spacer;
  for (int n = line.GetLength() / 2; n > 0; --n) spacer += "　";
  return spacer;
}
