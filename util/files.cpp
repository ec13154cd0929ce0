// File, path and version functions over the platform's Win32 files and version block.
#include "util/files.h"

#include "platform/base/kernel.h"
#include "platform/base/version.h"

#include <algorithm>
#include <cstring>

namespace {

// The lead byte rule of the game's paths (wider than code page 932's own, on purpose: any byte
// from 0x80 outside half-width katakana pairs with the next).
bool IsLeadByte(BYTE byte) { return byte >= 0x80 && !(byte >= 0xA0 && byte <= 0xDF); }

// An explicit set of ASCII blanks, so the result does not depend on the locale and no byte from
// 0x80 up can match.
bool IsSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

// Byte offset of the last single-byte ch, or -1.
int LastSingle(const CString& text, char ch) {
  // The scan has to start at the front, because a trail byte can only be told from a single byte
  // by the lead before it. For the bytes 83 5C 5C and a backslash as ch, the first 5C is skipped
  // with its lead and the answer is 2.
  int found = -1;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (IsLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.GetLength()) {
      ++i;
      continue;
    }
    if (text[i] == ch) found = i;
  }
  return found;
}

CString Trimmed(const CString& text) {
  const std::string& s = text.Str();
  // Text made only of blanks ends with first equal to last, which gives an empty string.
  size_t first = 0;
  size_t last = s.size();
  while (first < last && IsSpace(s[first])) ++first;
  while (last > first && IsSpace(s[last - 1])) --last;
  return CString(std::string_view(s).substr(first, last - first));
}

}  // namespace

// Builds the result in a separate string and assigns path only at the end, so a caller that gets
// FALSE still has its original text.
BOOL NormalizePath(CString& path) {
  CString text = Trimmed(path);
  const std::string& s = text.Str();
  std::string out;
  size_t i = 0;
  // This prefix must be tested first: it also starts with two backslashes and would otherwise fall
  // into the network branch, with its reachability check.
  if (s.rfind("\\\\?\\", 0) == 0) {
    out = s.substr(0, 4);
    i = 4;
  } else if (s.rfind("\\\\", 0) == 0) {
    if (GetFileAttributes(text) == INVALID_FILE_ATTRIBUTES) return FALSE;
    out = "\\\\";
    i = 2;
  }
  // Seeded from the kept prefix, so a further backslash straight after it is dropped as a double.
  bool afterBackslash = !out.empty() && out.back() == '\\';
  while (i < s.size()) {
    char ch = s[i];
    if (IsLeadByte(static_cast<BYTE>(ch)) && i + 1 < s.size()) {
      out.append(s, i, 2);
      i += 2;
      // A trail byte of 0x5C is not a separator, so a real backslash after it must be kept.
      afterBackslash = false;
      continue;
    }
    ++i;
    // Skipping a quote leaves afterBackslash as it was, so backslashes with only a quote between
    // them still collapse: a\"\b becomes a\b.
    if (ch == '"' || (ch == '\\' && afterBackslash)) continue;
    out += ch;
    afterBackslash = ch == '\\';
  }
  // Trimmed a second time because dropping quotes can expose blanks that they enclosed.
  path = Trimmed(CString(std::string_view(out)));
  return TRUE;
}

BOOL ModulePath(const CString& moduleName, CString& path) {
  if (!moduleName.IsEmpty()) return FALSE;   // the program is the only module
  char name[MAX_PATH + 1];
  DWORD length = GetModuleFileName(nullptr, name, MAX_PATH);
  // GetModuleFileName returns the buffer size when the name did not fit, so a length of MAX_PATH
  // means a cut-off path and is refused.
  if (length == 0 || length >= MAX_PATH) return FALSE;
  CString full(name, static_cast<int>(length));
  if (!NormalizePath(full)) return FALSE;
  // The long-name rebuild of Windows becomes a check that each component exists, from the last
  // towards the root; the root is the empty name before the first backslash.
  CString prefix = full;
  while (!prefix.IsEmpty()) {
    if (GetFileAttributes(prefix) == INVALID_FILE_ATTRIBUTES) return FALSE;
    int slash = LastSingle(prefix, '\\');
    if (slash < 0) break;
    prefix = prefix.Left(slash);
  }
  path = full;
  return TRUE;
}

