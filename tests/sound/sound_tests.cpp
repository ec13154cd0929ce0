// Loading sounds into slots (MP3, RIFF WAVE, converted WAVE), the play operations and the device rules,
// over OpenAL Soft's silent null backend.
#include "sound/sound.h"

#include "platform/base/kernel.h"

#include "tests/sound/sound_files.h"
#include "tests/support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Checks sound slots against independent tools: sox, lame and espeak-ng make the input files, and
// sox or lame decodes them again to give the samples that a loaded slot must hold. The fixture
// opens the sound device before a test and closes it afterwards; its helpers write into a
// temporary folder, load from there and ask the slot's buffer for status and position. Tests go in
// the order make, load, play, check, since a failed load leaves no buffer to ask. The two
// SoundDevice tests at the end work without the fixture, because they check a device opened twice,
// closed or absent.
class SoundTest : public testing::Test {
 protected:
  // A fatal failure here makes GoogleTest leave out the test body, so no test runs on a device
  // that did not open.
  void SetUp() override { ASSERT_TRUE(OpenSoundDevice(nullptr)); }
  void TearDown() override { CloseSoundDevice(); }

  // A file of the folder made by a shell command, {out} standing for its path.
  std::string Make(const std::string& name, std::string command) {
    // The command must contain {out}: without it find gives npos and replace throws
    // std::out_of_range. Only the first occurrence is filled in, 5 being its length.
    size_t at = command.find("{out}");
    command.replace(at, 5, Quoted(m_folder.Path(name)));
    EXPECT_TRUE(RunTool(command)) << command;
    return name;
  }
  // The tone is mono with 16-bit samples, so a second takes 2 * rate bytes of PCM: 44100 at the
  // default rate. Tests that compare buffer positions depend on this.
  std::string Tone(const std::string& name, double seconds, int rate = 22050) {
    return Make(name, "sox -n -r " + std::to_string(rate) + " -c 1 -b 16 {out} synth " + std::to_string(seconds) +
                          " sine 440");
  }
  bool Load(CSoundSlot& slot, const std::string& name) { return slot.LoadSoundPath(m_folder.Name(name)); }

  // Needs a loaded slot, because the buffer is used directly. The result is a set of DSBSTATUS
  // bits, and 0 means neither playing nor looping.
  static DWORD Status(const CSoundSlot& slot) {
    DWORD status = 0;
    EXPECT_EQ(slot.Channel().buffer->GetStatus(&status), DS_OK);
    return status;
  }
  // The play offset in bytes, not samples, from the start of the buffer.
  static DWORD Position(const CSoundSlot& slot) {
    DWORD play = 0;
    slot.Channel().buffer->GetCurrentPosition(&play, nullptr);
    return play;
  }
  // The flag stays 1 throughout, so the wait can end only with the sound itself. Use it for
  // one-shot modes; a looping sound would keep it waiting.
  static bool WaitForEnd(CSoundSlot& slot) {
    std::atomic<int32_t> going{1};
    return slot.WaitUntilDone(&going);
  }

  // GoogleTest builds a new fixture object for every test, so file names such as in.wav or
  // tone.wav do not clash between tests. Being a member, the folder outlives TearDown and is still
  // there while the device closes.
  TempFolder m_folder;
};

