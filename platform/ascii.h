// Letter case as DOS knows it: only a-z become A-Z. Every other byte stays,
// those of 128 and above too (code page 437 letters keep their case in DOS
// names and in the program's texts); std::toupper instead follows the locale
// and is undefined for a char below 0.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace platform
