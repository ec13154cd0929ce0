// The sound targets: files loaded through CSoundSlot::LoadSoundPath with OpenAL Soft's null device.
#pragma once

#include "fuzz/fuzz_support.h"
#include "sound/sound.h"

inline void OpenNullSoundDevice() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
  if (!OpenSoundDevice(nullptr)) std::abort();
}

// Loads the bytes from a file of the given name and checks what a loaded slot holds.
inline void LoadSoundBytes(const std::string& name, const uint8_t* data, size_t size) {
  CString path = WriteFuzzFile(name, data, size);
  CSoundSlot slot;
  if (slot.LoadSoundPath(path)) {
    const CSoundChannel& channel = slot.Channel();
    FUZZ_CHECK(channel.buffer && channel.format && channel.pcm && channel.pcmBytes > 0);
    unsigned sum = 0;
    for (DWORD i = 0; i < channel.pcmBytes; ++i) sum += channel.pcm[i];
    volatile unsigned sink = sum;
    (void)sink;
  }
  slot.ReleaseSound();
}