// Plain PCM must pass through unchanged, both the samples and the header. The expected format
// values below describe the alsa-utils recordings: mono, 48 kHz, 16 bits.
TEST_F(SoundTest, AlsaWaveFilesLoadAsStored) {
  std::vector<std::filesystem::path> files;
  // With an error code the iterator becomes an end iterator when the folder cannot be opened,
  // instead of throwing, so a machine without these sounds reaches the skip below.
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sounds/alsa", missing)) {
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  }
  if (files.empty()) GTEST_SKIP() << "alsa-utils' sounds are not installed";
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    std::filesystem::copy_file(file, m_folder.Path(file.filename()));
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, file.filename()));
    const CSoundChannel& c = slot.Channel();
    std::vector<int16_t> expected = SoxSamples(m_folder, file.filename());
    EXPECT_EQ(c.format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(c.format->nChannels, 1);
    EXPECT_EQ(c.format->nSamplesPerSec, 48000u);
    EXPECT_EQ(c.format->wBitsPerSample, 16);
    EXPECT_EQ(c.format->nBlockAlign, 2);
    // The format block holds the fmt chunk exactly as the file stores it.
    std::vector<uint8_t> bytes = m_folder.Read(file.filename());
    const uint8_t fmtId[] = {'f', 'm', 't', ' '};
    // Finds the first "fmt " id in the raw file. Its 4-byte id and 4-byte size come before the
    // fields, so these start at fmt + 8 and a 16-byte chunk ends at fmt + 24.
    auto fmt = std::search(bytes.begin(), bytes.end(), std::begin(fmtId), std::end(fmtId));
    ASSERT_LT(fmt + 24, bytes.end());
    EXPECT_EQ(GlobalSize(c.formatBlock), sizeof(WAVEFORMATEX));   // a 16-byte chunk, cbSize left 0
    EXPECT_EQ(std::memcmp(c.format, &*(fmt + 8), 16), 0);
    // The size is in bytes and a mono sample takes two. It is asserted before the samples are
    // compared, so a wrong length shows up as such and not as a long list of differences.
    ASSERT_EQ(c.pcmBytes, expected.size() * 2);
    EXPECT_EQ(PcmSamples(c.pcm, c.pcmBytes), expected);
  }
}

// One input for the MP3 comparison: the source command makes a WAVE, lame encodes it with the
// given options, and rate is what the loaded sound must report, which is the MP3's own rate.
struct Mp3Case {
  const char* name;
  std::string source;    // sox or espeak-ng command writing {out}
  std::string lame;      // lame options
  DWORD rate;
};

// Encodes each source, then decodes the same MP3 twice, with lame and through the slot. Samples
// must agree exactly, not just closely, once the different treatment of the ends is allowed for.
TEST_F(SoundTest, Mp3DecodesTheLeftChannelLikeLame) {
  const Mp3Case cases[] = {
      {"mono 22.05 kHz tone", "sox -n -r 22050 -c 1 -b 16 {out} synth 3 sine 440", "-m m -b 64", 22050},
      {"stereo 44.1 kHz", "sox -n -r 44100 -c 2 -b 16 {out} synth 2 sine 440 sine 660", "-b 128", 44100},
      {"variable bit rate", "sox -n -r 44100 -c 2 -b 16 {out} synth 2 sine 300 sine 900", "-V 4", 44100},
      {"ID3v2 tag", "sox -n -r 44100 -c 2 -b 16 {out} synth 1 sine 440 sine 550",
       "-b 128 --id3v2-only --tt Karuta --ta Reader", 44100},
      // 24-byte frames of 576 samples: more than the ten samples a byte that the array starts with.
      {"8 kbps at 24 kHz", "sox -n -r 24000 -c 1 -b 16 {out} synth 2 sine 440", "-b 8 --resample 24", 24000},
      {"speech", "espeak-ng -v ja -w {out} '" + Utf8(u8"いろはにほへと、ちりぬるを") + "'", "-b 32", 22050},
  };
  for (const Mp3Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The names in.wav, in.mp3 and lame.wav are used again by the next case and overwritten there,
    // so the slot has to be loaded after both lame runs of its own case.
    Make("in.wav", c.source);
    ASSERT_TRUE(RunTool("lame --quiet " + c.lame + " " + Quoted(m_folder.Path("in.wav")) + " " +
                    Quoted(m_folder.Path("in.mp3"))));
    ASSERT_TRUE(RunTool("lame --quiet --decode " + Quoted(m_folder.Path("in.mp3")) + " " +
                    Quoted(m_folder.Path("lame.wav"))));
    // "remix 1" keeps the first channel, the left one, which is what a stereo file must be reduced
    // to. On a mono file it changes nothing.
    std::vector<int16_t> lame = SoxSamples(m_folder, "lame.wav", "remix 1");
    ASSERT_FALSE(lame.empty());

    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "in.mp3"));
    const CSoundChannel& ch = slot.Channel();
    EXPECT_EQ(ch.format->wFormatTag, WAVE_FORMAT_PCM);
    // One channel even for the stereo sources, hence a block of 2 bytes and 2 * rate bytes a
    // second.
    EXPECT_EQ(ch.format->nChannels, 1);
    EXPECT_EQ(ch.format->nSamplesPerSec, c.rate);
    EXPECT_EQ(ch.format->nAvgBytesPerSec, 2 * c.rate);
    EXPECT_EQ(ch.format->nBlockAlign, 2);
    EXPECT_EQ(ch.format->wBitsPerSample, 16);
    EXPECT_EQ(ch.format->cbSize, 0);
    std::vector<int16_t> ours = PcmSamples(ch.pcm, ch.pcmBytes);

    // lame --decode skips the decoder's 529 samples of delay and, when the file has a LAME tag, the
    // encoder's delay at the start; it then also drops the padding less those 529 at the end. We keep
    // the stream as the decoder gives it.
    int delay = 0, padding = 0;
    bool tagged = LameTagDelays(m_folder.Read("in.mp3"), delay, padding);
    // With a delay of 576 and a padding of 1000, lame drops 529 + 576 = 1105 samples at the start
    // and 1000 - 529 = 471 at the end. Together that is 1576, equal to delay + padding, which is
    // the tagged value of extra. Without a tag only the 529 at the start are missing.
    size_t skipped = 529 + static_cast<size_t>(delay);
    size_t extra = tagged ? static_cast<size_t>(delay + padding) : 529;
    ASSERT_EQ(ours.size(), lame.size() + extra);
    // Compares lame's whole output with our samples from the skipped point on. The size check
    // above comes first, so that an error in the arithmetic is told apart from a decoding
    // difference.
    EXPECT_TRUE(std::equal(lame.begin(), lame.end(), ours.begin() + static_cast<long>(skipped)));
  }
}

