// Reading the deck file for the card pictures: each card's head kana, its picture note and the
// emoji the note suggests, and the place of a head kana in the 5-column kana grid.
#pragma once

#include <string>
#include <vector>

namespace cards {

struct DeckCard {
  std::string head;                  // one hiragana, UTF-8
  std::string picture;               // the scene, in words
  std::vector<std::string> emoji;    // the elements suggested after the last ';'
  int line = 0;                      // where the block starts, for messages
};

// The 48 head kana in deck (iroha) order.
const std::vector<std::string>& DeckOrder();

// cardNumber (1..51) of a head kana in the kana grid, or 0 when it is not a card of the deck.
int CardNumberOfHead(const std::string& head);

// Parses the deck text. Every block needs a head and a picture line; the heads must be the 48 of
// the deck in deck order. Answers false with a message naming the line on any fault.
bool ReadDeck(const std::string& text, std::vector<DeckCard>* cards, std::string* error);

}  // namespace cards
