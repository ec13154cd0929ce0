// The card pictures: the deck file as the generator reads it, the compositions, the reduction to
// cell size, the kana-grid layout of a sheet, and the three sheets that the build drew.
#include "assets/cards/deck_reader.h"
#include "assets/cards/painter.h"
#include "assets/cards/recipe.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

// Binary mode keeps the bytes of a .bmp as they are. A missing file gives an empty string, which
// the callers' own checks then refuse.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A deck text of the 48 cards in order; `edit` may change a card's lines before they are joined.
std::string DeckText(const std::function<void(size_t, std::vector<std::string>&)>& edit = nullptr) {
  std::string text = "# test deck\n";
  for (size_t i = 0; i < cards::DeckOrder().size(); ++i) {
    std::vector<std::string> lines = {"head: " + cards::DeckOrder()[i], "phrase: x", "kana: x",
                                      "picture: a scene; 🎰 ✨"};
    // The edit may also empty the list; the card then vanishes, leaving just its blank line.
    if (edit) edit(i, lines);
    for (const std::string& line : lines) text += line + "\n";
    text += "\n";
  }
  return text;
}

TEST(CardDeckFile, ReadsHeadsPicturesAndTheirEmoji) {
  std::vector<cards::DeckCard> deck;
  std::string error;
  ASSERT_TRUE(cards::ReadDeck(DeckText(), &deck, &error)) << error;
  ASSERT_EQ(deck.size(), 48u);
  EXPECT_EQ(deck[0].head, "い");
  EXPECT_EQ(deck[47].head, "ん");
  EXPECT_EQ(deck[3].picture, "a scene; 🎰 ✨");
  // The emoji are the words after the semicolon of the picture line, while the picture itself
  // keeps the whole value.
  EXPECT_EQ(deck[3].emoji, (std::vector<std::string>{"🎰", "✨"}));
  EXPECT_EQ(deck[1].line, 7);
}

