/*
 * Maps host file names to the 8.3 names DOS can hold, and parses, joins and matches DOS paths and
 * patterns. A listing is built in two steps: ListedNameOf gives each host name its own DOS name or
 * else a hashed alias, then SortListing orders the entries and settles names that more than one
 * claims. For paths, SplitPart holds the rules on characters and dots that the part, pattern and
 * folding functions share. Matching goes through blank-padded fields, eight places for the name
 * and three for the extension.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/cp437.h"

namespace platform {

namespace {

// Control characters, the blank and every byte above 0x7E are refused by the range test. The dot
// is refused too, so callers must deal with the one separating dot before asking.
bool ForbiddenInName(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return true;
  switch (c) {
    case '"': case '/': case '\\': case '[': case ']': case ':': case '|': case '<': case '>':
    case '+': case '=': case ';': case ',': case '*': case '?': case '.':
      return true;
    default:
      return false;
  }
}

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

// The name and extension parts of a well-formed path part, each cut to its
// field; false for a malformed one.
bool SplitPart(std::string_view text, bool wildcards, std::string_view& base, std::string_view& ext) {
  // This refuses "." and ".." too, so a caller that accepts them must handle them first, as
  // FoldPathPart does.
  if (text.empty() || text.front() == '.') return false;
  const auto dot = text.find('.');
  if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos) return false;
  for (unsigned char c : text) {
    if (c == '.') continue;
    if ((c == '*' || c == '?') && wildcards) continue;
    if (ForbiddenInName(c)) return false;
  }
  // Overlong parts are cut, not refused: "LONGFILENAME.TEXT" gives "LONGFILE" and "TEX". Without a
  // dot the position is npos, and the minimum is simply 8.
  base = text.substr(0, std::min<std::size_t>(dot, 8));
  ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1, 3);
  return true;
}

}  // namespace

// Unlike SplitPart this cuts nothing: a host name that does not fit 8.3 exactly gives an empty
// result, so two long names cannot collapse into one here. "readme.txt" becomes "README.TXT",
// while "a." fails for its empty extension.
std::string DosNameOf(std::string_view hostName) {
  if (hostName.empty() || hostName.size() > 12) return {};
  const auto dot = hostName.find('.');
  const auto baseLength = dot == std::string_view::npos ? hostName.size() : dot;
  if (baseLength < 1 || baseLength > 8) return {};
  if (dot != std::string_view::npos) {
    const auto extLength = hostName.size() - dot - 1;
    if (extLength < 1 || extLength > 3) return {};
  }
  std::string name;
  name.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const auto c = static_cast<unsigned char>(hostName[i]);
    // Only the first dot is let through; a second one reaches ForbiddenInName and is refused.
    if (i == dot) {
      name += '.';
      continue;
    }
    if (ForbiddenInName(c)) return {};
    name += DosUpper(static_cast<char>(c));
  }
  // A host file called "con.txt" could not be reached under that name in DOS, so it gets no DOS
  // name here and ListedNameOf gives it an alias.
  if (IsDeviceName(name)) return {};
  return name;
}

bool IsDeviceName(std::string_view name) {
  if (name.empty()) return false;
  // A quick way out for most names by their first letter. A device added to the table below with
  // another initial must have its letter added here, or it is never compared.
  switch (DosUpper(name[0])) {
    case 'A': case 'C': case 'L': case 'N': case 'P':
      break;
    default:
      return false;
  }
  // The extension does not count, so "NUL.TXT" is the device as well. One closing colon, as in
  // "CON:", is dropped only when the name has no dot.
  auto base = name.substr(0, name.find('.'));
  if (!base.empty() && base.back() == ':' && name.find('.') == std::string_view::npos) base.remove_suffix(1);
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (auto device : kDevices)
    if (SameUpper(base, device)) return true;
  return false;
}

namespace {

// What an alias is made of, taken from the host name once: the characters of
// the base and the extension that an alias can hold, and the name's hash.
struct AliasParts {
  // Five characters are the most an alias can use: eight less the tilde and the two hash digits of
  // the shortest form.
  char base[5];
  char extension[3];
  std::uint8_t baseLength = 0;
  std::uint8_t extensionLength = 0;
  std::uint64_t hash = 0;
};

// Forms 0 to 3 carry two hash digits, forms 4 to 7 three, and so on up to seven digits from form
// 20, where the tilde and hash fill all eight places.
constexpr unsigned kFormsPerLength = 4;
constexpr std::size_t kLongestHash = 7;

// Up to limit characters of part as an alias takes them; their count.
std::uint8_t AliasCharacters(std::string_view part, char* out, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < part.size() && n < limit; ++i) {
    const auto c = static_cast<unsigned char>(part[i]);
    // Blanks and dots vanish, while other characters DOS forbids become an underscore: "Año 1" in
    // UTF-8 gives "A_O1".
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80) {
      // One character, however many bytes it takes.
      const std::size_t length = Utf8SequenceAt(part, i);
      if (length > 1) i += length - 1;
      out[n++] = '_';
    } else {
      out[n++] = ForbiddenInName(c) ? '_' : DosUpper(static_cast<char>(c));
    }
  }
  return static_cast<std::uint8_t>(n);
}

// FNV-1a over the bytes: fixed, so an alias never changes between runs.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

bool PartsOfAlias(std::string_view hostName, AliasParts& parts) {
  if (hostName.empty() || hostName.front() == '.') return false;
  // The last dot parts the extension, so "archive.tar.gz" gives the base "ARCHI" and the extension
  // "GZ".
  const std::size_t dot = hostName.rfind('.');
  const std::string_view base = hostName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : hostName.substr(dot + 1);
  parts.baseLength = AliasCharacters(base, parts.base, sizeof parts.base);
  if (parts.baseLength == 0) return false;
  parts.extensionLength = AliasCharacters(extension, parts.extension, sizeof parts.extension);
  // The hash takes the whole host name as it is spelled, so names that shorten to the same
  // characters, or differ only in case, still tend to get different aliases.
  parts.hash = NameHash(hostName);
  return true;
}

std::string AliasOfParts(const AliasParts& parts, unsigned form) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t hashLength = std::min<std::size_t>(2 + form / kFormsPerLength, kLongestHash);
  // The base gives way as the hash grows: form 0 leaves room for five characters, form 4 for four.
  // "My Report 2024.html" in form 0 is "MYREP~", two digits and ".HTM".
  const std::size_t baseLength = std::min<std::size_t>(parts.baseLength, 8 - 1 - hashLength);
  // Each form mixes the form's number into the name's hash (the finaliser of
  // splitmix64), so the forms of one name spread over all the values.
  std::uint64_t mixed = parts.hash + (form + 1) * 0x9E3779B97F4A7C15ULL;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  mixed ^= mixed >> 31;
  std::string alias(parts.base, baseLength);
  alias += '~';
  // Takes base-36 digits from the low end, so two digits tell 1296 values apart.
  for (std::size_t i = 0; i < hashLength; ++i, mixed /= 36) alias += kDigits[mixed % 36];
  if (parts.extensionLength > 0) alias.append(".").append(parts.extension, parts.extensionLength);
  return alias;
}

// Search order, and within one name the entry that keeps it first: a real DOS
// name before any alias, of case twins the all-upper-case one, else the
// byte-wise smallest host name.
bool ListedBefore(const DirEntry& a, const DirEntry& b) {
  if (a.name != b.name) return a.name < b.name;
  // When just one of the two is an alias, the other comes first and so keeps the name.
  if (a.aliased != b.aliased) return b.aliased;
  if (!a.aliased) {
    const bool aUpper = a.hostName == a.name, bUpper = b.hostName == b.name;
    if (aUpper != bUpper) return aUpper;
  }
  return a.hostName < b.hostName;
}

// The aliases that lost their first form: each tries its next forms, round by
// round and within a round in the byte order of the host names, until it finds
// a name nobody holds. kept is in search order and holds every name taken.
void SettleAliases(std::vector<DirEntry>& kept, std::vector<DirEntry> losers) {
  std::sort(losers.begin(), losers.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.hostName < b.hostName; });
  std::vector<AliasParts> parts(losers.size());
  // The result is not looked at: the losers are aliased entries, whose host names are expected to
  // have yielded alias parts already.
  for (std::size_t i = 0; i < losers.size(); ++i) PartsOfAlias(losers[i].hostName, parts[i]);
  std::vector<DirEntry> settled;
  // Holds positions in settled, not pointers, because that vector moves its elements as it grows.
  std::unordered_map<std::string, std::size_t> settledAt;
  std::vector<std::size_t> waiting(losers.size());
  for (std::size_t i = 0; i < waiting.size(); ++i) waiting[i] = i;
  // Starts at 1, since form 0 is the alias these entries have just lost.
  for (unsigned form = 1; !waiting.empty(); ++form) {
    std::vector<std::size_t> still;
    for (const std::size_t i : waiting) {
      std::string alias = AliasOfParts(parts[i], form);
      // The binary search needs kept sorted and unchanged during the rounds, which is why new
      // names gather in settled until the end.
      const auto at = std::lower_bound(kept.begin(), kept.end(), alias,
                                       [](const DirEntry& e, const std::string& n) { return e.name < n; });
      if (at != kept.end() && at->name == alias) {
        // The holder keeps its name but is marked as having had a rival for it.
        at->twinned = true;
        still.push_back(i);
      } else if (const auto taken = settledAt.find(alias); taken != settledAt.end()) {
        settled[taken->second].twinned = true;
        still.push_back(i);
      } else {
        // The alias is copied into the map before it is moved into the entry, and the size is read
        // before the push, so it is the index the entry is about to take.
        settledAt.emplace(alias, settled.size());
        losers[i].name = std::move(alias);
        settled.push_back(std::move(losers[i]));
      }
    }
    waiting = std::move(still);
  }
  // Only the new tail needs sorting; merging it into the ordered head restores the search order of
  // the whole.
  const std::size_t before = kept.size();
  for (auto& entry : settled) kept.push_back(std::move(entry));
  std::sort(kept.begin() + static_cast<std::ptrdiff_t>(before), kept.end(), ListedBefore);
  std::inplace_merge(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(before), kept.end(), ListedBefore);
}

}  // namespace

std::string AliasOf(std::string_view hostName, unsigned form) {
  AliasParts parts;
  return PartsOfAlias(hostName, parts) ? AliasOfParts(parts, form) : std::string();
}

bool ListedNameOf(std::string_view hostName, std::string& name, bool& aliased) {
  // A valid DOS name has at most 12 characters: longer ones need no test.
  if (hostName.size() <= 12) name = DosNameOf(hostName);
  // The length is tested again because a long host name skips the call above and leaves whatever
  // name held before.
  aliased = hostName.size() > 12 || name.empty();
  if (aliased) name = AliasOf(hostName);
  // False means the entry cannot be listed at all, as for a host name that starts with a dot.
  return !name.empty();
}

void SortListing(std::vector<DirEntry>& entries) {
  std::sort(entries.begin(), entries.end(), ListedBefore);
  bool shared = false;
  // After sorting, equal names are neighbours, so one pass finds any clash, and a listing without
  // one returns as it is.
  for (std::size_t i = 1; i < entries.size() && !shared; ++i) shared = entries[i].name == entries[i - 1].name;
  if (!shared) return;
  // The first of each name keeps it; case twins behind it are left out, and
  // aliases behind it try their next forms.
  std::vector<DirEntry> kept;
  std::vector<DirEntry> losers;
  kept.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i + 1;
    while (j < entries.size() && entries[j].name == entries[i].name) ++j;
    // The end of the run is found before this move, as the search compares against the name being
    // moved out. Taking the first of each run in order leaves kept sorted, as SettleAliases
    // requires.
    kept.push_back(std::move(entries[i]));
    if (j - i > 1) kept.back().twinned = true;
    // Of "README" and "readme" only the first stays, and the second is dropped; an alias behind
    // the first goes on to look for another name.
    for (std::size_t k = i + 1; k < j; ++k)
      if (entries[k].aliased) losers.push_back(std::move(entries[k]));
    i = j;
  }
  if (!losers.empty()) SettleAliases(kept, std::move(losers));
  entries = std::move(kept);
}

NameFields FieldsOfName(std::string_view dosName) {
  NameFields fields;
  fields.fill(' ');
  const auto dot = dosName.find('.');
  const auto base = dosName.substr(0, dot);
  for (std::size_t i = 0; i < base.size() && i < 8; ++i) fields[i] = DosUpper(base[i]);
  if (dot != std::string_view::npos) {
    const auto ext = dosName.substr(dot + 1);
    for (std::size_t i = 0; i < ext.size() && i < 3; ++i) fields[8 + i] = DosUpper(ext[i]);
  }
  return fields;
}

NameFields FieldsOfPattern(std::string_view pattern) {
  NameFields fields;
  fields.fill(' ');
  auto fill = [&](std::string_view part, std::size_t offset, std::size_t width) {
    for (std::size_t i = 0, k = 0; i < part.size() && k < width; ++i) {
      // A star fills the rest of its field with question marks, and whatever follows it in that
      // part is ignored, so "A*B.TXT" works as "A*.TXT".
      if (part[i] == '*') {
        for (; k < width; ++k) fields[offset + k] = '?';
        break;
      }
      fields[offset + k++] = DosUpper(part[i]);
    }
  };
  const auto dot = pattern.find('.');
  fill(pattern.substr(0, dot), 0, 8);
  // Without a dot the extension stays blank, so "*" matches only names with no extension, while
  // "*.*" matches all names.
  if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), 8, 3);
  return fields;
}

// A question mark also accepts the padding blank, so "A?" matches "A" as well as "AB".
bool FieldsMatch(const NameFields& pattern, const NameFields& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view dosName) {
  return FieldsMatch(FieldsOfPattern(pattern), FieldsOfName(dosName));
}

std::optional<PathPart> ParsePathPart(std::string_view text, bool wildcards) {
  std::string_view base, ext;
  if (!SplitPart(text, wildcards, base, ext)) return std::nullopt;
  PathPart part;
  // Both forms are cut to 8.3 and differ only in letter case. A closing dot with nothing behind it
  // is dropped.
  part.spelled = std::string(base);
  if (!ext.empty()) part.spelled.append(".").append(ext);
  part.canonical = part.spelled;
  for (auto& c : part.canonical) c = DosUpper(c);
  return part;
}

bool CanonicalPathPart(std::string_view text, std::string& canonical) {
  std::string_view base, ext;
  if (!SplitPart(text, false, base, ext)) return false;
  // base and ext still point into text while canonical is rebuilt, so text must not be a view of
  // canonical. On a malformed part canonical is left as it was.
  canonical.clear();
  canonical.reserve(base.size() + 1 + ext.size());
  for (char c : base) canonical += DosUpper(c);
  if (!ext.empty()) {
    canonical += '.';
    for (char c : ext) canonical += DosUpper(c);
  }
  return true;
}

bool ValidPattern(std::string_view pattern) {
  std::string_view base, ext;
  return SplitPart(pattern, true, base, ext);
}

// Runs of separators and those at either end yield no empty parts. The parts are not checked or
// cut here.
std::vector<std::string> SplitDosDirectory(std::string_view dosDirectory) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < dosDirectory.size()) {
    while (i < dosDirectory.size() && IsPathSeparator(dosDirectory[i])) ++i;
    std::size_t j = i;
    while (j < dosDirectory.size() && !IsPathSeparator(dosDirectory[j])) ++j;
    if (j > i) parts.emplace_back(dosDirectory.substr(i, j - i));
    i = j;
  }
  return parts;
}

// count must not exceed the number of parts; a smaller one gives a parent directory. Only the root
// ends in a backslash.
std::string JoinDosDirectory(const std::vector<std::string>& parts, std::size_t count) {
  if (count == 0) return "\\";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append("\\").append(parts[i]);
  return text;
}

bool FoldPathPart(std::vector<std::string>& directories, std::string_view part) {
  if (part == ".") return true;
  if (part == "..") {
    // Going up from the root stays at the root and is no error.
    if (!directories.empty()) directories.pop_back();
    return true;
  }
  std::string canonical;
  if (!CanonicalPathPart(part, canonical)) return false;
  directories.push_back(std::move(canonical));
  return true;
}

}  // namespace platform
