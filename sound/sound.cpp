// Sound device, decoding into PCM (MP3 with LAME, RIFF WAVE with ACM conversion) and the slot operations.
#include "sound/sound.h"

#include "platform/base/kernel.h"
#include "platform/sound/hip.h"
#include "platform/sound/msacm.h"
#include "util/files.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The device is opened and closed on the window thread and read by every thread that plays.
std::atomic<IDirectSound*> g_pDirectSound{nullptr};

// The MP3 decoder is used by one load at a time: the window, game and reader threads all load sounds.
std::mutex g_decodeLock;

// Buffers are made with frequency, pan and volume control and without focus flags (silent while the
// program has no focus).
constexpr DWORD kBufferFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// Calls that give no new input before the decoder is taken to have finished: a stream with an Info
// frame answers 0 twice before its first samples, and the last frame comes out of such a call.
constexpr int kDrainCalls = 4;

IDirectSound* Device() { return g_pDirectSound.load(std::memory_order_acquire); }

// Bytes of the ID3v2 tags at the start of an MP3 (header, synchsafe size, optional footer), which the
// decoder would take for a broken stream; 0 when there is none.
size_t Id3v2Length(const BYTE* data, size_t length) {
  size_t at = 0;
  while (length - at >= 10 && data[at] == 'I' && data[at + 1] == 'D' && data[at + 2] == '3' &&
         data[at + 3] != 0xFF && data[at + 4] != 0xFF && !((data[at + 6] | data[at + 7] | data[at + 8] | data[at + 9]) & 0x80)) {
    size_t size = static_cast<size_t>(data[at + 6]) << 21 | static_cast<size_t>(data[at + 7]) << 14 |
                  static_cast<size_t>(data[at + 8]) << 7 | data[at + 9];
    size_t tag = 10 + size + ((data[at + 5] & 0x10) ? 10 : 0);
    if (tag > length - at) return length;
    at += tag;
  }
  return at;
}

// A movable memory block holding a copy of bytes; null on failure.
HGLOBAL CopyToBlock(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

bool IsMp3Name(const CString& path) {
  int dot = path.ReverseFind('.');
  if (dot < 0) return false;
  CString extension = path.Mid(dot);
  extension.MakeLower();
  return extension == ".mp3";
}

}  // namespace

bool OpenSoundDevice(HWND mainWindow) {
  if (Device()) return false;
  IDirectSound* sound = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &sound, nullptr))) return false;
  if (FAILED(sound->SetCooperativeLevel(mainWindow, DSSCL_NORMAL))) {
    sound->Release();
    return false;
  }
  IDirectSound* none = nullptr;
  if (!g_pDirectSound.compare_exchange_strong(none, sound, std::memory_order_acq_rel)) {
    sound->Release();   // another thread opened it meanwhile
    return false;
  }
  return true;
}

void CloseSoundDevice() {
  if (IDirectSound* sound = g_pDirectSound.exchange(nullptr, std::memory_order_acq_rel)) sound->Release();
}

bool IsSoundDeviceOpen() { return Device() != nullptr; }

CSoundSlot::~CSoundSlot() { ReleaseSound(); }

bool CSoundSlot::LoadSoundFile(LPCSTR name) {
  LoadSoundPath(JoinPath(ProgramFolder(), name));
  return true;
}

bool CSoundSlot::LoadSoundPath(const CString& path) {
  if (!Device() || m_channel.buffer) return false;
  try {
    FreeBlocks();   // what a load that could not make its buffer left behind
    if (!LoadPcmFromFile(path)) {
      FreeBlocks();
      return false;
    }
    return CreateBuffer();
  } catch (...) {
    FreeBlocks();
    return false;
  }
}

bool CSoundSlot::LoadPcmFromFile(const CString& path) {
  return IsMp3Name(path) ? DecodeMp3File(path) : LoadWaveFile(path);
}

