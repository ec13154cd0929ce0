// MP3 files: the ID3 tag skip and LAME's frame-by-frame decoding into the growing sample array.
#include "fuzz/fuzz_sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  OpenNullSoundDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadSoundBytes("input.mp3", data, size);
  return 0;
}
