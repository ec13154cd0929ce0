// What a played buffer sounds like: OpenAL Soft's wave backend records the mix into a file, which sox
// reads back (44.1 kHz, one channel of the stereo mix).
#include "platform/sound/dsound.h"

#include "tests/sound/sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 22050;
constexpr int kMixRate = 44100;

// OpenAL Soft reads its configuration once per process: one folder and one recording file for all tests.
const TempFolder& Recording() {
  static TempFolder folder;
  static bool configured = [] {
    std::ofstream(folder.Path("alsoft.conf")) << "drivers = wave\nfrequency = " << kMixRate
                                              << "\nchannels = stereo\nsample-type = int16\n[wave]\nfile = "
                                              << folder.Path("mix.wav").string() << "\n";
    setenv("ALSOFT_CONF", folder.Path("alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
  }();
  (void)configured;
  return folder;
}

struct Heard {
  size_t loud = 0;         // samples above the noise floor
  size_t first = 0;        // first and last of them
  size_t last = 0;
  size_t crossings = 0;    // sign changes between first and last
  size_t total = 0;
};

Heard Listen() {
  std::vector<int16_t> mix = SoxSamples(Recording(), "mix.wav", "remix 1");
  Heard heard;
  heard.total = mix.size();
  bool any = false;
  for (size_t i = 0; i < mix.size(); ++i) {
    if (std::abs(mix[i]) > 200) {
      if (!any) heard.first = i;
      any = true;
      heard.last = i;
      ++heard.loud;
    }
  }
  for (size_t i = heard.first + 1; any && i <= heard.last; ++i) {
    if ((mix[i - 1] < 0) != (mix[i] < 0)) ++heard.crossings;
  }
  return heard;
}

class RecordedTest : public testing::Test {
 protected:
  void SetUp() override {
    Recording();
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_sound, nullptr), DS_OK);
    // A 440 Hz tone at half scale.
    std::vector<int16_t> tone(kRate / 2);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate));
    }
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, 2 * kRate, 2, 16, 0};
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwBufferBytes = static_cast<DWORD>(tone.size() * 2);
    d.lpwfxFormat = &format;
    ASSERT_EQ(m_sound->CreateSoundBuffer(&d, &m_buffer, nullptr), DS_OK);
    LPVOID region = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(m_buffer->Lock(0, d.dwBufferBytes, &region, &bytes, nullptr, nullptr, 0), DS_OK);
    std::memcpy(region, tone.data(), bytes);
    ASSERT_EQ(m_buffer->Unlock(region, bytes, nullptr, 0), DS_OK);
  }
  // Releasing the last object closes the device, which completes the recording.
  void Close() {
    if (m_buffer) m_buffer->Release();
    if (m_sound) m_sound->Release();
    m_buffer = nullptr;
    m_sound = nullptr;
  }
  void TearDown() override {
    Close();
    SetSoundFocus(true);
  }
  bool Playing() {
    DWORD status = 0;
    return m_buffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING);
  }
  void WaitForEnd() {
    for (int i = 0; i < 500 && Playing(); ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);   // let the mixer write out its last period
  }

  LPDIRECTSOUND m_sound = nullptr;
  LPDIRECTSOUNDBUFFER m_buffer = nullptr;
};

TEST_F(RecordedTest, AToneIsHeardForItsLength) {
  ASSERT_EQ(m_buffer->Play(0, 0, 0), DS_OK);
  WaitForEnd();
  EXPECT_FALSE(Playing());
  Close();
  Heard heard = Listen();
  // Half a second at the mix rate, and 440 cycles a second: two sign changes per cycle.
  double seconds = static_cast<double>(heard.last - heard.first + 1) / kMixRate;
  EXPECT_NEAR(seconds, 0.5, 0.02);
  EXPECT_NEAR(static_cast<double>(heard.crossings), 440.0, 10.0);
  EXPECT_GT(heard.loud, heard.last - heard.first + 1 - heard.crossings * 20);   // loud between the crossings
}

TEST_F(RecordedTest, AStoppedLoopEnds) {
  ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::this_thread::sleep_for(1200ms);   // more than two rounds
  ASSERT_EQ(m_buffer->Stop(), DS_OK);
  std::this_thread::sleep_for(500ms);
  Close();
  Heard heard = Listen();
  double seconds = static_cast<double>(heard.last - heard.first + 1) / kMixRate;
  EXPECT_GT(seconds, 0.9);   // it went on past the end of its data
  EXPECT_LT(seconds, 3.0);   // and stopped
  EXPECT_GT(heard.total - heard.last, static_cast<size_t>(kMixRate / 5));   // silence after the stop
}

TEST_F(RecordedTest, NothingIsHeardWithoutFocus) {
  SetSoundFocus(false);
  ASSERT_EQ(m_buffer->Play(0, 0, 0), DS_OK);
  EXPECT_TRUE(Playing());   // it plays, unheard
  WaitForEnd();
  Close();
  Heard heard = Listen();
  EXPECT_GT(heard.total, static_cast<size_t>(kMixRate / 2));
  EXPECT_EQ(heard.loud, 0u);
}

}  // namespace
