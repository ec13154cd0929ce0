// Conversion of the common non-PCM WAVE encodings to 16-bit PCM, block by block.
#include "platform/sound/msacm.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// Converts whole blocks of IMA ADPCM, mu-law, A-law or floating-point sound to 16-bit PCM with the
// same channel count and sample rate. Opening a stream validates both formats and allocates this
// description, whose address becomes the handle; sizing and conversion read it but don't change
// it, and closing frees it. A header must be marked prepared before conversion accepts it. No
// decoder state survives between calls, since each ADPCM block carries its own starting state.
struct AcmStream {
  WORD tag;
  WORD channels;
  WORD bits;
  DWORD sourceBlock;       // bytes of one source block
  DWORD samplesPerBlock;   // samples per channel in one source block
};

AcmStream* StreamOf(HACMSTREAM handle) { return reinterpret_cast<AcmStream*>(handle); }

// IMA ADPCM tables: the quantiser step sizes and the step index changes per code.
const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Running state of one channel. The index must stay within 0 to 88, because the next code uses it
// to look up the step table unchecked.
struct ImaChannel {
  int predictor;
  int index;
  // Rebuilds the difference from shifted fractions of the step, with bit 3 as the sign. From
  // predictor 0 and index 0 (step 7), code 7 adds 0 + 7 + 3 + 1 = 11 and moves the index to 8, so
  // the next step is 16.
  int16_t Decode(int code) {
    int step = kImaSteps[index];
    int difference = step >> 3;
    if (code & 4) difference += step;
    if (code & 2) difference += step >> 1;
    if (code & 1) difference += step >> 2;
    predictor = Clamp(code & 8 ? predictor - difference : predictor + difference, -32768, 32767);
    index = Clamp(index + kImaIndexChange[code & 7], 0, 88);
    return static_cast<int16_t>(predictor);
  }
};

// One IMA ADPCM block: per channel a 4-byte header (first sample, step index), then groups of 4 bytes
// (8 codes, low nibble first) for each channel in turn.
void DecodeImaBlock(const BYTE* block, const AcmStream& s, int16_t* out) {
  const int channels = s.channels;
  // Eight entries suffice because Describe refuses more than eight channels.
  ImaChannel state[8];
  for (int c = 0; c < channels; ++c) {
    const BYTE* header = block + 4 * c;
    // The cast restores the sign: bytes FF FF give -1, not 65535.
    state[c].predictor = static_cast<int16_t>(header[0] | header[1] << 8);
    state[c].index = Clamp(header[2], 0, 88);
    // The header's sample is itself output, which is why a block holds one sample more than its
    // codes.
    out[c] = static_cast<int16_t>(state[c].predictor);
  }
  const BYTE* data = block + 4 * channels;
  DWORD groups = (s.samplesPerBlock - 1) / 8;
  for (DWORD g = 0; g < groups; ++g) {
    for (int c = 0; c < channels; ++c) {
      const BYTE* codes = data + (g * channels + c) * 4;
      for (int i = 0; i < 8; ++i) {
        int code = i & 1 ? codes[i / 2] >> 4 : codes[i / 2] & 0x0F;
        // The leading 1 skips the header's sample. In stereo, the first code of the second group
        // for channel 1 goes to (1 + 8) * 2 + 1 = 19.
        out[(1 + g * 8 + i) * channels + c] = state[c].Decode(code);
      }
    }
  }
}

// The byte is stored inverted. The bias 0x84 is added before the shift and removed after it, so
// 0xFF gives 0 and 0x00 gives 132 - 32256 = -32124.
int16_t MuLawToLinear(BYTE value) {
  int u = ~value & 0xFF;
  int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return static_cast<int16_t>(u & 0x80 ? 0x84 - magnitude : magnitude - 0x84);
}

// Here a set sign bit means positive, the reverse of mu-law. Segment 0 is linear and has no exact
// zero: 0xD5 gives 8 and 0x55 gives -8.
int16_t ALawToLinear(BYTE value) {
  int a = value ^ 0x55;
  int segment = (a & 0x70) >> 4;
  int magnitude = (a & 0x0F) << 4;
  if (segment == 0) magnitude += 8;
  else magnitude = (magnitude + 0x108) << (segment - 1);
  return static_cast<int16_t>(a & 0x80 ? magnitude : -magnitude);
}

int16_t FloatToLinear(double value) {
  if (!(value == value)) return 0;   // NaN
  // Rounds to nearest, then clamps before the cast, since 1.0 scales to 32768, one above the
  // 16-bit maximum. Infinities are clamped too.
  double scaled = std::floor(value * 32768.0 + 0.5);
  return static_cast<int16_t>(scaled < -32768.0 ? -32768 : scaled > 32767.0 ? 32767 : scaled);
}

// The stream for a supported source format, or false.
bool Describe(const WAVEFORMATEX& f, AcmStream& s) {
  // A zero block size must be refused here because sizing and conversion divide by it.
  if (f.nChannels < 1 || f.nChannels > 8 || f.nSamplesPerSec == 0 || f.nBlockAlign == 0) return false;
  // One sample per block suits the float, A-law and mu-law formats; only IMA ADPCM replaces it
  // below.
  s = AcmStream{f.wFormatTag, f.nChannels, f.wBitsPerSample, f.nBlockAlign, 1};
  switch (f.wFormatTag) {
    case WAVE_FORMAT_IEEE_FLOAT:
      return (f.wBitsPerSample == 32 || f.wBitsPerSample == 64) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
      return f.wBitsPerSample == 8 && f.nBlockAlign == f.nChannels;
    case WAVE_FORMAT_IMA_ADPCM: {
      // The cbSize test must precede the cast below, as it shows that the extra field
      // wSamplesPerBlock is present.
      if (f.wBitsPerSample != 4 || f.cbSize < 2) return false;
      DWORD headers = 4u * f.nChannels;
      // Requires at least one complete group of codes for each channel, so the decoder's division
      // by 8 leaves no remainder.
      if (f.nBlockAlign <= headers || (f.nBlockAlign - headers) % headers != 0) return false;
      WORD samples = reinterpret_cast<const IMAADPCMWAVEFORMAT&>(f).wSamplesPerBlock;
      // A mono block of 256 bytes must declare (256 - 4) * 8 / 4 + 1 = 505 samples.
      if (samples != (f.nBlockAlign - headers) * 8 / headers + 1) return false;
      s.samplesPerBlock = samples;
      return true;
    }
    default:
      return false;
  }
}

