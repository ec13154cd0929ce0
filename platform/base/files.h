// Win32 files over POSIX: CreateFile and friends, attributes, deletion, the module's file name, MFC's CFile.
// Names are Shift_JIS with backslashes, as the game writes them; they are turned into the system's
// UTF-8 with slashes where they reach the file system.
#pragma once

#include "platform/base/windef.h"

#include <optional>
#include <string>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_ALL 0x10000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// CREATE_ALWAYS for writing replaces the file atomically: the bytes go to a file in the same folder that
// has no name until CloseHandle has flushed it and renamed it over the old one. A crash, a failed write
// or a full disk leaves the old file as it was; CloseHandle then answers FALSE.
// Differs from Windows: share modes are not enforced, and security attributes are ignored (the new
// file gets the user's default permissions).
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                  DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE object);             // any handle of the kernel kind (files, threads)

DWORD GetFileAttributes(LPCSTR name);        // INVALID_FILE_ATTRIBUTES when there is no such file or folder
BOOL DeleteFile(LPCSTR name);

// The module's file name with backslashes (the program: /proc/self/exe); only the program's module exists.
// Truncates to size - 1 bytes and answers size when the buffer is too small, as Win32 does.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// The system's name for a program file name: UTF-8, slashes. Nothing when the name does not convert.
std::optional<std::string> SystemPath(LPCSTR name);
// CreateFile for a name that is already the system's (UTF-8, slashes): for platform/ itself.
HANDLE CreateSystemFile(const std::string& path, DWORD access, DWORD disposition);

// MFC's file object over the same handles.
class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  BOOL Open(LPCSTR name, UINT flags);
  UINT Read(void* buffer, UINT count);       // bytes read; 0 at the end or on failure
  BOOL Write(const void* buffer, UINT count);
  LONG Seek(LONG offset, UINT from);         // the new position, -1 on failure
  DWORD GetLength() const;
  BOOL Close();                              // FALSE when the file could not be completed
  BOOL IsOpen() const { return m_hFile != nullptr; }

 private:
  HANDLE m_hFile = nullptr;
};
