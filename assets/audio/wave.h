// Reading a 16-bit PCM WAVE file (what espeak-ng and sox write) for the sound generators.
#pragma once

#include "assets/audio/mp3.h"

namespace assets {

// Answers false and sets error when the file is not 16-bit PCM WAVE.
bool ReadWave(const std::string& path, Pcm& pcm, std::string* error);

}  // namespace assets
