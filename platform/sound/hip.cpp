// The MP3 decoder calls over libmp3lame.
#include "platform/sound/hip.h"

#include <lame/lame.h>

namespace {
void Quiet(const char*, va_list) {}
}  // namespace

HipDecoder* HipDecodeInit() {
  hip_t hip = hip_decode_init();
  if (hip) {
    // The library prints decoding complaints to stderr; a bad file is only ever a silent sound.
    hip_set_errorf(hip, Quiet);
    hip_set_debugf(hip, Quiet);
    hip_set_msgf(hip, Quiet);
  }
  return reinterpret_cast<HipDecoder*>(hip);
}

void HipDecodeExit(HipDecoder* decoder) {
  if (decoder) hip_decode_exit(reinterpret_cast<hip_t>(decoder));
}

int HipDecodeFrame(HipDecoder* decoder, const BYTE* data, size_t length, short* left, short* right,
                   HipStreamInfo* info) {
  if (!decoder) return -1;
  static BYTE none = 0;
  if (!data) {
    data = &none;
    length = 0;
  }
  mp3data_struct header{};
  int delay = 0;
  int padding = 0;
  // hip_decode1_headersB copies the input into its own buffers and never writes more than one frame.
  int samples = hip_decode1_headersB(reinterpret_cast<hip_t>(decoder), const_cast<BYTE*>(data), length, left, right,
                                     &header, &delay, &padding);
  if (info && header.header_parsed) {
    info->sampleRate = header.samplerate;
    info->channels = header.stereo;
  }
  return samples;
}
