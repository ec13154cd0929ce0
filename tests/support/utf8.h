// Tests are built with Shift_JIS narrow literals like the game; u8"" literals stay UTF-8 for comparing
// with what the system sees.
#pragma once

#include <string>

inline std::string Utf8(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }
