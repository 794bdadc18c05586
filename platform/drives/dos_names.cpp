/*
 * Applies the 8.3 name rules to host names, path parts and search patterns. Host names are held to
 * them strictly: DosFieldsOf refuses a name too long for its fields, and DosNameOf makes text of
 * what passes. Path parts go through SplitPart, which cuts long ones instead of refusing them.
 * Matching lays pattern and name out in the same 11 bytes and compares them position by position.
 * No state is kept between calls.
 */
#include "platform/drives/dos_names.h"

#include <algorithm>

namespace platform {

namespace {

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

// The name and extension parts of a well-formed path part, each cut to its
// field; false for a malformed one.
bool SplitPart(std::string_view text, bool wildcards, std::string_view& base, std::string_view& ext) {
  if (text.empty() || text.front() == '.') return false;
  const auto dot = text.find('.');
  if (dot != std::string_view::npos && text.find('.', dot + 1) != std::string_view::npos) return false;
  for (unsigned char c : text) {
    if (c == '.') continue;
    if ((c == '*' || c == '?') && wildcards) continue;
    if (ForbiddenInName(c)) return false;
  }
  // Without a dot, npos makes the minimum 8, and substr stops at the end of a shorter text.
  // "LONGFILENAME.TEXT" gives LONGFILE and TEX.
  base = text.substr(0, std::min<std::size_t>(dot, 8));
  ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1, 3);
  return true;
}

}  // namespace

bool DosFieldsOf(std::string_view hostName, NameFields& fields) {
  if (hostName.empty() || hostName.size() > 12) return false;
  const auto dot = hostName.find('.');
  const auto baseLength = dot == std::string_view::npos ? hostName.size() : dot;
  if (baseLength < 1 || baseLength > 8) return false;
  if (dot != std::string_view::npos) {
    const auto extLength = hostName.size() - dot - 1;
    if (extLength < 1 || extLength > 3) return false;
  }
  fields.fill(' ');
  for (std::size_t i = 0, k = 0; i < hostName.size(); ++i) {
    const auto c = static_cast<unsigned char>(hostName[i]);
    // The dot is not stored; it moves writing on to the extension field at 8, so "part1.dwg" puts
    // P at 0 and D at 8. Without a dot, i never equals npos.
    if (i == dot) {
      k = 8;
      continue;
    }
    if (ForbiddenInName(c)) return false;
    fields[k++] = DosUpper(static_cast<char>(c));
  }
  // Only the base is tested, so "nul.txt" is refused like "nul". The fields are already filled by
  // then, so callers must go by the result, not by the fields.
  return !IsDeviceName(std::string_view(fields.data(), baseLength));
}

std::string DosNameOfFields(const NameFields& fields) {
  std::string name;
  name.reserve(12);
  // The first blank ends a field, which works because DosFieldsOf pads only at the end.
  for (std::size_t i = 0; i < 8 && fields[i] != ' '; ++i) name += fields[i];
  if (fields[8] != ' ') name += '.';
  for (std::size_t i = 8; i < 11 && fields[i] != ' '; ++i) name += fields[i];
  return name;
}

std::string DosNameOf(std::string_view hostName) {
  NameFields fields;
  return DosFieldsOf(hostName, fields) ? DosNameOfFields(fields) : std::string();
}

bool IsDeviceName(std::string_view name) {
  if (name.empty()) return false;
  // Turns most names away by their first letter before any comparison. A device added to kDevices
  // with another initial needs its letter here too, or it is never found.
  switch (DosUpper(name[0])) {
    case 'A': case 'C': case 'L': case 'N': case 'P':
      break;
    default:
      return false;
  }
  auto base = name.substr(0, name.find('.'));
  // "CON:" counts as CON, but the colon is dropped only when the name has no dot.
  if (!base.empty() && base.back() == ':' && name.find('.') == std::string_view::npos) base.remove_suffix(1);
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                                  "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (auto device : kDevices)
    if (SameUpper(base, device)) return true;
  return false;
}

bool TwinShownFirst(std::string_view dosName, std::string_view hostA, std::string_view hostB) {
  // The host name that is all upper case wins, else the byte-wise smallest;
  // never the order the host happens to list them in.
  const bool aUpper = hostA == dosName, bUpper = hostB == dosName;
  if (aUpper != bUpper) return aUpper;
  return hostA < hostB;
}

// Checks nothing: characters beyond the 8 and 3 of the fields are dropped silently.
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
      if (part[i] == '*') {
        for (; k < width; ++k) fields[offset + k] = '?';
        break;
      }
      fields[offset + k++] = DosUpper(part[i]);
    }
  };
  const auto dot = pattern.find('.');
  fill(pattern.substr(0, dot), 0, 8);
  // Without a dot the extension stays blank, so "*" matches README but not PART1.DWG, while "*.*"
  // matches both.
  if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), 8, 3);
  return fields;
}

// Only the pattern's "?" is a wildcard; a blank in the pattern must meet a blank in the name.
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
  // Built from the cut fields, so spelled keeps the letter case but not the full length:
  // "LongFilename.text" gives LongFile.tex. A dot with nothing after it disappears, so "README."
  // becomes README.
  part.spelled = std::string(base);
  if (!ext.empty()) part.spelled.append(".").append(ext);
  part.canonical = part.spelled;
  for (auto& c : part.canonical) c = DosUpper(c);
  return part;
}

bool CanonicalPathPart(std::string_view text, std::string& canonical) {
  std::string_view base, ext;
  // A malformed part returns before canonical is cleared, leaving the caller's text as it was.
  if (!SplitPart(text, false, base, ext)) return false;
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

std::vector<std::string> SplitDosDirectory(std::string_view dosDirectory) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < dosDirectory.size()) {
    while (i < dosDirectory.size() && IsPathSeparator(dosDirectory[i])) ++i;
    std::size_t j = i;
    while (j < dosDirectory.size() && !IsPathSeparator(dosDirectory[j])) ++j;
    // After a trailing separator j equals i, so no empty part is added. The parts are copied as
    // they stand, neither checked nor upper-cased.
    if (j > i) parts.emplace_back(dosDirectory.substr(i, j - i));
    i = j;
  }
  return parts;
}

// count must not exceed parts.size(), since parts[i] is not checked.
std::string JoinDosDirectory(const std::vector<std::string>& parts, std::size_t count) {
  if (count == 0) return "\\";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append("\\").append(parts[i]);
  return text;
}

bool FoldPathPart(std::vector<std::string>& directories, std::string_view part) {
  // The dot forms must be handled before CanonicalPathPart, which refuses whatever starts with a
  // dot. With DWG and OLD folded so far, ".." leaves DWG; at the root it changes nothing and still
  // succeeds.
  if (part == ".") return true;
  if (part == "..") {
    if (!directories.empty()) directories.pop_back();
    return true;
  }
  std::string canonical;
  // A refused part leaves directories unchanged, but parts folded by earlier calls stay in it.
  if (!CanonicalPathPart(part, canonical)) return false;
  directories.push_back(std::move(canonical));
  return true;
}

}  // namespace platform
