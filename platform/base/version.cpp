// The version block: authored as "Name=Value" lines in the VERSION resource (its first line
// "Translation=LLLLCCCC"), laid out by GetFileVersionInfo as a small table that VerQueryValue reads.
#include "platform/base/version.h"

#include "platform/base/files.h"
#include "platform/base/kernel.h"
#include "platform/base/resource.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The layout that GetFileVersionInfo writes: magic, translation count, the translations, then
// "LLLLCCCC\Name" NUL value NUL pairs, ended by an empty name.
constexpr DWORD kMagic = 0x52455648;   // "HVER"

// Parses the resource afresh on each call, so the size query and the fill need no shared state. An
// empty string means there is no version resource; a resource with no usable lines still yields 9
// bytes, the 8-byte header plus the closing NUL.
std::string BuildBlock() {
  HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
  if (!resource) return std::string();
  const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
  std::string source(text, SizeofResource(nullptr, resource));
  std::vector<WORD> translations;
  std::string entries;
  std::string table;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    // A last line without a newline runs to the end of the text; start then passes the end and the
    // loop stops.
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (name == "Translation") {
      // The value is one hex number, language in the high word and code page in the low: 041103A4
      // is stored as 0x0411, then 0x03A4.
      unsigned long code = std::strtoul(value.c_str(), nullptr, 16);
      translations.push_back(static_cast<WORD>(code >> 16));
      translations.push_back(static_cast<WORD>(code & 0xFFFF));
      // The first translation names the table for the values that follow it, so its line must come
      // before them. Later Translation lines only add a pair to the list.
      if (table.empty()) table = value;
      continue;
    }
    entries += table + "\\" + name;
    entries += '\0';
    entries += value;
    entries += '\0';
  }
  // This extra NUL reads as an empty name, which is what stops the search in VerQueryValue.
  entries += '\0';
  std::string block(8 + translations.size() * 2, '\0');
  DWORD count = static_cast<DWORD>(translations.size() / 2);
  std::memcpy(block.data(), &kMagic, 4);
  std::memcpy(block.data() + 4, &count, 4);
  if (!translations.empty()) std::memcpy(block.data() + 8, translations.data(), translations.size() * 2);
  return block + entries;
}

// Whether a name is the running program's file.
bool IsProgram(LPCSTR fileName) {
  auto path = SystemPath(fileName);
  if (!path) return false;
  char wanted[PATH_MAX];
  char program[PATH_MAX];
  // Resolving both paths lets a relative or symlinked spelling match the executable. A file that
  // does not exist fails to resolve and counts as not the program.
  if (!::realpath(path->c_str(), wanted) || !::realpath("/proc/self/exe", program)) return false;
  return std::strcmp(wanted, program) == 0;
}

// Folds only ASCII letters, whatever the locale. Both texts must end together, so "Name" does not
// match "Names".
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
    char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  if (!fileName || !IsProgram(fileName)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(BuildBlock().size());
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  if (!fileName || !data || !IsProgram(fileName)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  std::string block = BuildBlock();
  if (block.empty()) return FALSE;
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// The answers point into the caller's block and last only as long as it does. No block size is
// passed, so the block must be one that GetFileVersionInfo filled completely.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length) {
  if (!block || !subBlock || !value || !length) return FALSE;
  const char* base = static_cast<const char*>(block);
  DWORD magic, count;
  std::memcpy(&magic, base, 4);
  std::memcpy(&count, base + 4, 4);
  if (magic != kMagic) return FALSE;
  if (SameText(subBlock, "\\VarFileInfo\\Translation")) {
    if (count == 0) return FALSE;
    *value = const_cast<char*>(base + 8);
    *length = count * 4;
    return TRUE;
  }
  const char prefix[] = "\\StringFileInfo\\";
  if (std::strncmp(subBlock, prefix, sizeof prefix - 1) != 0) return FALSE;
  const char* wanted = subBlock + sizeof prefix - 1;
  // Entries start after the 8-byte header and 4 bytes per translation, so at offset 12 with one
  // translation. Each step skips a name and its value.
  for (const char* entry = base + 8 + count * 4; *entry;) {
    const char* text = entry + std::strlen(entry) + 1;
    if (SameText(entry, wanted)) {
      *value = const_cast<char*>(text);
      *length = static_cast<UINT>(std::strlen(text) + 1);
      return TRUE;
    }
    entry = text + std::strlen(text) + 1;
  }
  return FALSE;
}