TEST_F(SoundTest, StereoMp3KeepsOnlyTheLeftChannel) {
  // One channel silent, the other a loud tone, encoded as plain stereo so that nothing leaks across.
  const struct {
    // "remix 0 1" makes the left channel silent and puts the tone on the right; "remix 1 0" does
    // the opposite. Only the second may be heard after loading.
    const char* remix;
    bool loud;
  } cases[] = {{"remix 0 1", false}, {"remix 1 0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remix);
    Make("in.wav", std::string("sox -n -r 44100 -b 16 -c 1 -t wav - synth 1 sine 440 | sox - -c 2 {out} ") + c.remix);
    ASSERT_TRUE(RunTool("lame --quiet -m s -b 192 " + Quoted(m_folder.Path("in.wav")) + " " + Quoted(m_folder.Path("in.mp3"))));
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "in.mp3"));
    // Peaks are on the 16-bit scale, up to 32767. The silent case is allowed a little noise, since
    // lossy coding need not give exact zeros; mixing in the right channel would go far beyond 50.
    int peak = 0;
    for (int16_t s : PcmSamples(slot.Channel().pcm, slot.Channel().pcmBytes)) peak = std::max(peak, std::abs(s));
    if (c.loud) {
      EXPECT_GT(peak, 10000);
    } else {
      EXPECT_LT(peak, 50);
    }
  }
}

// Compressed and float WAVE data must come out as 16-bit PCM with the rate and channel count kept.
// Unlike an MP3, a stereo WAVE stays stereo.
TEST_F(SoundTest, NonPcmWaveConvertsLikeSox) {
  const struct {
    const char* name;
    const char* encoding;
    int channels;
    // True lets the result be longer than sox's, since the last ADPCM block may hold samples past
    // the end of the sound.
    bool blocks;   // converted in whole blocks
  } cases[] = {
      {"IMA ADPCM mono", "-e ima-adpcm -b 4", 1, true}, {"IMA ADPCM stereo", "-e ima-adpcm -b 4", 2, true},
      {"mu-law", "-e mu-law -b 8", 1, false},           {"A-law stereo", "-e a-law -b 8", 2, false},
      {"IEEE float", "-e floating-point -b 32", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make("in.wav", "sox -n -r 11025 -c " + std::to_string(c.channels) + " " + c.encoding +
                       " {out} synth 0.7 sine 300 sine 1200 gain -2");
    std::vector<int16_t> sox = SoxSamples(m_folder, "in.wav");
    ASSERT_FALSE(sox.empty());
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "in.wav"));
    const CSoundChannel& ch = slot.Channel();
    EXPECT_EQ(ch.format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(ch.format->nChannels, c.channels);
    EXPECT_EQ(ch.format->nSamplesPerSec, 11025u);
    // A block is one 16-bit sample for each channel: 2 bytes in mono, 4 in stereo. The bytes per
    // second follow from it, 44100 for stereo at 11025.
    EXPECT_EQ(ch.format->nBlockAlign, 2 * c.channels);
    EXPECT_EQ(ch.format->nAvgBytesPerSec, 2u * c.channels * 11025);
    EXPECT_EQ(ch.format->wBitsPerSample, 16);
    EXPECT_EQ(ch.format->cbSize, 0);
    std::vector<int16_t> ours = PcmSamples(ch.pcm, ch.pcmBytes);
    // IMA ADPCM converts whole blocks; sox stops at the length the file's fact chunk gives.
    ASSERT_GE(ours.size(), sox.size());
    if (!c.blocks) {
      EXPECT_EQ(ours.size(), sox.size());
    }
    int worst = 0;
    // The assertion on the sizes keeps ours[i] in range. A difference of 1 is accepted because two
    // converters may round the same value differently.
    for (size_t i = 0; i < sox.size(); ++i) worst = std::max(worst, std::abs(ours[i] - sox[i]));
    EXPECT_LE(worst, 1);
  }
}

