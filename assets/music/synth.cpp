// Instruments of the synthesiser: plucked strings (Karplus-Strong), a breathy flute, an FM bell,
// a drum, a wood block and a soft pad.
#include "assets/music/synth.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gain at time t: a straight rise over attack, full level, then a straight fall that reaches zero
// at length. The rise is tested first, so it wins where the two overlap. The flute passes its
// seconds plus 0.25 as length with a release of 0.25, so a 1.4 s note holds until 1.4 and is
// silent at 1.65.
double Envelope(double t, double attack, double release, double length) {
  if (t < attack) return t / attack;
  if (t > length - release) return std::max(0.0, (length - t) / release);
  return 1.0;
}

}  // namespace

// Equal temperament: twelve steps double the frequency, so 69 gives 440 Hz and 57 gives 220 Hz.
// Fractional notes work too.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Sums a finished mono note into both channels, so notes may be added in any order. The start must
// not be negative, since it becomes an unsigned index.
void Mix::Add(double at, const std::vector<double>& mono, double gain, double pan, bool wrap) {
  size_t start = static_cast<size_t>(at * kRate);
  // Constant-power panning: -1 is wholly left, 1 wholly right, and 0 gives each side about 0.707,
  // so loudness holds across the stereo field.
  double left = gain * std::cos((pan + 1) * kPi / 4);
  double right = gain * std::sin((pan + 1) * kPi / 4);
  for (size_t i = 0; i < mono.size(); ++i) {
    size_t j = start + i;
    if (j >= m_left.size()) {
      if (!wrap) break;
      // In a loop the tail rings on over the opening, as it would on the next pass.
      j %= m_left.size();
    }
    m_left[j] += mono[i] * left;
    m_right[j] += mono[i] * right;
  }
}

