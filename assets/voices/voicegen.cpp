// voicegen: speaks the reader's lines and the 48 card readings with espeak-ng and writes them as MP3.
//   voicegen ESPEAK CARDS_TXT LINES_TXT SPOKEN_TXT WORK_FOLDER WAVE_FOLDER
// Lines go to WAVE_FOLDER/<name>.mp3, card k's reading to WAVE_FOLDER/001/<k, three digits>0.mp3.
//
// The reader is one character throughout: an old Edo grandpa, espeak-ng's "grandpa" variant pitched
// low. espeak-ng is given kana only. Each ASCII space of a text is a pause: the pieces are spoken
// one by one, trimmed of espeak's silences, and joined with a fixed gap. Every file is then brought
// to the same speech loudness, given a short fade at both ends and a little silence around it.
#include "assets/audio/mp3.h"
#include "assets/audio/wave.h"
#include "assets/deck/deck_file.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>

extern char** environ;

namespace {

constexpr const char* kVoice = "ja+grandpa";
constexpr int kPitch = 32;
constexpr int kLineSpeed = 145;      // words per minute for the reader's own lines: brisk, as Edo talk is
constexpr int kReadingSpeed = 115;   // card readings are read slowly and clearly, as at a karuta table
constexpr double kLineGap = 0.22;    // seconds of pause at a space
constexpr double kReadingGap = 0.45;
constexpr double kLead = 0.06;       // silence before and after the voice
constexpr double kTail = 0.15;
constexpr double kFade = 0.012;
constexpr double kTargetRms = 0.095;  // of full scale, measured over the voiced parts only
constexpr double kPeakLimit = 0.89;  // about -1 dB
constexpr int kKbps = 48;

[[noreturn]] void Die(const std::string& message) {
  std::cerr << "voicegen: " << message << "\n";
  std::exit(1);
}

// Runs espeak-ng directly (no shell), so the text is one argument whatever it holds.
void RunEspeak(const std::string& espeak, std::vector<std::string> options, const std::string& text) {
  std::vector<std::string> args = {espeak, "-v", kVoice};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("--");
  args.push_back(text);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, espeak.c_str(), nullptr, nullptr, argv.data(), environ) != 0) Die("cannot run " + espeak);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Die("espeak-ng failed on \"" + text + "\"");
  }
}

// Speaks text into a WAVE file. Its phonemes are looked at first: where espeak-ng does not read a
// character as Japanese (a kanji, a stray ー, a Latin letter) it switches language, "(en)" and the
// like, and says the character's name; such a text must be written differently.
void Speak(const std::string& espeak, const std::string& work, const std::string& text, int speed,
           const std::string& wave) {
  std::string phonemes = work + "/phonemes.txt";
  RunEspeak(espeak, {"-q", "-x", "--phonout=" + phonemes}, text);
  std::ifstream in(phonemes, std::ios::binary);
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (read.find('(') != std::string::npos) Die("espeak-ng does not read \"" + text + "\" as Japanese: " + read);
  RunEspeak(espeak, {"-s", std::to_string(speed), "-p", std::to_string(kPitch), "-w", wave}, text);
}

// UTF-8 of one code point (the kana range needs three bytes at most).
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The vowel a hiragana ends in, as a hiragana vowel; 0 for ん and anything else.
char32_t VowelOf(char32_t c) {
  static const std::u32string kRows[5] = {
      U"あぁかがさざただなはばぱまやゃらわゎ", U"いぃきぎしじちぢにひびぴみりゐ",
      U"うぅくぐすずつづぬふぶぷむゆゅるゔ", U"えぇけげせぜてでねへべぺめれゑ",
      U"おぉこごそぞとどのほぼぽもよょろを"};
  static const char32_t kVowels[5] = {U'あ', U'い', U'う', U'え', U'お'};
  for (int v = 0; v < 5; ++v) {
    if (kRows[v].find(c) != std::u32string::npos) return kVowels[v];
  }
  return 0;
}

// What espeak-ng is given: katakana as hiragana (it reads both, but a ー after some katakana is read
// as an English word), ー as the vowel it lengthens, and the historical ゐ ゑ as い え.
std::string ForSpeech(const std::string& text) {
  std::u32string chars;
  if (!deck::DecodeUtf8(text, chars)) Die("not UTF-8: " + text);
  std::string out;
  char32_t previous = 0;
  for (char32_t c : chars) {
    if (c >= U'ァ' && c <= U'ヶ') c -= U'ァ' - U'ぁ';
    if (c == U'ゐ') c = U'い';
    if (c == U'ゑ') c = U'え';
    if (c == U'ー') {
      c = VowelOf(previous);
      if (c == 0) continue;
    }
    AppendUtf8(out, c);
    previous = c;
  }
  return out;
}

// The part of the samples between the first and last point where the voice is heard.
std::vector<double> Trimmed(const std::vector<int16_t>& samples) {
  const double threshold = 0.01 * 32768;
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > threshold) {
      first = std::min(first, i);
      last = i;
    }
  }
  std::vector<double> out;
  if (first > last) return out;
  for (size_t i = first; i <= last; ++i) out.push_back(samples[i] / 32768.0);
  return out;
}

