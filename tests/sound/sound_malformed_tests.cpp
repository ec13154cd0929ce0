// Damaged WAVE and MP3 files beyond the common ones: each either fails to load, leaving the slot
// silent, or loads as the rule for its kind says.
#include "sound/sound.h"

#include "tests/sound/sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Builds damaged or unusual sound files byte by byte, or from freshly encoded MP3s, writes them to
// a temporary folder and loads them into a CSoundSlot. Refused files must leave the slot without a
// buffer; accepted ones are judged by their decoded 16-bit samples, often against a reference file
// loaded the same way. The fixture keeps the sound device open around each test, because loading a
// slot needs it.
class SoundMalformedTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenSoundDevice(nullptr)); }
  void TearDown() override { CloseSoundDevice(); }

  bool Load(CSoundSlot& slot, const std::string& name, const std::vector<uint8_t>& bytes) {
    m_folder.Write(name, bytes);
    return slot.LoadSoundPath(m_folder.Name(name));
  }
  // Makes a tone with sox and encodes it with lame; name is the MP3's, and the intermediate file
  // adds ".wav" to it. Failures use EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  std::vector<uint8_t> Encode(const std::string& name, int rate, const std::string& options) {
    std::filesystem::path wav = m_folder.Path(name + ".wav"), mp3 = m_folder.Path(name);
    EXPECT_TRUE(RunTool("sox -n -r " + std::to_string(rate) + " -c 1 -b 16 " + Quoted(wav) + " synth 0.5 sine 440"));
    EXPECT_TRUE(RunTool("lame --quiet " + options + " " + Quoted(wav) + " " + Quoted(mp3)));
    return m_folder.Read(name);
  }

  TempFolder m_folder;
};

// One IMA ADPCM block of 65 samples for one channel: first sample 0, the given step index, then codes.
std::vector<uint8_t> ImaWave(int stepIndex) {
  // The four header bytes are the first sample (two bytes), the step index and a reserved zero.
  // With 32 bytes of codes that makes the block align of 36, and two codes a byte plus the first
  // sample give 65 samples.
  std::vector<uint8_t> block{0, 0, static_cast<uint8_t>(stepIndex), 0};
  // The bytes cycle through 0x17, 0x39, 0x5B, 0x7D and 0x9F, so the codes vary and none is zero.
  for (int i = 0; i < 32; ++i) block.push_back(static_cast<uint8_t>(0x17 + 0x22 * (i % 5)));
  // The extra bytes are cbSize 2 and then 65 samples a block, low byte first.
  return Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 36, 4, {2, 0, 65, 0})}, {"data", block}});
}

std::vector<int16_t> Samples(const CSoundSlot& slot) { return PcmSamples(slot.Channel().pcm, slot.Channel().pcmBytes); }

