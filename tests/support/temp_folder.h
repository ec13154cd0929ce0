// A fresh folder for one test, removed afterwards, with its names in the program's form (backslashes).
#pragma once

#include "platform/base/cstring.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    do {
      m_path = std::filesystem::temp_directory_path() / ("hotarubi-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The system's name of an entry in the folder.
  std::filesystem::path Path(const std::string& name = "") const { return name.empty() ? m_path : m_path / name; }
  // The same name as the game writes it.
  CString Name(const std::string& name = "") const { return ProgramName(Path(name).string()); }

  static CString ProgramName(const std::string& systemPath) {
    CString name(systemPath.c_str());
    name.Replace('/', '\\');
    return name;
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_path;
};
