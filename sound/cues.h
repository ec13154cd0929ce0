// The game's sound files: the eleven permanent slots of the engine, the twelve take and fault voices,
// and the slot array with the engine's PlaySlot / StopSlot rules.
#pragma once

#include "sound/sound.h"

#include <mutex>

constexpr int kSoundSlotCount = 11;
// Slot n (1..11) plays kSoundSlotFiles[n - 1]; loaded in this order.
extern const LPCSTR kSoundSlotFiles[kSoundSlotCount];

enum SoundSlot {
  kSlotTitleMusic = 1,
  kSlotMatchMusic,
  kSlotWinJingle,
  kSlotLoseJingle,
  kSlotTake,
  kSlotButton,
  kSlotSlap,
  kSlotFault,
  kSlotMenuVoice,
  kSlotDeckQuestion,
  kSlotStudyQuestion,
};

// The take and fault voices, three variants for each situation.
enum GetCardSituation { kPlayerTake, kComputerTake, kPlayerFault, kComputerFault };
extern const LPCSTR kGetCardVoices[4][3];

// Within a match each situation rotates through its three variants on its own: 1, 2, 3, 1, ...
class CGetCardRotation {
 public:
  LPCSTR Next(GetCardSituation situation);

 private:
  int m_nCounter[4] = {0, 0, 0, 0};
};

// The engine's eleven permanent sounds. The game thread plays and stops them while the window thread
// may release them on closing; one lock keeps each operation whole.
class CSoundSlots {
 public:
  void LoadAll();                    // every file of kSoundSlotFiles, in slot order
  void ReleaseAll();                 // in slot order
  void PlaySlot(int slot, int mode); // slots 1..11; any other number does nothing
  void StopSlot(int slot);           // 0 stops all eleven, 1..11 one; any other number does nothing
  CSoundSlot& Slot(int slot) { return m_sounds[slot - 1]; }   // 1..11

 private:
  std::mutex m_lock;
  CSoundSlot m_sounds[kSoundSlotCount];
};
