// startup.ini and the home page address.
#include "app/settings.h"

#include "platform/base/registry.h"
#include "platform/user/winuser.h"
#include "util/files.h"

#include <cstring>

// The maker's address is not known to this program; the player (or an installer) stores the real one
// in the registry value.
const char kDefaultHomePage[] = "https://www.aoba-soft.example/";

namespace {

constexpr DWORD kMaxAddress = 512;

}  // namespace

bool TextSuppressesWelcome(const CString& text) { return text.Find(kNoWelcome) >= 0; }

CString StartupIniPath(const CString& folder) {
  if (folder.IsEmpty()) return CString();
  return JoinPath(folder, "startup.ini");
}

bool WelcomeSuppressed(const CString& path) {
  if (path.IsEmpty() || !FileExists(path)) return false;
  return TextSuppressesWelcome(ReadTextFile(path));
}

void StoreNoWelcome(const CString& path, bool noWelcome) {
  if (path.IsEmpty()) return;
  if (noWelcome) {
    WriteTextFile(path, CString(kNoWelcome));
  } else {
    RemoveFile(path);
  }
}

// Only an address that the browser takes as one web address: http: or https:, printable ASCII, no
// spaces, and of a sane length.
bool IsWebAddress(LPCSTR address) {
  if (!address) return false;
  size_t length = std::strlen(address);
  bool web = (std::strncmp(address, "http://", 7) == 0 && length > 7) ||
             (std::strncmp(address, "https://", 8) == 0 && length > 8);
  if (!web || length >= kMaxAddress) return false;
  for (const char* c = address; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b <= ' ' || b >= 0x7F) return false;
  }
  return true;
}

CString HomePageAddress() {
  CString address(kDefaultHomePage);
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\AOBA-SOFT\\Hotarubi", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return address;
  }
  char value[kMaxAddress + 1] = {};
  DWORD type = 0, size = kMaxAddress;
  // The value's bytes are the address, with or without its closing NUL.
  if (RegQueryValueEx(key, "HomePage", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS &&
      size <= kMaxAddress) {
    value[size] = '\0';
    if (IsWebAddress(value)) address = value;
  }
  RegCloseKey(key);
  return address;
}

void OpenHomePage(HWND owner) { ShellExecute(owner, "open", HomePageAddress(), nullptr, nullptr, SW_SHOWNORMAL); }
