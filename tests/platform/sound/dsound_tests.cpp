// The DirectSound stand-in over OpenAL Soft's null backend: buffer creation, locking, play state.
#include "platform/sound/dsound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Creates sound buffers through the DirectSound interface and checks their formats, locking, play
// state and lifetime. Formats come from a helper that works out the block align from channels and
// bits, so a test breaks a field on purpose when it wants a bad one. The fixture makes a device
// object for each test, and the tests create their buffers from it and release them themselves.
// Playback is checked through status and position, not by its sound.
WAVEFORMATEX Pcm(int channels, int bits, DWORD rate) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, static_cast<WORD>(channels), rate, rate * align, align, static_cast<WORD>(bits), 0};
}

// Holds one device object per test. Its helpers return results or record failures without ending
// the test, so refused calls can be tested as well.
class DirectSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_sound, nullptr), DS_OK);
    ASSERT_NE(m_sound, nullptr);
  }
  void TearDown() override {
    // This runs even when SetUp failed, and one test releases the object itself and clears the
    // pointer, so it may be null here.
    if (m_sound) m_sound->Release();
  }
  // Hands the result back unchecked, since the format table expects some of these calls to fail.
  HRESULT Create(WAVEFORMATEX* format, DWORD bytes, LPDIRECTSOUNDBUFFER* buffer) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = format;
    return m_sound->CreateSoundBuffer(&d, buffer, nullptr);
  }
  static DWORD Status(LPDIRECTSOUNDBUFFER buffer) {
    // Starts at a value no test expects, so a call that leaves it unwritten cannot pass for a
    // stopped buffer, whose status is 0.
    DWORD status = 0xFFFF;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }

  LPDIRECTSOUND m_sound = nullptr;
};

