// The deck: numbering tables, descriptor, voice names, reading columns, spacer lines, and the card
// texts as the program finds them in its string table.
#include "content/deck.h"

#include "platform/base/codepage.h"
#include "platform/base/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// The kana grid by cardNumber (1..51), and the deck's head kana by cardIndex.
const char* const kGrid[52] = {
    "",   "あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち",
    "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め",
    "も", "や", "",   "ゆ", "",   "よ", "ら", "り", "る", "れ", "ろ", "わ", "ゐ", "",   "ゑ", "を", "ん",
};
const char* const kIroha[48] = {
    "い", "ろ", "は", "に", "ほ", "へ", "と", "ち", "り", "ぬ", "る", "を", "わ", "か", "よ", "た",
    "れ", "そ", "つ", "ね", "な", "ら", "む", "う", "ゐ", "の", "お", "く", "や", "ま", "け", "ふ",
    "こ", "え", "て", "あ", "さ", "き", "ゆ", "め", "み", "し", "ゑ", "ひ", "も", "せ", "す", "ん",
};

// Counting bytes is enough: trail bytes in code page 932 start at 0x40, so 0x20 is never half of a
// full-width character.
int SpacesIn(const CString& text) { return static_cast<int>(std::count(text.Str().begin(), text.Str().end(), ' ')); }

// Text that cannot be decoded comes back empty.
std::u32string Chars(const CString& text) { return Cp932ToUtf32(text.Str()).value_or(U""); }

// The two kana blocks run in parallel, so a fixed offset maps イ to い. Characters outside the
// range, the long vowel mark among them, pass through unchanged.
char32_t AsHiragana(char32_t c) { return (c >= U'ァ' && c <= U'ヶ') ? c - (U'ァ' - U'ぁ') : c; }

TEST(CardNumbers, FollowTheKanaGrid) {
  for (int i = 0; i < kDeckCardCount; ++i) {
    int number = kCardNumberOfIndex[i];
    // The range is asserted first because the number then indexes the 52 entries of kGrid. For
    // card 0 the number is 2, kGrid[2] is い, and the reverse table must lead from 2 back to 0.
    ASSERT_GE(number, 1) << i;
    ASSERT_LE(number, 51) << i;
    EXPECT_STREQ(kGrid[number], kIroha[i]) << "cardIndex " << i;
    EXPECT_EQ(kIndexOfCardNumber[number], i) << "cardNumber " << number;
  }
  struct Case { const char* name; int cardIndex; int cardNumber; };
  const Case cases[] = {
      {"い", 0, 2}, {"ろ", 1, 45}, {"は", 2, 26}, {"ゐ", 24, 47}, {"ゑ", 42, 49}, {"を", 11, 50}, {"ん", 47, 51},
  };
  for (const Case& c : cases) EXPECT_EQ(kCardNumberOfIndex[c.cardIndex], c.cardNumber) << c.name;
}

TEST(CardNumbers, EmptyPositionsGiveZeroLikeI) {
  // These are the positions whose kGrid text is empty. Their 0 is also a real cardIndex, so the
  // reverse table alone cannot tell an empty position from card い.
  for (int empty : {0, 37, 39, 48}) EXPECT_EQ(kIndexOfCardNumber[empty], 0) << empty;
  // The い button plays card 0's voice, the same index the empty positions hold.
  EXPECT_EQ(kIndexOfCardNumber[2], 0);
  EXPECT_STREQ(CardVoiceFile(kIndexOfCardNumber[2]), "Wave\\001\\0000.mp3");
}

