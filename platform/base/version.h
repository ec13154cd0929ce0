// Version resources: the program carries one version block, read with the Win32 version calls.
#pragma once

#include "platform/base/windef.h"

// Only the running program has a version block; any other file answers 0 / FALSE.
DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Sub-blocks: "\VarFileInfo\Translation" (pairs of WORD language and code page) and
// "\StringFileInfo\LLLLCCCC\Name" (NUL-terminated Shift_JIS text; length in characters with the NUL).
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* value, UINT* length);