BOOL DirectoryOf(const CString& path, CString& directory) {
  CString text = path;
  if (!NormalizePath(text)) return FALSE;
  int slash = LastSingle(text, '\\');
  // Offset 0 is refused as well as -1: \app has nothing before its only backslash, so it yields
  // FALSE and not an empty directory.
  if (slash <= 0) return FALSE;
  directory = text.Left(slash);
  return TRUE;
}

BOOL FileNameOf(const CString& path, CString& name) {
  CString text = path;
  if (!NormalizePath(text) || text.IsEmpty()) return FALSE;
  // With no backslash, LastSingle gives -1 and Mid(0) takes the whole text. A path that ends in a
  // backslash gives an empty name and still TRUE.
  name = text.Mid(LastSingle(text, '\\') + 1);
  return TRUE;
}

BOOL ExtensionOf(const CString& path, CString& extension) {
  CString name;
  if (!FileNameOf(path, name)) return FALSE;
  // Searching the bare name keeps a dot in a folder from counting: a.b\c has no extension, while
  // x.tar.gz gives .gz.
  int dot = LastSingle(name, '.');
  if (dot < 0) return FALSE;
  extension = name.Mid(dot);
  return TRUE;
}

CString ProgramFolder() {
  CString module, folder;
  if (!ModulePath(CString(), module) || !DirectoryOf(module, folder)) return CString();
  return folder;
}

CString JoinPath(const CString& folder, const CString& name) {
  CString path;
  // Either part may bring its own backslash at the joint, since NormalizePath reduces the doubled
  // one.
  path.Format("%s\\%s", static_cast<LPCSTR>(folder), static_cast<LPCSTR>(name));
  if (!NormalizePath(path)) return CString();
  return path;
}

ReadOutcome ReadFilePart(const CString& path, void* buffer, DWORD offset, DWORD size, DWORD* count) {
  *count = 0;
  CString name = path;
  if (!NormalizePath(name)) return ReadOutcome::kFailed;
  HANDLE file = CreateFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Callers rely on this distinction: InsertScoreAt starts a new table when the file is missing
    // but refuses to go on after kFailed.
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  }
  DWORD length = GetFileSize(file, nullptr);
  if (length == INVALID_FILE_SIZE) {
    CloseHandle(file);
    return ReadOutcome::kFailed;
  }
  // The 1ull widens the sum to 64 bits, so the largest offset cannot wrap to 0. A 10-byte file
  // read at offset 10 gives 10 < 11: a successful read of no bytes.
  if (length < offset + 1ull) {
    CloseHandle(file);
    return ReadOutcome::kRead;
  }
  if (offset != 0 && SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    CloseHandle(file);
    return ReadOutcome::kFailed;
  }
  // Reading goes through a temporary, so a failed ReadFile cannot leave partial data in the
  // caller's buffer.
  std::vector<BYTE> bytes(size);
  DWORD got = 0;
  BOOL ok = ReadFile(file, bytes.data(), size, &got, nullptr);
  CloseHandle(file);
  if (!ok) return ReadOutcome::kFailed;
  if (got) std::memcpy(buffer, bytes.data(), got);
  *count = got;
  return ReadOutcome::kRead;
}

DWORD ReadFileAt(const CString& path, void* buffer, DWORD offset, DWORD size) {
  DWORD count = 0;
  return ReadFilePart(path, buffer, offset, size, &count) == ReadOutcome::kRead ? count : 0;
}

