// cardgen: draws the 48 picture cards from the deck file and their compositions and writes the
// three card sheets (5 x 11 cells on the kana grid, black where no card lies).
//
//   cardgen DECK SCENES OUT_FOLDER [PREVIEW_FOLDER]
//
// writes OUT_FOLDER/283.bmp (50 x 70 cells), 284.bmp (150 x 210) and 285.bmp (128 x 180), 8 bits
// with a full 256-colour table; with PREVIEW_FOLDER also each card's full-size drawing as a .png.
#include "assets/cards/deck_reader.h"
#include "assets/cards/painter.h"
#include "assets/cards/recipe.h"
#include "assets/common/bmp.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  *text = out.str();
  return true;
}

int Fail(const std::string& message) {
  std::cerr << "cardgen: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return Fail("usage: cardgen DECK SCENES OUT_FOLDER [PREVIEW_FOLDER]");
  std::string deckText, scenesText, error;
  if (!ReadText(argv[1], &deckText)) return Fail(std::string("cannot read ") + argv[1]);
  if (!ReadText(argv[2], &scenesText)) return Fail(std::string("cannot read ") + argv[2]);
  std::vector<cards::DeckCard> deck;
  if (!cards::ReadDeck(deckText, &deck, &error)) return Fail(std::string(argv[1]) + ": " + error);
  std::map<std::string, cards::Recipe> recipes;
  if (!cards::ParseRecipes(scenesText, &recipes, &error)) return Fail(std::string(argv[2]) + ": " + error);
  for (const auto& [head, recipe] : recipes) {
    if (cards::CardNumberOfHead(head) == 0) return Fail(std::string(argv[2]) + ": a recipe for " + head + ", not a card");
  }

  if (!cards::CardFontsAvailable(&error)) return Fail(error);

  std::vector<cairo_surface_t*> pictures(55, nullptr);
  for (const cards::DeckCard& card : deck) {
    auto found = recipes.find(card.head);
    cards::Recipe recipe;
    if (found != recipes.end()) {
      recipe = found->second;
    } else {
      std::cerr << "cardgen: no composition for " << card.head << ", arranging its suggested emoji\n";
      recipe = cards::DefaultRecipe(card.emoji);
    }
    cairo_surface_t* art = cards::PaintCard(card.head, recipe);
    if (argc == 5) {
      std::string png = std::string(argv[4]) + "/" + std::to_string(cards::CardNumberOfHead(card.head)) + ".png";
      cairo_surface_write_to_png(art, png.c_str());
    }
    pictures[cards::CardNumberOfHead(card.head) - 1] = art;
  }

  struct Sheet {
    const char* name;
    int width, height;
  };
  const Sheet sheets[] = {{"283.bmp", 50, 70}, {"284.bmp", 150, 210}, {"285.bmp", 128, 180}};
  int status = 0;
  for (const Sheet& sheet : sheets) {
    cairo_surface_t* surface = cards::BuildSheet(pictures, sheet.width, sheet.height);
    assets::BmpOptions options;
    options.bitsPerPixel = 8;
    options.dither = 0.6f;
    options.fixedColors = {assets::Rgb{0, 0, 0}};
    if (!assets::WriteBmp(std::string(argv[3]) + "/" + sheet.name, surface, options, &error)) {
      status = Fail(std::string(sheet.name) + ": " + error);
    }
    cairo_surface_destroy(surface);
  }
  for (cairo_surface_t* art : pictures) {
    if (art) cairo_surface_destroy(art);
  }
  return status;
}
