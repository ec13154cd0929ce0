// The settings store file: any text as the file, then the calls the game makes. A key or value that
// was read must read the same after another value was written beside it.
#include "fuzz/fuzz_support.h"
#include "platform/base/registry.h"

#include <vector>

namespace {

// Asks for the size, then reads into a buffer of just that size; a successful read must report the
// same size and REG_BINARY. If the size query fails, bytes keeps its old content, so callers must
// look at the status first.
LSTATUS Read(HKEY key, LPCSTR name, std::vector<BYTE>& bytes) {
  DWORD size = 0;
  LSTATUS status = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  bytes.assign(size, 0);
  DWORD type = 0;
  status = RegQueryValueEx(key, name, nullptr, &type, bytes.data(), &size);
  FUZZ_CHECK(status != ERROR_SUCCESS || (size == bytes.size() && type == REG_BINARY));
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzSettingsStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(FuzzFolder().Path("hotarubi/registry"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  static const char* const kKeys[] = {"Software\\AOBA-SOFT\\Network", "Software", "a\\b"};
  static const char* const kValues[] = {"Hotarubi", "", "a"};
  for (LPCSTR keyName : kKeys) {
    HKEY key = nullptr;
    // Arbitrary text need not hold the key, so a failed open is no finding.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyName, 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) continue;
    // Read afresh for each key, so writes under an earlier key belong to the baseline. The size 3
    // here and in the loops must match kValues.
    std::vector<std::vector<BYTE>> before(3);
    LSTATUS found[3];
    for (int i = 0; i < 3; ++i) found[i] = Read(key, kValues[i], before[i]);
    static const BYTE kNew[] = {1, 2, 3};
    // The space and quotes in the name test how the store writes and rereads names. A refused
    // write is accepted; after a successful one the value must read back as 1, 2, 3.
    if (RegSetValueEx(key, "fuzz \"written\"", 0, REG_BINARY, kNew, sizeof kNew) == ERROR_SUCCESS) {
      std::vector<BYTE> again;
      FUZZ_CHECK(Read(key, "fuzz \"written\"", again) == ERROR_SUCCESS && again == std::vector<BYTE>(kNew, kNew + 3));
      for (int i = 0; i < 3; ++i) {
        // Only values readable before the write are compared.
        if (found[i] != ERROR_SUCCESS) continue;
        FUZZ_CHECK(Read(key, kValues[i], again) == ERROR_SUCCESS && again == before[i]);
      }
    }
    RegCloseKey(key);
  }
  return 0;
}