int WriteWholeFile(const CString& path, const void* buffer, DWORD size) {
  std::optional<SECURITY_ATTRIBUTES> security = EveryoneAccess("Everyone");
  CString name = path;
  if (!NormalizePath(name)) return 0;
  HANDLE file = CreateFile(name, GENERIC_WRITE, 0, security ? &*security : nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  // An empty buffer needs no write, as CREATE_ALWAYS already gives an empty file; otherwise a
  // short write counts as failure.
  BOOL ok = size == 0 || (WriteFile(file, buffer, size, &written, nullptr) && written == size);
  // Closing completes the replacement; a failed write makes it keep the old file.
  if (!CloseHandle(file)) ok = FALSE;
  return ok ? 1 : 0;
}

std::optional<SECURITY_ATTRIBUTES> EveryoneAccess(LPCSTR) { return std::nullopt; }

// A directory counts as existing too. The path is passed on as given, without NormalizePath.
bool FileExists(const CString& path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool RemoveFile(const CString& path) {
  CString name = path;
  return NormalizePath(name) && DeleteFile(name);
}

BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& data, DWORD& length) {
  CString name = path;
  if (!NormalizePath(name)) return FALSE;
  HANDLE file = CreateFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD size = GetFileSize(file, nullptr);
  std::vector<BYTE> bytes;
  DWORD got = 0;
  BOOL ok = size != INVALID_FILE_SIZE;
  if (ok) {
    bytes.assign(static_cast<size_t>(size) + 100, 0);
    // Fewer bytes than the reported size is a failure, and data and length are changed only after
    // this check.
    ok = ReadFile(file, bytes.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(file);
  if (!ok) return FALSE;
  data.swap(bytes);
  length = size;
  return TRUE;
}

// An empty result can mean a failed read or an empty file; callers that must tell them apart need
// ReadWholeFile.
CString ReadTextFile(const CString& path) {
  std::vector<BYTE> data;
  DWORD length = 0;
  if (!ReadWholeFile(path, data, length)) return CString();
  std::string text;
  for (DWORD i = 0; i < length && data[i] != 0; ++i) {
    // Pairs are copied whole, so the carriage return test below sees only single bytes. A lead
    // byte at the very end has no partner and is copied alone.
    if (IsLeadByte(data[i]) && i + 1 < length) {
      text += static_cast<char>(data[i]);
      text += static_cast<char>(data[++i]);
      continue;
    }
    if (data[i] != '\r') text += static_cast<char>(data[i]);
  }
  return CString(std::string_view(text));
}

int WriteTextFile(const CString& path, const CString& text) {
  std::string out;
  for (char ch : text.Str()) {
    // Existing carriage returns go first, so both LF and CR LF input come out as CR LF without
    // doubling.
    if (ch == '\r') continue;
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return WriteWholeFile(path, out.data(), static_cast<DWORD>(out.size()));
}

BOOL FileVersionString(const CString& path, LPCSTR entryName, CString& text) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(path, &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfo(path, handle, size, block.data())) return FALSE;
  LPVOID value = nullptr;
  UINT length = 0;
  WORD language = 0, codePage = 0;
  // The first translation entry holds two 16-bit words, language then code page. Without one, both
  // stay 0 and the query uses 00000000.
  if (VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    std::memcpy(&language, value, 2);
    std::memcpy(&codePage, static_cast<BYTE*>(value) + 2, 2);
  }
  CString query;
  query.Format("\\StringFileInfo\\%04X%04X\\%s", language, codePage, entryName);
  if (!VerQueryValue(block.data(), query, &value, &length) || length == 0) {
    // Second try with the same language but code page 04E4: after 041104B0 fails, 041104E4 is
    // asked for.
    query.Format("\\StringFileInfo\\%04X04E4\\%s", language, entryName);
    if (!VerQueryValue(block.data(), query, &value, &length) || length == 0) return FALSE;
  }
  // value points into block, so the text has to be taken before block is released on return.
  text = static_cast<LPCSTR>(value);
  return TRUE;
}

BOOL FileVersionNumbers(const CString& path, FileVersion& version) {
  CString text;
  if (!FileVersionString(path, "FileVersion", text)) return FALSE;
  text.Trim();
  int numbers[4] = {0, 0, 0, 0};
  const char* p = text;
  // Anything that is not a digit separates numbers, and missing ones stay 0: "1, 2, 0, 5" gives 1
  // 2 0 5, and "3.1" gives 3 1 0 0.
  for (int& number : numbers) {
    while (*p && !(*p >= '0' && *p <= '9')) ++p;
    // 64 bits leave room for one more digit on a value already capped at INT32_MAX, so the
    // multiplication cannot overflow.
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') value = std::min<int64_t>(value * 10 + (*p++ - '0'), INT32_MAX);
    number = static_cast<int>(value);
  }
  version = FileVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
  return TRUE;
}
