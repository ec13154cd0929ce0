// Reading, averaging and writing the reaction-time record. The record is only ever maintained:
// when no intact value exists, nothing is written.
#include "registry/reaction_record.h"

#include "platform/base/registry.h"

#include <cstdint>

namespace {

// Split "HKEY_CURRENT_USER\rest" into the hive and the key below it.
bool SplitKeyPath(const CString& keyPath, HKEY& hive, CString& subKey) {
  // With no backslash the whole string is the hive name and the key below it is empty. In
  // "HKEY_CURRENT_USER\Software" the slash is at 17, so the root is the first 17 characters and
  // the rest starts at 18.
  int slash = keyPath.Find('\\');
  CString root = slash < 0 ? keyPath : keyPath.Left(slash);
  // On this exit hive and subKey are left unset, so callers must test the result before using
  // them.
  if (root.CompareNoCase("HKEY_CURRENT_USER") != 0) return false;
  hive = HKEY_CURRENT_USER;
  subKey = slash < 0 ? CString() : keyPath.Mid(slash + 1);
  return true;
}

// Skipping index 4 lets Encode call this before byte 4 is written and Decode call it afterwards,
// with the same result.
BYTE SumOfOthers(const BYTE bytes[ReactionRecord::kValueBytes]) {
  unsigned sum = 0;
  for (int i = 0; i < ReactionRecord::kValueBytes; ++i) {
    if (i != 4) sum += bytes[i];
  }
  return static_cast<BYTE>(sum & 0xFF);
}

}  // namespace

ReactionRecord::ReactionRecord(LPCSTR valueName)
    : m_strKeyPath("HKEY_CURRENT_USER\\Software\\AOBA-SOFT\\Network"), m_strValueName(valueName) {
  Load();
}

ReactionRecord::~ReactionRecord() {
  // An invalid record is never written back, so a missing or damaged value stays as Load found it.
  if (!m_bInvalid) Store();
}

void ReactionRecord::Update(int32_t t) {
  if (m_bInvalid) return;
  // The first take becomes the average; each later one weighs a quarter. With an average of 400
  // and a take of 300 the result is (300 + 1200) / 4 = 375. The sum is made in 64 bits because
  // three times the average can exceed 32.
  m_nAverage = m_nCount == 0 ? t : static_cast<int32_t>((static_cast<int64_t>(t) + 3 * static_cast<int64_t>(m_nAverage)) / 4);
  if (m_nCount < INT32_MAX) m_nCount += 1;   // a count stored at its largest stays there
}

// Count 1 and average 300 give FE FF FF FF, then CA, then D3 FE FF FF: the eight data bytes add up
// to 1994, and 1994 mod 256 is 202, or CA.
void ReactionRecord::Encode(int32_t count, int32_t average, BYTE bytes[kValueBytes]) {
  uint32_t c = ~static_cast<uint32_t>(count);
  uint32_t a = ~static_cast<uint32_t>(average);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<BYTE>(c >> (8 * i));
    bytes[5 + i] = static_cast<BYTE>(a >> (8 * i));
  }
  // This must come last, since it sums the bytes that the loop has just filled.
  bytes[4] = SumOfOthers(bytes);
}

BOOL ReactionRecord::Decode(const BYTE bytes[kValueBytes], int32_t& count, int32_t& average) {
  // On a mismatch both outputs keep their old values.
  if (bytes[4] != SumOfOthers(bytes)) return FALSE;
  uint32_t c = 0, a = 0;
  for (int i = 0; i < 4; ++i) {
    c |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    a |= static_cast<uint32_t>(bytes[5 + i]) << (8 * i);
  }
  count = static_cast<int32_t>(~c);
  average = static_cast<int32_t>(~a);
  return TRUE;
}

void ReactionRecord::Load() {
  m_nCount = 0;
  m_nAverage = 0;
  HKEY hive;
  CString subKey;
  HKEY key = nullptr;
  // The key is only opened, never created, so a missing key makes the record invalid.
  if (!SplitKeyPath(m_strKeyPath, hive, subKey) || RegOpenKeyEx(hive, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    m_bInvalid = true;
    return;
  }
  // One byte more than a valid value, so that a longer value is seen as such.
  BYTE bytes[kValueBytes + 1] = {};
  // On input this is the room in the buffer, on return the length of the stored value, which is
  // then checked against kValueBytes.
  DWORD size = sizeof bytes;
  DWORD type = 0;
  LSTATUS read = RegQueryValueEx(key, m_strValueName, nullptr, &type, bytes, &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || size != kValueBytes || !Decode(bytes, m_nCount, m_nAverage)) {
    m_nCount = 0;
    m_nAverage = 0;
    m_bInvalid = true;
  }
}

void ReactionRecord::Store() const {
  BYTE bytes[kValueBytes];
  Encode(m_nCount, m_nAverage, bytes);
  HKEY hive;
  CString subKey;
  if (!SplitKeyPath(m_strKeyPath, hive, subKey)) return;
  HKEY root = nullptr;
  if (RegOpenKeyEx(hive, nullptr, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &root) != ERROR_SUCCESS) return;
  HKEY key = nullptr;
  // This opens the key when it exists and creates it otherwise.
  if (RegCreateKeyEx(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueEx(key, m_strValueName, 0, REG_BINARY, bytes, kValueBytes);
    RegCloseKey(key);
  }
  RegCloseKey(root);
}