// Bytes of PCM from one source block: 505 samples in stereo take 2020.
DWORD DestinationBlock(const AcmStream& s) { return s.samplesPerBlock * 2u * s.channels; }

}  // namespace

MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR, DWORD flags) {
  if (stream) *stream = nullptr;
  if (!source || !destination || driver || filter || callback) return MMSYSERR_INVALPARAM;
  if (flags & ~static_cast<DWORD>(ACM_STREAMOPENF_NONREALTIME | ACM_STREAMOPENF_QUERY)) return MMSYSERR_INVALFLAG;
  AcmStream s;
  const WAVEFORMATEX& d = *destination;
  if (!Describe(*source, s) || d.wFormatTag != WAVE_FORMAT_PCM || d.wBitsPerSample != 16 ||
      d.nChannels != source->nChannels || d.nSamplesPerSec != source->nSamplesPerSec ||
      d.nBlockAlign != 2 * d.nChannels) {
    return ACMERR_NOTPOSSIBLE;
  }
  // A query stops before allocating, so it may pass a null stream pointer.
  if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
  if (!stream) return MMSYSERR_INVALPARAM;
  AcmStream* created = new (std::nothrow) AcmStream(s);
  if (!created) return MMSYSERR_NOMEM;
  *stream = reinterpret_cast<HACMSTREAM>(created);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM handle, DWORD input, LPDWORD output, DWORD flags) {
  AcmStream* s = StreamOf(handle);
  if (!s || !output) return MMSYSERR_INVALPARAM;
  if (flags != ACM_STREAMSIZEF_SOURCE) return MMSYSERR_NOTSUPPORTED;
  // Partial blocks don't count: 1000 bytes in 256-byte mono ADPCM blocks make 3 blocks, or 3030
  // bytes. The product is 64-bit so that the next test can catch a result too large for a DWORD.
  unsigned long long bytes = static_cast<unsigned long long>(input / s->sourceBlock) * DestinationBlock(*s);
  if (bytes > 0xFFFFFFFFull) return MMSYSERR_INVALPARAM;
  *output = static_cast<DWORD>(bytes);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD) {
  if (!StreamOf(handle) || !header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  // A null buffer is accepted only with zero length. Conversion relies on this check and doesn't
  // repeat it.
  if ((header->cbSrcLength && !header->pbSrc) || (header->cbDstLength && !header->pbDst)) return MMSYSERR_INVALPARAM;
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD) {
  AcmStream* s = StreamOf(handle);
  if (!s || !header || header->cbStruct < sizeof(ACMSTREAMHEADER)) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  DWORD blocks = header->cbSrcLength / s->sourceBlock;
  DWORD room = header->cbDstLength / DestinationBlock(*s);
  // The smaller buffer sets the limit, so only complete blocks are read and written.
  if (room < blocks) blocks = room;
  const BYTE* in = header->pbSrc;
  int16_t* out = reinterpret_cast<int16_t*>(header->pbDst);
  DWORD values = blocks * s->samplesPerBlock * s->channels;   // for the sample-per-block encodings
  switch (s->tag) {
    case WAVE_FORMAT_IMA_ADPCM:
      for (DWORD b = 0; b < blocks; ++b) {
        DecodeImaBlock(in + b * s->sourceBlock, *s, out + b * s->samplesPerBlock * s->channels);
      }
      break;
    case WAVE_FORMAT_MULAW:
      for (DWORD i = 0; i < values; ++i) out[i] = MuLawToLinear(in[i]);
      break;
    case WAVE_FORMAT_ALAW:
      for (DWORD i = 0; i < values; ++i) out[i] = ALawToLinear(in[i]);
      break;
    case WAVE_FORMAT_IEEE_FLOAT:
      for (DWORD i = 0; i < values; ++i) {
        if (s->bits == 32) {
          float v;
          // Copying avoids a misaligned read, as the source is only a byte pointer.
          std::memcpy(&v, in + i * 4, 4);
          out[i] = FloatToLinear(v);
        } else {
          double v;
          std::memcpy(&v, in + i * 8, 8);
          out[i] = FloatToLinear(v);
        }
      }
      break;
  }
  // Callers must use these counts to find any unconverted tail; success is returned even when no
  // block fitted.
  header->cbSrcLengthUsed = blocks * s->sourceBlock;
  header->cbDstLengthUsed = blocks * DestinationBlock(*s);
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD) {
  if (!StreamOf(handle) || !header) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  // Only the prepared mark is cleared; the done mark and the caller's buffers stay as they are.
  header->fdwStatus &= ~static_cast<DWORD>(ACMSTREAMHEADER_STATUSF_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM handle, DWORD) {
  AcmStream* s = StreamOf(handle);
  if (!s) return MMSYSERR_INVALHANDLE;
  delete s;
  return MMSYSERR_NOERROR;
}
