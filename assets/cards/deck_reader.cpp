// Deck file reading for the card picture generator.
#include "assets/cards/deck_reader.h"

#include <sstream>

namespace cards {

namespace {

// The kana grid row by row (あ か さ た な は ま や ら わ, then ん); "" marks the empty places.
const std::vector<std::string>& Grid() {
  // Built once, on the first call. A kana's index plus 1 is its card number and decides its cell
  // on the sheets, so the blanks must stay to keep later kana in place.
  static const std::vector<std::string> grid = {
      "あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ",
      "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は", "ひ", "ふ", "へ", "ほ",
      "ま", "み", "む", "め", "も", "や", "",   "ゆ", "",   "よ", "ら", "り", "る", "れ", "ろ",
      "わ", "ゐ", "",   "ゑ", "を", "ん"};
  return grid;
}

// Runs of blanks count as one separator, and blank text gives an empty list.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace

// The order in which the deck file must list its cards: the iroha sequence with ん at the end. Each
// entry must also stand in the grid, or ReadDeck would refuse its head line.
const std::vector<std::string>& DeckOrder() {
  static const std::vector<std::string> order = {
      "い", "ろ", "は", "に", "ほ", "へ", "と", "ち", "り", "ぬ", "る", "を", "わ", "か", "よ", "た",
      "れ", "そ", "つ", "ね", "な", "ら", "む", "う", "ゐ", "の", "お", "く", "や", "ま", "け", "ふ",
      "こ", "え", "て", "あ", "さ", "き", "ゆ", "め", "み", "し", "ゑ", "ひ", "も", "せ", "す", "ん"};
  return order;
}

int CardNumberOfHead(const std::string& head) {
  // Without this check an empty head would match the grid's first blank place and return 37.
  if (head.empty()) return 0;
  const std::vector<std::string>& grid = Grid();
  for (size_t i = 0; i < grid.size(); ++i) {
    if (grid[i] == head) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool ReadDeck(const std::string& text, std::vector<DeckCard>* cards, std::string* error) {
  auto fail = [&](int line, const std::string& message) {
    if (error) *error = "line " + std::to_string(line) + ": " + message;
    return false;
  };
  cards->clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool inBlock = false;
  DeckCard card;
  // Closes the current block, checks it and appends the card. It does nothing outside a block, so
  // repeated blank lines do no harm.
  auto finish = [&]() -> bool {
    if (!inBlock) return true;
    inBlock = false;
    if (card.head.empty()) return fail(card.line, "the card has no head line");
    if (card.picture.empty()) return fail(card.line, "the card " + card.head + " has no picture line");
    size_t order = cards->size();
    // Must come before the lookup below, which would otherwise read past the end of the order for
    // a 49th card.
    if (order >= DeckOrder().size()) return fail(card.line, "more than 48 cards");
    if (card.head != DeckOrder()[order]) {
      return fail(card.line, "card " + std::to_string(order + 1) + " should be " + DeckOrder()[order] + ", not " + card.head);
    }
    // Only words after the last semicolon are emoji; a picture without one is accepted with an
    // empty list.
    size_t semicolon = card.picture.rfind(';');
    if (semicolon != std::string::npos) card.emoji = SplitWords(card.picture.substr(semicolon + 1));
    cards->push_back(card);
    return true;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment line is counted but does not end the block, so it may stand inside a card.
    if (!line.empty() && line[0] == '#') continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!finish()) return false;
      continue;
    }
    if (!inBlock) {
      inBlock = true;
      card = DeckCard{};
      card.line = number;
    }
    // The first colon followed by a space splits the line, so the value may contain more of them.
    size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) return fail(number, "expected 'key: value'");
    std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 2);
    // Other keys, such as phrase and kana, only have to be well formed and are not stored.
    if (key == "head") {
      if (!card.head.empty()) return fail(number, "a second head line in one card");
      if (CardNumberOfHead(value) == 0) return fail(number, "'" + value + "' is not a head kana of the deck");
      card.head = value;
    } else if (key == "picture") {
      card.picture = value;
    }
  }
  // The last card may end with the text instead of a blank line.
  if (!finish()) return false;
  if (cards->size() != DeckOrder().size()) {
    return fail(number, "the deck has " + std::to_string(cards->size()) + " cards, not 48");
  }
  return true;
}

}  // namespace cards
