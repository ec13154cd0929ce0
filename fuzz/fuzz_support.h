// What the fuzz targets share: one scratch folder per process, removed at exit, and whole-file writes.
#pragma once

#include "tests/support/temp_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const TempFolder& FuzzFolder() {
  static TempFolder folder;
  return folder;
}

// Writes bytes as the folder's file `name` and answers its name in the game's form.
inline CString WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(FuzzFolder().Path(name), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return FuzzFolder().Name(name);
}

// Points the settings store into the scratch folder: its file is FuzzFolder()/hotarubi/registry.
inline void UseFuzzSettingsStore() {
  setenv("XDG_CONFIG_HOME", FuzzFolder().Path().c_str(), 1);
  std::filesystem::create_directories(FuzzFolder().Path("hotarubi"));
}

// A finding of a target's own check: reported like a crash.
#define FUZZ_CHECK(condition)                                               \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                         \
    }                                                                       \
  } while (0)
