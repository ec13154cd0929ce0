// The reaction record's stored value, written and read straight through the registry calls.
#pragma once

#include "platform/base/registry.h"

#include <gtest/gtest.h>

#include <vector>

inline constexpr LPCSTR kReactionKey = "Software\\AOBA-SOFT\\Network";

inline void StoreReactionValue(const BYTE* bytes, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kReactionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Hotarubi", 0, REG_BINARY, bytes, size), ERROR_SUCCESS);
  RegCloseKey(key);
}

inline void StoreReactionValue(const std::vector<BYTE>& bytes) {
  StoreReactionValue(bytes.data(), static_cast<DWORD>(bytes.size()));
}

// The stored bytes, or nothing when there is no value.
inline std::vector<BYTE> StoredReactionValue() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kReactionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  BYTE data[64];
  DWORD size = sizeof data;
  LSTATUS status = RegQueryValueEx(key, "Hotarubi", nullptr, nullptr, data, &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
}
