// deckgen: checks the deck file and writes its texts as the string table of the cards.
//   deckgen CARDS_TXT STRINGS_TXT
// Card k's field f (head, phrase, reading, two explanation lines, the same two in kana) becomes
// string 2000 + 10 * k + f. Any fault of the deck is reported and fails the build.
#include "assets/deck/deck_file.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

constexpr int kBaseId = 2000;

std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: deckgen CARDS_TXT STRINGS_TXT\n";
    return 2;
  }
  std::vector<deck::Card> cards;
  std::string error;
  if (!deck::ReadDeckFile(argv[1], cards, &error)) {
    std::cerr << "deckgen: " << error << "\n";
    return 1;
  }
  std::vector<std::string> faults = deck::CheckDeck(cards);
  if (!faults.empty()) {
    for (const std::string& fault : faults) std::cerr << "deckgen: " << argv[1] << ": " << fault << "\n";
    std::remove(argv[2]);
    return 1;
  }
  std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "# The card texts, made from assets/deck/cards.txt: id, a tab, the text.\n";
    for (size_t k = 0; k < cards.size(); ++k) {
      for (int f = 0; f < deck::kFieldCount; ++f) {
        out << kBaseId + 10 * static_cast<int>(k) + f << '\t' << Escaped(cards[k].fields[f]) << '\n';
      }
    }
    if (!out.flush()) {
      std::cerr << "deckgen: cannot write " << temporary << "\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "deckgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
