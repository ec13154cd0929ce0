// The sound file tables and the engine's PlaySlot / StopSlot rules over eleven loaded slots.
#include "sound/cues.h"

#include "tests/sound/sound_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks the sound file names, the rotation of card sounds, and playing, stopping and releasing
// slots on a real sound device. The slot tests load one generated tone into every slot and read
// the playing state from the DirectSound buffers. Slots are numbered from 1 while the file table
// starts at 0. The device must be open before loading, and the slots are released before it
// closes.
TEST(SoundCues, PermanentSlotsInLoadingOrder) {
  const char* expected[] = {"Data\\Sound01.mp3", "Data\\Sound02.mp3", "Data\\Sound03.mp3", "Data\\Sound04.mp3",
                            "Data\\Sound07.mp3", "Data\\Sound08.mp3", "Data\\Sound09.mp3", "Data\\Sound14.mp3",
                            "Wave\\Menu1.mp3",   "Wave\\Game1.mp3",   "Wave\\Game2.mp3"};
  for (int i = 0; i < kSoundSlotCount; ++i) EXPECT_STREQ(kSoundSlotFiles[i], expected[i]) << i + 1;
  // The named slots are numbers, not indexes: these two lines fix kSlotFault at 8 and
  // kSlotStudyQuestion at 11.
  EXPECT_STREQ(kSoundSlotFiles[kSlotFault - 1], "Data\\Sound14.mp3");
  EXPECT_STREQ(kSoundSlotFiles[kSlotStudyQuestion - 1], "Wave\\Game2.mp3");
}

TEST(SoundCues, EachSituationRotatesItsOwnVariants) {
  // One object serves the whole sequence, so interleaved situations show that their positions are
  // kept apart. The fourth player take returns to GetCard11 after GetCard13, and the computer's
  // faults wrap the same way.
  CGetCardRotation rotation;
  const struct {
    GetCardSituation situation;
    const char* expected;
  } steps[] = {
      {kPlayerTake, "Wave\\GetCard11.mp3"},  {kComputerTake, "Wave\\GetCard21.mp3"},
      {kPlayerTake, "Wave\\GetCard12.mp3"},  {kPlayerTake, "Wave\\GetCard13.mp3"},
      {kPlayerTake, "Wave\\GetCard11.mp3"},  {kPlayerFault, "Wave\\GetCard31.mp3"},
      {kComputerFault, "Wave\\GetCard41.mp3"}, {kComputerFault, "Wave\\GetCard42.mp3"},
      {kComputerTake, "Wave\\GetCard22.mp3"}, {kComputerFault, "Wave\\GetCard43.mp3"},
      {kComputerFault, "Wave\\GetCard41.mp3"}, {kPlayerFault, "Wave\\GetCard32.mp3"},
  };
  int step = 0;
  for (const auto& s : steps) EXPECT_STREQ(rotation.Next(s.situation), s.expected) << "step " << ++step;
}

class SoundSlotsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenSoundDevice(nullptr));
    // A half-second 8 kHz mono tone stands in for the real sounds, so these tests need no Data or
    // Wave folder.
    ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -b 16 " + Quoted(m_folder.Path("loop.wav")) + " synth 0.5 sine 440"));
    for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
      ASSERT_TRUE(m_slots.Slot(slot).LoadSoundPath(m_folder.Name("loop.wav")));
    }
  }
  void TearDown() override {
    // The buffers were created from the device, so they go first.
    m_slots.ReleaseAll();
    CloseSoundDevice();
  }
  // The slots that are playing, as a bit mask of slot numbers.
  unsigned Playing() {
    unsigned mask = 0;
    for (int slot = 1; slot <= kSoundSlotCount; ++slot) {
      DWORD status = 0;
      // The buffer is used without a null check, so call this only while every slot is loaded,
      // never after ReleaseAll.
      m_slots.Slot(slot).Channel().buffer->GetStatus(&status);
      // Slot n sets bit n and bit 0 stays clear: slots 1 and 11 together give 0x802.
      if (status & DSBSTATUS_PLAYING) mask |= 1u << slot;
    }
    return mask;
  }

  TempFolder m_folder;
  CSoundSlots m_slots;
};

