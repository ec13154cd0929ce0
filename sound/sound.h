// Sound channels: the process's sound device, one decoded sound in its own buffer (CSoundChannel), and
// the slot that the game handles (CSoundSlot). All sound is decoded PCM played from memory; every
// operation does nothing and answers false while no device is open, so the game can run silent.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/windef.h"
#include "platform/sound/dsound.h"

#include <atomic>
#include <cstdint>

// Opens the default device for the main window; false when one is already open or none can be had.
bool OpenSoundDevice(HWND mainWindow);
void CloseSoundDevice();
bool IsSoundDeviceOpen();

// One loaded sound. All fields zero when empty.
struct CSoundChannel {
  LPDIRECTSOUNDBUFFER buffer;   // null: nothing loaded
  LPWAVEFORMATEX format;        // the PCM block's format, in formatBlock
  BYTE* pcm;                    // the decoded PCM, in pcmBlock; kept until release
  DWORD pcmBytes;               // after filling, the length that the buffer lock granted
  int loop;                     // 1 when the last Play looped; Resume plays the same way
  HGLOBAL formatBlock;
  HGLOBAL pcmBlock;
};

class CSoundSlot {
 public:
  CSoundSlot() = default;
  virtual ~CSoundSlot();
  CSoundSlot(const CSoundSlot&) = delete;
  CSoundSlot& operator=(const CSoundSlot&) = delete;

  // Loads a file named relative to the program's folder ("Data\\Sound01.mp3"). Always true: a file that
  // cannot be loaded leaves the slot empty, and then every operation on it does nothing.
  bool LoadSoundFile(LPCSTR name);
  // The same for a full path. ".mp3" in any case decodes as MP3, every other name reads as RIFF WAVE.
  // False when nothing was loaded.
  bool LoadSoundPath(const CString& path);

  // Modes 0 and 1 play once, any other loops; always from the start.
  bool Play(int mode);
  bool Stop();     // and rewind
  bool Pause();    // position kept
  bool Resume();   // from the position, looping if the last Play looped
  // Polls every 10 ms while *flag is non-zero and the sound plays, then stops and rewinds it. False at
  // once (the sound untouched) when its status cannot be read.
  bool WaitUntilDone(const std::atomic<int32_t>* flag);
  // Stops the sound and frees its buffer and PCM.
  bool ReleaseSound();

  const CSoundChannel& Channel() const { return m_channel; }
  int Mode() const { return m_nMode; }

 private:
  bool LoadPcmFromFile(const CString& path);
  bool DecodeMp3File(const CString& path);
  bool LoadWaveFile(const CString& path);
  bool CreateBuffer();
  void FreeBlocks();

  CSoundChannel m_channel{};
  int m_nMode = 0;
};

// Loads name into slot and plays it once; with wait, waits for its end and releases it.
void PlaySoundFile(CSoundSlot& slot, LPCSTR name, int wait);
// Waits for the sound's end, then releases it.
void FinishSound(CSoundSlot& slot);
// The same, ending the wait early once *flag is cleared.
void FinishSound(CSoundSlot& slot, const std::atomic<int32_t>* flag);
void StopAndRelease(CSoundSlot& slot);