// Only the last extension counts, in any letter case, and the content is not used to correct it.
// So d.mp3.bak is read as a WAVE and loads, while e.mp3.bak, with MP3 content, does not.
TEST_F(SoundTest, ExtensionChoosesTheDecoder) {
  // The two files differ in rate, 8000 for the WAVE and 22050 for the MP3, so the rate of the
  // loaded format tells which content was decoded.
  Tone("tone.wav", 0.2, 8000);
  ASSERT_TRUE(RunTool("lame --quiet -b 64 --resample 22.05 " + Quoted(m_folder.Path("tone.wav")) + " " +
                  Quoted(m_folder.Path("tone.mp3"))));
  const struct {
    const char* name;
    const char* content;
    DWORD rate;   // 0: nothing loads
  } cases[] = {
      {"a.MP3", "tone.mp3", 22050},   {"b.Mp3", "tone.mp3", 22050},     {"c.wav", "tone.wav", 8000},
      {"noextension", "tone.wav", 8000}, {"d.mp3.bak", "tone.wav", 8000}, {"e.mp3.bak", "tone.mp3", 0},
      {"f.wav", "tone.mp3", 0},        {"g.mp3", "tone.wav", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(m_folder.Path(c.content), m_folder.Path(c.name));
    CSoundSlot slot;
    EXPECT_EQ(Load(slot, c.name), c.rate != 0);
    if (c.rate) {
      ASSERT_NE(slot.Channel().buffer, nullptr);
      EXPECT_EQ(slot.Channel().format->nSamplesPerSec, c.rate);
    } else {
      EXPECT_EQ(slot.Channel().buffer, nullptr);
      EXPECT_FALSE(slot.Play(0));
    }
  }
}

// Each of these files must be refused and leave the slot as if nothing had been loaded: no buffer,
// and Play and ReleaseSound both return false.
TEST_F(SoundTest, MalformedFilesLoadAsSilentSlots) {
  Tone("tone.wav", 1.0);
  ASSERT_TRUE(RunTool("lame --quiet -b 64 " + Quoted(m_folder.Path("tone.wav")) + " " + Quoted(m_folder.Path("tone.mp3"))));
  std::vector<uint8_t> mp3 = m_folder.Read("tone.mp3");
  std::vector<uint8_t> random(4096);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 generator(4);
  for (uint8_t& b : random) b = static_cast<uint8_t>(generator());
  // The last four bytes hold the tag size, 7 bits each: 0x7F << 7 | 0x7F = 16383 bytes claimed by
  // a file of 10.
  std::vector<uint8_t> id3OnlyTag{'I', 'D', '3', 3, 0, 0, 0, 0, 0x7F, 0x7F};   // claims more than the file

  const std::vector<uint8_t> pcmFmt = Fmt(1, 1, 8000, 2, 16);
  const std::vector<uint8_t> data(100, 0x11);
  // Several cases turn on one number. The first MP3 frame at 64 kbps and 22050 Hz has 72 * 64000 /
  // 22050 = 208 bytes, so 150 cut it short. In the last case the bytes 0xF9, 1 give 505 samples a
  // block, which fits 256-byte mono IMA blocks: 4 header bytes and 252 * 2 samples plus the one in
  // the header. Its 100 data bytes do not fill one block.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty.mp3", {}},
      {"empty.wav", {}},
      {"first frame only.mp3", std::vector<uint8_t>(mp3.begin(), mp3.begin() + 150)},
      {"random bytes.mp3", random},
      {"tag larger than the file.mp3", id3OnlyTag},
      {"random bytes.wav", random},
      {"not a WAVE form.wav", Riff("AVI ", {{"fmt ", pcmFmt}, {"data", data}})},
      {"huge RIFF size.wav", Riff("WAVE", {{"fmt ", pcmFmt}, {"data", data}}, true, 0x7FFFFFF0)},
      {"huge fmt size.wav", Riff("WAVE", {{"fmt ", pcmFmt, 0x7FFFFFF0}, {"data", data}})},
      {"data beyond the end.wav", Riff("WAVE", {{"fmt ", pcmFmt}, {"data", data, 1000}}, true, 1000)},
      {"fmt without data.wav", Riff("WAVE", {{"fmt ", pcmFmt}})},
      {"data without fmt.wav", Riff("WAVE", {{"data", data}})},
      {"empty data.wav", Riff("WAVE", {{"fmt ", pcmFmt}, {"data", {}}})},
      {"short fmt.wav", Riff("WAVE", {{"fmt ", std::vector<uint8_t>(pcmFmt.begin(), pcmFmt.begin() + 14)}, {"data", data}})},
      {"zero channels.wav", Riff("WAVE", {{"fmt ", Fmt(1, 0, 8000, 2, 16)}, {"data", data}})},
      {"zero block align.wav", Riff("WAVE", {{"fmt ", Fmt(1, 1, 8000, 0, 16)}, {"data", data}})},
      {"24-bit PCM.wav", Riff("WAVE", {{"fmt ", Fmt(1, 1, 8000, 3, 24)}, {"data", std::vector<uint8_t>(99)}})},
      {"IMA ADPCM without samples per block.wav", Riff("WAVE", {{"fmt ", Fmt(0x11, 1, 8000, 256, 4, {0, 0})}, {"data", data}})},
      {"mu-law fmt cut before cbSize.wav", Riff("WAVE", {{"fmt ", Fmt(7, 1, 8000, 1, 8)}, {"data", data}})},
      {"extra bytes missing.wav", Riff("WAVE", {{"fmt ", Fmt(0x11, 1, 8000, 256, 4, {2, 0})}, {"data", data}})},
      {"GSM 6.10.wav", Riff("WAVE", {{"fmt ", Fmt(0x31, 1, 8000, 65, 0, {2, 0, 0x40, 1})}, {"data", data}})},
      {"ADPCM data shorter than a block.wav",
       Riff("WAVE", {{"fmt ", Fmt(0x11, 1, 8000, 256, 4, {2, 0, 0xF9, 1})}, {"data", data}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_folder.Write(c.name, c.bytes);
    CSoundSlot slot;
    EXPECT_FALSE(Load(slot, c.name));
    EXPECT_EQ(slot.Channel().buffer, nullptr);
    EXPECT_FALSE(slot.Play(-1));
    EXPECT_FALSE(slot.ReleaseSound());
  }
}

// The counterpart of the malformed files: damage that still leaves usable sound must not prevent
// loading. Chunks are padded to even length in RIFF, so the odd sizes check that the pad byte is
// stepped over, is not counted as data and may be absent at the end.
TEST_F(SoundTest, DamagedButReadableFilesLoad) {
  Tone("tone.wav", 1.0);
  ASSERT_TRUE(RunTool("lame --quiet -b 64 " + Quoted(m_folder.Path("tone.wav")) + " " + Quoted(m_folder.Path("tone.mp3"))));
  std::vector<uint8_t> mp3 = m_folder.Read("tone.mp3");
  const std::vector<uint8_t> eightBit = Fmt(1, 1, 8000, 1, 8);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    DWORD pcmBytes;   // 0: only that something loads
  } cases[] = {
      {"half an MP3.mp3", std::vector<uint8_t>(mp3.begin(), mp3.begin() + static_cast<long>(mp3.size() / 2)), 0},
      {"odd chunk with its pad byte before fmt.wav",
       Riff("WAVE", {{"junk", {1, 2, 3}}, {"fmt ", eightBit}, {"data", std::vector<uint8_t>(101, 0x90)}}), 101},
      {"odd data at the end without pad byte.wav",
       Riff("WAVE", {{"fmt ", eightBit}, {"data", std::vector<uint8_t>(101, 0x90)}}, false), 101},
      {"chunks after data.wav",
       Riff("WAVE", {{"fmt ", eightBit}, {"data", std::vector<uint8_t>(10, 0x90)}, {"LIST", {'I', 'N', 'F', 'O'}}}), 10},
      {"16-bit data of odd length.wav", Riff("WAVE", {{"fmt ", Fmt(1, 1, 8000, 2, 16)}, {"data", std::vector<uint8_t>(9)}}), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_folder.Write(c.name, c.bytes);
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, c.name));
    if (c.pcmBytes) {
      // The count is the data chunk's own size, not rounded to whole samples: 9 bytes of 16-bit
      // data stay 9.
      EXPECT_EQ(slot.Channel().pcmBytes, c.pcmBytes);
    } else {
      EXPECT_GT(slot.Channel().pcmBytes, 0u);
    }
    EXPECT_TRUE(slot.Play(0));
  }
}

// Modes 0 and 1 both play once, and the slot remembers which one was asked for. The wait returns
// true and leaves the buffer stopped but loaded, so that it can be played again.
TEST_F(SoundTest, OneShotModesEndByThemselves) {
  Tone("short.wav", 0.15);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "short.wav"));
    ASSERT_TRUE(slot.Play(mode));
    EXPECT_EQ(slot.Mode(), mode);
    EXPECT_EQ(slot.Channel().loop, 0);
    EXPECT_TRUE(Status(slot) & DSBSTATUS_PLAYING);
    EXPECT_TRUE(WaitForEnd(slot));
    EXPECT_EQ(Status(slot), 0u);
    // Played again, it starts from the beginning.
    ASSERT_TRUE(slot.Play(mode));
    EXPECT_TRUE(Status(slot) & DSBSTATUS_PLAYING);
    EXPECT_TRUE(WaitForEnd(slot));
  }
}

