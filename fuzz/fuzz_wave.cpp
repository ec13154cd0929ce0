// RIFF WAVE files: mmioOpen, mmioDescend, mmioRead, then acmStreamOpen to acmStreamConvert for the
// compressed kinds, and the buffer made from what came out.
#include "fuzz/fuzz_sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OpenNullSoundDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadSoundBytes("input.wav", data, size);
  return 0;
}
