// The program's resources, embedded in the executable at build time, and the Win32 calls that find them.
#pragma once

#include "platform/base/windef.h"

// A resource name or type is either a pointer to a name or an integer id of at most 16 bits in the pointer.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// One embedded resource. Types and names are numbers (name null) or case-insensitive names.
// Differs from Windows: a BITMAP resource is a packed DIB (header, colour table, pixels) as in Win32,
// but ICON and CURSOR resources hold whole .ico/.cur files rather than the group/entry pairs.
struct ResourceEntry {
  WORD typeId;
  LPCSTR typeName;
  WORD id;
  LPCSTR name;
  const BYTE* data;
  DWORD size;
};

struct StringResourceEntry {
  UINT id;
  LPCSTR text;               // Shift_JIS, NUL-terminated
};

// Made by the build from the resource manifests; sorted by id for the string table.
extern const ResourceEntry g_resourceEntries[];
extern const size_t g_resourceEntryCount;
extern const StringResourceEntry g_stringEntries[];
extern const size_t g_stringEntryCount;

// The program's own module; null module arguments mean it too.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);       // resource data stays for the life of the program
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string id into buffer (at most size - 1 bytes, NUL-terminated, a two-byte character never split)
// and answers the number of bytes copied; 0 when the string is missing or empty.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);

// The string table entry itself, or null when it is missing.
LPCSTR FindStringResource(UINT id);