// Each case damages one spot of a deck that is otherwise accepted, and the fragment of the message
// shows that the intended check refused it, not some other one.
TEST(CardDeckFile, RefusesBrokenDecks) {
  struct Case {
    const char* name;
    std::function<void(size_t, std::vector<std::string>&)> edit;
    const char* message;
  };
  // The out-of-order case swaps the second and third heads, so both are still valid kana and only
  // the order check can object. Clearing the last card leaves a well-formed deck of 47, which is
  // noticed only at the end of the text.
  const Case cases[] = {
      {"missing picture", [](size_t i, auto& l) { if (i == 5) l.pop_back(); }, "no picture"},
      {"missing head", [](size_t i, auto& l) { if (i == 5) l.erase(l.begin()); }, "no head"},
      {"out of order", [](size_t i, auto& l) { if (i == 1) l[0] = "head: は"; if (i == 2) l[0] = "head: ろ"; },
       "should be ろ"},
      {"not a card", [](size_t i, auto& l) { if (i == 9) l[0] = "head: ア"; }, "not a head kana"},
      {"two heads", [](size_t i, auto& l) { if (i == 0) l.push_back("head: い"); }, "second head"},
      {"no key", [](size_t i, auto& l) { if (i == 4) l.push_back("just words"); }, "key: value"},
      {"a card short", [](size_t i, auto& l) { if (i == 47) l.clear(); }, "47 cards"},
  };
  for (const Case& c : cases) {
    std::vector<cards::DeckCard> deck;
    std::string error;
    EXPECT_FALSE(cards::ReadDeck(DeckText(c.edit), &deck, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(CardDeckFile, PlacesHeadsOnTheKanaGrid) {
  // Numbers count grid places from 1 with the blanks included: や is 36, a blank takes 37, so ゆ is
  // 38. The empty string and the katakana ア are no heads and give 0.
  const std::pair<const char*, int> cases[] = {{"あ", 1}, {"い", 2}, {"は", 26}, {"ゆ", 38}, {"よ", 40}, {"ろ", 45},
                                               {"ゐ", 47}, {"ゑ", 49}, {"を", 50}, {"ん", 51}, {"", 0}, {"ア", 0}};
  for (const auto& [head, number] : cases) EXPECT_EQ(cards::CardNumberOfHead(head), number) << head;
  std::set<int> numbers;
  for (const std::string& head : cards::DeckOrder()) numbers.insert(cards::CardNumberOfHead(head));
  // 48 different numbers mean that no two cards share a cell of the sheet.
  EXPECT_EQ(numbers.size(), 48u);
  // The absence of 0 proves that each head of the deck order is found in the grid; the other three
  // are its blank places.
  for (int empty : {0, 37, 39, 48}) EXPECT_EQ(numbers.count(empty), 0u) << empty;
}

TEST(CardRecipes, ReadsElementsWithTheirOptions) {
  std::map<std::string, cards::Recipe> recipes;
  std::string error;
  ASSERT_TRUE(cards::ParseRecipes("# c\n[い]\nscene parlor\nright day\nemoji 🎰 430 545.5 290 flip flat rot=-20\n"
                                  "thought 385 295 290 190 215 540 🍜 ✨\nballs 1 2 3 4\nglow 5 6 7\n"
                                  "body 175 570 170 apron flat\nsign 440 330 60 パチンコ\n\n[ろ]\n",
                                  &recipes, &error))
      << error;
  // The header [ろ] counts as a recipe although no line follows it.
  ASSERT_EQ(recipes.size(), 2u);
  const cards::Recipe& r = recipes["い"];
  EXPECT_EQ(r.scene, "parlor");
  EXPECT_EQ(r.rightScene, "day");
  ASSERT_EQ(r.elements.size(), 6u);
  const cards::Element& e = r.elements[0];
  EXPECT_EQ(e.kind, cards::Element::kEmoji);
  EXPECT_EQ(e.emoji[0], "🎰");
  // The numbers after the emoji are x, y and size, and fractions are kept.
  EXPECT_DOUBLE_EQ(e.y, 545.5);
  EXPECT_TRUE(e.flip);
  // The option "flat" is what clears the shadow; fade stays off because no option asked for it.
  EXPECT_FALSE(e.shadow);
  EXPECT_FALSE(e.fade);
  EXPECT_DOUBLE_EQ(e.rotate, -20);
  EXPECT_EQ(r.elements[1].kind, cards::Element::kThought);
  EXPECT_EQ(r.elements[1].emoji, (std::vector<std::string>{"🍜", "✨"}));
  // The last two of the six numbers of a thought are tx and ty, so ty is 540.
  EXPECT_DOUBLE_EQ(r.elements[1].ty, 540);
  EXPECT_EQ(r.elements[2].kind, cards::Element::kBalls);
  EXPECT_EQ(r.elements[3].kind, cards::Element::kGlow);
  EXPECT_EQ(r.elements[4].kind, cards::Element::kBody);
  EXPECT_EQ(r.elements[4].style, "apron");
  EXPECT_FALSE(r.elements[4].shadow);
  EXPECT_EQ(r.elements[5].kind, cards::Element::kSign);
  EXPECT_EQ(r.elements[5].text, "パチンコ");
  EXPECT_DOUBLE_EQ(r.elements[5].size, 60);
  EXPECT_TRUE(recipes["ろ"].elements.empty());
  // A recipe without a scene line falls back to the scene "paper".
  EXPECT_EQ(recipes["ろ"].scene, "paper");
}

// Every text must be refused with a message containing its fragment. "2x" checks that a number is
// read to its end and not cut to 2, and the size 0 that a well-formed number can still be out of
// range.
TEST(CardRecipes, RefusesMistakes) {
  const std::pair<const char*, const char*> cases[] = {
      {"emoji 🎰 1 2 3\n", "before the first"},
      {"[い]\nscene moon\n", "unknown scene"},
      {"[い]\nemoji 🎰 1 2\n", "needs"},
      {"[い]\nemoji 🎰 1 2x 3\n", "bad number"},
      {"[い]\nemoji 🎰 1 2 0\n", "bad number"},
      {"[い]\nemoji 🎰 1 2 3 upside\n", "unknown option"},
      {"[い]\nspeech 1 2 0 4 5 6\n", "needs a size"},
      {"[い]\nmotion 1 2 3 4 5 6 🎰\n", "hold nothing"},
      {"[い]\n[い]\n", "second recipe"},
      {"[い\n", "expected [kana]"},
      {"[い]\ndraw 1 2\n", "unknown element"},
      {"[い]\nbody 1 2 3 kimono\n", "unknown style"},
      {"[い]\nbody 1 2 3 suit round\n", "unknown option"},
      {"[い]\nsign 1 2 3\n", "sign needs"},
      {"[い]\nglow 1 2 -3\n", "glow needs"},
      {"[い]\nballs 1 2 3\n", "balls needs"},
  };
  for (const auto& [text, message] : cases) {
    std::map<std::string, cards::Recipe> recipes;
    std::string error;
    EXPECT_FALSE(cards::ParseRecipes(text, &recipes, &error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
}

// The deck as authored: every card has its own composition, and every emoji it uses is a glyph of
// the colour emoji font (an unknown one would be drawn as an empty box).
TEST(CardRecipes, EveryCardOfTheDeckHasACompositionInDrawableEmoji) {
  std::vector<cards::DeckCard> deck;
  std::map<std::string, cards::Recipe> recipes;
  std::string error;
  ASSERT_TRUE(cards::ReadDeck(ReadAll(HOTARUBI_SOURCE_DIR "/assets/deck/cards.txt"), &deck, &error)) << error;
  ASSERT_TRUE(cards::ParseRecipes(ReadAll(HOTARUBI_SOURCE_DIR "/assets/cards/scenes.txt"), &recipes, &error)) << error;
  // Nothing is drawn on this tiny surface; it exists because a Pango layout is created from a
  // cairo context.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Color Emoji 20px");
  pango_layout_set_font_description(layout, font);
  for (const cards::DeckCard& card : deck) {
    // The presence check has to come before recipes[card.head], since operator[] would insert an
    // empty recipe for a missing card and spoil the count compared after the loop.
    ASSERT_TRUE(recipes.count(card.head)) << card.head;
    for (const cards::Element& e : recipes[card.head].elements) {
      for (const std::string& emoji : e.emoji) {
        pango_layout_set_text(layout, emoji.c_str(), -1);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << card.head << " " << emoji;
      }
    }
  }
  // Each card was found above, so equal counts also rule out a recipe that belongs to no card.
  EXPECT_EQ(recipes.size(), deck.size());
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The generator makes this same check before it paints and stops when it fails.
TEST(CardFonts, TheKanaSignAndEmojiFontsAreTheRealOnes) {
  std::string error;
  EXPECT_TRUE(cards::CardFontsAvailable(&error)) << error;
}

// Builds a test picture pixel by pixel from a function that returns 0xRRGGBB. The caller owns the
// surface and must destroy it.
cairo_surface_t* Filled(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  uint8_t* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are reached through the stride, which may be larger than width * 4. The top byte of
      // an RGB24 pixel is unused and is simply set to FF.
      reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] = 0xFF000000u | colour(x, y);
    }
  }
  // Cairo has to be told that the pixels were changed behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(s);
  return s;
}

// The flush finishes pending drawing before the memory is read, and the mask drops the unused top
// byte so that results compare with plain 0xRRGGBB values.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
}

TEST(CardReduction, AveragesTheAreaEachPixelCovers) {
  // Whole pixels: 4 x 2 to 2 x 1, each target the mean of a 2 x 2 block.
  cairo_surface_t* blocks = Filled(4, 2, [](int x, int y) { return x < 2 ? (y == 0 ? 0xFF0000u : 0x0000FFu) : 0x00FF00u; });
  cairo_surface_t* half = cards::Shrink(blocks, 2, 1);
  // Two red and two blue pixels average to 127.5 in both channels, which must round up to 0x80.
  EXPECT_EQ(PixelAt(half, 0, 0), 0x800080u);
  EXPECT_EQ(PixelAt(half, 1, 0), 0x00FF00u);
  // Partial pixels: 3 columns to 2, the middle column shared half and half.
  cairo_surface_t* stripes = Filled(3, 1, [](int x, int) { return x == 1 ? 0xFFFFFFu : 0u; });
  cairo_surface_t* two = cards::Shrink(stripes, 2, 1);
  // Each target covers one and a half columns: (1 * 0 + 0.5 * 255) / 1.5 = 85, or 0x55, in both
  // pixels.
  EXPECT_EQ(PixelAt(two, 0, 0), 0x555555u);
  EXPECT_EQ(PixelAt(two, 1, 0), 0x555555u);
  // A flat colour stays exactly that colour at the odd ratio of the medium sheet.
  cairo_surface_t* flat = Filled(600, 840, [](int, int) { return 0x3C7A19u; });
  // The ratio 600 / 128 is 4.6875, so the edge pixels get fractional weights; any error in their
  // sum would shift the flat colour.
  cairo_surface_t* medium = cards::Shrink(flat, 128, 180);
  for (auto [x, y] : {std::pair{0, 0}, {127, 179}, {64, 90}}) EXPECT_EQ(PixelAt(medium, x, y), 0x3C7A19u);
  for (cairo_surface_t* s : {blocks, half, stripes, two, flat, medium}) cairo_surface_destroy(s);
}

TEST(CardSheetLayout, PutsEachPictureInItsGridCellAndLeavesTheRestBlack) {
  // One entry for each of the 5 x 11 cells, at the card number minus 1. A null entry leaves its
  // cell black.
  std::vector<cairo_surface_t*> pictures(55, nullptr);
  cairo_surface_t* white = Filled(20, 28, [](int, int) { return 0xFFFFFFu; });
  cairo_surface_t* red = Filled(20, 28, [](int, int) { return 0xFF0000u; });
  pictures[1] = white;   // い
  pictures[50] = red;    // ん
  // The pictures are twice the cell size, so the sheet has to shrink them as well as place them.
  cairo_surface_t* sheet = cards::BuildSheet(pictures, 10, 14);
  ASSERT_EQ(cairo_image_surface_get_width(sheet), 50);
  ASSERT_EQ(cairo_image_surface_get_height(sheet), 154);
  // Card 2 covers x 10 to 19 and y 0 to 13. Two opposite corners must be white and the pixels just
  // beyond its sides black, which catches a shift by one.
  EXPECT_EQ(PixelAt(sheet, 10, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(sheet, 19, 13), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(sheet, 20, 0), 0u);
  EXPECT_EQ(PixelAt(sheet, 9, 13), 0u);
  // Card 51 has index 50: column 50 % 5 = 0 and row 50 / 5 = 10, so it starts at y = 10 * 14 =
  // 140.
  EXPECT_EQ(PixelAt(sheet, 0, 140), 0xFF0000u);
  EXPECT_EQ(PixelAt(sheet, 9, 153), 0xFF0000u);
  EXPECT_EQ(PixelAt(sheet, 10, 140), 0u);
  // BuildSheet leaves the pictures to the caller, so they are released here beside the sheet.
  for (cairo_surface_t* s : {white, red, sheet}) cairo_surface_destroy(s);
}

// A .bmp of 8 bits as the build wrote it: the colour table and the top-down pixel indices.
struct Sheet {
  int width = 0, height = 0, bits = 0;
  uint32_t colours = 0, offset = 0;
  // 256 entries as 0xRRGGBB.
  std::vector<uint32_t> palette;
  // Rows are stored without the file's padding, so pixel (x, y) is at y * width + x.
  std::vector<uint8_t> pixels;
  uint32_t At(int x, int y) const { return palette[pixels[static_cast<size_t>(y) * width + x]]; }
};

uint32_t Le32(const std::string& b, size_t at) {
  // The casts to uint8_t stop a negative char from spreading its sign over the higher bytes.
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Fills a fresh Sheet; the palette and pixels are appended, so one that was loaded before must not
// be passed again. False means that the file is missing, cut short or not in the expected 8-bit
// form.
bool LoadSheet(const std::string& path, Sheet* sheet) {
  std::string b = ReadAll(path);
  // 54 bytes are the 14-byte file header and the 40-byte info header, which hold all the fields
  // read below.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  sheet->offset = Le32(b, 10);
  sheet->width = static_cast<int>(Le32(b, 18));
  sheet->height = static_cast<int>(Le32(b, 22));
  sheet->bits = uint8_t(b[28]) | uint8_t(b[29]) << 8;
  sheet->colours = Le32(b, 46);
  // A full table takes 256 * 4 = 1024 bytes before the pixels. A negative height, which marks a
  // top-down bitmap, is refused because the loop below expects the bottom row first.
  if (sheet->bits != 8 || sheet->width <= 0 || sheet->height <= 0 || sheet->offset < 54 + 1024) return false;
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 250 takes 252.
  size_t row = (static_cast<size_t>(sheet->width) + 3) / 4 * 4;
  if (b.size() < sheet->offset + row * sheet->height) return false;
  // Entries lie in the file as blue, green, red and a spare byte, so reading them little-endian
  // gives 0xRRGGBB once the spare is masked off.
  for (int i = 0; i < 256; ++i) sheet->palette.push_back(Le32(b, 54 + 4 * i) & 0xFFFFFF);
  for (int y = 0; y < sheet->height; ++y) {
    // The last row in the file is the top of the picture, so y = 0 reads row height - 1.
    const char* line = b.data() + sheet->offset + row * (sheet->height - 1 - y);
    sheet->pixels.insert(sheet->pixels.end(), line, line + sheet->width);
  }
  return true;
}

// The shift binds tighter than the &, so the byte is moved down first and masked afterwards.
int Red(uint32_t c) { return c >> 16 & 0xFF; }
int Green(uint32_t c) { return c >> 8 & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }

TEST(CardSheets, AreTheKanaGridAtTheirSizesWithTheHeadKanaInARedDisc) {
  struct Case {
    const char* file;
    int cellWidth, cellHeight;
  };
  // Names and cell sizes must stay in step with the table in cardgen's main.
  const Case cases[] = {{"283.bmp", 50, 70}, {"284.bmp", 150, 210}, {"285.bmp", 128, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Sheet sheet;
    ASSERT_TRUE(LoadSheet(std::string(CARD_SHEETS_DIR "/") + c.file, &sheet));
    EXPECT_EQ(sheet.width, 5 * c.cellWidth);
    EXPECT_EQ(sheet.height, 11 * c.cellHeight);
    EXPECT_EQ(sheet.offset, 54u + 1024u);   // a full table of 256 colours
    // In a bitmap header, 0 colours used stands for the full table, here 256.
    EXPECT_TRUE(sheet.colours == 0 || sheet.colours == 256);
    std::set<std::vector<uint8_t>> seen;
    for (int n = 1; n <= 55; ++n) {
      // Card 26, は, has index 25 and so lies in column 0 of row 5.
      int x0 = (n - 1) % 5 * c.cellWidth, y0 = (n - 1) / 5 * c.cellHeight;
      bool empty = n == 37 || n == 39 || n == 48 || n > 51;
      int dark = 0;
      std::vector<uint8_t> cell;
      for (int y = 0; y < c.cellHeight; ++y) {
        for (int x = 0; x < c.cellWidth; ++x) {
          dark += sheet.At(x0 + x, y0 + y) == 0;
          // Comparing palette indices is enough to find repeats, because all cells of a sheet
          // share one colour table.
          cell.push_back(sheet.pixels[static_cast<size_t>(y0 + y) * sheet.width + x0 + x]);
        }
      }
      if (empty) {
        EXPECT_EQ(dark, c.cellWidth * c.cellHeight) << "cell " << n << " should be black";
        continue;
      }
      // A little black may occur within a drawing, but a cell of 50 x 70 has to stay below 350
      // such pixels.
      EXPECT_LT(dark, c.cellWidth * c.cellHeight / 10) << "cell " << n << " has no picture";
      EXPECT_TRUE(seen.insert(cell).second) << "cell " << n << " repeats another card";
      // The disc: red on its ring left of the kana, the kana's light lettering somewhere across its middle.
      double k = double(c.cellWidth) / cards::kArtWidth;
      // Positions are given in the full-size drawing and scaled by k. The point (52, 146) is level
      // with the middle of the box searched below, which spans 60 to 232, and lies just outside
      // its left side.
      uint32_t ring = sheet.At(x0 + int(52 * k), y0 + int(146 * k));
      // The limits are loose because shrinking, dithering and the 256-colour table all move the
      // colour away from the painted one.
      EXPECT_GT(Red(ring), 150) << "cell " << n;
      EXPECT_LT(Green(ring), 90) << "cell " << n;
      EXPECT_LT(Blue(ring), 90) << "cell " << n;
      int light = 0;
      for (int x = int(60 * k); x < int(232 * k); ++x) {
        for (int y = int(60 * k); y < int(232 * k); ++y) {
          uint32_t p = sheet.At(x0 + x, y0 + y);
          light += Red(p) > 200 && Green(p) > 180 && Blue(p) > 150;
        }
      }
      // The box is 172 units on a side, and at least about a twelfth of it must be light; a plain
      // red disc would fail.
      EXPECT_GT(light, int(172 * k) * int(172 * k) / 12) << "cell " << n << " has no kana in its disc";
    }
  }
}

}  // namespace