TEST_F(DirectSoundTest, CooperativeLevelTakesAnyWindow) {
  EXPECT_EQ(m_sound->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  // The handle belongs to no real window and is accepted all the same; only the level is checked,
  // and 0 is not a valid one.
  EXPECT_EQ(m_sound->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(m_sound->SetCooperativeLevel(nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, BuffersOfPcmOnly) {
  WAVEFORMATEX float32{WAVE_FORMAT_IEEE_FLOAT, 1, 22050, 88200, 4, 32, 0};
  WAVEFORMATEX badAlign = Pcm(2, 16, 22050);
  // Two channels of 2 bytes need 4; the other fields still describe correct 16-bit stereo.
  badAlign.nBlockAlign = 2;
  // The rows sit on the limits: a rate of 100 passes and 99 fails, 4 bytes pass and 2 fail. A size
  // of 9 bytes with 2-byte samples is accepted, so a size need not be a multiple of the block
  // align.
  const struct {
    const char* name;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  } cases[] = {
      {"mono 8-bit 8 kHz", Pcm(1, 8, 8000), 800, DS_OK},
      {"mono 16-bit 22.05 kHz", Pcm(1, 16, 22050), 4410, DS_OK},
      {"stereo 8-bit 11.025 kHz", Pcm(2, 8, 11025), 4410, DS_OK},
      {"stereo 16-bit 44.1 kHz", Pcm(2, 16, 44100), 17640, DS_OK},
      {"mono 16-bit 96 kHz", Pcm(1, 16, 96000), 1920, DS_OK},
      {"lowest rate", Pcm(1, 16, 100), 200, DS_OK},
      {"smallest buffer", Pcm(1, 16, 8000), 4, DS_OK},
      {"size not in whole samples", Pcm(1, 16, 8000), 9, DS_OK},
      {"too small", Pcm(1, 16, 8000), 2, DSERR_INVALIDPARAM},
      {"rate too low", Pcm(1, 16, 99), 200, DSERR_BADFORMAT},
      {"rate too high", Pcm(1, 16, 200001), 200, DSERR_BADFORMAT},
      {"24-bit", Pcm(1, 24, 8000), 300, DSERR_BADFORMAT},
      {"no channels", Pcm(0, 16, 8000), 300, DSERR_BADFORMAT},
      {"three channels", Pcm(3, 16, 8000), 300, DSERR_BADFORMAT},
      {"block align not channels times bytes", badAlign, 300, DSERR_BADFORMAT},
      {"not PCM", float32, 400, DSERR_BADFORMAT},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null dummy, so the check below proves that a failed call clears the pointer.
    LPDIRECTSOUNDBUFFER buffer = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
    EXPECT_EQ(Create(&c.format, c.bytes, &buffer), c.expected);
    if (c.expected == DS_OK) {
      ASSERT_NE(buffer, nullptr);
      EXPECT_EQ(Status(buffer), 0u);
      buffer->Release();
    } else {
      EXPECT_EQ(buffer, nullptr);
    }
  }
}

TEST_F(DirectSoundTest, BadDescriptionsAreRefused) {
  WAVEFORMATEX format = Pcm(1, 16, 8000);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  // One description is changed step by step, so that each call fails for the one reason just set
  // up; the size must be filled in before the later checks mean anything.
  DSBUFFERDESC d{};
  d.dwBufferBytes = 100;
  d.lpwfxFormat = &format;
  EXPECT_EQ(m_sound->CreateSoundBuffer(&d, &buffer, nullptr), DSERR_INVALIDPARAM);   // no size
  d.dwSize = sizeof d;
  d.lpwfxFormat = nullptr;
  EXPECT_EQ(m_sound->CreateSoundBuffer(&d, &buffer, nullptr), DSERR_INVALIDPARAM);
  d.lpwfxFormat = &format;
  d.dwFlags = DSBCAPS_PRIMARYBUFFER;
  // All else is valid by now, so this code comes from the primary buffer flag alone.
  EXPECT_EQ(m_sound->CreateSoundBuffer(&d, &buffer, nullptr), DSERR_UNSUPPORTED);
  EXPECT_EQ(m_sound->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(DirectSoundTest, LockWrapsRoundTheEnd) {
  WAVEFORMATEX format = Pcm(1, 16, 8000);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  ASSERT_EQ(Create(&format, 1000, &buffer), DS_OK);
  LPVOID first = nullptr, second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  ASSERT_EQ(buffer->Lock(0, 1000, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
  EXPECT_EQ(firstBytes, 1000u);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(secondBytes, 0u);
  // Kept to compare addresses later: each lock must point into the same memory.
  const BYTE* start = static_cast<BYTE*>(first);
  EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);

  // 800 + 300 runs 100 bytes past the end of 1000, so the region splits into 200 bytes at the end
  // and 100 from the start.
  ASSERT_EQ(buffer->Lock(800, 300, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
  EXPECT_EQ(static_cast<BYTE*>(first), start + 800);
  EXPECT_EQ(firstBytes, 200u);
  EXPECT_EQ(static_cast<BYTE*>(second), start);
  EXPECT_EQ(secondBytes, 100u);
  EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

  // With this flag the byte count of 0 is ignored, and the second region may be left out because
  // nothing wraps.
  ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(firstBytes, 1000u);
  EXPECT_EQ(buffer->Lock(0, 1001, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  // Offsets run from 0 to 999; one equal to the size is refused, not wrapped to the start.
  EXPECT_EQ(buffer->Lock(1000, 1, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  buffer->Release();
}

TEST_F(DirectSoundTest, PlayStopAndPosition) {
  WAVEFORMATEX format = Pcm(1, 16, 8000);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  ASSERT_EQ(Create(&format, 16000, &buffer), DS_OK);   // one second
  // The first argument is reserved and must be 0.
  EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer), DWORD{DSBSTATUS_PLAYING});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);   // changes only the flag
  EXPECT_EQ(Status(buffer), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  // Gives the mixer time to move the position, while staying well inside the one second of data.
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(Status(buffer), 0u);
  DWORD play = 0, write = 0;
  // The position is read after the stop, so stopping must keep it and not rewind.
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_GT(play, 0u);
  EXPECT_EQ(play % 2, 0u);
  // The size itself is already out of range, as the last byte is at 15999.
  EXPECT_EQ(buffer->SetCurrentPosition(16000), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->SetCurrentPosition(3001), DS_OK);   // down to a whole sample
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 3000u);
  ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(buffer->Stop(), DS_OK);   // stopping a stopped buffer is fine
  buffer->Release();
}

TEST_F(DirectSoundTest, BuffersOutliveTheDeviceObject) {
  WAVEFORMATEX format = Pcm(1, 8, 8000);
  LPDIRECTSOUNDBUFFER buffer = nullptr;
  ASSERT_EQ(Create(&format, 8000, &buffer), DS_OK);
  EXPECT_EQ(m_sound->Release(), 0u);
  // Keeps TearDown from releasing the object a second time.
  m_sound = nullptr;
  EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(buffer), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  // Creation left one reference, so this makes two and the last Release brings the count to 0.
  EXPECT_EQ(buffer->AddRef(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(DirectSound, OnlyTheDefaultDevice) {
  // A non-null dummy again, to see that the failed call clears it.
  LPDIRECTSOUND sound = reinterpret_cast<LPDIRECTSOUND>(1);
  GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(DirectSoundCreate(&other, &sound, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(sound, nullptr);
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  // Two device objects share the one OpenAL device.
  LPDIRECTSOUND a = nullptr, b = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &a, nullptr), DS_OK);
  ASSERT_EQ(DirectSoundCreate(nullptr, &b, nullptr), DS_OK);
  EXPECT_NE(a, b);
  a->Release();
  b->Release();
}

}  // namespace
