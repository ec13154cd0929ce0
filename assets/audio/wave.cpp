// A small RIFF WAVE reader for build-time use: 16-bit PCM only, chunks walked with bounds checks.
#include "assets/audio/wave.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace assets {

namespace {

// The top byte is widened before its shift because a value of 0x80 or more, moved up 24 bits, does
// not fit in an int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadWave(const std::string& path, Pcm& pcm, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields no bytes and is refused by the size check below.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
    return fail("not a RIFF WAVE file");
  }
  bool haveFormat = false;
  size_t at = 12;
  // Eight bytes must remain for the chunk's id and size; this also keeps body within the file, so
  // the subtraction below cannot wrap.
  while (at + 8 <= bytes.size()) {
    uint32_t size = U32(bytes.data() + at + 4);
    size_t body = at + 8;
    // espeak-ng writing to a pipe leaves the data size 0x7FFFFFFF-ish: clamp to the file.
    size_t length = std::min<size_t>(size, bytes.size() - body);
    if (!std::memcmp(bytes.data() + at, "fmt ", 4)) {
      if (length < 16) return fail("short fmt chunk");
      if (U16(bytes.data() + body) != 1 || U16(bytes.data() + body + 14) != 16) return fail("not 16-bit PCM");
      pcm.channels = U16(bytes.data() + body + 2);
      pcm.sampleRate = static_cast<int>(U32(bytes.data() + body + 4));
      haveFormat = pcm.channels == 1 || pcm.channels == 2;
    } else if (!std::memcmp(bytes.data() + at, "data", 4)) {
      // The samples mean nothing without the channel count and rate, so the fmt chunk has to come
      // first.
      if (!haveFormat) return fail("data before fmt");
      pcm.samples.resize(length / 2);
      std::memcpy(pcm.samples.data(), bytes.data() + body, pcm.samples.size() * 2);
      return true;
    }
    // Chunks start at even offsets and the pad byte is not counted in the size: a 5-byte body at
    // 20 puts the next chunk at 26.
    at = body + length + (length & 1);
  }
  return fail("no data chunk");
}

}  // namespace assets
