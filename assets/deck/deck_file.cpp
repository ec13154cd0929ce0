// The deck file: blocks of "key: value" lines, and the rules its texts must keep.
#include "assets/deck/deck_file.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace deck {

// Reads the deck's text into cards and checks what they say, in two separate steps. ReadDeckFile
// judges form alone: it walks each block with an index into kKeys and stops at the first line out
// of order. CheckDeck takes the cards and judges content, gathering faults instead of stopping,
// with DecodeUtf8 and Columns to measure the readings. The keys must stay in the order of the
// Field enum, because the same index picks the key and the field it fills, with "picture" last.
const char* const kKeys[kFieldCount + 1] = {"head",         "phrase",       "kana",    "explain1", "explain2",
                                            "explainKana1", "explainKana2", "picture"};

// CheckDeck compares these by position, so the order here is the order required of the cards.
const char* const kDeckHeads[48] = {
    "い", "ろ", "は", "に", "ほ", "へ", "と", "ち", "り", "ぬ", "る", "を", "わ", "か", "よ", "た",
    "れ", "そ", "つ", "ね", "な", "ら", "む", "う", "ゐ", "の", "お", "く", "や", "ま", "け", "ふ",
    "こ", "え", "て", "あ", "さ", "き", "ゆ", "め", "み", "し", "ゑ", "ひ", "も", "せ", "す", "ん",
};

namespace {

// How many readings have 0, 1 and 2 spaces: the deck's rhythm of one-, two- and three-column cards.
constexpr int kReadingsBySpaces[3] = {2, 10, 36};

bool ConvertsToCp932(const std::string& text) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // Without a converter the answer is false, so every text would be reported as outside CP932.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = text;
  // Ample room: a CP932 character takes at most two bytes and a UTF-8 one at least one, so the
  // output cannot run out of space.
  std::string out(in.size() * 2 + 4, '\0');
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // iconv answers -1 at a character it cannot convert; srcLeft confirms that the whole text was
  // consumed.
  return result != static_cast<size_t>(-1) && srcLeft == 0;
}

bool IsKanji(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         c == 0x3005;  // 々
}

// Katakana read as the hiragana of the same sound, so that タンヤオ starts with た.
char32_t AsHiragana(char32_t c) { return (c >= 0x30A1 && c <= 0x30F6) ? c - 0x60 : c; }

// The index counts from 0, so the first card is reported as "card 0"; the line number leads to its
// block.
std::string CardName(int index, const Card& card) {
  return "card " + std::to_string(index) + " (" + card.fields[kHead] + ", line " + std::to_string(card.line) + ")";
}

}  // namespace

bool DecodeUtf8(const std::string& text, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow; a continuation byte in this place gives -1 and is
    // refused.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text, so the loop below never reads past
    // it.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following
    // bytes. い is E3 81 84: 0x3, then 0xC1, then 0x3044.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    out.push_back(c);
    i += extra + 1;
  }
  return true;
}

// Empty columns are kept, so n spaces always give n + 1 columns; CheckDeck counts the spaces and
// finds misplaced ones that way. Splitting by bytes is sound because 0x20 never occurs inside a
// longer UTF-8 sequence.
std::vector<std::string> Columns(const std::string& kana) {
  std::vector<std::string> columns;
  std::string column;
  for (char ch : kana) {
    if (ch == ' ') {
      columns.push_back(column);
      column.clear();
    } else {
      column += ch;
    }
  }
  columns.push_back(column);
  return columns;
}

// After a false return, cards holds the blocks completed before the fault.
bool ReadDeckFile(const std::string& path, std::vector<Card>& cards, std::string* error) {
  cards.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = path + ":" + std::to_string(line) + ": " + why;
    return false;
  };
  Card card;
  int next = 0;              // index of the key expected next; 0 between blocks
  int lineNumber = 0;
  std::string line;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped before the blank-line test and without touching next, so a comment may stand inside
    // a block.
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      // Blank lines may repeat between blocks but not fall within one.
      if (next != 0) return fail(lineNumber, "block ends before its key \"" + std::string(kKeys[next]) + "\"");
      continue;
    }
    // Only the first ": " separates, so a value may contain more of them. A line without one is
    // taken whole as a key with an empty value; CheckDeck reports the emptiness later.
    size_t colon = line.find(": ");
    std::string key = colon == std::string::npos ? line : line.substr(0, colon);
    if (next > kFieldCount) return fail(lineNumber, "a block has no more keys after \"picture\"; a blank line is missing");
    if (key != kKeys[next]) return fail(lineNumber, "expected key \"" + std::string(kKeys[next]) + "\", found \"" + key + "\"");
    std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 2);
    if (next == 0) {
      card = Card();
      card.line = lineNumber;
    }
    if (next < kFieldCount) {
      card.fields[next] = value;
    } else {
      card.picture = value;
    }
    // After "picture", index 7, next becomes 8: the card is complete and the count starts over.
    if (++next == kFieldCount + 1) {
      cards.push_back(card);
      next = 0;
    }
  }
  // Catches a file that ends in mid-block; a complete last block needs no blank line after it.
  if (next != 0) return fail(lineNumber, "the last block ends before its key \"" + std::string(kKeys[next]) + "\"");
  return true;
}