void Mix::Koto(double at, double midi, double gain, double pan, bool wrap) {
  double hz = NoteHz(midi);
  // The delay line holds one cycle of the note, so its length sets the pitch. It must not be zero,
  // which rules out notes above kRate.
  size_t period = static_cast<size_t>(kRate / hz);
  Noise noise(static_cast<uint32_t>(midi * 1000 + at * 10));
  std::vector<double> line(period);
  // A plucked, slightly bright excitation: noise smoothed once.
  double previous = 0;
  for (double& v : line) {
    double n = noise.Next();
    v = 0.6 * n + 0.4 * previous;
    previous = n;
  }
  size_t length = static_cast<size_t>(2.2 * kRate);
  std::vector<double> out(length);
  // This multiplies a sum of two samples, so it must stay below 0.5 or the string would grow
  // louder. Up to 220 Hz it is 0.4997, at 880 Hz 0.4988: high strings lose more on each round.
  double decay = 0.4985 + 0.0012 * std::min(1.0, 220.0 / hz);
  size_t index = 0;
  for (size_t i = 0; i < length; ++i) {
    size_t next = (index + 1) % period;
    double v = line[index];
    // Averaging neighbours dulls the noise a little each round, turning the pluck into a mellowing
    // tone.
    line[index] = decay * (v + line[next]);
    index = next;
    double t = static_cast<double>(i) / kRate;
    // A 2 ms rise softens the attack, and the last 2000 samples fade out because the string may
    // still be sounding when it is cut.
    out[i] = v * (t < 0.002 ? t / 0.002 : 1.0) * (length - i < 2000 ? (length - i) / 2000.0 : 1.0);
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Flute(double at, double midi, double seconds, double gain, double pan, bool wrap) {
  double hz = NoteHz(midi);
  size_t length = static_cast<size_t>((seconds + 0.25) * kRate);
  std::vector<double> out(length);
  Noise noise(static_cast<uint32_t>(midi * 77 + at * 13));
  double phase = 0;
  double breath = 0;
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    double vibrato = 1.0 + 0.004 * std::sin(2 * kPi * 5.2 * t) * std::min(1.0, t / 0.4);
    // Phase is accumulated because the vibrato keeps changing the frequency; multiplying the
    // changing frequency by t would make the pitch swing ever wider.
    phase += 2 * kPi * hz * vibrato / kRate;
    breath = 0.97 * breath + 0.03 * noise.Next();
    double tone = std::sin(phase) + 0.22 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
    out[i] = (tone + 1.4 * breath) * Envelope(t, 0.08, 0.25, seconds + 0.25);
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Bell(double at, double midi, double gain, double pan, bool wrap) {
  double hz = NoteHz(midi);
  size_t length = static_cast<size_t>(2.5 * kRate);
  std::vector<double> out(length);
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The modulation depth falls faster than the volume, so the strike is bright and the ring
    // nearly pure: 2.5 at first, about 0.12 after one second.
    double index = 2.5 * std::exp(-t * 3.0);
    double modulator = std::sin(2 * kPi * hz * 3.5 * t) * index;
    out[i] = std::sin(2 * kPi * hz * t + modulator) * std::exp(-t * 2.2) * std::min(1.0, t / 0.001);
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Taiko(double at, double gain, double pan, bool wrap) {
  size_t length = static_cast<size_t>(0.9 * kRate);
  std::vector<double> out(length);
  Noise noise(static_cast<uint32_t>(at * 1000));
  double phase = 0;
  double hit = 0;
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch drops from 128 Hz towards 58 Hz, like a drum skin relaxing after the blow.
    double hz = 58 + 70 * std::exp(-t * 18);
    phase += 2 * kPi * hz / kRate;
    hit = 0.6 * hit + 0.4 * noise.Next();
    out[i] = std::sin(phase) * std::exp(-t * 5.5) + hit * std::exp(-t * 45) * 0.5;
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Wood(double at, double midi, double gain, double pan, bool wrap) {
  double hz = NoteHz(midi);
  size_t length = static_cast<size_t>(0.18 * kRate);
  std::vector<double> out(length);
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The overtone carries both decays, 98 per second against 38, so it colours only the knock's
    // start.
    out[i] = (std::sin(2 * kPi * hz * t) + 0.5 * std::sin(2 * kPi * hz * 2.76 * t) * std::exp(-t * 60)) *
             std::exp(-t * 38) * std::min(1.0, t / 0.0005);
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Pad(double at, double midi, double seconds, double gain, double pan, bool wrap) {
  double hz = NoteHz(midi);
  // The extra second is the release, so consecutive chords overlap instead of leaving a gap.
  size_t length = static_cast<size_t>((seconds + 1.0) * kRate);
  std::vector<double> out(length);
  double low = 0;
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    double v = 0;
    for (double detune : {-0.006, 0.0, 0.0055}) {
      // Each sawtooth runs from -1 to 1; the slight detuning makes the three drift against each
      // other, and the low-pass below removes their edge.
      double p = std::fmod(hz * (1 + detune) * t, 1.0);
      v += 2 * p - 1;
    }
    low += 0.04 * (v / 3 - low);
    out[i] = low * Envelope(t, 0.6, 1.0, seconds + 1.0);
  }
  Add(at, out, gain, pan, wrap);
}

void Mix::Slap(double at, double gain, double pan) {
  size_t length = static_cast<size_t>(0.3 * kRate);
  std::vector<double> out(length);
  // The seed is fixed, unlike the other noisy instruments, whose seeds follow the start time.
  Noise noise(0x51A9u);
  double band = 0, low = 0;
  for (size_t i = 0; i < length; ++i) {
    double t = static_cast<double>(i) / kRate;
    double n = noise.Next();
    low += 0.35 * (n - low);
    band = n - low;   // the hiss of the hand on the card
    out[i] = band * std::exp(-t * 70) * 0.9 + std::sin(2 * kPi * (110 + 90 * std::exp(-t * 40)) * t) * std::exp(-t * 22) +
             low * std::exp(-t * 30) * 0.6;
  }
  Add(at, out, gain, pan, false);
}

// Call this after Reverb, whose echoes would otherwise refill the silenced edges. The ramp is
// capped at half the mix so that the two fades never overlap.
void Mix::FadeEdges(double milliseconds) {
  size_t n = std::min(m_left.size() / 2, static_cast<size_t>(milliseconds * kRate / 1000));
  for (size_t i = 0; i < n; ++i) {
    double g = static_cast<double>(i) / n;
    m_left[i] *= g;
    m_right[i] *= g;
    m_left[m_left.size() - 1 - i] *= g;
    m_right[m_right.size() - 1 - i] *= g;
  }
}

void Mix::Reverb(double amount, bool wrap) {
  const double delays[] = {0.031, 0.047, 0.071, 0.113, 0.163};
  // Echoes are taken from copies of the dry sound, so the five delays stay independent and no echo
  // feeds another.
  std::vector<double> left = m_left;
  std::vector<double> right = m_right;
  for (size_t k = 0; k < 5; ++k) {
    size_t d = static_cast<size_t>(delays[k] * kRate);
    // Later echoes are weaker: an amount of 0.35 gives 0.35, 0.25, 0.18, 0.13 and 0.09.
    double g = amount * std::pow(0.72, static_cast<double>(k));
    double lowL = 0, lowR = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      size_t j = i + d;
      if (j >= left.size()) {
        if (!wrap) break;
        j %= left.size();
      }
      lowL += 0.3 * (left[i] - lowL);
      lowR += 0.3 * (right[i] - lowR);
      // Crossed channels widen the room.
      m_left[j] += g * lowR;
      m_right[j] += g * lowL;
    }
  }
}

std::vector<int16_t> Mix::Render(double peak) const {
  // The tiny floor keeps a silent mix from dividing by zero.
  double most = 1e-9;
  for (size_t i = 0; i < m_left.size(); ++i) most = std::max({most, std::fabs(m_left[i]), std::fabs(m_right[i])});
  // One scale for both channels preserves the panning. The loudest sample lands on peak, which
  // must not exceed 1 to fit 16 bits, so instrument gains set only the balance within a mix.
  double scale = peak * 32767.0 / most;
  std::vector<int16_t> out(m_left.size() * 2);
  for (size_t i = 0; i < m_left.size(); ++i) {
    out[2 * i] = static_cast<int16_t>(std::lround(m_left[i] * scale));
    out[2 * i + 1] = static_cast<int16_t>(std::lround(m_right[i] * scale));
  }
  return out;
}

std::vector<int16_t> Mix::RenderMono(double peak) const {
  double most = 1e-9;
  // The peak is measured on the sum, since the two channels can reinforce or cancel each other.
  for (size_t i = 0; i < m_left.size(); ++i) most = std::max(most, std::fabs(m_left[i] + m_right[i]));
  double scale = peak * 32767.0 / most;
  std::vector<int16_t> out(m_left.size());
  for (size_t i = 0; i < m_left.size(); ++i) out[i] = static_cast<int16_t>(std::lround((m_left[i] + m_right[i]) * scale));
  return out;
}

}  // namespace music