TEST(CardNumbers, DealListIsEveryCardAscendingThenTwoZeros) {
  // The set sorts the numbers and drops duplicates, so a size of 48 proves that no two cards share
  // a number, and its order is the ascending list expected below.
  std::set<int> numbers(kCardNumberOfIndex, kCardNumberOfIndex + kDeckCardCount);
  ASSERT_EQ(numbers.size(), 48u);
  std::vector<int> expected(numbers.begin(), numbers.end());
  std::vector<int> deal(kDeckCardNumbers, kDeckCardNumbers + 48);
  EXPECT_EQ(deal, expected);
  EXPECT_EQ(kDeckCardNumbers[48], 0);
  EXPECT_EQ(kDeckCardNumbers[49], 0);
  for (int n : deal) EXPECT_TRUE(n != 37 && n != 39 && n != 48) << n;
}

TEST(DeckDescriptor, DeckOneIsHotarubi) {
  const DeckDescriptor* deck = FindDeck(1);
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->number, 1);
  EXPECT_STREQ(deck->name, "ほたるびカルタ");
  EXPECT_EQ(deck->cardCount, 48);
  // Text ids are the base plus ten per card plus the field, so card 3, field 2 is string 2032.
  EXPECT_EQ(deck->stringBase, 2000u);
  EXPECT_EQ(deck->stringsPerCard, 10u);
  EXPECT_EQ(deck->smallSheet, 283u);
  EXPECT_EQ(deck->largeSheet, 284u);
  EXPECT_EQ(deck->mediumSheet, 285u);
  EXPECT_STREQ(deck->labels[0], "ほたるびカルタ");
  EXPECT_GT(std::string(deck->labels[1]).size(), 0u);
  EXPECT_STREQ(deck->labels[2], "無断転写禁止");
  EXPECT_EQ(FindDeck(0), nullptr);
  EXPECT_EQ(FindDeck(2), nullptr);
}

TEST(VoiceFiles, NamesFromCardIndex) {
  struct Case { int cardIndex; const char* expected; };
  // The file number is the card index followed by a 0, padded to four digits: 47 becomes 0470.
  const Case cases[] = {{0, "Wave\\001\\0000.mp3"}, {5, "Wave\\001\\0050.mp3"}, {47, "Wave\\001\\0470.mp3"}};
  for (const Case& c : cases) EXPECT_STREQ(CardVoiceFile(c.cardIndex), c.expected) << c.cardIndex;
  // The study views format the descriptor's pattern with the folder number; it names the same files.
  for (int i = 0; i < kDeckCardCount; ++i) {
    CString name;
    // The pattern is given i itself, 47 and not 470, so the last 0 of the name has to come from
    // the pattern.
    name.Format(kHotarubiDeck.voicePattern, kHotarubiDeck.voiceFolder, i);
    EXPECT_STREQ(name, CardVoiceFile(i)) << i;
  }
}

// The text splits at its first two half-width spaces and the count is the number of columns used.
// In each column ー becomes ｜, the form for vertical writing, so イメージ turns into イメ｜ジ.
TEST(ReadingColumns, TurnsLongVowelsAndSplitsAtSpaces) {
  struct Case {
    const char* name;
    const char* kana;
    int count;
    const char* columns[3];
  };
  const Case cases[] = {
      {"three columns", "いみのない イメージ トレーニング", 3, {"いみのない", "イメ｜ジ", "トレ｜ニング"}},
      {"one column", "タンヤオのみ", 1, {"タンヤオのみ", "", ""}},
      {"two columns", "ろくでなしと ののしられ", 2, {"ろくでなしと", "ののしられ", ""}},
      {"the third column keeps later spaces", "あ い う え", 3, {"あ", "い", "う え"}},
      {"empty text", "", 1, {"", "", ""}},
      // ソ ends in 0x5C and ａ in 0x81: neither is a space nor the start of ー.
      {"trail bytes are not split", "ソース ａ[", 2, {"ソ｜ス", "ａ[", ""}},
  };
  for (const Case& c : cases) {
    // The columns start out filled so that the test notices when an unused one is not cleared.
    CString columns[3] = {"x", "x", "x"};
    EXPECT_EQ(ReadingColumns(c.kana, columns), c.count) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_STREQ(columns[k], c.columns[k]) << c.name << " column " << k;
  }
}

