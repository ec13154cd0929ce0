// The per-thread linear congruential generator of the Windows C library.
#include "platform/base/crt.h"

#include <cstdint>

namespace crt {

namespace {
thread_local uint32_t t_seed = 1;
}

int rand() {
  t_seed = t_seed * 214013u + 2531011u;
  return static_cast<int>((t_seed >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { t_seed = seed; }

}  // namespace crt