TEST_F(SoundMalformedTest, DamagedWaveFilesFail) {
  const std::vector<uint8_t> pcmFmt = Fmt(WAVE_FORMAT_PCM, 1, 8000, 2, 16);
  const std::vector<uint8_t> data(100, 0x11);
  // Riff takes a declaredSize of 0xFFFFFFFF to mean the real size, so that value has to be patched
  // in afterwards. The field lies at 12 + 8 + 16 + 4 = 40, past the RIFF header, the fmt chunk and
  // the "data" id.
  std::vector<uint8_t> hugeData = Riff("WAVE", {{"fmt ", pcmFmt}, {"data", data}});
  const uint32_t all = 0xFFFFFFFFu;
  std::memcpy(hugeData.data() + 12 + 8 + pcmFmt.size() + 4, &all, 4);   // the data chunk's size field

  // Most rows break one rule and keep the rest consistent, so the refusal can be tied to it. The
  // 300-channel row has the matching block align of 600, whereas two 16-bit channels need 4 and
  // the disagreeing row says 3. A fmt chunk of 15 bytes is one short of the PCM minimum. In the
  // last row the fmt and data chunks exist, but only inside a nested RIFF.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"fmt size 0", Riff("WAVE", {{"fmt ", {}}, {"data", data}})},
      {"fmt size 15", Riff("WAVE", {{"fmt ", std::vector<uint8_t>(pcmFmt.begin(), pcmFmt.begin() + 15)}, {"data", data}})},
      {"data before fmt", Riff("WAVE", {{"data", data}, {"fmt ", pcmFmt}})},
      {"data size 0xFFFFFFFF", hugeData},
      {"mu-law with zero channels", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_MULAW, 0, 8000, 1, 8, {0, 0})}, {"data", data}})},
      {"ADPCM with zero block align",
       Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IMA_ADPCM, 1, 8000, 0, 4, {2, 0, 65, 0})}, {"data", data}})},
      {"ADPCM with nine channels",
       Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IMA_ADPCM, 9, 8000, 72, 4, {2, 0, 2, 0})}, {"data", data}})},
      {"ADPCM block too small for its headers",
       Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IMA_ADPCM, 2, 8000, 8, 4, {2, 0, 1, 0})}, {"data", data}})},
      {"float with rate 0", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IEEE_FLOAT, 1, 0, 4, 32, {0, 0})}, {"data", data}})},
      {"float whose cbSize claims more than the chunk",
       Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 4, 32, {0xFF, 0xFF})}, {"data", data}})},
      {"PCM of 0 bits", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_PCM, 1, 8000, 2, 0)}, {"data", data}})},
      {"PCM of 300 channels", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_PCM, 300, 8000, 600, 16)}, {"data", data}})},
      {"PCM at rate 0", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_PCM, 1, 0, 2, 16)}, {"data", data}})},
      {"PCM whose block align disagrees", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_PCM, 2, 8000, 3, 16)}, {"data", data}})},
      {"a RIFF inside the RIFF", Riff("WAVE", {{"RIFF", Riff("WAVE", {{"fmt ", pcmFmt}, {"data", data}})}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new slot for each case, so no earlier load can influence the result.
    CSoundSlot slot;
    EXPECT_FALSE(Load(slot, "bad.wav", c.bytes));
    EXPECT_EQ(slot.Channel().buffer, nullptr);
    EXPECT_FALSE(slot.Play(0));
  }
}

TEST_F(SoundMalformedTest, ImaStepIndexBeyond88DecodesAs88) {
  CSoundSlot beyond, largest, smallest;
  // As a signed byte 200 would be -56 and might be limited to 0 instead of 88; the comparison with
  // the smallest index would expose that.
  ASSERT_TRUE(Load(beyond, "beyond.wav", ImaWave(200)));
  ASSERT_TRUE(Load(largest, "largest.wav", ImaWave(88)));
  ASSERT_TRUE(Load(smallest, "smallest.wav", ImaWave(0)));
  // Rules out two empty results comparing equal below.
  ASSERT_EQ(Samples(beyond).size(), 65u);
  EXPECT_EQ(Samples(beyond), Samples(largest));
  EXPECT_NE(Samples(beyond), Samples(smallest)) << "the step index matters to these codes";
  CSoundSlot wild;
  EXPECT_TRUE(Load(wild, "255.wav", ImaWave(255)));
  EXPECT_EQ(Samples(wild), Samples(largest));
}

TEST_F(SoundMalformedTest, FloatSamplesOutsideTheRangeClamp) {
  // Scaling is by 32768, so 0.5 gives 16384, and 2.0 would give 65536 and is held at 32767. NaN
  // becomes 0. C++ leaves converting an out-of-range float to an integer undefined, so limiting
  // has to come before the cast.
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 0.5f, 2.0f, -2.0f, 1e30f, -1e-30f};
  std::vector<uint8_t> data(sizeof values);
  std::memcpy(data.data(), values, sizeof values);
  CSoundSlot slot;
  ASSERT_TRUE(Load(slot, "float.wav", Riff("WAVE", {{"fmt ", Fmt(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 4, 32, {0, 0})},
                                                    {"data", data}})));
  EXPECT_EQ(Samples(slot), (std::vector<int16_t>{0, 32767, -32768, 16384, 32767, -32768, 32767, 0}));
}

