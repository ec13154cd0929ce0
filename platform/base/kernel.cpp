// Win32 kernel basics over the C++ standard library.
#include "platform/base/kernel.h"

// <thread> brings the clocks; <chrono> itself cannot be used in Shift_JIS builds (its C++20
// "\u00b5s" suffix has no code page 932 form).
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_map>

// Maps a small set of Win32 kernel calls onto the C++ standard library. The last error is kept per
// thread, so GetLastError must be asked on the thread whose call failed. Global blocks are plain
// heap memory whose address doubles as the handle; one mutex-guarded table of address to requested
// size decides which handles are live, and allocation, resizing and freeing keep it in step with
// the heap.
void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so elapsed time has to be an unsigned difference: from
  // 0xFFFFFFFB to 5 is 10 ms across the wrap.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  // Adding half the divisor's magnitude turns the truncating division into rounding: for -7 * 1 /
  // 2 the magnitude is 7 + 1 = 8, the quotient 4 and the result -4.
  int64_t half = (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator) / 2;
  bool negative = (product < 0) != (denominator < 0);
  int64_t magnitude = (product < 0 ? -product : product) + half;
  int64_t quotient = magnitude / (denominator < 0 ? -static_cast<int64_t>(denominator) : denominator);
  if (quotient > INT32_MAX) return -1;
  return static_cast<int>(negative ? -quotient : quotient);
}

void InitializeCriticalSection(LPCRITICAL_SECTION) {}
void DeleteCriticalSection(LPCRITICAL_SECTION) {}
void EnterCriticalSection(LPCRITICAL_SECTION section) { section->mutex.lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { section->mutex.unlock(); }

namespace {

// Live global blocks by handle. The handle is the block's own address, as for GMEM_FIXED in Win32.
struct GlobalBlocks {
  std::mutex lock;
  std::unordered_map<void*, size_t> sizes;
};

GlobalBlocks& Blocks() {
  static GlobalBlocks blocks;
  return blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // Zero bytes become one because malloc(0) may answer null, which would read as out of memory;
  // the table still records 0.
  void* block = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(Blocks().lock);
  Blocks().sizes[block] = bytes;
  return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT) {
  std::lock_guard<std::mutex> guard(Blocks().lock);
  auto found = Blocks().sizes.find(block);
  if (found == Blocks().sizes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  size_t old = found->second;
  void* grown = std::realloc(block, bytes ? bytes : 1);
  if (!grown) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes > old) std::memset(static_cast<char*>(grown) + old, 0, bytes - old);
  // Erase before insert: realloc may return the same address, and erasing afterwards would then
  // drop the live entry.
  Blocks().sizes.erase(found);
  Blocks().sizes[grown] = bytes;
  return grown;
}

size_t GlobalSize(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(Blocks().lock);
  auto found = Blocks().sizes.find(block);
  return found == Blocks().sizes.end() ? 0 : found->second;
}

LPVOID GlobalLock(HGLOBAL block) {
  std::lock_guard<std::mutex> guard(Blocks().lock);
  return Blocks().sizes.count(block) ? block : nullptr;
}

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }  // fixed blocks are never locked

HGLOBAL GlobalFree(HGLOBAL block) {
  {
    std::lock_guard<std::mutex> guard(Blocks().lock);
    // The entry goes before the memory does. Once freed, the address may be handed to another
    // thread's GlobalAlloc, whose new entry a late erase would remove.
    if (!Blocks().sizes.erase(block)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return block;
    }
  }
  std::free(block);
  return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
  std::lock_guard<std::mutex> guard(Blocks().lock);
  void* block = const_cast<void*>(pointer);
  return Blocks().sizes.count(block) ? block : nullptr;
}

BOOL IsDBCSLeadByte(BYTE byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
