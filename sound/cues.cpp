// The sound file tables and the permanent slots.
#include "sound/cues.h"

// The position is the slot number less one, so the order must match the SoundSlot values:
// kSlotTake is 5 and plays entry 4, Sound07.mp3.
const LPCSTR kSoundSlotFiles[kSoundSlotCount] = {
    "Data\\Sound01.mp3", "Data\\Sound02.mp3", "Data\\Sound03.mp3", "Data\\Sound04.mp3",
    "Data\\Sound07.mp3", "Data\\Sound08.mp3", "Data\\Sound09.mp3", "Data\\Sound14.mp3",
    "Wave\\Menu1.mp3",   "Wave\\Game1.mp3",   "Wave\\Game2.mp3",
};

// Rows follow GetCardSituation and columns the rotation, so kPlayerFault (2) uses the GetCard3x
// files.
const LPCSTR kGetCardVoices[4][3] = {
    {"Wave\\GetCard11.mp3", "Wave\\GetCard12.mp3", "Wave\\GetCard13.mp3"},
    {"Wave\\GetCard21.mp3", "Wave\\GetCard22.mp3", "Wave\\GetCard23.mp3"},
    {"Wave\\GetCard31.mp3", "Wave\\GetCard32.mp3", "Wave\\GetCard33.mp3"},
    {"Wave\\GetCard41.mp3", "Wave\\GetCard42.mp3", "Wave\\GetCard43.mp3"},
};

// Returns the current variant, then advances that situation's counter. The modulo keeps it within
// 0 to 2, and a new object starts again at the first variant.
LPCSTR CGetCardRotation::Next(GetCardSituation situation) {
  int& counter = m_nCounter[situation];
  LPCSTR name = kGetCardVoices[situation][counter];
  counter = (counter + 1) % 3;
  return name;
}

// The lock is held until every file is loaded, so a PlaySlot from another thread waits for the
// whole set.
void CSoundSlots::LoadAll() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < kSoundSlotCount; ++i) m_sounds[i].LoadSoundFile(kSoundSlotFiles[i]);
}

void CSoundSlots::ReleaseAll() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (CSoundSlot& sound : m_sounds) sound.ReleaseSound();
}

void CSoundSlots::PlaySlot(int slot, int mode) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (slot >= 1 && slot <= kSoundSlotCount) m_sounds[slot - 1].Play(mode);
}

// Slot 0 means every sound here, while PlaySlot ignores it.
void CSoundSlots::StopSlot(int slot) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (slot == 0) {
    for (CSoundSlot& sound : m_sounds) sound.Stop();
  } else if (slot >= 1 && slot <= kSoundSlotCount) {
    m_sounds[slot - 1].Stop();
  }
}
