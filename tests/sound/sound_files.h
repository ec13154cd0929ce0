// Sound test inputs made with the system's own tools (sox, lame, espeak-ng) in a test's folder, and
// small readers for what those tools write.
#pragma once

#include "tests/support/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// Runs a shell command with its output discarded; true when it succeeded.
inline bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline std::vector<int16_t> ReadSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return samples;
}

// sox's own decoding of a sound file as 16-bit little-endian samples, undithered; extra are sox effects
// such as "remix 1" (the left channel only). Empty when sox fails.
inline std::vector<int16_t> SoxSamples(const TempFolder& folder, const std::string& file, const std::string& extra = "") {
  std::filesystem::path raw = folder.Path(file + ".sox.raw");
  if (!RunTool("sox -D " + Quoted(folder.Path(file)) + " -t raw -e signed-integer -b 16 -L " + Quoted(raw) + " " + extra)) {
    return {};
  }
  return ReadSamples(raw);
}

inline std::vector<int16_t> PcmSamples(const BYTE* pcm, DWORD bytes) {
  std::vector<int16_t> samples(bytes / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
  return samples;
}

// Encoder delay and padding from the LAME tag of an MP3's first frame; false when it has none.
inline bool LameTagDelays(const std::vector<uint8_t>& mp3, int& delay, int& padding) {
  size_t start = 0;
  if (mp3.size() > 10 && mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3') {
    start = 10 + (mp3[6] << 21 | mp3[7] << 14 | mp3[8] << 7 | mp3[9]);
  }
  for (size_t at = start; at + 24 < mp3.size() && at < start + 200; ++at) {
    if (mp3[at] == 'L' && mp3[at + 1] == 'A' && mp3[at + 2] == 'M' && mp3[at + 3] == 'E') {
      delay = mp3[at + 21] << 4 | mp3[at + 22] >> 4;
      padding = (mp3[at + 22] & 0x0F) << 8 | mp3[at + 23];
      return true;
    }
  }
  return false;
}

// A RIFF file put together from chunks: Chunk("fmt ", bytes) and the like.
struct RiffChunk {
  std::string id;
  std::vector<uint8_t> data;
  uint32_t declaredSize = 0xFFFFFFFF;   // the size written in the header; default: the data's
};

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Pad bytes follow odd-sized chunks unless pad is false.
inline std::vector<uint8_t> Riff(const std::string& form, std::initializer_list<RiffChunk> chunks, bool pad = true,
                                 uint32_t riffSize = 0xFFFFFFFF) {
  std::vector<uint8_t> body(form.begin(), form.end());
  for (const RiffChunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    PutLe(body, c.declaredSize == 0xFFFFFFFF ? static_cast<uint32_t>(c.data.size()) : c.declaredSize, 4);
    body.insert(body.end(), c.data.begin(), c.data.end());
    if (pad && c.data.size() % 2) body.push_back(0);
  }
  std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
  PutLe(file, riffSize == 0xFFFFFFFF ? static_cast<uint32_t>(body.size()) : riffSize, 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The bytes of a fmt chunk: tag, channels, rate, bytes a second, block align, bits, then extra bytes.
inline std::vector<uint8_t> Fmt(int tag, int channels, uint32_t rate, int blockAlign, int bits,
                                std::initializer_list<uint8_t> extra = {}) {
  std::vector<uint8_t> out;
  PutLe(out, tag, 2);
  PutLe(out, channels, 2);
  PutLe(out, rate, 4);
  PutLe(out, rate * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, bits, 2);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}
