// The per-user registry: one text file, $XDG_CONFIG_HOME/hotarubi/registry (default ~/.config),
// keys as "[Software\Maker\Key]" sections, values as "Name"=hex:0a,1b,... lines. A missing file,
// key or value reads as missing; every change rewrites the file atomically.
#pragma once

#include "platform/base/kernel.h"   // the ERROR_ codes the calls answer

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_OPTION_NON_VOLATILE 0u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

typedef DWORD REGSAM;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;
struct SECURITY_ATTRIBUTES;

// Differs from Windows: only HKEY_CURRENT_USER is kept, and only REG_BINARY values are stored.
// Key names are compared without regard to ASCII case, as in Windows.
LSTATUS RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                       SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
// data null: size receives the value's length. size too small: ERROR_MORE_DATA and the needed length.
LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegCloseKey(HKEY key);