// The length is measured in bytes and halved: 玉は出ない。 has 12 bytes and gives six spaces, ｱｲあ has 1
// + 1 + 2 = 4 and gives two, ｱあ has 3 and gives one.
TEST(SpacerLine, OneFullWidthSpacePerTwoBytes) {
  struct Case { const char* name; const char* line; const char* expected; };
  const Case cases[] = {
      {"full-width text", "玉は出ない。", "　　　　　　"},
      {"empty", "", ""},
      {"half-width characters count one byte", "ｱｲあ", "　　"},
      {"an odd byte is dropped", "ｱあ", "　"},
  };
  for (const Case& c : cases) EXPECT_STREQ(SpacerLine(c.line), c.expected) << c.name;
}

TEST(CardTexts, TheFirstCardAsTheDeckStarts) {
  CardEntry card = LoadCardEntry(0);
  EXPECT_STREQ(card.headLetter, "い");
  EXPECT_STREQ(card.phrase, "意味のないイメージトレーニング");
  EXPECT_STREQ(card.phraseKana, "いみのない イメージ トレーニング");
  EXPECT_STREQ(card.explanation1, "玉が出ているところを想像してから打つと出ると思っている。");
  EXPECT_STREQ(card.explanation2, "イメージトレーニングで玉は出ない。");
  EXPECT_STREQ(card.explanationKana1, "たまがでているところをそうぞうしてからうつとでるとおもっている。");
  EXPECT_STREQ(card.explanationKana2, "イメージトレーニングでたまはでない。");
  EXPECT_STREQ(CardText(15, CARD_PHRASE_KANA), "タンヤオのみ");
  EXPECT_STREQ(CardText(1, CARD_PHRASE_KANA), "ろくでなしと ののしられ");
  EXPECT_NE(CardText(14, CARD_PHRASE_KANA).Find("ハイ"), -1) << "よ spells 牌 in katakana";
}

TEST(CardTexts, AllSevenFieldsOfEveryCard) {
  int bySpaces[3] = {0, 0, 0};
  for (int i = 0; i < kDeckCardCount; ++i) {
    for (int f = 0; f < CARD_FIELD_COUNT; ++f) {
      EXPECT_FALSE(CardText(i, f).IsEmpty()) << "card " << i << " field " << f;
    }
    // Each card has ten ids but uses only the first seven; for card 0, strings 2007 to 2009 must
    // not exist.
    for (int f = 7; f < 10; ++f) EXPECT_EQ(FindStringResource(2000 + 10 * i + f), nullptr) << i << " " << f;
    CardEntry card = LoadCardEntry(i);
    EXPECT_STREQ(card.headLetter, kIroha[i]) << i;
    std::u32string head = Chars(card.headLetter), kana = Chars(card.phraseKana);
    // Both assertions protect the [0] accesses below, since text that failed to decode would be
    // empty.
    ASSERT_EQ(head.size(), 1u) << i;
    ASSERT_FALSE(kana.empty()) << i;
    // A reading may open in katakana while the head letter is hiragana, as on card 0 with イ and い,
    // so the first character is converted before comparing.
    EXPECT_EQ(AsHiragana(kana[0]), head[0]) << "card " << i << " reading starts with its head kana";
    int spaces = SpacesIn(card.phraseKana);
    // Asserted because the value indexes the three counters and because a third space would no
    // longer open a new column.
    ASSERT_LE(spaces, 2) << i;
    ++bySpaces[spaces];
    CString columns[3];
    int count = ReadingColumns(card.phraseKana, columns);
    EXPECT_EQ(count, spaces + 1) << i;
    for (int k = 0; k < count; ++k) {
      // Lengths are in bytes, so 2 to 18 means one to nine full-width characters.
      EXPECT_GE(columns[k].GetLength(), 2) << "card " << i << " column " << k;
      EXPECT_LE(columns[k].GetLength(), 18) << "card " << i << " column " << k << " longer than 9 characters";
    }
  }
  // The three counts add up to the 48 cards, so changing where one reading is split moves two of
  // them.
  EXPECT_EQ(bySpaces[0], 2);
  EXPECT_EQ(bySpaces[1], 10);
  EXPECT_EQ(bySpaces[2], 36);
  // A card index past either end, or a field past the seventh, gives empty text instead of a
  // neighbouring string.
  EXPECT_TRUE(CardText(48, CARD_HEAD_LETTER).IsEmpty());
  EXPECT_TRUE(CardText(-1, CARD_PHRASE).IsEmpty());
  EXPECT_TRUE(CardText(0, 7).IsEmpty());
}

