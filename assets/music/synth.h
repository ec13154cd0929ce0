// A small synthesiser for the game's music and effects: a few instruments rendered into a stereo
// buffer by note lists, so that every piece is written as a score in the generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

constexpr int kRate = 44100;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double NoteHz(double midi);

// Deterministic noise in [-1, 1].
class Noise {
 public:
  explicit Noise(uint32_t seed) : m_state(seed) {}
  double Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t m_state;
};

// Stereo mix buffer. Positions are in seconds, pan -1 (left) .. 1 (right).
class Mix {
 public:
  explicit Mix(double seconds) : m_left(static_cast<size_t>(seconds * kRate), 0.0), m_right(m_left.size(), 0.0) {}

  size_t Frames() const { return m_left.size(); }
  // Adds mono samples at a time; with wrap, what runs past the end continues at the start (loops).
  void Add(double at, const std::vector<double>& mono, double gain, double pan, bool wrap);

  // Instruments: each renders one note and adds it.
  void Koto(double at, double midi, double gain, double pan, bool wrap = true);
  void Flute(double at, double midi, double seconds, double gain, double pan, bool wrap = true);
  void Bell(double at, double midi, double gain, double pan, bool wrap = true);
  void Taiko(double at, double gain, double pan, bool wrap = true);
  void Wood(double at, double midi, double gain, double pan, bool wrap = true);
  void Pad(double at, double midi, double seconds, double gain, double pan, bool wrap = true);
  void Slap(double at, double gain, double pan);

  // Fades the first and last milliseconds in and out, so a loop point never clicks.
  void FadeEdges(double milliseconds);

  // A little hall: a few delayed, filtered copies, wrapped for loops.
  void Reverb(double amount, bool wrap);
  // Scales to the given peak (0..1) and converts to interleaved 16-bit samples.
  std::vector<int16_t> Render(double peak) const;
  std::vector<int16_t> RenderMono(double peak) const;

 private:
  std::vector<double> m_left;
  std::vector<double> m_right;
};

}  // namespace music
