// DirectSound over OpenAL Soft.
#include "platform/sound/dsound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The process's one OpenAL device and context, open while a device object or a buffer holds it.
class AlDevice {
 public:
  // Takes ownership of both handles. OpenAlDevice builds this only once the context is current.
  AlDevice(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}
  // The order matters: a context must not be current when it is destroyed, and a device cannot be
  // closed while it still has contexts.
  ~AlDevice() {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
  }

 private:
  ALCdevice* m_device;
  ALCcontext* m_context;
};

// Held across the whole opening and closing of the device, not just the pointer access, so a new
// open waits until a close under way has finished.
std::mutex g_deviceLock;
// Weak, so this global does not keep the device open by itself; once the last owner lets go, the
// next OpenAlDevice opens it afresh.
std::weak_ptr<AlDevice> g_device;   // guarded by g_deviceLock
bool g_hasFocus = true;             // guarded by g_deviceLock

// The caller holds g_deviceLock and a context must be current. Listener gain scales the whole mix,
// so sources keep advancing while muted and no per-buffer state has to be restored.
void ApplyFocus() { alListenerf(AL_GAIN, g_hasFocus ? 1.0f : 0.0f); }

std::shared_ptr<AlDevice> OpenAlDevice() {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  if (std::shared_ptr<AlDevice> open = g_device.lock()) return open;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  // Either step may fail; the context, if there is one, goes before the device.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto open = std::make_shared<AlDevice>(device, context);
  g_device = open;
  // A new context starts at full gain, so a focus loss recorded earlier has to be applied here.
  ApplyFocus();
  return open;
}

// The last reference may close the device; it must not race with an open or a focus change.
void ReleaseAlDevice(std::shared_ptr<AlDevice>& device) {
  // AlDevice's destructor runs inside this lock when the reference is the last one. The reset
  // leaves the caller's pointer null, so its own later destruction does nothing.
  std::lock_guard<std::mutex> guard(g_deviceLock);
  device.reset();
}

// Relies on IsPlayableFormat having passed: whatever is not mono counts as stereo, and whatever is
// not 8 bits counts as 16.
ALenum AlFormat(const WAVEFORMATEX& format) {
  if (format.nChannels == 1) return format.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return format.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

bool IsPlayableFormat(const WAVEFORMATEX& f) {
  // The block size must agree with the other fields, since positions and upload sizes are rounded
  // by it: 16-bit stereo needs 2 * 16 / 8 = 4.
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

class SoundBuffer final : public IDirectSoundBuffer {
 public:
  // Fills the data with silence, which is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit
  // ones. No AL object exists until Create.
  SoundBuffer(std::shared_ptr<AlDevice> device, const WAVEFORMATEX& format, DWORD bytes)
      : m_device(std::move(device)), m_data(bytes, format.wBitsPerSample == 8 ? 0x80 : 0),
        m_format(AlFormat(format)), m_rate(static_cast<ALsizei>(format.nSamplesPerSec)),
        m_blockAlign(format.nBlockAlign) {}

  // Makes the AL objects and hands over the initial silence; false when OpenAL refuses.
  bool Create() {
    // Clears any error left by earlier calls, so that the checks below speak only for this buffer.
    alGetError();
    alGenBuffers(1, &m_buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
      m_source = 0;
      return false;
    }
    return Upload();
  }

  // Also cleans up after a failed Create, where a zero name means nothing to delete. The source
  // goes first because OpenAL refuses to delete a buffer still attached to one, and the device
  // reference goes last because the AL calls need its context.
  ~SoundBuffer() {
    if (m_source) {
      alSourceStop(m_source);
      alDeleteSources(1, &m_source);
    }
    if (m_buffer) alDeleteBuffers(1, &m_buffer);
    ReleaseAlDevice(m_device);
  }

  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // The decremented value is kept in a local because the member is gone after the delete. As the
    // count is atomic, just one caller sees it reach zero.
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    ALint state = AL_STOPPED;
    ALint looping = AL_FALSE;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_LOOPING, &looping);
    *status = state == AL_PLAYING ? (DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
  }

  HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
    ALint offset = 0;
    alGetSourcei(m_source, AL_BYTE_OFFSET, &offset);
    // The remainder keeps the result inside the buffer; Size() is not zero because
    // CreateSoundBuffer enforces DSBSIZE_MIN. Both cursors get this same value.
    DWORD position = offset < 0 ? 0 : static_cast<DWORD>(offset) % Size();
    if (play) *play = position;
    if (write) *write = position;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second, LPDWORD secondBytes,
               DWORD flags) override {
    if (!first || !firstBytes) return DSERR_INVALIDPARAM;
    // Replaces the caller's offset with the current position.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    // Changes only the length: with a nonzero offset the region still wraps.
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = Size();
    if (offset >= Size() || bytes == 0 || bytes > Size()) return DSERR_INVALIDPARAM;
    // A region that runs past the end wraps round to the start, as in a ring.
    DWORD tail = Size() - offset;
    *first = m_data.data() + offset;
    *firstBytes = bytes < tail ? bytes : tail;
    // With 1000 bytes, a lock of 300 at offset 900 gives 100 bytes there and 200 at the start.
    if (second) *second = bytes > tail ? m_data.data() : nullptr;
    if (secondBytes) *secondBytes = bytes > tail ? bytes - tail : 0;
    return DS_OK;
  }

  HRESULT Unlock(LPVOID first, DWORD, LPVOID, DWORD) override {
    if (!first) return DSERR_INVALIDPARAM;
    // The pointers and byte counts are not used to narrow the copy: all of m_data is uploaded
    // again.
    return Upload() ? DS_OK : DSERR_GENERIC;
  }

  HRESULT Play(DWORD reserved, DWORD, DWORD flags) override {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    alGetError();
    alSourcei(m_source, AL_LOOPING, (flags & DSBPLAY_LOOPING) ? AL_TRUE : AL_FALSE);
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // alSourcePlay on a playing source would restart it from the beginning, so it is skipped then;
    // a paused source resumes where it was.
    if (state != AL_PLAYING) alSourcePlay(m_source);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
  }

  // Rounds down to a whole sample frame: with 4-byte frames, position 10 becomes 8.
  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= Size()) return DSERR_INVALIDPARAM;
    alGetError();
    // OpenAL keeps an offset given to a stopped source for its next play.
    alSourcei(m_source, AL_BYTE_OFFSET, static_cast<ALint>(position - position % m_blockAlign));
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
  }

  HRESULT Stop() override {
    alGetError();
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // Pausing keeps the offset for the next Play, whereas alSourceStop would lose it.
    if (state == AL_PLAYING) alSourcePause(m_source);
    return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
  }

 private:
  DWORD Size() const { return static_cast<DWORD>(m_data.size()); }

  // OpenAL takes whole sample frames, and a buffer's data only while no source holds it.
  bool Upload() {
    // Drops a partial frame at the end: 1001 bytes with 4-byte frames upload as 1000.
    ALsizei bytes = static_cast<ALsizei>(Size() - Size() % m_blockAlign);
    alGetError();
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alBufferData(m_buffer, m_format, m_data.data(), bytes, m_rate);
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer));
    return alGetError() == AL_NO_ERROR;
  }

  std::shared_ptr<AlDevice> m_device;
  // The memory Lock points into. It is never resized after construction, so those pointers stay
  // valid as long as the object lives.
  std::vector<BYTE> m_data;
  ALenum m_format;
  ALsizei m_rate;
  DWORD m_blockAlign;
  ALuint m_buffer = 0;
  ALuint m_source = 0;
  // Starts at one, the reference handed to the creator.
  std::atomic<ULONG> m_references{1};
};