bool CSoundSlot::DecodeMp3File(const CString& path) {
  std::vector<BYTE> file;
  DWORD length = 0;
  if (!ReadWholeFile(path, file, length) || length == 0) return false;
  size_t start = Id3v2Length(file.data(), length);

  // Room for ten samples per input byte; a stream that gives more makes the array grow, so the decoder
  // never writes past it. Only the left channel is kept, the right one goes to a frame-sized scratch.
  size_t capacity = static_cast<size_t>(length) * 10;
  std::unique_ptr<short[]> left(new short[capacity]);
  short right[kHipFrameSamples * 4];
  size_t total = 0;
  HipStreamInfo info{0, 0};
  bool failed = false;
  {
    std::lock_guard<std::mutex> guard(g_decodeLock);
    std::unique_ptr<HipDecoder, void (*)(HipDecoder*)> decoder(HipDecodeInit(), HipDecodeExit);
    if (!decoder) return false;
    const BYTE* input = file.data() + start;
    size_t inputLength = length - start;
    for (int idle = 0; idle < kDrainCalls;) {
      // Room for one whole frame before every call, however small the file was.
      while (capacity - total < kHipFrameSamples) {
        std::unique_ptr<short[]> grown(new short[capacity * 2]);
        std::memcpy(grown.get(), left.get(), total * sizeof(short));
        left = std::move(grown);
        capacity *= 2;
      }
      int samples = HipDecodeFrame(decoder.get(), input, inputLength, left.get() + total, right, &info);
      input = nullptr;
      inputLength = 0;
      if (samples < 0) {
        failed = true;
        break;
      }
      idle = samples == 0 ? idle + 1 : 0;
      total += static_cast<size_t>(samples);
    }
  }
  file.clear();
  file.shrink_to_fit();
  if (failed || total == 0 || info.sampleRate <= 0 || total * 2 > 0xFFFFFFFFu) return false;

  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, static_cast<DWORD>(info.sampleRate), static_cast<DWORD>(info.sampleRate) * 2,
                      2, 16, 0};
  m_channel.pcmBytes = static_cast<DWORD>(total * 2);
  m_channel.formatBlock = CopyToBlock(&format, sizeof format);
  m_channel.pcmBlock = CopyToBlock(left.get(), m_channel.pcmBytes);
  if (!m_channel.formatBlock || !m_channel.pcmBlock) return false;
  m_channel.format = static_cast<LPWAVEFORMATEX>(GlobalLock(m_channel.formatBlock));
  m_channel.pcm = static_cast<BYTE*>(GlobalLock(m_channel.pcmBlock));
  return true;
}

