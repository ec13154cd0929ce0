// Look-up of the embedded resources by type and name, and of the string table by id.
#include "platform/base/resource.h"

#include "platform/base/kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The program's module handle: any distinct non-null value serves, nothing reads it.
struct HINSTANCE__ {
  int unused;
};

namespace {

HINSTANCE__ g_programModule;

bool SameName(LPCSTR a, LPCSTR b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
    char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (ca != cb) return false;
  }
  // The loop ends at the shorter string's end, so this is true only when both ended: "AB" against
  // "ABC" compares 0 with 'C'.
  return *a == *b;
}

// A name given as "#123" means the number 123, as in Win32.
bool Matches(LPCSTR wanted, WORD entryId, LPCSTR entryName) {
  // The number test comes first, since a numeric name is no address and wanted[0] would read
  // through it.
  if (IS_INTRESOURCE(wanted)) return entryName == nullptr && entryId == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
  // The parsed number is not cut to 16 bits, so "#65537" does not match entry 1.
  if (wanted[0] == '#') return entryName == nullptr && std::strtoul(wanted + 1, nullptr, 10) == entryId;
  return entryName != nullptr && SameName(wanted, entryName);
}

bool IsProgramModule(HMODULE module) { return module == nullptr || module == &g_programModule; }

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return &g_programModule; }
HINSTANCE AfxGetResourceHandle() { return &g_programModule; }

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IsProgramModule(module) || !name || !type) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  for (size_t i = 0; i < g_resourceEntryCount; ++i) {
    const ResourceEntry& entry = g_resourceEntries[i];
    if (Matches(type, entry.typeId, entry.typeName) && Matches(name, entry.id, entry.name)) {
      // The handle is the table entry's own address, which LoadResource and SizeofResource cast
      // back; they must be given nothing else.
      return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(&entry));
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!IsProgramModule(module) || !resource) return nullptr;
  // Points straight at the embedded bytes, without a copy. This is no GlobalAlloc block:
  // GlobalSize answers 0 for it and GlobalFree refuses it.
  return const_cast<BYTE*>(reinterpret_cast<const ResourceEntry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!IsProgramModule(module) || !resource) return 0;
  return reinterpret_cast<const ResourceEntry*>(resource)->size;
}

LPCSTR FindStringResource(UINT id) {
  const StringResourceEntry* end = g_stringEntries + g_stringEntryCount;
  // The binary search needs g_stringEntries sorted by ascending id; an entry out of order may not
  // be found.
  const StringResourceEntry* found = std::lower_bound(
      g_stringEntries, end, id, [](const StringResourceEntry& entry, UINT wanted) { return entry.id < wanted; });
  if (found == end || found->id != id) return nullptr;
  return found->text;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so that a failed look-up still leaves a terminated string.
  buffer[0] = 0;
  LPCSTR text = IsProgramModule(module) ? FindStringResource(id) : nullptr;
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  int copied = 0;
  while (text[copied]) {
    int length = (IsDBCSLeadByte(static_cast<BYTE>(text[copied])) && text[copied + 1]) ? 2 : 1;
    // Stops before a character that does not fit whole, keeping one byte for the terminator. With
    // size 4, two two-byte characters give only the first, and the answer is 2.
    if (copied + length > size - 1) break;
    copied += length;
  }
  std::memcpy(buffer, text, static_cast<size_t>(copied));
  buffer[copied] = 0;
  return copied;
}