// Neither -1 nor 2 is a one-shot mode, so both must set the loop flag and still be playing long
// after the sound's length.
TEST_F(SoundTest, OtherModesLoop) {
  Tone("short.wav", 0.1);
  for (int mode : {-1, 2}) {
    SCOPED_TRACE(mode);
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "short.wav"));
    ASSERT_TRUE(slot.Play(mode));
    EXPECT_EQ(slot.Channel().loop, 1);
    std::this_thread::sleep_for(400ms);   // four times its length
    EXPECT_EQ(Status(slot), DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
    EXPECT_TRUE(slot.Stop());
    EXPECT_EQ(Status(slot), 0u);
    // Stop also rewinds, unlike Pause, which keeps the position.
    EXPECT_EQ(Position(slot), 0u);
  }
}

TEST_F(SoundTest, PlayRestartsAPlayingSound) {
  Tone("long.wav", 5);
  CSoundSlot slot;
  ASSERT_TRUE(Load(slot, "long.wav"));
  ASSERT_TRUE(slot.Play(0));
  DWORD before = 0;
  // Polls for at most 200 * 10 ms = 2 s instead of trusting one sleep, since the mixer may start
  // late. The 5-second tone cannot end in that time, and 8000 bytes are 4000 samples.
  for (int i = 0; i < 200 && before < 8000; ++i) {   // a fifth of a second in
    std::this_thread::sleep_for(10ms);
    before = Position(slot);
  }
  ASSERT_GE(before, 8000u);
  ASSERT_TRUE(slot.Play(0));
  // The new position need not be 0, because the sound is already playing again; it only has to lie
  // before the old one.
  EXPECT_LT(Position(slot), before);
  EXPECT_TRUE(Status(slot) & DSBSTATUS_PLAYING);
}

