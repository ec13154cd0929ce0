// The reaction-time record over any stored value: the value's bytes come from the input, then one take
// is recorded. A value that fails its check must stay as it was; an intact one is rewritten intact.
#include "fuzz/fuzz_support.h"
#include "platform/base/registry.h"
#include "registry/reaction_record.h"

#include <vector>

namespace {

// Builds the value's line for the store file, with a comma before each byte but the first: 01 ff
// becomes "Hotarubi"=hex:01,ff. No bytes leave nothing after the colon.
std::string HexLine(const uint8_t* data, size_t size) {
  std::string text = "\"Hotarubi\"=hex:";
  // Room for a comma, two digits and the closing null.
  char hex[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", data[i]);
    text += hex;
  }
  return text + "\n";
}

// Asks for the size, then the bytes. A missing key, a missing value and a failed read give an
// empty vector, just as an empty value does.
std::vector<BYTE> StoredValue() {
  std::vector<BYTE> value;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\AOBA-SOFT\\Network", 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueEx(key, "Hotarubi", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    value.resize(size);
    if (RegQueryValueEx(key, "Hotarubi", nullptr, nullptr, value.data(), &size) != ERROR_SUCCESS) value.clear();
  }
  RegCloseKey(key);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseFuzzSettingsStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Little-endian. The top byte is widened to unsigned before the shift, which could overflow an
  // int; ff ff ff ff gives -1.
  int32_t take = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
  const uint8_t* value = data + 4;
  size_t valueSize = size - 4;
  std::string store = "[Software\\AOBA-SOFT\\Network]\n" + HexLine(value, valueSize);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // record reads it.
  std::ofstream(FuzzFolder().Path("hotarubi/registry"), std::ios::binary | std::ios::trunc) << store;

  int32_t count = 0, average = 0;
  // The length is tested first because Decode is given no size.
  bool intact = valueSize == ReactionRecord::kValueBytes && ReactionRecord::Decode(value, count, average);
  {
    // The scope destroys the record before the value is read back.
    ReactionRecord record("Hotarubi");
    FUZZ_CHECK(record.IsInvalid() == !intact);
    record.Update(take);
  }
  std::vector<BYTE> after = StoredValue();
  if (!intact) {
    FUZZ_CHECK(after == std::vector<BYTE>(value, value + valueSize));
    return 0;
  }
  int32_t newCount = 0, newAverage = 0;
  FUZZ_CHECK(after.size() == ReactionRecord::kValueBytes && ReactionRecord::Decode(after.data(), newCount, newAverage));
  // With no earlier takes, the average must be this take itself.
  if (count == 0) FUZZ_CHECK(newAverage == take);
  return 0;
}
