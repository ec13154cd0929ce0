// The registry stand-in: keys and values in one text file per user.
#include "platform/base/registry.h"

#include "platform/base/codepage.h"
#include "platform/base/files.h"
#include "platform/base/kernel.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

// Answers the registry calls from one text file, without a cache: a query or a change loads the
// whole file under StoreLock, and a change writes the whole store back before the lock is
// released. An open key is just a path and an access mask, so two handles to the same key see each
// other's values. Names are code page 932 in memory and UTF-8 in the file, converted on loading
// and saving.
struct HKEY__ {
  std::string path;      // Shift_JIS, backslash-separated, below HKEY_CURRENT_USER; empty for the hive itself
  REGSAM access;
};

namespace {

struct Value {
  std::vector<BYTE> bytes;
};

// Key path (folded to upper case for look-up) -> the key's name as written and its values.
struct Key {
  std::string name;
  std::map<std::string, Value> values;   // value names are compared exactly
};
typedef std::map<std::string, Key> Store;

std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

std::string Fold(const std::string& text) {
  std::string folded = text;
  for (size_t i = 0; i < folded.size(); ++i) {
    // The second byte of a two-byte character can fall in a-z and must stay: folding 0x83 0x61 to
    // 0x83 0x41 would make it another character.
    if (IsDBCSLeadByte(static_cast<BYTE>(folded[i]))) {
      ++i;
      continue;
    }
    if (folded[i] >= 'a' && folded[i] <= 'z') folded[i] = static_cast<char>(folded[i] - 'a' + 'A');
  }
  return folded;
}

// Joins a parent path and a sub-key, dropping empty components ("A\\B\" is "A\B").
std::string JoinKey(const std::string& parent, LPCSTR subKey) {
  std::string joined = parent;
  std::string part;
  auto flush = [&]() {
    if (part.empty()) return;
    if (!joined.empty()) joined += '\\';
    joined += part;
    part.clear();
  };
  // A null or empty sub-key adds nothing, so the result is the parent's own path.
  for (size_t i = 0; subKey && subKey[i]; ++i) {
    // A second byte may be 0x5C, the backslash's code, as in 0x83 0x5C. Taking both bytes together
    // keeps such a character from splitting the path.
    if (IsDBCSLeadByte(static_cast<BYTE>(subKey[i])) && subKey[i + 1]) {
      part += subKey[i];
      part += subKey[++i];
    } else if (subKey[i] == '\\') {
      flush();
    } else {
      part += subKey[i];
    }
  }
  flush();
  return joined;
}

std::string StorePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative XDG_CONFIG_HOME is ignored and HOME decides instead.
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    // An empty path means there is nowhere to keep the file: Load then gives an empty store and
    // Save answers ERROR_ACCESS_DENIED.
    if (!home || !home[0]) return std::string();
    folder = std::string(home) + "/.config";
  }
  return folder + "/hotarubi/registry";
}

// "text" with \" and \\ escapes; answers the position after the closing quote, or npos.
size_t ParseQuoted(const std::string& line, size_t start, std::string& out) {
  if (start >= line.size() || line[start] != '"') return std::string::npos;
  for (size_t i = start + 1; i < line.size(); ++i) {
    // Whatever follows a backslash is taken literally, which undoes Quote. Working bytewise is
    // fine here because the line is still UTF-8, where no multi-byte character contains a quote or
    // backslash byte.
    if (line[i] == '\\' && i + 1 < line.size()) {
      out += line[++i];
    } else if (line[i] == '"') {
      return i + 1;
    } else {
      out += line[i];
    }
  }
  return std::string::npos;
}

// 0-15, or -1 for anything but a hexadecimal digit (strtol would also take spaces and signs).
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Reads two-digit bytes separated by commas: "0a,1b" gives 10 and 27, while "0a,1" fails. Empty
// text succeeds and stands for a value of length zero. On failure out may already hold some bytes,
// so the caller must discard it.
bool ParseHex(const std::string& text, std::vector<BYTE>& out) {
  size_t i = 0;
  while (i < text.size()) {
    if (i + 2 > text.size()) return false;
    int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<BYTE>(high << 4 | low));
    i += 2;
    if (i < text.size()) {
      if (text[i] != ',') return false;
      ++i;
    }
  }
  return true;
}

// Lines that cannot be read are skipped: a damaged line loses that value, never the file.
Store Load() {
  Store store;
  std::string path = StorePath();
  FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return store;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);

  Key* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // Cleared before the header is checked, so that values under a damaged header are dropped
      // instead of landing in the section above.
      current = nullptr;
      if (line.back() != ']') continue;
      auto name = Utf8ToCp932(line.substr(1, line.size() - 2));
      if (!name) continue;
      // JoinKey brings a hand-edited name to the same form as the paths built by OpenOrCreate;
      // otherwise a doubled backslash would make the key impossible to find.
      std::string key = JoinKey("", name->c_str());
      current = &store[Fold(key)];
      current->name = key;
      continue;
    }
    if (!current) continue;
    std::string valueName;
    size_t after = ParseQuoted(line, 0, valueName);
    const std::string marker = "=hex:";
    // ParseQuoted answers at most line.size(), so compare stays in range even when nothing follows
    // the closing quote.
    if (after == std::string::npos || line.compare(after, marker.size(), marker) != 0) continue;
    Value value;
    auto name = Utf8ToCp932(valueName);
    if (!name || !ParseHex(line.substr(after + marker.size()), value.bytes)) continue;
    // When a name occurs twice in a section, the later line wins.
    current->values[*name] = value;
  }
  return store;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// Replaced as a whole (CREATE_ALWAYS), so that a crash leaves the old file or the new one.