// Resume takes no mode, so the slot itself must know whether to loop. The 3-second tone is far
// longer than the sleeps, so a position going back would mean a rewind and not a wrap of the loop.
TEST_F(SoundTest, PauseKeepsThePositionAndResumeTheLoopFlag) {
  Tone("long.wav", 3);
  for (int mode : {-1, 0}) {
    SCOPED_TRACE(mode);
    CSoundSlot slot;
    ASSERT_TRUE(Load(slot, "long.wav"));
    ASSERT_TRUE(slot.Play(mode));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(slot.Pause());
    EXPECT_EQ(Status(slot), 0u);
    DWORD paused = Position(slot);
    EXPECT_GT(paused, 0u);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Position(slot), paused);
    ASSERT_TRUE(slot.Resume());
    EXPECT_EQ(Status(slot), mode == -1 ? DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING} : DWORD{DSBSTATUS_PLAYING});
    EXPECT_GE(Position(slot), paused);
  }
}

// The flag is 0 before the wait begins. The wait must then stop even a looping sound, rewind it
// and still return true.
TEST_F(SoundTest, WaitWithAClearedFlagStopsAndRewinds) {
  Tone("long.wav", 3);
  CSoundSlot slot;
  ASSERT_TRUE(Load(slot, "long.wav"));
  ASSERT_TRUE(slot.Play(-1));
  std::this_thread::sleep_for(50ms);
  std::atomic<int32_t> cleared{0};
  EXPECT_TRUE(slot.WaitUntilDone(&cleared));
  EXPECT_EQ(Status(slot), 0u);
  EXPECT_EQ(Position(slot), 0u);
}