TEST_F(SoundMalformedTest, DamagedMp3FilesFail) {
  // The audio behind the bad tags is valid, so skipping the tag check and searching for a frame
  // would load it and fail the test.
  std::vector<uint8_t> mp3 = Encode("tone.mp3", 22050, "-b 64");
  auto tagged = [&](std::vector<uint8_t> tag) {
    tag.insert(tag.end(), mp3.begin(), mp3.end());
    return tag;
  };
  std::vector<uint8_t> noSync(1 << 20);
  // Since 13 is odd, i * 13 runs through all 256 byte values, so 0xFF turns up once in every 256
  // bytes and the next loop must replace it.
  for (size_t i = 0; i < noSync.size(); ++i) noSync[i] = static_cast<uint8_t>(0x55 ^ (i * 13));
  for (size_t i = 0; i < noSync.size(); ++i) {
    if (noSync[i] == 0xFF) noSync[i] = 0x7F;   // no byte can start a frame header
  }
  // A second tag follows the first and claims more than is left.
  std::vector<uint8_t> chained{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 2, 0, 0, 'I', 'D', '3', 3, 0, 0, 0, 0, 0x7F, 0x7F};
  // ID3 sizes hold seven bits a byte: four 0x7F bytes claim 268435455. In the chain, the first tag
  // covers 10 + 2 bytes and the second claims 16383, more than this half-second MP3 holds. The
  // footer flag calls for 10 more bytes after a header that ends the file. In the 0xFF row every
  // offset looks like a sync word, but a bitrate field of all ones is invalid.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ID3 size past the end", tagged({'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F})},
      {"ID3 footer flag past the end", {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 0}},
      {"a chain of tags past the end", tagged(chained)},
      {"1 MiB without a sync word", noSync},
      {"1 MiB of zeros", std::vector<uint8_t>(1 << 20, 0)},
      {"only frame headers", std::vector<uint8_t>(4096, 0xFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSoundSlot slot;
    EXPECT_FALSE(Load(slot, "bad.mp3", c.bytes));
    EXPECT_EQ(slot.Channel().buffer, nullptr);
    // Decoded samples must not be left behind either, even if decoding had begun.
    EXPECT_EQ(slot.Channel().pcm, nullptr);
  }
}

TEST_F(SoundMalformedTest, Mp3WhoseRateChangesLoadsAsItsFirstPart) {
  std::vector<uint8_t> first = Encode("first.mp3", 22050, "-b 64");
  std::vector<uint8_t> second = Encode("second.mp3", 44100, "-b 64");
  std::vector<uint8_t> both = first;
  both.insert(both.end(), second.begin(), second.end());
  // The first part loaded by itself is the reference, so the expected length and samples need not
  // be worked out by hand.
  CSoundSlot alone, changing;
  ASSERT_TRUE(Load(alone, "alone.mp3", first));
  ASSERT_TRUE(Load(changing, "changing.mp3", both));
  EXPECT_EQ(changing.Channel().format->nSamplesPerSec, 22050u);
  EXPECT_EQ(Samples(changing), Samples(alone)) << "decoding stops where the rate changes";

  // An ID3 tag between the two parts changes nothing.
  std::vector<uint8_t> tagged = first;
  // A complete tag: a 10-byte header declaring 4 bytes, then those 4 bytes.
  const uint8_t tag[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4};
  tagged.insert(tagged.end(), tag, tag + sizeof tag);
  tagged.insert(tagged.end(), second.begin(), second.end());
  CSoundSlot withTag;
  ASSERT_TRUE(Load(withTag, "tagged.mp3", tagged));
  EXPECT_EQ(withTag.Channel().format->nSamplesPerSec, 22050u);
}

}  // namespace
