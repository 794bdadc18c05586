// The DOS name rules: which host names DOS can see and under what name, case
// twins, short aliases of long names, the wildcard fields of a search, and the
// parts of a DOS path.
//
// A host entry whose name, upper-cased (ASCII), is a valid DOS name that is not
// a device shows under that name; of case twins (part1.dwg and PART1.DWG) the
// all-upper-case one, else the byte-wise smallest, holds it, and the others
// show under aliases. Any other name shows as a short alias made from the name
// alone, readable where the name allows ("Sheet 001.dwg" -> SHEET001.DWG,
// "Projects 2026" -> PROJ2026), else hashed ("A-101 Floor Plan.dwg" ->
// A-101~ZA.DWG); when several long names want the same alias, the oldest file
// keeps it, so it stays the same whatever is added to the directory and
// whatever order the host lists it in. Names beginning with a dot stay hidden.
// The aliases and the settling of a listing are in dos_aliases.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos_letters.h"

namespace platform {

// The DOS name a host entry shows as ("part1.dwg" -> "PART1.DWG"), or an empty
// text when DOS cannot see it (long names, several dots, dot-files, blanks,
// characters DOS forbids, non-ASCII bytes, device names).
std::string DosNameOf(std::string_view hostName);
// CON, PRN, AUX, NUL, COM1-4, LPT1-3, CLOCK$, with or without an extension,
// in any case.
bool IsDeviceName(std::string_view name);

// The alias of a host name that is not a valid DOS name, in its form-th form.
// The readable forms come first:
//   - the name with its blanks dropped, upper-cased, when that is a valid DOS
//     name: "Sheet 001.dwg" SHEET001.DWG, "Level 01" LEVEL01;
//   - for a base (the text before the last dot) that ends in a number of up to
//     8 digits, the number kept whole after as much of the start as leaves
//     room, and the extension: "Projects 2026" PROJ2026, "Sheet 1001.dwg"
//     SHEE1001.DWG;
// each only where it is a DOS name that is not a device, and the second only
// where it differs from the first. Then the hashed forms: up to 5 characters
// of the base, "~" and two digits or capitals from a fixed hash of the whole
// name's bytes, then a dot and up to 3 characters of the extension
// ("A-101 Floor Plan.dwg" A-101~ZA.DWG). In the start, the base and the
// extension, blanks and dots are dropped, letters upper-cased (ASCII), and
// every other character DOS forbids and each non-ASCII character (one UTF-8
// sequence, or a stray byte) becomes "_". The later hashed forms, for names
// whose alias is already taken, hash again with one character more and one of
// the base fewer each (up to seven and none), so a directory of any size has a
// free name for each. An empty text for a name beginning with a dot (hidden)
// and for one whose base leaves no character. A case twin that does not hold
// its DOS name takes the forms after its first, which is that name.
std::string AliasOf(std::string_view hostName, unsigned form = 0);

// The name a host entry first shows under: its DOS name, else its alias
// (aliased set); false for a name DOS never sees.
bool ListedNameOf(std::string_view hostName, std::string& name, bool& aliased);

// One visible entry of a directory.
struct DirEntry {
  std::string name;      // the DOS name: "PART1.DWG", "README", "A-101~ZA.DWG"
  std::string hostName;  // the host entry it stands for: "part1.dwg", "A-101 Floor Plan.dwg"
  bool directory = false;
  // Other host entries want this DOS name: its case twins, or long names whose
  // alias it is, which took another form. Without this entry they may show
  // differently.
  bool twinned = false;
  // name is an alias: of a host name DOS cannot take as it is, or of a case
  // twin whose DOS name another holds
  bool aliased = false;
};

// Of two host entries that show under the same DOS name, true when a is the
// one DOS sees.
bool TwinShownFirst(std::string_view dosName, std::string_view hostA, std::string_view hostB);
// When a host entry of the directory being listed was made (nanoseconds since
// the epoch), or nothing when the host cannot tell.
using BirthTimeOf = std::function<std::optional<std::int64_t>(const std::string& hostName)>;
// Puts the entries of a directory in search order (by DOS name, byte order)
// and settles who shows under which name, whatever order they came in: of
// case twins one keeps the name and the others take aliases; a real DOS name
// keeps its name against any alias; of long names (and twins) with the same
// alias the one made first keeps it (birthOf is asked only about those), then,
// for equal or unknown birth times, the host name first in byte order; a name
// whose birth time is unknown comes after those whose birth time is known. The
// others try their next form, round by round, until no two entries show the
// same name. So a file added to the directory never takes an alias from one
// that was there before, and every entry that came in goes out. Entries come
// with ListedNameOf's names (DOS names, at most 12 characters). Without
// birthOf, byte order alone decides.
void SortListing(std::vector<DirEntry>& entries, const BirthTimeOf& birthOf = {});

// The 11 bytes of a name as DOS keeps it in a directory entry: name and
// extension padded with blanks. Searches compare these.
using NameFields = std::array<char, 11>;
NameFields FieldsOfName(std::string_view dosName);
// The visibility rule of DosNameOf on the host name's bytes, giving the name's
// fields without building a text: false when DOS cannot see the entry.
bool DosFieldsOf(std::string_view hostName, NameFields& fields);
// The text of a name kept in fields: "PART1.DWG".
std::string DosNameOfFields(const NameFields& fields);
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