void Fade(std::vector<double>& voice, size_t begin, size_t end, size_t length) {
  length = std::min(length, (end - begin) / 2);
  for (size_t i = 0; i < length; ++i) {
    double g = static_cast<double>(i) / length;
    voice[begin + i] *= g;
    voice[end - 1 - i] *= g;
  }
}

// RMS of the 20 ms windows that carry speech (louder than a tenth of the loudest window).
double SpeechRms(const std::vector<double>& voice, int rate) {
  size_t window = static_cast<size_t>(rate / 50);
  std::vector<double> energies;
  for (size_t at = 0; at + window <= voice.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += voice[i] * voice[i];
    energies.push_back(sum / window);
  }
  if (energies.empty()) return 0;
  double loudest = *std::max_element(energies.begin(), energies.end());
  double sum = 0;
  int count = 0;
  for (double e : energies) {
    if (e >= loudest * 0.01) {
      sum += e;
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

// Speaks text (pieces at its spaces) into 16-bit mono PCM at espeak's rate.
assets::Pcm Voice(const std::string& espeak, const std::string& work, const std::string& text, int speed, double gap) {
  assets::Pcm pcm;
  std::vector<double> voice;
  int rate = 0;
  std::vector<std::string> pieces = deck::Columns(ForSpeech(text));
  for (size_t p = 0; p < pieces.size(); ++p) {
    std::string wave = work + "/piece.wav";
    Speak(espeak, work, pieces[p], speed, wave);
    assets::Pcm piece;
    std::string error;
    if (!assets::ReadWave(wave, piece, &error)) Die(error);
    if (piece.channels != 1) Die("espeak-ng did not write mono");
    if (rate && piece.sampleRate != rate) Die("espeak-ng changed its sample rate");
    rate = piece.sampleRate;
    std::vector<double> spoken = Trimmed(piece.samples);
    if (spoken.empty()) Die("espeak-ng said nothing for \"" + pieces[p] + "\"");
    if (p > 0) voice.insert(voice.end(), static_cast<size_t>(gap * rate), 0.0);
    size_t begin = voice.size();
    voice.insert(voice.end(), spoken.begin(), spoken.end());
    Fade(voice, begin, voice.size(), static_cast<size_t>(0.004 * rate));  // no click at a join
  }
  Fade(voice, 0, voice.size(), static_cast<size_t>(kFade * rate));
  double rms = SpeechRms(voice, rate);
  double peak = 0;
  for (double v : voice) peak = std::max(peak, std::abs(v));
  double gain = std::min(kTargetRms / rms, kPeakLimit / peak);
  pcm.sampleRate = rate;
  pcm.channels = 1;
  pcm.samples.assign(static_cast<size_t>(kLead * rate), 0);
  for (double v : voice) pcm.samples.push_back(static_cast<int16_t>(std::lround(v * gain * 32767)));
  pcm.samples.insert(pcm.samples.end(), static_cast<size_t>(kTail * rate), 0);
  return pcm;
}

// "NAME<TAB>TEXT" rows; '#' lines and blank lines are skipped.
std::vector<std::pair<std::string, std::string>> ReadTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  std::vector<std::pair<std::string, std::string>> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) {
      Die(path + ":" + std::to_string(number) + ": expected NAME<TAB>TEXT");
    }
    rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return rows;
}

void Write(const std::string& path, const assets::Pcm& pcm) {
  std::string error;
  if (!assets::WriteMp3(path, pcm, kKbps, &error)) Die(path + ": " + error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) Die("usage: voicegen ESPEAK CARDS_TXT LINES_TXT SPOKEN_TXT WORK_FOLDER WAVE_FOLDER");
  std::string espeak = argv[1], work = argv[5], wave = argv[6];
  std::vector<deck::Card> cards;
  std::string error;
  if (!deck::ReadDeckFile(argv[2], cards, &error)) Die(error);
  if (cards.size() != deck::kCardCount) Die("the deck needs 48 cards");

  for (const auto& [name, text] : ReadTable(argv[3])) {
    Write(wave + "/" + name + ".mp3", Voice(espeak, work, text, kLineSpeed, kLineGap));
  }

  // Spoken forms for readings that espeak-ng would misread (a particle は said "wa", へ said "e"),
  // keyed by the reading as the deck writes it. A form must keep the reading's pauses.
  std::map<std::string, std::string> spoken;
  for (const auto& [written, said] : ReadTable(argv[4])) {
    if (deck::Columns(written).size() != deck::Columns(said).size()) Die("\"" + said + "\" changes the pauses of \"" + written + "\"");
    spoken[written] = said;
  }
  size_t used = 0;
  for (size_t k = 0; k < cards.size(); ++k) {
    std::string text = cards[k].fields[deck::kKana];
    auto found = spoken.find(text);
    if (found != spoken.end()) {
      text = found->second;
      ++used;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%03zu0.mp3", k);
    Write(wave + "/001/" + name, Voice(espeak, work, text, kReadingSpeed, kReadingGap));
  }
  if (used != spoken.size()) Die(std::string(argv[4]) + " has a reading that no card has any more");
  return 0;
}
