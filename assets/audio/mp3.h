// Encoding 16-bit PCM as MP3 with libmp3lame: constant bit rate, no ID3 tag, deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Pcm {
  int sampleRate = 22050;
  int channels = 1;                // 1 or 2
  std::vector<int16_t> samples;    // interleaved when stereo
};

// Writes pcm to path at kbps (per stream); answers false and sets error on failure.
bool WriteMp3(const std::string& path, const Pcm& pcm, int kbps, std::string* error);

}  // namespace assets
