// The C library's rand as Windows has it: per-thread state that starts at 1 and is never seeded by the game.
#pragma once

namespace crt {

// seed = seed * 214013 + 2531011 (mod 2^32); the value is (seed >> 16) & 0x7FFF.
int rand();
// Sets the calling thread's seed; the game itself never calls it.
void srand(unsigned int seed);

}  // namespace crt
