// MFC's CString for the ANSI code page: a byte string of Shift_JIS text with MFC's operations.
#pragma once

#include "platform/base/windef.h"

#include <string>
#include <string_view>

class CString {
 public:
  CString() = default;
  CString(LPCSTR text) : m_text(text ? text : "") {}
  CString(LPCSTR text, int length) : m_text(text ? std::string(text, length < 0 ? 0 : length) : std::string()) {}
  CString(char ch, int repeat = 1) : m_text(repeat < 0 ? 0 : repeat, ch) {}
  CString(std::string_view text) : m_text(text) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }   // in bytes: a full-width character counts 2
  BOOL IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  operator LPCSTR() const { return m_text.c_str(); }
  LPCSTR GetString() const { return m_text.c_str(); }
  const std::string& Str() const { return m_text; }

  char GetAt(int index) const { return m_text.at(index); }
  char operator[](int index) const { return m_text.at(index); }
  void SetAt(int index, char ch) { m_text.at(index) = ch; }

  CString& operator=(LPCSTR text) { m_text = text ? text : ""; return *this; }
  CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
  CString& operator+=(LPCSTR text) { if (text) m_text += text; return *this; }
  CString& operator+=(char ch) { m_text += ch; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(std::string_view(a.m_text + b.m_text)); }
  friend CString operator+(const CString& a, LPCSTR b) { return a + CString(b); }
  friend CString operator+(LPCSTR a, const CString& b) { return CString(a) + b; }
  friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, LPCSTR b) { return a.m_text == (b ? b : ""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

  int Compare(LPCSTR text) const;            // <0, 0, >0 as strcmp
  int CompareNoCase(LPCSTR text) const;      // ASCII letters folded

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  // Byte offsets, or -1. Two-byte characters are searched as units: a trail byte never matches.
  int Find(char ch, int start = 0) const;
  int Find(LPCSTR sub, int start = 0) const;
  int ReverseFind(char ch) const;

  CString& Trim();                           // ASCII white space at both ends
  CString& TrimLeft();
  CString& TrimRight();
  CString& TrimLeft(char ch);
  CString& TrimRight(char ch);
  int Replace(char from, char to);           // single-byte characters only; returns the count
  int Remove(char ch);
  CString& MakeUpper();                      // ASCII letters only, trail bytes untouched
  CString& MakeLower();

  void Format(LPCSTR format, ...);
  void AppendFormat(LPCSTR format, ...);
  BOOL LoadString(UINT id);                  // from the program's string table; empty and FALSE when missing

  // Direct access for C-style fills: GetBuffer(n) gives room for n bytes plus a NUL; ReleaseBuffer(-1) ends at the first NUL.
  LPSTR GetBuffer(int minLength = 0);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_text;
};
