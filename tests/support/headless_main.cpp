// The main of every test program: headless platform settings unless the caller chose others.
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_THREAD__)
// OpenAL Soft's mixer thread and fontconfig keep their own state with atomics this build cannot see
// (those libraries are not instrumented): what they report between their own threads is theirs.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libopenal.so\nrace:libfontconfig.so\n";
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
