// LAME's MP3 decoder (libmp3lame's hip_decode_* interface), one frame per call.
// One decoder object per stream; the library's decoder is not to be used by two threads at once, so the
// game keeps one lock around a whole decode.
#pragma once

#include "platform/base/windef.h"

#include <cstddef>

struct HipDecoder;

// The most samples per channel that one call writes (one MPEG layer II or III frame).
constexpr int kHipFrameSamples = 1152;

struct HipStreamInfo {
  int sampleRate;   // 0 until a frame header was read
  int channels;     // 1 or 2
};

HipDecoder* HipDecodeInit();   // null when the decoder cannot be made
void HipDecodeExit(HipDecoder* decoder);
// Adds length bytes of input (0: none) and decodes at most one frame into left and right (room for
// kHipFrameSamples each; right gets the second channel of a stereo stream). Answers the samples per
// channel written, 0 when the decoder needs more input, -1 on a decoding error.
int HipDecodeFrame(HipDecoder* decoder, const BYTE* data, size_t length, short* left, short* right,
                   HipStreamInfo* info);
