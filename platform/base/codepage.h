// Conversions between the program's Shift_JIS (code page 932) text and the UTF-8 and UTF-32 of the system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Each answers nothing when the text does not convert (a byte sequence that is not code page 932,
// or a character that code page 932 lacks).
std::optional<std::string> Cp932ToUtf8(std::string_view text);
std::optional<std::string> Utf8ToCp932(std::string_view text);
std::optional<std::u32string> Cp932ToUtf32(std::string_view text);