TEST_F(SoundSlotsTest, PlaySlotPlaysOnlySlotsOneToEleven) {
  // Zero is no wildcard when playing, unlike in StopSlot.
  m_slots.PlaySlot(0, -1);
  m_slots.PlaySlot(12, -1);
  m_slots.PlaySlot(-1, -1);
  EXPECT_EQ(Playing(), 0u);
  m_slots.PlaySlot(1, -1);
  m_slots.PlaySlot(11, -1);
  EXPECT_EQ(Playing(), (1u << 1) | (1u << 11));
  EXPECT_EQ(m_slots.Slot(11).Mode(), -1);
}

TEST_F(SoundSlotsTest, StopSlotZeroStopsAll) {
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) m_slots.PlaySlot(slot, -1);
  // 0xFFE is bits 1 to 11, every slot playing.
  EXPECT_EQ(Playing(), 0xFFEu);
  m_slots.StopSlot(3);
  EXPECT_EQ(Playing(), 0xFFEu & ~(1u << 3));
  // Numbers outside the range stop nothing; in particular -1 does not mean all.
  m_slots.StopSlot(12);
  m_slots.StopSlot(-1);
  EXPECT_EQ(Playing(), 0xFFEu & ~(1u << 3));
  m_slots.StopSlot(0);
  EXPECT_EQ(Playing(), 0u);
}

TEST_F(SoundSlotsTest, ReleaseAllEmptiesEverySlot) {
  m_slots.PlaySlot(2, -1);
  m_slots.ReleaseAll();
  // Tests the pointers themselves, because Playing would dereference the null buffers.
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) EXPECT_EQ(m_slots.Slot(slot).Channel().buffer, nullptr) << slot;
  m_slots.PlaySlot(2, -1);   // does nothing now
  m_slots.StopSlot(0);
}

// The game thread plays and stops slots while closing releases them on the window thread: each
// operation finds a slot either whole or empty.
TEST_F(SoundSlotsTest, ReleasingWhileAnotherThreadPlaysLeavesEverySlotEmpty) {
  std::atomic<int> played{0};
  std::thread game([&] {
    for (int i = 0; i < 3000; ++i) {
      m_slots.PlaySlot(1 + i % kSoundSlotCount, i % 3);
      // Every fifth pass stops something: on odd i, such as 5, all slots; on even i, such as 10,
      // the slot just played, here 11.
      if (i % 5 == 0) m_slots.StopSlot(i % 2 ? 0 : 1 + i % kSoundSlotCount);
      played = i;
    }
  });
  while (played.load() < 100) std::this_thread::yield();
  // The wait for pass 100 means the other thread is already playing, so this release can land in
  // the middle of its calls.
  m_slots.ReleaseAll();
  game.join();
  // By now the thread has ended, and releasing slots that are already empty must also work.
  m_slots.ReleaseAll();
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) EXPECT_EQ(m_slots.Slot(slot).Channel().buffer, nullptr) << slot;
}

// Uses no fixture, since SoundSlotsTest would fill the slots. Playing and stopping must then cope
// with slots that never had a buffer.
TEST(SoundSlots, MissingFilesLeaveEverySlotSilent) {
  ASSERT_TRUE(OpenSoundDevice(nullptr));
  CSoundSlots slots;
  slots.LoadAll();   // the test program's folder has no Data or Wave folder
  for (int slot = 1; slot <= kSoundSlotCount; ++slot) EXPECT_EQ(slots.Slot(slot).Channel().buffer, nullptr) << slot;
  slots.PlaySlot(1, -1);
  slots.StopSlot(0);
  CloseSoundDevice();
}

}  // namespace
