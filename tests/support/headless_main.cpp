// The main of every test program: headless platform settings unless the caller chose others.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
// Drawing one surface into another holds the destination's lock and then the source's. The game
// draws the canvas into saved copies and back again, always on one thread at a time, which the
// lock-order check reports as a possible deadlock: that order is the surfaces' rule, not a fault.
// OpenAL Soft's mixer thread and fontconfig keep their own state with atomics this build cannot see
// (those libraries are not instrumented): what they report between their own threads is theirs.
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:CSurface::Lock\nrace:libopenal.so\nrace:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("HOTARUBI_SOURCE_DIR", HOTARUBI_SOURCE_DIR, 0);
  setenv("HOTARUBI_PROGRAM_DIR", HOTARUBI_PROGRAM_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
