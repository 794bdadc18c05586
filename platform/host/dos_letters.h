// The letters of DOS names, shared by the drives, the keyboard and the program
// search: how DOS upper-cases a name and which bytes no name may hold.
#pragma once

namespace platform {

// ASCII letters only: the host's locale never changes a DOS name.
constexpr char DosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A byte DOS does not allow in either part of a name: blanks, controls,
// non-ASCII bytes, the dot and " / \ [ ] : | < > + = ; , * ?.
constexpr bool ForbiddenInName(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return true;
  switch (c) {
    case '"': case '/': case '\\': case '[': case ']': case ':': case '|': case '<': case '>':
    case '+': case '=': case ';': case ',': case '*': case '?': case '.':
      return true;
    default:
      return false;
  }
}

}  // namespace platform
