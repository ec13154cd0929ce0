// CString over std::string, aware of Shift_JIS two-byte characters where MFC's multibyte build is.
#include "platform/base/cstring.h"

#include "platform/base/kernel.h"
#include "platform/base/resource.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

char FoldAscii(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// Byte length of the character that starts at index (1 or 2).
size_t CharLength(const std::string& text, size_t index) {
  // A lead byte at the very end counts as one byte, so a walk that adds this length ends exactly
  // at size(). The bytes 83 5C give 2, a lone 83 gives 1.
  if (IsDBCSLeadByte(static_cast<BYTE>(text[index])) && index + 1 < text.size()) return 2;
  return 1;
}

// Formats in two passes: the first only measures, the second writes into a buffer of that size.
// The measuring pass uses up its va_list, hence the copy. An empty result and a formatting error
// both give an empty string.
std::string FormatArgs(LPCSTR format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

int CString::Compare(LPCSTR text) const { return std::strcmp(m_text.c_str(), text ? text : ""); }

int CString::CompareNoCase(LPCSTR text) const {
  const char* a = m_text.c_str();
  const char* b = text ? text : "";
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(FoldAscii(*a));
    unsigned char cb = static_cast<unsigned char>(FoldAscii(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(std::string_view(m_text).substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Clamped first, because size() - n is unsigned and would wrap for a count longer than the text.
  size_t n = static_cast<size_t>(count) < m_text.size() ? static_cast<size_t>(count) : m_text.size();
  return CString(std::string_view(m_text).substr(m_text.size() - n));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative start moves to 0 without shortening the count: Mid(-2, 3) gives the first three
  // bytes. A count past the end is cut by substr.
  if (first < 0) first = 0;
  if (count <= 0 || static_cast<size_t>(first) >= m_text.size()) return CString();
  return CString(std::string_view(m_text).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const {
  char text[2] = {ch, 0};
  return Find(text, start);
}

int CString::Find(LPCSTR sub, int start) const {
  if (!sub || start < 0) return -1;
  size_t length = std::strlen(sub);
  // The walk begins at 0 even for a later start, since only the preceding characters tell whether
  // a byte is a lead or a trail byte. In 83 5C 5C a backslash is found at 2, not at 1.
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    if (i < static_cast<size_t>(start)) continue;
    if (m_text.compare(i, length, sub) == 0) return static_cast<int>(i);
  }
  // An empty sub gets here when no character begins at or after start, for instance with start
  // equal to the length.
  return length == 0 && static_cast<size_t>(start) <= m_text.size() ? start : -1;
}

// Walks forward and keeps the last hit, because character boundaries cannot be told reliably from
// the end.
int CString::ReverseFind(char ch) const {
  int found = -1;
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    if (CharLength(m_text, i) == 1 && m_text[i] == ch) found = static_cast<int>(i);
  }
  return found;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_text.size() && IsSpace(m_text[i])) ++i;
  m_text.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  // A trail byte is never white space in Shift_JIS, so trimming from the end is safe.
  while (!m_text.empty() && IsSpace(m_text.back())) m_text.pop_back();
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t i = 0;
  while (i < m_text.size() && m_text[i] == ch) ++i;
  m_text.erase(0, i);
  return *this;
}

CString& CString::TrimRight(char ch) {
  // Ends up just past the last character that is not ch, or 0 when there is none. Trimming
  // backslashes from 83 5C 5C keeps two bytes: the first 5C belongs to its character.
  size_t keep = 0;
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    if (!(CharLength(m_text, i) == 1 && m_text[i] == ch)) keep = i + CharLength(m_text, i);
  }
  m_text.resize(keep);
  return *this;
}

int CString::Replace(char from, char to) {
  int count = 0;
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    if (CharLength(m_text, i) == 1 && m_text[i] == from) {
      m_text[i] = to;
      ++count;
    }
  }
  return count;
}

int CString::Remove(char ch) {
  std::string kept;
  int count = 0;
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    size_t n = CharLength(m_text, i);
    if (n == 1 && m_text[i] == ch) {
      ++count;
      continue;
    }
    kept.append(m_text, i, n);
  }
  m_text = kept;
  return count;
}

CString& CString::MakeUpper() {
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) {
    if (m_text[i] >= 'a' && m_text[i] <= 'z') m_text[i] = static_cast<char>(m_text[i] - 'a' + 'A');
  }
  return *this;
}

CString& CString::MakeLower() {
  for (size_t i = 0; i < m_text.size(); i += CharLength(m_text, i)) m_text[i] = FoldAscii(m_text[i]);
  return *this;
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is complete before it is assigned, so an argument may point into this string's
  // own buffer.
  m_text = FormatArgs(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_text += FormatArgs(format, args);
  va_end(args);
}

BOOL CString::LoadString(UINT id) {
  LPCSTR text = FindStringResource(id);
  m_text = text ? text : "";
  // Tells a missing string from one that exists but is empty.
  return text != nullptr;
}

LPSTR CString::GetBuffer(int minLength) {
  // Only ever grows the text, padding it with zero bytes that count in GetLength until
  // ReleaseBuffer sets the real length.
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
  return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // The string's own terminator stops strlen even when the caller filled the whole buffer. A
    // newLength beyond the current size is ignored.
    m_text.resize(std::strlen(m_text.c_str()));
  } else if (static_cast<size_t>(newLength) <= m_text.size()) {
    m_text.resize(static_cast<size_t>(newLength));
  }
}