TEST_F(SoundTest, WaitEndsWhenAnotherThreadClearsTheFlag) {
  Tone("long.wav", 1);
  CSoundSlot slot;
  ASSERT_TRUE(Load(slot, "long.wav"));
  ASSERT_TRUE(slot.Play(-1));
  std::atomic<int32_t> going{1};
  // The lambda refers to going, a local of the test, so the thread has to be joined before the
  // test returns.
  std::thread clearer([&going] {
    std::this_thread::sleep_for(100ms);
    going.store(0, std::memory_order_release);
  });
  EXPECT_TRUE(slot.WaitUntilDone(&going));   // a looping sound ends only through the flag
  clearer.join();
  EXPECT_EQ(Status(slot), 0u);
}

// ReleaseSound returns true only if there was a sound to give up, and it may be called while that
// sound plays. Afterwards all fields checked here are null or 0, as a later load requires an empty
// slot.
TEST_F(SoundTest, ReleaseEmptiesTheSlot) {
  Tone("tone.wav", 0.2);
  CSoundSlot slot;
  EXPECT_FALSE(slot.ReleaseSound());   // nothing loaded
  ASSERT_TRUE(Load(slot, "tone.wav"));
  EXPECT_FALSE(Load(slot, "tone.wav"));   // a slot holding a sound refuses another
  ASSERT_TRUE(slot.Play(-1));
  EXPECT_TRUE(slot.ReleaseSound());
  const CSoundChannel& c = slot.Channel();
  EXPECT_EQ(c.buffer, nullptr);
  EXPECT_EQ(c.format, nullptr);
  EXPECT_EQ(c.pcm, nullptr);
  EXPECT_EQ(c.pcmBytes, 0u);
  EXPECT_EQ(c.formatBlock, nullptr);
  EXPECT_EQ(c.pcmBlock, nullptr);
  EXPECT_FALSE(slot.Play(0));
  EXPECT_TRUE(Load(slot, "tone.wav"));   // and can be loaded again
}

TEST_F(SoundTest, OneShotVoiceOperations) {
  Tone("voice.wav", 0.1);
  CSoundSlot finished;
  ASSERT_TRUE(Load(finished, "voice.wav"));
  ASSERT_TRUE(finished.Play(1));
  // Mode 1 ends by itself, so FinishSound can return; the looping sound below needs
  // StopAndRelease. Either way the slot ends up empty.
  FinishSound(finished);
  EXPECT_EQ(finished.Channel().buffer, nullptr);

  CSoundSlot stopped;
  ASSERT_TRUE(Load(stopped, "voice.wav"));
  ASSERT_TRUE(stopped.Play(-1));
  StopAndRelease(stopped);
  EXPECT_EQ(stopped.Channel().buffer, nullptr);

  // A voice that is not there is silent and its wait ends at once.
  CSoundSlot missing;
  // LoadSoundFile returns true even though the file does not exist, so its result does not tell
  // whether there is a sound. The null buffer does.
  EXPECT_TRUE(missing.LoadSoundFile("Wave\\NoSuchVoice.mp3"));
  EXPECT_EQ(missing.Channel().buffer, nullptr);
  PlaySoundFile(missing, "Wave\\NoSuchVoice.mp3", 1);
  FinishSound(missing);
  EXPECT_EQ(missing.Channel().buffer, nullptr);
}

