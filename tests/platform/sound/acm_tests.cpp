// ACM stream conversion: which formats open, the predicted sizes and the decoded values.
#include "platform/sound/msacm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Opens ACM streams from compressed and float formats to 16-bit PCM and checks which pairs are
// accepted, what size is predicted and which samples come out. Small builders make the formats,
// all at 8000 Hz, and the tests hand them to acmStreamOpen. The value tests go through Convert,
// which takes one stream through open, size, prepare, convert, unprepare and close. Each test
// opens and closes its own streams, so no state passes between them.
struct ImaFormat {
  IMAADPCMWAVEFORMAT f;
};

WAVEFORMATEX Format(WORD tag, WORD channels, WORD bits, WORD align, WORD extra = 0) {
  return WAVEFORMATEX{tag, channels, 8000, 8000u * align, align, bits, extra};
}

WAVEFORMATEX Target(WORD channels) { return Format(WAVE_FORMAT_PCM, channels, 16, static_cast<WORD>(2 * channels)); }

// Each channel spends 4 bytes of a block on a header that carries one sample, and the rest gives
// two samples a byte: 256 bytes mono make (256 - 4) * 2 + 1 = 505, and 512 bytes stereo make the
// same 505 per channel.
IMAADPCMWAVEFORMAT Ima(WORD channels, WORD align, WORD samples) {
  return IMAADPCMWAVEFORMAT{Format(WAVE_FORMAT_IMA_ADPCM, channels, 4, align, 2), samples};
}

TEST(AcmStream, OpensOnlyTheKnownConversions) {
  IMAADPCMWAVEFORMAT imaMono = Ima(1, 256, 505);
  IMAADPCMWAVEFORMAT imaStereo = Ima(2, 512, 505);
  IMAADPCMWAVEFORMAT imaWrongSamples = Ima(1, 256, 500);
  IMAADPCMWAVEFORMAT imaNoExtra = Ima(1, 256, 505);
  // The sample count stays right, so only the missing extra size can cause the refusal.
  imaNoExtra.wfx.cbSize = 0;
  const struct {
    const char* name;
    // A pointer, because the sample count lies behind the WAVEFORMATEX in the larger structure and
    // a copy of the plain part would lose it.
    WAVEFORMATEX* source;
    WAVEFORMATEX target;
    MMRESULT expected;
  } cases[] = {
      {"IMA ADPCM mono", &imaMono.wfx, Target(1), MMSYSERR_NOERROR},
      {"IMA ADPCM stereo", &imaStereo.wfx, Target(2), MMSYSERR_NOERROR},
      {"IMA ADPCM with a wrong sample count", &imaWrongSamples.wfx, Target(1), ACMERR_NOTPOSSIBLE},
      {"IMA ADPCM without its extra bytes", &imaNoExtra.wfx, Target(1), ACMERR_NOTPOSSIBLE},
      {"IMA ADPCM to another channel count", &imaMono.wfx, Target(2), ACMERR_NOTPOSSIBLE},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    HACMSTREAM stream = nullptr;
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, c.source, &c.target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
              c.expected);
    EXPECT_EQ(stream != nullptr, c.expected == MMSYSERR_NOERROR);
    if (stream) acmStreamClose(stream, 0);
  }

  const struct {
    const char* name;
    WAVEFORMATEX source;
    WAVEFORMATEX target;
    MMRESULT expected;
  } plain[] = {
      {"mu-law", Format(WAVE_FORMAT_MULAW, 1, 8, 1), Target(1), MMSYSERR_NOERROR},
      {"A-law stereo", Format(WAVE_FORMAT_ALAW, 2, 8, 2), Target(2), MMSYSERR_NOERROR},
      {"float", Format(WAVE_FORMAT_IEEE_FLOAT, 2, 32, 8), Target(2), MMSYSERR_NOERROR},
      {"double", Format(WAVE_FORMAT_IEEE_FLOAT, 1, 64, 8), Target(1), MMSYSERR_NOERROR},
      {"PCM to PCM", Format(WAVE_FORMAT_PCM, 1, 8, 1), Target(1), ACMERR_NOTPOSSIBLE},
      {"GSM 6.10", Format(0x31, 1, 0, 65), Target(1), ACMERR_NOTPOSSIBLE},
      {"16-bit mu-law", Format(WAVE_FORMAT_MULAW, 1, 16, 2), Target(1), ACMERR_NOTPOSSIBLE},
      {"no channels", Format(WAVE_FORMAT_MULAW, 0, 8, 1), Target(0), ACMERR_NOTPOSSIBLE},
      {"to 8-bit", Format(WAVE_FORMAT_MULAW, 1, 8, 1), Format(WAVE_FORMAT_PCM, 1, 8, 1), ACMERR_NOTPOSSIBLE},
  };
  for (auto c : plain) {
    SCOPED_TRACE(c.name);
    HACMSTREAM stream = nullptr;
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &c.source, &c.target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
              c.expected);
    if (stream) acmStreamClose(stream, 0);
  }
}

