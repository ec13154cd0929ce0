// Code page conversions through glibc's iconv. "CP932" is used, not "SHIFT_JIS": the latter lacks
// characters such as the wave dash and maps 0x5C to the yen sign.
#include "platform/base/codepage.h"

#include <cerrno>
#include <iconv.h>

namespace {

enum Direction { kCp932ToUtf8, kUtf8ToCp932, kCp932ToUtf32, kDirections };

constexpr const char* kTo[kDirections] = {"UTF-8", "CP932", "UTF-32LE"};
constexpr const char* kFrom[kDirections] = {"CP932", "UTF-8", "CP932"};

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Each thread opens a converter for a direction once and keeps it until it ends: opening one loads
// the C library's CP932 module, which would otherwise be loaded and unloaded for every string.
class Converters {
 public:
  Converters() {
    for (iconv_t& cd : m_cd) cd = kNoConverter;
  }
  ~Converters() {
    for (iconv_t cd : m_cd) {
      if (cd != kNoConverter) iconv_close(cd);
    }
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;

  // The converter in its initial state, or kNoConverter when the C library has none.
  iconv_t Get(Direction direction) {
    iconv_t& cd = m_cd[direction];
    if (cd == kNoConverter) cd = iconv_open(kTo[direction], kFrom[direction]);
    if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  iconv_t m_cd[kDirections];
};

std::optional<std::string> Convert(Direction direction, std::string_view text) {
  thread_local Converters converters;
  iconv_t cd = converters.Get(direction);
  if (cd == kNoConverter) return std::nullopt;
  std::string out(text.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        size_t used = static_cast<size_t>(outPtr - out.data());
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = out.size() - used;
        continue;
      }
      ok = false;
      break;
    }
  }
  if (ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) ok = false;
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(outPtr - out.data()));
  return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view text) { return Convert(kCp932ToUtf8, text); }

std::optional<std::string> Utf8ToCp932(std::string_view text) { return Convert(kUtf8ToCp932, text); }

std::optional<std::u32string> Cp932ToUtf32(std::string_view text) {
  auto bytes = Convert(kCp932ToUtf32, text);
  if (!bytes) return std::nullopt;
  std::u32string out(bytes->size() / 4, U'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes->data()) + 4 * i;
    out[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return out;
}