bool CSoundSlot::LoadWaveFile(const CString& path) {
  CString name = path;
  HMMIO file = mmioOpen(name.GetBuffer(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
  name.ReleaseBuffer();
  if (!file) return false;
  auto fail = [file]() {
    mmioClose(file, 0);
    return false;
  };

  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return fail();
  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return fail();
  // A PCM fmt chunk may end before cbSize; the block is never shorter than a WAVEFORMATEX, so the
  // converted format always fits it.
  if (chunk.cksize < 16) return fail();
  DWORD formatSize = chunk.cksize < sizeof(WAVEFORMATEX) ? sizeof(WAVEFORMATEX) : chunk.cksize;
  m_channel.formatBlock = GlobalAlloc(GHND, formatSize);
  if (!m_channel.formatBlock) return fail();
  m_channel.format = static_cast<LPWAVEFORMATEX>(GlobalLock(m_channel.formatBlock));
  if (mmioRead(file, reinterpret_cast<HPSTR>(m_channel.format), static_cast<LONG>(chunk.cksize)) !=
      static_cast<LONG>(chunk.cksize)) {
    return fail();
  }
  mmioAscend(file, &chunk, 0);
  WAVEFORMATEX& format = *m_channel.format;
  bool pcm = format.wFormatTag == WAVE_FORMAT_PCM;
  if (format.nChannels == 0 || format.nBlockAlign == 0) return fail();
  if (!pcm && (chunk.cksize < sizeof(WAVEFORMATEX) || chunk.cksize - sizeof(WAVEFORMATEX) < format.cbSize)) {
    return fail();   // the format's own bytes are missing
  }

  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || chunk.cksize == 0) return fail();
  DWORD dataSize = chunk.cksize;
  if (pcm) {
    m_channel.pcmBlock = GlobalAlloc(GMEM_MOVEABLE, dataSize);
    if (!m_channel.pcmBlock) return fail();
    m_channel.pcm = static_cast<BYTE*>(GlobalLock(m_channel.pcmBlock));
    if (mmioRead(file, reinterpret_cast<HPSTR>(m_channel.pcm), static_cast<LONG>(dataSize)) !=
        static_cast<LONG>(dataSize)) {
      return fail();
    }
    m_channel.pcmBytes = dataSize;
    mmioClose(file, 0);
    return true;
  }

  WAVEFORMATEX target{WAVE_FORMAT_PCM, format.nChannels, format.nSamplesPerSec,
                      2u * format.nChannels * format.nSamplesPerSec, static_cast<WORD>(2 * format.nChannels), 16, 0};
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, &format, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
      MMSYSERR_NOERROR) {
    return fail();
  }
  DWORD targetSize = 0;
  std::vector<BYTE> source;
  bool converted = acmStreamSize(stream, dataSize, &targetSize, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR &&
                   targetSize > 0;
  if (converted) {
    m_channel.pcmBlock = GlobalAlloc(GHND, targetSize);
    converted = m_channel.pcmBlock != nullptr;
  }
  if (converted) {
    m_channel.pcm = static_cast<BYTE*>(GlobalLock(m_channel.pcmBlock));
    source.assign(dataSize, 0);
    converted = mmioRead(file, reinterpret_cast<HPSTR>(source.data()), static_cast<LONG>(dataSize)) ==
                static_cast<LONG>(dataSize);
  }
  if (converted) {
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = source.data();
    header.cbSrcLength = dataSize;
    header.pbDst = m_channel.pcm;
    header.cbDstLength = targetSize;
    converted = acmStreamPrepareHeader(stream, &header, 0) == MMSYSERR_NOERROR;
    if (converted) {
      // Whatever the conversion leaves unfilled stays silent: the block was zeroed.
      converted = acmStreamConvert(stream, &header, 0) == MMSYSERR_NOERROR;
      acmStreamUnprepareHeader(stream, &header, 0);
    }
  }
  acmStreamClose(stream, 0);
  if (!converted) return fail();
  std::memcpy(m_channel.format, &target, sizeof target);
  m_channel.pcmBytes = targetSize;
  mmioClose(file, 0);
  return true;
}

bool CSoundSlot::CreateBuffer() {
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = kBufferFlags;
  description.dwBufferBytes = m_channel.pcmBytes;
  description.lpwfxFormat = m_channel.format;
  IDirectSound* device = Device();
  if (!device || FAILED(device->CreateSoundBuffer(&description, &m_channel.buffer, nullptr))) {
    m_channel.buffer = nullptr;
    return false;
  }
  LPVOID region = nullptr;
  DWORD granted = 0;
  LPVOID second = nullptr;
  DWORD secondBytes = 0;
  if (FAILED(m_channel.buffer->Lock(0, m_channel.pcmBytes, &region, &granted, &second, &secondBytes, 0))) {
    return false;
  }
  m_channel.pcmBytes = granted;
  std::memcpy(region, m_channel.pcm, granted);
  return SUCCEEDED(m_channel.buffer->Unlock(region, granted, nullptr, 0));
}

void CSoundSlot::FreeBlocks() {
  if (m_channel.pcmBlock) {
    GlobalUnlock(m_channel.pcmBlock);
    GlobalFree(m_channel.pcmBlock);
  }
  if (m_channel.formatBlock) {
    GlobalUnlock(m_channel.formatBlock);
    GlobalFree(m_channel.formatBlock);
  }
  m_channel.pcm = nullptr;
  m_channel.pcmBlock = nullptr;
  m_channel.format = nullptr;
  m_channel.formatBlock = nullptr;
  m_channel.pcmBytes = 0;
}

bool CSoundSlot::Play(int mode) {
  if (!Device() || !m_channel.buffer) return false;
  m_nMode = mode;
  m_channel.loop = (mode != 0 && mode != 1) ? 1 : 0;
  m_channel.buffer->SetCurrentPosition(0);
  return SUCCEEDED(m_channel.buffer->Play(0, 0, m_channel.loop ? DSBPLAY_LOOPING : 0));
}

bool CSoundSlot::Stop() {
  if (!Device() || !m_channel.buffer) return false;
  if (FAILED(m_channel.buffer->Stop())) return false;
  m_channel.buffer->SetCurrentPosition(0);
  return true;
}

bool CSoundSlot::Pause() {
  if (!Device() || !m_channel.buffer) return false;
  return SUCCEEDED(m_channel.buffer->Stop());
}

bool CSoundSlot::Resume() {
  if (!Device() || !m_channel.buffer) return false;
  return SUCCEEDED(m_channel.buffer->Play(0, 0, m_channel.loop ? DSBPLAY_LOOPING : 0));
}

bool CSoundSlot::WaitUntilDone(const std::atomic<int32_t>* flag) {
  if (!Device() || !m_channel.buffer) return false;
  while (flag && flag->load(std::memory_order_acquire) != 0) {
    DWORD status = 0;
    if (FAILED(m_channel.buffer->GetStatus(&status))) return false;
    if (!(status & DSBSTATUS_PLAYING)) break;
    Sleep(10);
  }
  Stop();
  return true;
}

bool CSoundSlot::ReleaseSound() {
  // Our buffers stay valid after the device is closed, so a slot released late still frees what it
  // holds instead of keeping it for the rest of the run; it reports that there was no device. The PCM
  // of a load whose buffer could not be made is freed here too.
  bool open = Device() != nullptr;
  bool loaded = m_channel.buffer != nullptr;
  if (loaded) {
    if (open) Stop();
    m_channel.buffer->Release();
  }
  FreeBlocks();
  m_channel = CSoundChannel{};
  return open && loaded;
}

void PlaySoundFile(CSoundSlot& slot, LPCSTR name, int wait) {
  slot.LoadSoundFile(name);
  slot.Play(1);
  if (wait) {
    std::atomic<int32_t> going{1};
    slot.WaitUntilDone(&going);
    slot.ReleaseSound();
  }
}

void FinishSound(CSoundSlot& slot) {
  std::atomic<int32_t> going{1};
  FinishSound(slot, &going);
}

void FinishSound(CSoundSlot& slot, const std::atomic<int32_t>* flag) {
  slot.WaitUntilDone(flag);
  slot.ReleaseSound();
}

void StopAndRelease(CSoundSlot& slot) {
  slot.Stop();
  slot.ReleaseSound();
}
