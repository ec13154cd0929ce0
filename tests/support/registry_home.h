// Points the per-user registry at a fresh folder for one test.
#pragma once

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <string>

// Sets XDG_CONFIG_HOME to its own temporary folder while it lives and then restores the old value,
// or unsets it if there was none. The variable belongs to the whole process, so two of these must
// be nested, not interleaved.
class RegistryHome {
 public:
  RegistryHome() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
  }
  ~RegistryHome() {
    if (m_hadOld) setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::path StoreFile() const { return m_folder.Path("hotarubi/registry"); }
  void WriteStore(const std::string& text) const {
    std::filesystem::create_directories(m_folder.Path("hotarubi"));
    std::ofstream(StoreFile(), std::ios::binary) << text;
  }

 private:
  TempFolder m_folder;
  bool m_hadOld = false;
  std::string m_old;
};