class DirectSound final : public IDirectSound {
 public:
  explicit DirectSound(std::shared_ptr<AlDevice> device) : m_device(std::move(device)) {}
  ~DirectSound() { ReleaseAlDevice(m_device); }

  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

  // Clears the result before the other checks, so a failure leaves null in it. Flags other than
  // the two refused below are accepted without effect.
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!description || description->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    if (description->dwFlags & (DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D)) return DSERR_UNSUPPORTED;
    const DSBUFFERDESC& d = *description;
    // The upper limit also keeps the size within the signed ALsizei that Upload passes on.
    if (!d.lpwfxFormat || d.dwBufferBytes < DSBSIZE_MIN || d.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if (!IsPlayableFormat(*d.lpwfxFormat)) return DSERR_BADFORMAT;
    try {
      auto created = std::make_unique<SoundBuffer>(m_device, *d.lpwfxFormat, d.dwBufferBytes);
      // On failure the unique_ptr destroys the half-made buffer; ownership passes to the caller
      // only through release().
      if (!created->Create()) return DSERR_GENERIC;
      *buffer = created.release();
      return DS_OK;
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    // Only the range is checked; the level is not stored.
    return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
  }

 private:
  std::shared_ptr<AlDevice> m_device;
  std::atomic<ULONG> m_references{1};
};

}  // namespace

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* sound, LPUNKNOWN outer) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;   // only the default device exists
  try {
    std::shared_ptr<AlDevice> open = OpenAlDevice();
    if (!open) return DSERR_NODRIVER;
    *sound = new DirectSound(open);
    // The new object holds its own reference; this local one is given up under the lock.
    ReleaseAlDevice(open);
    return DS_OK;
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
}

void SetSoundFocus(bool hasFocus) {
  std::lock_guard<std::mutex> guard(g_deviceLock);
  // Stored even with no device open, for OpenAlDevice to apply later.
  g_hasFocus = hasFocus;
  // The lock keeps the device from being closed between this test and the gain call.
  if (!g_device.expired()) ApplyFocus();
}
