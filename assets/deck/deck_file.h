// Reading and checking assets/deck/cards.txt, the deck's authored text (UTF-8), for the build steps.
#pragma once

#include <string>
#include <vector>

namespace deck {

// The seven strings of a card in string-table order (field 0..6), plus the illustrator's note.
enum Field { kHead, kPhrase, kKana, kExplain1, kExplain2, kExplainKana1, kExplainKana2, kFieldCount };

struct Card {
  std::string fields[kFieldCount];
  std::string picture;
  int line = 0;              // where the block starts in the file, for messages
};

// The keys of a block, in the order they must appear.
extern const char* const kKeys[kFieldCount + 1];

// The head kana of the deck in order (UTF-8), 48 of them.
extern const char* const kDeckHeads[48];

constexpr int kCardCount = 48;
constexpr int kMaxColumn = 9;         // characters per column of the vertical reading card
// Beside other columns the first one is written from 30 pixels below the card's top edge in 21-pixel
// steps (a 20-pixel glyph): nine characters would run 8 pixels past the 210-pixel card.
constexpr int kMaxFirstColumn = 8;

// Reads the blocks of text; answers false with a message when the file cannot be read or a block is
// not made of exactly the keys above, in order, each once.
bool ReadDeckFile(const std::string& path, std::vector<Card>& cards, std::string* error);

// Every fault of the deck's content, one message each; empty when the deck is sound.
std::vector<std::string> CheckDeck(const std::vector<Card>& cards);

// UTF-8 to code points; a malformed sequence answers false.
bool DecodeUtf8(const std::string& text, std::u32string& out);

// The reading split at its ASCII spaces (the columns of the reading card).
std::vector<std::string> Columns(const std::string& kana);

}  // namespace deck
