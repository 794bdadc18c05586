// The DOS name rules: which host names DOS can see and under what name, case
// twins, the wildcard fields of a search, and the parts of a DOS path.
//
// Names are strict 8.3: a host entry is visible only when its name,
// upper-cased (ASCII), is a valid DOS name that is not a device; of case
// twins (part1.dwg and PART1.DWG) the all-upper-case one, else the byte-wise
// smallest, is visible.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ASCII letters only: the host's locale never changes a DOS name.
inline char DosUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The DOS name a host entry shows as ("part1.dwg" -> "PART1.DWG"), or an empty
// text when DOS cannot see it (long names, several dots, dot-files, blanks,
// characters DOS forbids, non-ASCII bytes, device names).
std::string DosNameOf(std::string_view hostName);
// CON, PRN, AUX, NUL, COM1-4, LPT1-3, CLOCK$, with or without an extension,
// in any case.
bool IsDeviceName(std::string_view name);

// One visible entry of a directory.
struct DirEntry {
  std::string name;      // the DOS name: "PART1.DWG", "README"
  std::string hostName;  // the host entry it stands for: "part1.dwg"
  bool directory = false;
  bool twinned = false;  // other host entries show under the same DOS name
};

// Puts the entries of a directory in search order (by DOS name, byte order)
// and keeps one of each set of case twins, whatever order they came in,
// marked as twinned.
void SortListing(std::vector<DirEntry>& entries);

// The 11 bytes of a name as DOS keeps it in a directory entry: name and
// extension padded with blanks. Searches compare these.
using NameFields = std::array<char, 11>;
NameFields FieldsOfName(std::string_view dosName);
// A search pattern in the same fields: "?" matches any character (the padding
// too), "*" fills the rest of its field with "?", a pattern without a dot has
// an empty extension. Case does not count.
NameFields FieldsOfPattern(std::string_view pattern);
bool FieldsMatch(const NameFields& pattern, const NameFields& name);
bool MatchesPattern(std::string_view pattern, std::string_view dosName);

// One part of a DOS path as DOS takes it: upper-cased, the name cut to 8 and
// the extension to 3 characters.
struct PathPart {
  std::string canonical;  // "PART1.DWG"
  std::string spelled;    // "Part1.dwg"
};
// Nothing for a malformed part: empty, starting with a dot, two dots, or a
// character DOS forbids in names (the wildcards * and ? only when allowed).
std::optional<PathPart> ParsePathPart(std::string_view text, bool wildcards);
// The canonical form alone, for the many directory parts of a path.
bool CanonicalPathPart(std::string_view text, std::string& canonical);
bool ValidPattern(std::string_view pattern);

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
// The parts of a directory path: "\DWG\OLD" -> DWG, OLD; empty parts are
// passed over.
std::vector<std::string> SplitDosDirectory(std::string_view dosDirectory);
// "\DWG\OLD" from the first count parts; "\" for none.
std::string JoinDosDirectory(const std::vector<std::string>& parts, std::size_t count);
// Adds one part to the folded parts of a directory: "." stays, ".." goes up
// (never above the root), a name is added in its canonical form. False for a
// malformed part.
bool FoldPathPart(std::vector<std::string>& directories, std::string_view part);

}  // namespace platform
