// The program's entry point. The game window comes with the application shell; until then the
// program reports its version and that it has no window yet.
#include "util/files.h"

#include <cstdio>

int main() {
  FileVersion version{};
  CString module;
  if (ModulePath(CString(), module) && FileVersionNumbers(module, version)) {
    std::printf("hotarubi %d.%d.%d.%d\n", version.major, version.minor, version.build, version.revision);
  }
  std::fprintf(stderr, "hotarubi: the game window is not built yet\n");
  return 1;
}
