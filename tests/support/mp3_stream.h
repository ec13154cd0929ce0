// Reads the frame headers of an MPEG-1/2 layer III file: sample rate, channels, and length, without
// decoding, so that asset tests can check the files beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Holds what ReadMp3Stream finds by hopping from one frame header to the next, each header giving
// the length of its frame. Rate and channels come from the first frame, and seconds is the sum of
// samples over that rate; with no frame, valid stays false and the numbers 0.
struct Mp3Stream {
  bool valid = false;
  int sampleRate = 0;
  int channels = 0;
  int frames = 0;
  double seconds = 0;
};

inline Mp3Stream ReadMp3Stream(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Mp3Stream stream;
  size_t at = 0;
  if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    // Sizes in ID3v2 carry 7 bits a byte: 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so frames start at
    // 267.
    at = 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F));
  }
  static const int kBitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  static const int kRates[3] = {44100, 48000, 32000};
  int samples = 0;
  while (at + 4 <= bytes.size()) {
    const uint8_t* h = &bytes[at];
    int version = (h[1] >> 3) & 3;   // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = (h[1] >> 1) & 3;     // 1: layer III
    int bitrateIndex = h[2] >> 4;
    int rateIndex = (h[2] >> 2) & 3;
    // Anything that is not a usable layer III header ends the count, such as a tag after the last
    // frame.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || layer != 1 || bitrateIndex == 0 ||
        bitrateIndex == 15 || rateIndex == 3) {
      break;
    }
    bool mpeg1 = version == 3;
    int rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    int perFrame = mpeg1 ? 1152 : 576;
    // MPEG-1 at 128 kbps and 44100 Hz: 144 * 128000 / 44100 = 417 bytes, 418 with the padding bit.
    int size = (mpeg1 ? 144 : 72) * kBitrates[mpeg1 ? 0 : 1][bitrateIndex] * 1000 / rate + ((h[2] >> 1) & 1);
    if (stream.frames == 0) {
      stream.sampleRate = rate;
      stream.channels = (h[3] >> 6) == 3 ? 1 : 2;
    }
    ++stream.frames;
    samples += perFrame;
    at += static_cast<size_t>(size);
  }
  stream.valid = stream.frames > 0;
  stream.seconds = stream.sampleRate ? static_cast<double>(samples) / stream.sampleRate : 0;
  return stream;
}
