// musicgen: writes the game's music, jingles and effects (Data\Sound*.mp3) from the scores below.
//   musicgen OUTPUT_FOLDER
// The loops are written so that they repeat without a click: notes that ring past the end continue
// at the start, and each loop ends on a quiet beat.
#include "assets/audio/mp3.h"
#include "assets/music/synth.h"

#include <cstdio>
#include <string>

namespace {

using music::Mix;

struct Note {
  double beat;
  double length;
  int midi;
};

// Title and menu: calm, in the yo scale on D — koto arpeggios under a bamboo flute, fireflies as bells.
Mix TitleMusic() {
  const double beat = 60.0 / 72;
  Mix mix(32 * beat);
  const int chords[8][8] = {
      {50, 57, 62, 64, 69, 64, 62, 57}, {43, 50, 55, 57, 62, 57, 55, 50}, {40, 47, 52, 55, 59, 55, 52, 47},
      {45, 52, 57, 59, 64, 59, 57, 52}, {50, 57, 62, 64, 69, 64, 62, 57}, {43, 50, 55, 57, 62, 57, 55, 50},
      {40, 47, 52, 55, 59, 55, 52, 47}, {50, 57, 62, 69, 74, 0, 0, 0},
  };
  for (int bar = 0; bar < 8; ++bar) {
    for (int i = 0; i < 8; ++i) {
      if (chords[bar][i] == 0) continue;
      double pan = (i % 2 ? 0.35 : -0.25);
      mix.Koto((bar * 4 + i * 0.5) * beat, chords[bar][i], i == 0 ? 0.55 : 0.4, pan);
    }
    mix.Pad(bar * 4 * beat, chords[bar][0] - 12 + 12, 4 * beat, 0.10, 0.0);
  }
  const Note melody[] = {
      {1, 1.5, 69},  {2.5, 0.5, 71}, {3, 1, 74},     {4, 2, 76},    {6, 1, 74},    {7, 1, 71},
      {8, 1.5, 69},  {9.5, 0.5, 67}, {10, 2, 64},    {12, 1, 62},   {13, 1, 64},   {14, 2, 67},
      {16, 2, 69},   {18, 1, 71},    {19, 1, 69},    {20, 1.5, 67}, {21.5, 0.5, 64}, {22, 2, 62},
      {24, 1, 64},   {25, 1, 67},    {26, 1, 69},    {27, 1, 71},   {28, 2.6, 74},
  };
  for (const Note& n : melody) mix.Flute(n.beat * beat, n.midi, n.length * beat * 0.95, 0.32, 0.1);
  const Note fireflies[] = {{3.5, 0, 83}, {11, 0, 81}, {15.5, 0, 86}, {19.5, 0, 88}, {27, 0, 86}, {29.5, 0, 93}};
  double pan = -0.7;
  for (const Note& n : fireflies) {
    mix.Bell(n.beat * beat, n.midi, 0.07, pan);
    pan = -pan * 0.8;
  }
  mix.Reverb(0.35, true);
  mix.FadeEdges(25);
  return mix;
}

// Match and study: light and busy, in the yo scale on G — a koto ostinato, wood blocks and a small
// drum, with short motifs that leave room for the reader's voice.
Mix MatchMusic() {
  const double beat = 60.0 / 100;
  Mix mix(32 * beat);
  const int roots[8] = {55, 48, 50, 55, 52, 48, 50, 55};
  const int shape[8] = {0, 7, 12, 7, 5, 7, 12, 14};
  for (int bar = 0; bar < 8; ++bar) {
    for (int i = 0; i < 8; ++i) {
      if (bar == 7 && i >= 6) continue;   // the loop breathes at its end
      mix.Koto((bar * 4 + i * 0.5) * beat, roots[bar] + shape[i], i % 2 ? 0.28 : 0.36, i % 2 ? 0.3 : -0.3);
    }
    mix.Taiko(bar * 4 * beat, 0.45, 0.0);
    if (bar != 7) mix.Taiko((bar * 4 + 2.5) * beat, 0.25, 0.0);
    for (int b = 1; b < 4; b += 2) mix.Wood((bar * 4 + b) * beat, 79, 0.16, 0.45);
  }
  const Note motifs[] = {
      {2, 0.5, 74}, {2.5, 0.5, 76}, {3, 1, 79},   {10, 0.5, 72}, {10.5, 0.5, 74}, {11, 1, 76},
      {18, 0.5, 79}, {18.5, 0.5, 76}, {19, 1, 74}, {26, 0.5, 72}, {26.5, 0.5, 69}, {27, 1, 67},
  };
  for (const Note& n : motifs) mix.Koto(n.beat * beat, n.midi, 0.42, 0.15);
  mix.Reverb(0.25, true);
  mix.FadeEdges(25);
  return mix;
}

// The player has at least as many cards: a rising koto run into a bright chord and a drum.
Mix WinJingle() {
  Mix mix(3.2);
  const int run[] = {67, 69, 72, 74, 76, 79, 81, 84};
  for (int i = 0; i < 8; ++i) mix.Koto(0.05 + i * 0.07, run[i], 0.5, -0.4 + i * 0.1, false);
  mix.Taiko(0.62, 0.8, 0.0, false);
  for (int midi : {79, 86, 91}) mix.Bell(0.62, midi, 0.18, 0.0, false);
  mix.Flute(0.62, 86, 1.4, 0.3, 0.1, false);
  mix.Reverb(0.3, false);
  mix.FadeEdges(10);
  return mix;
}

// Fewer cards: a flute sinking step by step, and a hollow knock.
Mix LoseJingle() {
  Mix mix(3.2);
  const Note fall[] = {{0, 0.35, 74}, {0.4, 0.35, 72}, {0.8, 0.35, 69}, {1.2, 1.1, 62}};
  for (const Note& n : fall) mix.Flute(n.beat, n.midi, n.length, 0.4, 0.0, false);
  mix.Koto(1.2, 50, 0.5, -0.2, false);
  mix.Wood(2.35, 55, 0.35, 0.2, false);
  mix.Reverb(0.3, false);
  mix.FadeEdges(10);
  return mix;
}

Mix TakeChime() {
  Mix mix(1.0);
  mix.Bell(0.0, 88, 0.5, -0.1, false);
  mix.Bell(0.09, 95, 0.35, 0.1, false);
  mix.FadeEdges(5);
  return mix;
}

Mix ClickTick() {
  Mix mix(0.12);
  mix.Wood(0.0, 86, 0.8, 0.0, false);
  return mix;
}

Mix CardSlap() {
  Mix mix(0.32);
  mix.Slap(0.0, 1.0, 0.0);
  mix.FadeEdges(3);
  return mix;
}

Mix FaultBonk() {
  Mix mix(0.8);
  mix.Wood(0.0, 57, 0.7, 0.0, false);
  mix.Wood(0.16, 50, 0.8, 0.0, false);
  mix.Flute(0.16, 50, 0.35, 0.25, 0.0, false);
  mix.FadeEdges(5);
  return mix;
}

bool Write(const std::string& folder, const char* name, const Mix& mix, bool stereo, double peak, int kbps) {
  assets::Pcm pcm;
  pcm.sampleRate = music::kRate;
  pcm.channels = stereo ? 2 : 1;
  pcm.samples = stereo ? mix.Render(peak) : mix.RenderMono(peak);
  std::string error;
  if (!assets::WriteMp3(folder + "/" + name, pcm, kbps, &error)) {
    std::fprintf(stderr, "musicgen: %s: %s\n", name, error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: musicgen OUTPUT_FOLDER\n");
    return 2;
  }
  std::string out = argv[1];
  // Music sits under the reader's voice: well below full scale.
  bool ok = Write(out, "Sound01.mp3", TitleMusic(), true, 0.50, 128) &&
            Write(out, "Sound02.mp3", MatchMusic(), true, 0.42, 128) &&
            Write(out, "Sound03.mp3", WinJingle(), true, 0.70, 128) &&
            Write(out, "Sound04.mp3", LoseJingle(), true, 0.70, 128) &&
            Write(out, "Sound07.mp3", TakeChime(), false, 0.60, 96) &&
            Write(out, "Sound08.mp3", ClickTick(), false, 0.55, 96) &&
            Write(out, "Sound09.mp3", CardSlap(), false, 0.80, 96) &&
            Write(out, "Sound14.mp3", FaultBonk(), false, 0.70, 96);
  return ok ? 0 : 1;
}