LSTATUS Save(const Store& store) {
  std::string text = "; Per-user settings of the game\n";
  for (const auto& [folded, key] : store) {
    auto name = Cp932ToUtf8(key.name);
    // All names are converted before the file is opened, so one that fails leaves the stored file
    // untouched.
    if (!name) return ERROR_INVALID_PARAMETER;
    text += "\n[" + *name + "]\n";
    for (const auto& [valueName, value] : key.values) {
      auto utf8 = Cp932ToUtf8(valueName);
      if (!utf8) return ERROR_INVALID_PARAMETER;
      text += Quote(*utf8) + "=hex:";
      for (size_t i = 0; i < value.bytes.size(); ++i) {
        // Room for a comma, two digits and the terminator; the first byte goes without the comma.
        char hex[4];
        std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", value.bytes[i]);
        text += hex;
      }
      text += "\n";
    }
  }
  std::string path = StorePath();
  if (path.empty()) return ERROR_ACCESS_DENIED;
  // Only the last two folder levels are created. The mkdir results are not looked at, since the
  // folders usually exist already; a real failure shows when the file cannot be opened.
  std::string folder = path.substr(0, path.rfind('/'));
  std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0777);
  ::mkdir(folder.c_str(), 0777);
  HANDLE file = CreateSystemFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return ERROR_ACCESS_DENIED;
  DWORD written = 0;
  BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  // CloseHandle stands first so that it runs even after a failed write; with the operands swapped,
  // the handle would stay open. Its own answer matters too, because the new file replaces the old
  // one only there.
  if (!CloseHandle(file) || !ok) return ERROR_WRITE_FAULT;
  return ERROR_SUCCESS;
}

bool IsHive(HKEY key) { return key == HKEY_CURRENT_USER; }

// The predefined keys are the small numbers 0x80000000 to 0x800000FF, never addresses of ours.
bool IsPredefined(HKEY key) {
  ULONG_PTR value = reinterpret_cast<ULONG_PTR>(key);
  return value >= 0x80000000u && value <= 0x800000FFu;
}

bool PathOf(HKEY key, std::string& path) {
  if (IsHive(key)) {
    path.clear();
    return true;
  }
  // Must come before the dereference: a predefined key is a number in pointer form, not an HKEY__.
  if (!key || IsPredefined(key)) return false;
  path = key->path;
  return true;
}

LSTATUS OpenOrCreate(HKEY parent, LPCSTR subKey, REGSAM access, PHKEY result, bool create, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (!PathOf(parent, base)) return ERROR_INVALID_HANDLE;
  std::string path = JoinKey(base, subKey);
  std::lock_guard<std::mutex> guard(StoreLock());
  // An empty path is the hive itself, which has no section and counts as existing, so the file is
  // not read.
  if (!path.empty()) {
    Store store = Load();
    auto found = store.find(Fold(path));
    if (found == store.end()) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      store[Fold(path)].name = path;
      // The handle is made only after the new key has been saved; a failed save leaves the caller
      // with a null result.
      LSTATUS saved = Save(store);
      if (saved != ERROR_SUCCESS) return saved;
      if (disposition) *disposition = REG_CREATED_NEW_KEY;
    } else {
      // The handle takes the stored spelling, whatever case the caller used.
      path = found->second.name;
      if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
    }
  } else if (disposition) {
    *disposition = REG_OPENED_EXISTING_KEY;
  }
  *result = new HKEY__{path, access};
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenOrCreate(parent, subKey, access, result, false, nullptr);
}

LSTATUS RegCreateKeyEx(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, SECURITY_ATTRIBUTES*,
                       PHKEY result, LPDWORD disposition) {
  return OpenOrCreate(parent, subKey, access, result, true, disposition);
}

LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string path;
  if (!PathOf(key, path)) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(StoreLock());
  Store store = Load();
  auto found = store.find(Fold(path));
  if (found == store.end()) return ERROR_FILE_NOT_FOUND;
  auto value = found->second.values.find(valueName ? valueName : "");
  if (value == found->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const std::vector<BYTE>& bytes = value->second.bytes;
  if (type) *type = REG_BINARY;
  if (!size) return ERROR_SUCCESS;
  // size carries the capacity in and the length out, so the capacity is saved first. A 10-byte
  // value asked for with room for 4 sets size to 10 and copies nothing.
  DWORD available = *size;
  *size = static_cast<DWORD>(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (available < bytes.size()) return ERROR_MORE_DATA;
  std::copy(bytes.begin(), bytes.end(), data);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  if (!PathOf(key, path)) return ERROR_INVALID_HANDLE;
  if (type != REG_BINARY || (!data && size)) return ERROR_INVALID_PARAMETER;
  // The hive test has to come first, because key->access would dereference the predefined number.
  if (IsHive(key) || (key->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  std::string name = valueName ? valueName : "";
  // Load splits the file at line ends and Quote does not escape them, so a name with a line break
  // could not be read back.
  if (name.find('\n') != std::string::npos || name.find('\r') != std::string::npos) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> guard(StoreLock());
  Store store = Load();
  Key& entry = store[Fold(path)];
  // The section may have gone from the file since the key was opened; it is then made again under
  // the handle's path.
  if (entry.name.empty()) entry.name = path;
  entry.values[name].bytes.assign(data, data + size);
  return Save(store);
}

LSTATUS RegCloseKey(HKEY key) {
  // The hive was never allocated, so there is nothing to delete. For other keys only the handle
  // goes; RegSetValueEx has already saved the values.
  if (IsHive(key)) return ERROR_SUCCESS;
  std::string path;
  if (!PathOf(key, path)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