std::vector<std::string> CheckDeck(const std::vector<Card>& cards) {
  std::vector<std::string> faults;
  if (cards.size() != kCardCount) {
    faults.push_back("the deck has " + std::to_string(cards.size()) + " cards instead of 48");
  }
  int bySpaces[3] = {0, 0, 0};
  for (size_t i = 0; i < cards.size(); ++i) {
    const Card& card = cards[i];
    std::string name = CardName(static_cast<int>(i), card);
    for (int f = 0; f < kFieldCount; ++f) {
      const std::string& text = card.fields[f];
      std::u32string chars;
      if (text.empty()) {
        faults.push_back(name + ": \"" + kKeys[f] + "\" is empty");
      } else if (!DecodeUtf8(text, chars)) {
        // The tests form a chain, so a text that is not UTF-8 is not also reported as outside
        // CP932.
        faults.push_back(name + ": \"" + kKeys[f] + "\" is not UTF-8");
      } else if (!ConvertsToCp932(text)) {
        faults.push_back(name + ": \"" + kKeys[f] + "\" has a character outside CP932");
      }
      for (char ch : text) {
        if (static_cast<unsigned char>(ch) < 0x20) faults.push_back(name + ": \"" + kKeys[f] + "\" has a control character");
      }
      bool kanaOnly = f == kKana || f == kExplainKana1 || f == kExplainKana2;
      for (char32_t c : chars) {
        if (kanaOnly && IsKanji(c)) {
          faults.push_back(name + ": \"" + kKeys[f] + "\" has a kanji; spell it in kana");
          // One message per field is enough, however many kanji it has.
          break;
        }
      }
    }
    if (card.picture.empty()) faults.push_back(name + ": the picture note is empty");
    // The bound comes first because a deck with too many cards would index past kDeckHeads.
    if (i < kCardCount && card.fields[kHead] != kDeckHeads[i]) {
      faults.push_back(name + ": the head should be " + kDeckHeads[i]);
    }
    std::u32string head, kana;
    // Without one head character and a readable reading the checks below mean nothing. Such a card
    // is also left out of bySpaces, so the totals at the end may be reported as well.
    if (!DecodeUtf8(card.fields[kHead], head) || !DecodeUtf8(card.fields[kKana], kana) || head.size() != 1 ||
        kana.empty()) {
      continue;
    }
    // A katakana start counts as its hiragana: タ is 0x30BF, less 0x60 gives 0x305F, た.
    if (AsHiragana(kana[0]) != head[0]) faults.push_back(name + ": the reading does not begin with its head kana");
    std::vector<std::string> columns = Columns(card.fields[kKana]);
    int spaces = static_cast<int>(columns.size()) - 1;
    if (spaces > 2) {
      faults.push_back(name + ": the reading has " + std::to_string(spaces) + " spaces; at most 2");
    } else {
      ++bySpaces[spaces];
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      std::u32string chars;
      // The result needs no test: the whole reading has already decoded, and cutting at spaces
      // cannot split a character.
      DecodeUtf8(columns[c], chars);
      if (chars.empty()) {
        faults.push_back(name + ": the reading has an empty column (a space at an end, or two in a row)");
      } else if (chars.size() > static_cast<size_t>(kMaxColumn)) {
        // Lengths are in characters, not bytes; nine kana are 27 bytes. The tighter limit below
        // applies only to a first column with others beside it.
        faults.push_back(name + ": the reading's column \"" + columns[c] + "\" is longer than 9 characters");
      } else if (c == 0 && columns.size() > 1 && chars.size() > static_cast<size_t>(kMaxFirstColumn)) {
        faults.push_back(name + ": the reading's first column \"" + columns[c] + "\" is longer than 8 characters");
      }
    }
  }
  for (int s = 0; s < 3; ++s) {
    // The required counts, 2 + 10 + 36, add up to the 48 cards, so one reading with a wrong number
    // of spaces usually shows up in two of these messages.
    if (bySpaces[s] != kReadingsBySpaces[s]) {
      faults.push_back(std::to_string(bySpaces[s]) + " readings have " + std::to_string(s) + " spaces; the deck needs " +
                       std::to_string(kReadingsBySpaces[s]));
    }
  }
  return faults;
}

}  // namespace deck
