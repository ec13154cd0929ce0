// File, path and version functions: names beside the program, whole-file reads and writes, version numbers.
// Paths are Shift_JIS with backslashes; every function treats a two-byte character as one unit
// (a byte of 0x80-0xFF outside the half-width katakana 0xA0-0xDF starts one), so a trail byte
// of 0x5C is never taken for a separator.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/files.h"

#include <optional>
#include <vector>

// Trims white space, keeps a "\\?\" prefix or the two backslashes of a reachable network path,
// drops double quotes and doubled backslashes. Fails only for an unreachable network path.
BOOL NormalizePath(CString& path);
// The module's full path (empty name: the program), each component checked to exist.
BOOL ModulePath(const CString& moduleName, CString& path);
BOOL DirectoryOf(const CString& path, CString& directory);
BOOL FileNameOf(const CString& path, CString& name);
BOOL ExtensionOf(const CString& path, CString& extension);   // ".mp3", the dot included
CString ProgramFolder();                                      // no trailing backslash; empty on failure
CString JoinPath(const CString& folder, const CString& name); // empty on failure

// What a partial read met: no such file, a file that could not be read, or the bytes read (maybe 0).
enum class ReadOutcome { kMissing, kFailed, kRead };
ReadOutcome ReadFilePart(const CString& path, void* buffer, DWORD offset, DWORD size, DWORD* count);
// Up to size bytes from offset; 0 on failure or when the file is shorter than offset + 1. The buffer
// is left as it was unless the read succeeds.
DWORD ReadFileAt(const CString& path, void* buffer, DWORD offset, DWORD size);
// Creates or replaces the file with the bytes: 1 on success, 0 on failure (the old file then stays).
int WriteWholeFile(const CString& path, const void* buffer, DWORD size);
// Security attributes that grant the account full access. There are no access-control lists here:
// the answer is always none, and files get the user's default permissions.
std::optional<SECURITY_ATTRIBUTES> EveryoneAccess(LPCSTR accountName);
bool FileExists(const CString& path);
bool RemoveFile(const CString& path);
// The whole file in data (its length, then 100 zero bytes); FALSE on any failure.
BOOL ReadWholeFile(const CString& path, std::vector<BYTE>& data, DWORD& length);
CString ReadTextFile(const CString& path);                    // carriage returns dropped, ends at a NUL
int WriteTextFile(const CString& path, const CString& text);  // line feeds written as CR LF

BOOL FileVersionString(const CString& path, LPCSTR entryName, CString& text);
struct FileVersion {
  int major;
  int minor;
  int build;
  int revision;
};
BOOL FileVersionNumbers(const CString& path, FileVersion& version);