// The saying page is 340 pixels wide in a 13-pixel font: 26 full-width characters to a line. The
// small picture covers its right 60 pixels beside the saying and its reading, so those stay within
// 16 and 17 characters once their brackets are added. The first card keeps its long lines as the deck
// always had them; they wrap, and the spacer lines wrap with them.
TEST(CardTexts, FitTheSayingPage) {
  for (int i = 0; i < kDeckCardCount; ++i) {
    CardEntry card = LoadCardEntry(i);
    EXPECT_LE(card.phrase.GetLength(), 32) << "card " << i;
    // GetLength counts bytes, two to a full-width character, so 34 is 17 characters. The
    // half-width spaces between columns are left out of the count.
    EXPECT_LE(card.phraseKana.GetLength() - SpacesIn(card.phraseKana), 34) << "card " << i;
    if (i == 0) continue;
    for (const CString* line : {&card.explanation1, &card.explanation2, &card.explanationKana1, &card.explanationKana2}) {
      EXPECT_LE(line->GetLength(), 52) << "card " << i << ": " << Cp932ToUtf8(line->Str()).value_or("?");
    }
  }
}

// Top and bottom of each column's glyphs on the 150 x 210 reading card, by the card's vertical layout.
struct ColumnSpan { int top, bottom; };

// Works out h, the step from one character to the next, and g, the glyph height, from the column
// lengths, then places each column. A column of n characters covers (n - 1) * h + g pixels.
std::vector<ColumnSpan> ReadingCardSpans(const CString& phraseKana) {
  CString columns[3];
  int count = ReadingColumns(phraseKana, columns);
  int n[3];
  // Two bytes make one character. The counts are divisors below, so every used column must hold at
  // least one full-width character.
  for (int c = 0; c < 3; ++c) n[c] = columns[c].GetLength() / 2;
  if (count == 1) {
    // A single column takes steps of up to 40 with glyphs of up to 30. Six characters give h = 170
    // / 6 = 28 and g = 26, two pixels less than the step so that the glyphs do not touch.
    int h = 170 / n[0], g;
    if (h >= 40) {
      h = 40;
      g = 30;
    } else {
      g = h > 30 ? 30 : h - 2;
    }
    int top = ((1 - n[0]) * h - g + 210) / 2;
    return {{top, top + (n[0] - 1) * h + g}};
  }
  // With several columns the longest one sets a common step. Nine characters give 170 / 9 = 18,
  // which is too tight, so the second try over 190 pixels gives 21 and keeps g at 20. Ten would
  // give 19, and only then does the glyph shrink, to 17.
  int h = 170 / n[0], g = 20;
  for (int c = 1; c < count; ++c) h = std::min(h, 170 / n[c]);
  if (h >= 30) {
    h = 30;
  } else if (h <= 20) {
    h = 190 / n[0];
    for (int c = 1; c < count; ++c) h = std::min(h, 190 / n[c]);
    if (h >= 30) {
      h = 30;
    } else if (h <= 20) {
      g = h - 2;
    }
  }
  // The variable free is the top that would put the column flush with the card's lower edge. The
  // column is then raised by a quarter of that, at most 30: six characters at h = 28 give 50 - 12
  // = 38, while two at h = 30 give 160 - 30 = 130.
  auto bottomAligned = [&](int k) {
    int free = (1 - k) * h - g + 210;
    return free - std::min(free / 4, 30);
  };
  std::vector<ColumnSpan> spans;
  spans.push_back({30, 30 + (n[0] - 1) * h + g});
  if (count == 2) {
    int top = bottomAligned(n[1]);
    spans.push_back({top, top + (n[1] - 1) * h + g});
  } else {
    int middle = ((1 - n[1]) * h - g + 210) / 2;
    spans.push_back({middle, middle + (n[1] - 1) * h + g});
    int top = bottomAligned(n[2]);
    spans.push_back({top, top + (n[2] - 1) * h + g});
  }
  return spans;
}

