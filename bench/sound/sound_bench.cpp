// Start-up waits for the eleven permanent sounds to decode: LoadSoundPath (file read, MP3 decode, format,
// buffer fill) against the bare libmp3lame decoding loop on the same 60-second files.
#include "sound/sound.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Input {
  const char* name;
  const char* sox;    // how the sound is made
  const char* lame;   // how it is encoded
};

const Input kMono = {"mono 22.05 kHz 64 kbps", "-r 22050 -c 1", "-m m -b 64"};
const Input kStereo = {"stereo 44.1 kHz 128 kbps", "-r 44100 -c 2", "-b 128"};
constexpr double kSeconds = 60;

// Kept for the whole run (never destroyed), so that the clean-up at exit can still name it.
const std::filesystem::path& Folder() {
  static const std::filesystem::path* folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("hotarubi-sound-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return new std::filesystem::path(path);
  }();
  return *folder;
}

// The MP3 for an input, made once with sox and lame: a sweep over speech frequencies with some noise.
std::string Mp3(const Input& input) {
  std::string wav = (Folder() / (std::string(input.sox).substr(3, 5) + ".wav")).string();
  std::string mp3 = wav.substr(0, wav.size() - 4) + ".mp3";
  if (!std::filesystem::exists(mp3)) {
    std::string make = std::string("sox -n ") + input.sox + " -b 16 '" + wav + "' synth 60 sine 150:3000 " +
                       "synth 60 pinknoise amod 0.2 gain -6 >/dev/null 2>&1 && lame --quiet " + input.lame + " '" +
                       wav + "' '" + mp3 + "'";
    if (std::system(make.c_str()) != 0) return std::string();
  }
  return mp3;
}

void Remove() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

void BareDecoder(benchmark::State& state, const Input* input) {
  std::string path = Mp3(*input);
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (mp3.empty()) {
    state.SkipWithError("sox or lame failed");
    return;
  }
  std::vector<short> left(mp3.size() * 10), right(1152 * 4);
  for (auto _ : state) {
    hip_t hip = hip_decode_init();
    mp3data_struct header{};
    int delay = 0, padding = 0;
    size_t total = 0;
    unsigned char* data = mp3.data();
    size_t length = mp3.size();
    for (int idle = 0; idle < 4;) {
      int n = hip_decode1_headersB(hip, data, length, left.data() + total, right.data(), &header, &delay, &padding);
      length = 0;
      if (n < 0) break;
      idle = n == 0 ? idle + 1 : 0;
      total += static_cast<size_t>(n);
    }
    hip_decode_exit(hip);
    benchmark::DoNotOptimize(total);
  }
  state.counters["realtime"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

void LoadSound(benchmark::State& state, const Input* input) {
  std::string path = Mp3(*input);
  if (path.empty() || !OpenSoundDevice(nullptr)) {
    state.SkipWithError("no MP3 or no sound device");
    return;
  }
  CString name(path.c_str());
  name.Replace('/', '\\');
  for (auto _ : state) {
    CSoundSlot slot;
    if (!slot.LoadSoundPath(name)) {
      state.SkipWithError("the file did not load");
      break;
    }
  }
  CloseSoundDevice();
  state.counters["realtime"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BareDecoder, mono, &kMono)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadSound, mono, &kMono)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareDecoder, stereo, &kStereo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadSound, stereo, &kStereo)->Unit(benchmark::kMillisecond);

struct Cleanup {
  ~Cleanup() { Remove(); }
} g_cleanup;

}  // namespace
