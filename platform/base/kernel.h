// Win32 kernel basics: time, sleeping, errors, critical sections, global memory, MulDiv, string helpers.
#pragma once

#include "platform/base/windef.h"

#include <mutex>

void Sleep(DWORD milliseconds);
DWORD GetTickCount();                    // milliseconds of a monotonic clock; wraps after 49.7 days

// The calling thread's last error code, set by the file, registry and resource functions.
DWORD GetLastError();
void SetLastError(DWORD code);

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MORE_DATA 234L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero; -1 when denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// A re-entrant lock: the same thread may enter it again and leaves it as often as it entered.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Global memory blocks. A handle that is not a live block gives size 0 and null pointers,
// so a caller can ask whether an arbitrary handle is a memory block.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);   // contents kept, growth zeroed
size_t GlobalSize(HGLOBAL block);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);                                  // null on success, as in Win32
HGLOBAL GlobalHandle(LPCVOID pointer);

// Code page 932 lead bytes (0x81-0x9F, 0xE0-0xFC): the first byte of a two-byte character.
BOOL IsDBCSLeadByte(BYTE byte);
