// The main of every test program: headless platform settings unless the caller chose others.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("HOTARUBI_SOURCE_DIR", HOTARUBI_SOURCE_DIR, 0);
  setenv("HOTARUBI_PROGRAM_DIR", HOTARUBI_PROGRAM_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
