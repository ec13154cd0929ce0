// Parsing the hand-written compositions of the card illustrations.
#include "assets/cards/recipe.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace cards {

namespace {

// Turns the text of the card compositions into a map from head kana to Recipe, and builds a
// fallback Recipe from a plain list of emoji. ParseRecipes goes line by line: a [kana] header
// opens a recipe, scene lines set its backgrounds, and the other verbs fill one Element that is
// appended at the foot of the loop. The first fault ends the parse with its line number. Numbers
// pass through ToNumber, which accepts a word only when strtod consumes all of it, so "12px" is
// refused, and so is an empty word.
bool ToNumber(const std::string& word, double* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

bool KnownScene(const std::string& name) {
  const std::vector<std::string>& names = SceneNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& SceneNames() {
  // Built on the first call and kept for the life of the program, so callers may hold the returned
  // reference.
  static const std::vector<std::string> names = {"paper", "parlor", "track", "izakaya", "room", "office", "night",
                                                 "street", "day", "snow", "mahjong", "bedroom", "train", "dusk",
                                                 "dawn", "rain", "park", "shrine"};
  return names;
}

// The map is cleared first. After a false return it still holds the blocks read before the fault,
// the last of them perhaps incomplete, so use it only after true.
bool ParseRecipes(const std::string& text, std::map<std::string, Recipe>* recipes, std::string* error) {
  // Returns false in every case, so a caller can report and leave in one statement; a null error
  // just drops the message.
  auto fail = [&](int line, const std::string& message) {
    if (error) *error = "line " + std::to_string(line) + ": " + message;
    return false;
  };
  recipes->clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  Recipe* current = nullptr;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Only a first word starting with '#' makes a comment. Further along a line '#' is an ordinary
    // word, so a remark after an emoji's options is refused as an unknown option.
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0].front() == '[') {
      // The minimum of three bytes rules out "[]". For "[い]", five bytes long, the substr below
      // takes the three bytes of the kana.
      if (w.size() != 1 || w[0].back() != ']' || w[0].size() < 3) return fail(number, "expected [kana]");
      std::string head = w[0].substr(1, w[0].size() - 2);
      if (recipes->count(head)) return fail(number, "a second recipe for " + head);
      // Pointers to std::map values survive later insertions, so current stays valid until the
      // next header replaces it.
      current = &(*recipes)[head];
      continue;
    }
    if (!current) return fail(number, "a line before the first [kana]");
    const std::string& verb = w[0];
    if (verb == "scene" || verb == "right") {
      if (w.size() != 2 || !KnownScene(w[1])) return fail(number, "unknown scene");
      (verb == "scene" ? current->scene : current->rightScene) = w[1];
      continue;
    }
    // A fresh Element for each line, so options of one line never carry over to the next.
    Element e;
    if (verb == "emoji") {
      if (w.size() < 5) return fail(number, "emoji needs E X Y SIZE");
      e.kind = Element::kEmoji;
      e.emoji.push_back(w[1]);
      if (!ToNumber(w[2], &e.x) || !ToNumber(w[3], &e.y) || !ToNumber(w[4], &e.size) || e.size <= 0) {
        return fail(number, "bad number");
      }
      // Options may come in any order. The branch for "rot=" has an empty body because its
      // condition already stores the angle: "rot=15" passes "15" to ToNumber, which writes
      // e.rotate.
      for (size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "flip") {
          e.flip = true;
        } else if (w[i] == "fade") {
          e.fade = true;
        } else if (w[i] == "flat") {
          e.shadow = false;
        } else if (w[i].rfind("rot=", 0) == 0 && ToNumber(w[i].substr(4), &e.rotate)) {
        } else {
          // A "rot=" without a valid number also ends here, since its condition fails.
          return fail(number, "unknown option " + w[i]);
        }
      }
    } else if (verb == "thought" || verb == "speech" || verb == "motion") {
      e.kind = verb == "thought" ? Element::kThought : verb == "speech" ? Element::kSpeech : Element::kMotion;
      if (w.size() < 7) return fail(number, verb + " needs X Y W H TX TY");
      // Targets in the order of the words after the verb: v[0] takes w[1], v[5] takes w[6].
      double* v[] = {&e.x, &e.y, &e.w, &e.h, &e.tx, &e.ty};
      for (int i = 0; i < 6; ++i) {
        if (!ToNumber(w[i + 1], v[i])) return fail(number, "bad number");
      }
      if (e.w <= 0 || e.h <= 0) return fail(number, "a bubble needs a size");
      // Whatever follows the six numbers is the content; a bubble may be empty.
      e.emoji.assign(w.begin() + 7, w.end());
      if (e.kind == Element::kMotion && !e.emoji.empty()) return fail(number, "motion lines hold nothing");
    } else if (verb == "body") {
      e.kind = Element::kBody;
      static const std::vector<std::string> styles = {"suit", "shirt", "apron", "jacket", "happi", "pyjama"};
      if (w.size() < 5 || w.size() > 6 || !ToNumber(w[1], &e.x) || !ToNumber(w[2], &e.y) || !ToNumber(w[3], &e.size) ||
          e.size <= 0) {
        return fail(number, "body needs X Y SIZE STYLE");
      }
      if (std::find(styles.begin(), styles.end(), w[4]) == styles.end()) return fail(number, "unknown style " + w[4]);
      e.style = w[4];
      if (w.size() == 6) {
        if (w[5] != "flat") return fail(number, "unknown option " + w[5]);
        e.shadow = false;
      }
    } else if (verb == "sign") {
      e.kind = Element::kSign;
      if (w.size() != 5 || !ToNumber(w[1], &e.x) || !ToNumber(w[2], &e.y) || !ToNumber(w[3], &e.size) || e.size <= 0) {
        return fail(number, "sign needs X Y SIZE TEXT");
      }
      // Lines are split at whitespace, so the lettering is a single word.
      e.text = w[4];
    } else if (verb == "glow") {
      e.kind = Element::kGlow;
      // The radius R is kept in e.w; h and size stay 0 for a glow.
      if (w.size() != 4 || !ToNumber(w[1], &e.x) || !ToNumber(w[2], &e.y) || !ToNumber(w[3], &e.w) || e.w <= 0) {
        return fail(number, "glow needs X Y R");
      }
    } else if (verb == "balls") {
      e.kind = Element::kBalls;
      if (w.size() != 5) return fail(number, "balls needs X Y W H");
      double* v[] = {&e.x, &e.y, &e.w, &e.h};
      for (int i = 0; i < 4; ++i) {
        if (!ToNumber(w[i + 1], v[i])) return fail(number, "bad number");
      }
      if (e.w <= 0 || e.h <= 0) return fail(number, "a heap needs a size");
    } else {
      return fail(number, "unknown element " + verb);
    }
    // Reached only by a complete, checked element: scene lines and headers have left through
    // continue, faults through fail.
    current->elements.push_back(e);
  }
  return true;
}

Recipe DefaultRecipe(const std::vector<std::string>& emoji) {
  // Main figure low in the middle, the second at its side, the rest above, clear of the kana circle.
  static const double places[][3] = {{340, 560, 300}, {160, 690, 180}, {460, 250, 170}, {300, 300, 130}};
  Recipe recipe;
  // Emoji beyond the fourth are ignored, and an empty list gives a bare "paper" scene.
  for (size_t i = 0; i < emoji.size() && i < 4; ++i) {
    Element e;
    e.emoji.push_back(emoji[i]);
    e.x = places[i][0];
    e.y = places[i][1];
    e.size = places[i][2];
    // The first two, centred low at y 560 and 690, keep a ground shadow; the upper two go without.
    e.shadow = i < 2;
    recipe.elements.push_back(e);
  }
  return recipe;
}

}  // namespace cards
