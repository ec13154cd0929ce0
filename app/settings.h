// The program's two small settings: startup.ini beside the program, which keeps the welcome dialog
// from opening by itself, and the address of the maker's home page that the links open.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/windef.h"

// What the program writes to startup.ini, and what anywhere in its text suppresses the welcome
// dialog (case-sensitive).
constexpr const char kNoWelcome[] = "NoWelcome";

// Whether the text of startup.ini suppresses the welcome dialog.
bool TextSuppressesWelcome(const CString& text);
// The settings file in `folder` (the program's folder by default); empty when the folder is unknown.
CString StartupIniPath(const CString& folder);
// Whether the file exists and its text suppresses the welcome dialog; a missing or unreadable file
// does not.
bool WelcomeSuppressed(const CString& path);
// Ticked: the file becomes exactly "NoWelcome"; unticked: the file is deleted. Failures are silent.
void StoreNoWelcome(const CString& path, bool noWelcome);

// The home page is the registry value "HomePage" (the address's bytes) under
// HKEY_CURRENT_USER\Software\AOBA-SOFT\Hotarubi when that holds a plain http: or https: address,
// otherwise kDefaultHomePage.
extern const char kDefaultHomePage[];
bool IsWebAddress(LPCSTR address);
CString HomePageAddress();
// Opens the home page in the default browser with the shell's "open" verb, shown normally.
void OpenHomePage(HWND owner);
