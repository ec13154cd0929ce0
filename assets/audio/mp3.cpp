// MP3 encoding through libmp3lame.
#include "assets/audio/mp3.h"

#include <lame/lame.h>

#include <cstdio>

namespace assets {

// Encodes the whole stream in memory and only then touches the disk, so a failed encoding leaves
// path as it was. Each exit after lame_init has succeeded closes the encoder first.
bool WriteMp3(const std::string& path, const Pcm& pcm, int kbps, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (pcm.channels != 1 && pcm.channels != 2) return fail("1 or 2 channels");
  lame_global_flags* lame = lame_init();
  if (!lame) return fail("lame_init failed");
  lame_set_in_samplerate(lame, pcm.sampleRate);
  lame_set_out_samplerate(lame, pcm.sampleRate);
  lame_set_num_channels(lame, pcm.channels);
  lame_set_mode(lame, pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 2);
  lame_set_write_id3tag_automatic(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return fail("lame_init_params failed");
  }
  size_t frames = pcm.samples.size() / pcm.channels;
  // LAME's worst case for one call is 1.25 bytes per frame plus 7200. The further 16384 leave room
  // for the flush, which appends to the same buffer: 22050 frames reserve 27562 + 7200 + 16384 =
  // 51146 bytes.
  std::vector<unsigned char> out(frames * 5 / 4 + 7200 + 16384);
  int size = 0;
  std::vector<short> samples(pcm.samples.begin(), pcm.samples.end());
  if (pcm.channels == 1) {
    size = lame_encode_buffer(lame, samples.data(), samples.data(), static_cast<int>(frames), out.data(),
                              static_cast<int>(out.size()));
  } else {
    size = lame_encode_buffer_interleaved(lame, samples.data(), static_cast<int>(frames), out.data(),
                                          static_cast<int>(out.size()));
  }
  if (size < 0) {
    lame_close(lame);
    return fail("encoding failed");
  }
  // The encoder holds back samples until a frame is full, so without the flush the end of the
  // sound would be missing.
  int tail = lame_encode_flush(lame, out.data() + size, static_cast<int>(out.size()) - size);
  lame_close(lame);
  if (tail < 0) return fail("flush failed");
  size += tail;

  std::string temp = path + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return fail("cannot write " + path);
  bool ok = std::fwrite(out.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
  // fclose comes first in the condition so that it runs even after a short write; buffered bytes
  // can still fail here.
  ok = std::fclose(file) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("cannot write " + path);
  }
  return true;
}

}  // namespace assets