// Decoding must not share state between threads. One load made beforehand gives the reference
// samples, and the threads then load the same file at the same time into slots of their own.
TEST_F(SoundTest, LoadsFromSeveralThreadsDecodeAlike) {
  Tone("tone.wav", 2);
  ASSERT_TRUE(RunTool("lame --quiet -b 64 " + Quoted(m_folder.Path("tone.wav")) + " " + Quoted(m_folder.Path("tone.mp3"))));
  CSoundSlot reference;
  ASSERT_TRUE(Load(reference, "tone.mp3"));
  std::vector<int16_t> expected = PcmSamples(reference.Channel().pcm, reference.Channel().pcmBytes);
  std::atomic<int> alike{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        CSoundSlot slot;
        // The tone lasts 2 seconds, so the slot goes out of scope while its sound is still
        // playing, with other threads loading meanwhile.
        if (Load(slot, "tone.mp3") && PcmSamples(slot.Channel().pcm, slot.Channel().pcmBytes) == expected && slot.Play(0)) {
          ++alike;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Four threads with three rounds each give 12. A failed load, a differing sample or a refused
  // Play leaves the count lower.
  EXPECT_EQ(alike.load(), 12);
}

// The second open fails without harming the first: a sound still loads and plays. The device is
// then closed with the slot still loaded, to check what the slot does without it.
TEST(SoundDevice, SecondOpenFailsAndKeepsTheFirst) {
  ASSERT_TRUE(OpenSoundDevice(nullptr));
  EXPECT_FALSE(OpenSoundDevice(nullptr));
  EXPECT_TRUE(IsSoundDeviceOpen());
  TempFolder folder;
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -b 16 " + Quoted(folder.Path("t.wav")) + " synth 0.5 sine 440"));
  CSoundSlot slot;
  EXPECT_TRUE(slot.LoadSoundPath(folder.Name("t.wav")));
  EXPECT_TRUE(slot.Play(-1));
  EXPECT_TRUE(slot.Stop());
  CloseSoundDevice();
  EXPECT_FALSE(IsSoundDeviceOpen());
  // After the device is gone every operation does nothing; the slot's memory is still given back.
  EXPECT_FALSE(slot.Play(0));
  EXPECT_FALSE(slot.Stop());
  EXPECT_FALSE(slot.Pause());
  EXPECT_FALSE(slot.Resume());
  std::atomic<int32_t> going{1};
  EXPECT_FALSE(slot.WaitUntilDone(&going));
  // False here does not mean that nothing was done, as the next line shows: the PCM block is gone
  // all the same.
  EXPECT_FALSE(slot.ReleaseSound());
  EXPECT_EQ(slot.Channel().pcmBlock, nullptr);
}

TEST(SoundDevice, WithoutADeviceNothingLoadsOrPlays) {
  // The device is shared by the whole program, so this holds only if the tests before it closed
  // theirs.
  ASSERT_FALSE(IsSoundDeviceOpen());
  TempFolder folder;
  ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -b 16 " + Quoted(folder.Path("t.wav")) + " synth 0.5 sine 440"));
  CSoundSlot slot;
  EXPECT_TRUE(slot.LoadSoundFile("t.wav"));
  // LoadSoundPath reports the failure, while LoadSoundFile above returns true in the same
  // situation.
  EXPECT_FALSE(slot.LoadSoundPath(folder.Name("t.wav")));
  EXPECT_EQ(slot.Channel().pcm, nullptr);
  EXPECT_FALSE(slot.Play(-1));
  EXPECT_FALSE(slot.Stop());
  EXPECT_FALSE(slot.Pause());
  EXPECT_FALSE(slot.Resume());
  std::atomic<int32_t> going{1};
  EXPECT_FALSE(slot.WaitUntilDone(&going));
  EXPECT_FALSE(slot.ReleaseSound());
  PlaySoundFile(slot, "t.wav", 1);   // returns at once
  CloseSoundDevice();                // closing a closed device does nothing
  EXPECT_FALSE(IsSoundDeviceOpen());
}

}  // namespace