TEST(CardTexts, EveryReadingFitsTheReadingCard) {
  // The layout's own example: column 3 of card 0 starts at y = 38.
  std::vector<ColumnSpan> example = ReadingCardSpans("いみのない イメージ トレーニング");
  // Asserted before the spans are indexed. The columns have 5, 4 and 6 characters, so h = 170 / 6
  // = 28 and g = 20, and the middle one starts at (210 - 84 - 20) / 2 = 53.
  ASSERT_EQ(example.size(), 3u);
  EXPECT_EQ(example[1].top, 53);
  EXPECT_EQ(example[2].top, 38);
  EXPECT_EQ(ReadingCardSpans("あいうえお")[0].top, 22);   // one column of 5: h = 34, g = 30
  for (int i = 0; i < kDeckCardCount; ++i) {
    for (const ColumnSpan& span : ReadingCardSpans(CardText(i, CARD_PHRASE_KANA))) {
      EXPECT_GE(span.top, 0) << "card " << i;
      EXPECT_LE(span.bottom, 210) << "card " << i;
    }
  }
}

TEST(CardTexts, KatakanaWordsStayKatakanaInTheKanaLines) {
  // Every katakana word of the saying and of each explanation line appears as it is in its kana form.
  auto katakanaWords = [](const std::u32string& text) {
    std::vector<std::u32string> words;
    std::u32string word;
    // The added space ends a word that runs up to the end of the text; without it that last word
    // would never be stored.
    for (char32_t c : text + U" ") {
      // The long vowel mark counts only inside a word already begun, because it can also follow
      // hiragana and would then start a false word.
      if ((c >= U'ァ' && c <= U'ヶ') || (c == U'ー' && !word.empty())) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    return words;
  };
  const int pairs[3][2] = {{CARD_PHRASE, CARD_PHRASE_KANA},
                           {CARD_EXPLANATION1, CARD_EXPLANATION_KANA1},
                           {CARD_EXPLANATION2, CARD_EXPLANATION_KANA2}};
  for (int i = 0; i < kDeckCardCount; ++i) {
    for (const auto& pair : pairs) {
      std::u32string kana = Chars(CardText(i, pair[1]));
      // The reading's column breaks can fall inside a katakana run: card 0 has イメージトレーニング in the
      // saying but イメージ トレーニング in the reading, which would not be found with the space left in.
      kana.erase(std::remove(kana.begin(), kana.end(), U' '), kana.end());
      for (const std::u32string& word : katakanaWords(Chars(CardText(i, pair[0])))) {
        EXPECT_NE(kana.find(word), std::u32string::npos) << "card " << i << " field " << pair[1];
      }
    }
  }
}

TEST(CardTexts, KanaFieldsHaveNoKanji) {
  for (int i = 0; i < kDeckCardCount; ++i) {
    for (int f : {CARD_PHRASE_KANA, CARD_EXPLANATION_KANA1, CARD_EXPLANATION_KANA2}) {
      for (char32_t c : Chars(CardText(i, f))) {
        // The repeat mark 々 is U+3005, outside the main kanji block tested by the range, so it is
        // named separately.
        EXPECT_FALSE((c >= 0x4E00 && c <= 0x9FFF) || c == U'々') << "card " << i << " field " << f;
      }
    }
  }
}

}  // namespace