TEST(AcmStream, SizesCountWholeBlocks) {
  IMAADPCMWAVEFORMAT ima = Ima(2, 512, 505);
  WAVEFORMATEX target = Target(2);
  HACMSTREAM stream = nullptr;
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &ima.wfx, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME), 0u);
  DWORD size = 0;
  // 1636 bytes hold three blocks of 512, and the 100 left over add nothing. A block gives 505
  // samples for two channels of 2 bytes, so 3 * 505 * 4 = 6060.
  ASSERT_EQ(acmStreamSize(stream, 512 * 3 + 100, &size, ACM_STREAMSIZEF_SOURCE), 0u);
  EXPECT_EQ(size, 3u * 505 * 4);
  // Less than one block is no error: the call succeeds and predicts zero bytes.
  ASSERT_EQ(acmStreamSize(stream, 511, &size, ACM_STREAMSIZEF_SOURCE), 0u);
  EXPECT_EQ(size, 0u);
  acmStreamClose(stream, 0);
}

// Decodes source bytes in the given format with one prepared header.
std::vector<int16_t> Convert(WAVEFORMATEX* format, std::vector<uint8_t> source, DWORD* used = nullptr,
                             DWORD room = 0) {
  WAVEFORMATEX target = Target(format->nChannels);
  HACMSTREAM stream = nullptr;
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, format, &target, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME), 0u);
  // ASSERT macros need a void function, so a failed open is only recorded above and this return
  // keeps the null stream from the calls below.
  if (!stream) return {};
  DWORD size = 0;
  acmStreamSize(stream, static_cast<DWORD>(source.size()), &size, ACM_STREAMSIZEF_SOURCE);
  if (room) size = room;
  // One sample more than cbDstLength admits, filled with a marker that an overrun would change.
  std::vector<int16_t> out(size / 2 + 1, 0x5555);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = source.data();
  header.cbSrcLength = static_cast<DWORD>(source.size());
  header.pbDst = reinterpret_cast<LPBYTE>(out.data());
  header.cbDstLength = size;
  // An unprepared header is refused, and that early try must not spoil it for the real conversion.
  EXPECT_EQ(acmStreamConvert(stream, &header, 0), static_cast<MMRESULT>(ACMERR_UNPREPARED));
  EXPECT_EQ(acmStreamPrepareHeader(stream, &header, 0), 0u);
  EXPECT_EQ(acmStreamConvert(stream, &header, 0), 0u);
  EXPECT_TRUE(header.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), 0u);
  acmStreamClose(stream, 0);
  if (used) *used = header.cbSrcLengthUsed;
  EXPECT_EQ(out.back(), 0x5555);   // nothing past the destination
  out.resize(header.cbDstLengthUsed / 2);
  return out;
}

TEST(AcmStream, CompandedAndFloatValues) {
  WAVEFORMATEX mulaw = Format(WAVE_FORMAT_MULAW, 1, 8, 1);
  // Mu-law has two zeros, 0xFF and 0x7F. 0xF0 inverts to 0x0F, segment 0 with mantissa 15: 15 * 8
  // + 132 - 132 = 120.
  EXPECT_EQ(Convert(&mulaw, {0xFF, 0x7F, 0x80, 0x00, 0xF0, 0x70}),
            (std::vector<int16_t>{0, 0, 32124, -32124, 120, -120}));
  WAVEFORMATEX alaw = Format(WAVE_FORMAT_ALAW, 1, 8, 1);
  // A-law has no zero: 0xD5 XOR 0x55 leaves just the positive sign bit, which decodes to 8.
  EXPECT_EQ(Convert(&alaw, {0xD5, 0x55, 0xAA, 0x2A}), (std::vector<int16_t>{8, -8, 32256, -32256}));

  WAVEFORMATEX single = Format(WAVE_FORMAT_IEEE_FLOAT, 1, 32, 4);
  const float values[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f};
  std::vector<uint8_t> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  // The scale is 32768, so 0.5 gives 16384. 1.0 would give 32768 and is held at 32767; larger
  // values clamp too instead of wrapping.
  EXPECT_EQ(Convert(&single, bytes), (std::vector<int16_t>{0, 16384, -16384, 32767, -32768, 32767, -32768}));
}

TEST(AcmStream, ImaAdpcmBlocks) {
  // A mono block of 12 bytes: first sample 1000, step index 0, then 16 codes.
  IMAADPCMWAVEFORMAT ima = Ima(1, 12, 17);
  // Code 7 fills samples 1 to 8, code 0 samples 9 to 12 and code 8 samples 13 to 16. Both halves
  // of each byte are equal, so their order plays no part.
  std::vector<uint8_t> block = {0xE8, 0x03, 0, 0, 0x77, 0x77, 0x77, 0x77, 0x00, 0x00, 0x88, 0x88};
  std::vector<int16_t> out = Convert(&ima.wfx, block);
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(out[0], 1000);
  // Code 7 at step 7: +7/8 +7 +3 +1 = 11 -> 1011, index 8 (step 16): 16/8+16+8+4 = 30 -> 1041 ...
  EXPECT_EQ(out[1], 1011);
  EXPECT_EQ(out[2], 1041);
  for (int i = 2; i <= 8; ++i) EXPECT_GT(out[i], out[i - 1]) << i;   // code 7 only rises
  for (int i = 13; i <= 16; ++i) EXPECT_LT(out[i], out[i - 1]) << i;  // code 8 only falls

  // Into room for one block of two, only the first is converted and reported.
  std::vector<uint8_t> two = block;
  two.insert(two.end(), block.begin(), block.end());
  DWORD used = 0;
  // Of these 44 bytes the first block takes 34, and the 10 left cannot hold the second.
  std::vector<int16_t> partial = Convert(&ima.wfx, two, &used, 17 * 2 + 10);
  EXPECT_EQ(used, 12u);
  EXPECT_EQ(partial, out);
}

}  // namespace
