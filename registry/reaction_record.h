// The player's running average reaction time, kept in the per-user registry under the maker's key.
#pragma once

#include "platform/base/cstring.h"

#include <cstdint>

// The stored value is 9 bytes: count and average, each bitwise inverted and little-endian, in
// bytes 0-3 (count) and 5-8 (average); byte 4 is the 8-bit sum of the other eight.
class ReactionRecord {
 public:
  // Loads the record of valueName ("Hotarubi") from HKEY_CURRENT_USER\Software\AOBA-SOFT\Network.
  explicit ReactionRecord(LPCSTR valueName);
  // Stores the record again unless it is invalid.
  ~ReactionRecord();
  ReactionRecord(const ReactionRecord&) = delete;
  ReactionRecord& operator=(const ReactionRecord&) = delete;

  // Adds one take of t milliseconds to the average; nothing when the record is invalid.
  void Update(int32_t t);

  int32_t Count() const { return m_nCount; }
  int32_t Average() const { return m_nAverage; }
  bool IsInvalid() const { return m_bInvalid; }

  static constexpr int kValueBytes = 9;
  static void Encode(int32_t count, int32_t average, BYTE bytes[kValueBytes]);
  // FALSE when byte 4 is not the sum of the others.
  static BOOL Decode(const BYTE bytes[kValueBytes], int32_t& count, int32_t& average);

 private:
  void Load();
  void Store() const;

  CString m_strKeyPath;
  CString m_strValueName;
  int32_t m_nCount = 0;
  int32_t m_nAverage = 0;
  bool m_bInvalid = false;
};
