// The composition of each card's illustration: a scene behind, emoji placed as figures and props,
// thought and speech bubbles. Written by hand per card in scenes.txt, in the units of the 600 x 840
// drawing of one card.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cards {

struct Element {
  enum Kind { kEmoji, kThought, kSpeech, kMotion, kBalls, kGlow, kBody, kSign } kind = kEmoji;
  std::vector<std::string> emoji;   // one for kEmoji; the contents of a bubble
  double x = 0, y = 0;              // centre
  double size = 0;                  // kEmoji: height of the glyph's ink
  double w = 0, h = 0;              // bubbles: width and height
  double tx = 0, ty = 0;            // bubbles: where the tail points; kMotion: direction of travel
  bool flip = false;                // mirrored left to right
  bool fade = false;                // drawn half transparent (a dream, a memory)
  bool shadow = true;               // a soft shadow on the ground under the figure
  double rotate = 0;                // degrees, clockwise
  std::string style;                // kBody: suit, shirt, apron, jacket, happi, pyjama
  std::string text;                 // kSign: the lettering
};

struct Recipe {
  std::string scene = "paper";      // the background of the whole card
  std::string rightScene;           // when set, the right half shows this scene instead
  std::vector<Element> elements;    // drawn in order, later ones in front
};

// Names of the scenes the painter knows.
const std::vector<std::string>& SceneNames();

// Parses scenes.txt: blocks "[kana]" followed by lines
//   scene NAME | right NAME
//   emoji E X Y SIZE [flip] [fade] [flat] [rot=DEGREES]
//   thought X Y W H TAILX TAILY E...   |   speech X Y W H TAILX TAILY E...
//   motion X Y W H TOX TOY            (speed lines behind something moving towards TOX, TOY)
//   balls X Y W H                     (a heap of silver pachinko balls filling the ellipse)
//   glow X Y R                        (the soft light of a firefly)
//   body X Y SIZE STYLE [flat]        (shoulders and chest under a face emoji of SIZE centred at X, Y)
//   sign X Y SIZE TEXT                (a glowing shop sign lettered TEXT, SIZE high)
// '#' starts a comment line. Answers false with a message naming the line on any fault.
bool ParseRecipes(const std::string& text, std::map<std::string, Recipe>* recipes, std::string* error);

// The composition used for a card without a recipe: the suggested emoji in a simple arrangement.
Recipe DefaultRecipe(const std::vector<std::string>& emoji);

}  // namespace cards
