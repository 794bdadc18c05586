// Path resolution: DOS paths taken apart, relative to each drive's current
// directory, and looked up step by step in the listings of their directories,
// never leaving the drive's root.
#include <algorithm>

#include "platform/drives/confinement.h"
#include "platform/drives/drive_map.h"

namespace platform {

// The last part stays unfolded because callers read it differently: as a file name, a directory or
// a wildcard pattern. With \DWG\OLD current, "NEW\P*.DWG" gives directories DWG, OLD, NEW and the
// last part "P*.DWG".
struct DriveMap::ParsedPath {
  char drive = 'C';
  std::vector<std::string> directories;  // folded, canonical
  std::string last;                      // the last part as written
  bool trailingSeparator = false;
};

// Splits a DOS path into its drive, the folded directories before its last
// part (relative paths start from the drive's current directory), and the last
// part as written.
std::optional<DriveMap::ParsedPath> DriveMap::Parse(std::string_view path) const {
  ParsedPath parsed;
  parsed.directories.reserve(8);
  parsed.drive = currentDrive_;
  if (path.size() >= 2 && path[1] == ':') {
    parsed.drive = DosUpper(path[0]);
    path.remove_prefix(2);
  }
  const Drive* drive = DriveOf(parsed.drive);
  if (!drive) return std::nullopt;
  if (!path.empty() && IsPathSeparator(path.front())) {
    path.remove_prefix(1);
  } else {
    // The current directory of the named drive, not of the current one: "D:A.TXT" starts from
    // where D: stands.
    parsed.directories = drive->parts;
  }
  std::vector<std::string_view> parts;
  // Yields at least one part, even for the empty rest of "C:", so parts.back() below is valid.
  for (std::size_t i = 0;;) {
    std::size_t j = i;
    while (j < path.size() && !IsPathSeparator(path[j])) ++j;
    parts.push_back(path.substr(i, j - i));
    if (j >= path.size()) break;
    i = j + 1;
  }
  // "DWG\" splits into "DWG" and an empty part, which becomes the flag. A lone "\" has lost its
  // separator above and leaves a single empty part, so it does not set the flag.
  if (parts.size() > 1 && parts.back().empty()) {
    parsed.trailingSeparator = true;
    parts.pop_back();
  }
  // The last part is left out of the folding. An empty part in between, as in "A\\B", makes the
  // path malformed.
  for (std::size_t k = 0; k + 1 < parts.size(); ++k)
    if (parts[k].empty() || !FoldPathPart(parsed.directories, parts[k])) return std::nullopt;
  parsed.last = std::string(parts.back());
  return parsed;
}

std::optional<std::string> DriveMap::HostDirectory(char letter, const std::vector<std::string>& directories,
                                                   std::size_t count, bool fromCurrent, bool* unchecked,
                                                   std::vector<std::size_t>* cuts) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return std::nullopt;
  // Start from the deepest directory the path shares with the drive's current
  // one, whose host path is known.
  std::size_t k = 0;
  if (fromCurrent)
    while (k < count && k < drive->parts.size() && drive->parts[k] == directories[k]) ++k;
  // cuts[k] exists because k is at most parts.size(). With "/d/dwg/old" current, cuts are 2, 6 and
  // 10; for \DWG\NEW k is 1, so host starts as "/d/dwg" and only NEW is looked up. Without
  // fromCurrent k stays 0 and the walk starts at the root.
  std::string host = drive->host.substr(0, drive->cuts[k]);
  if (cuts) cuts->assign(drive->cuts.begin(), drive->cuts.begin() + static_cast<std::ptrdiff_t>(k) + 1);
  // True when the whole path lies on the way to the current directory, so that its existence was
  // merely assumed. The root, with count 0, reports false and callers must test it themselves.
  if (unchecked) *unchecked = k > 0 && k == count;
  for (std::size_t i = k; i < count; ++i) {
    auto listing = Listing(letter, host);
    if (!listing) return std::nullopt;
    const DirEntry* entry = listing->Find(directories[i]);
    if (!entry || !entry->directory) return std::nullopt;
    // The step is found by its DOS name but followed by its host name, which may differ in case or
    // be a long name behind an alias.
    host = JoinHost(host, entry->hostName);
    if (cuts) cuts->push_back(host.size());
  }
  return host;
}

// Takes the shortcut through the current directory first. If a step or the final listing fails,
// the walk is repeated from the root, which finds a directory again after its host spelling
// changed, say from dwg to Dwg.
std::shared_ptr<const DirectorySnapshot> DriveMap::ListingOf(char letter, const std::vector<std::string>& directories,
                                                             std::string* hostOut) const {
  bool unchecked = false;
  auto host = HostDirectory(letter, directories, directories.size(), true, &unchecked, nullptr);
  std::shared_ptr<const DirectorySnapshot> listing;
  if (host) listing = Listing(letter, *host);
  if (!listing) {
    // What the current directory's path was may have moved: from the root.
    host = HostDirectory(letter, directories, directories.size(), false, nullptr, nullptr);
    if (host) listing = Listing(letter, *host);
  }
  if (listing && hostOut) *hostOut = *host;
  return listing;
}

std::optional<ResolvedPath> DriveMap::Resolve(std::string_view dosPath) const {
  if (dosPath.empty()) return std::nullopt;
  auto parsed = Parse(dosPath);
  if (!parsed) return std::nullopt;
  auto& directories = parsed->directories;
  ResolvedPath resolved;
  resolved.drive = parsed->drive;
  std::string spelled;
  // An empty last part comes from paths such as "\" or "C:", the latter meaning the drive's
  // current directory.
  if (parsed->last.empty() || parsed->last == "." || parsed->last == "..") {
    // The path names a directory itself.
    if (parsed->last == "..") {
      // At the root there is nothing to drop, so ".." stays there.
      if (!directories.empty()) directories.pop_back();
    } else if (parsed->last.empty() && parsed->trailingSeparator) {
      return std::nullopt;  // "DWG\" and the like
    }
    if (directories.empty()) {
      const Drive* drive = DriveOf(parsed->drive);
      resolved.dosDirectory = "\\";
      resolved.hostDirectory = drive->root;
      resolved.exists = IsHostDirectory(drive->root);
      // Set even when the host directory is missing; exists tells that. dosName stays empty, by
      // which the file operations recognize a root.
      resolved.directory = true;
      return resolved;
    }
    // The directory is turned into an entry of its parent, to be looked up like any other name:
    // "." in \DWG\OLD gives dosDirectory "\DWG" and dosName "OLD".
    spelled = directories.back();
    resolved.dosName = directories.back();
    directories.pop_back();
  } else {
    if (parsed->trailingSeparator) return std::nullopt;
    auto part = ParsePathPart(parsed->last, false);
    if (!part) return std::nullopt;
    resolved.dosName = part->canonical;
    spelled = part->spelled;
  }
  resolved.spelledName = spelled;
  resolved.dosDirectory = JoinDosDirectory(directories, directories.size());
  // The limit applies to the directory that holds the entry, not to the path with its name.
  if (resolved.dosDirectory.size() > kMaxDirectoryLength) return std::nullopt;
  auto listing = ListingOf(resolved.drive, directories, &resolved.hostDirectory);
  // A missing directory gives nothing, whereas a missing entry below still gives a result with
  // exists false, which is what creating a file needs.
  if (!listing) return std::nullopt;
  // Tested after the directory lookup, so NUL in a missing directory resolves to nothing, and
  // before the entry lookup, so a host file named NUL is not found.
  if (IsDeviceName(resolved.dosName)) {
    resolved.device = true;
    return resolved;
  }
  if (const DirEntry* entry = listing->Find(resolved.dosName)) {
    resolved.exists = true;
    resolved.directory = entry->directory;
    resolved.hostName = entry->hostName;
  }
  return resolved;
}

bool DriveMap::ChangeDirectory(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  auto parsed = Parse(dosPath);
  if (!parsed) return false;
  auto directories = std::move(parsed->directories);
  // An empty last part, from "\" or "C:", adds nothing. A trailing separator is not looked at, so
  // "DWG\" works like "DWG".
  if (!parsed->last.empty() && !FoldPathPart(directories, parsed->last)) return false;
  auto text = JoinDosDirectory(directories, directories.size());
  if (text.size() > kMaxDirectoryLength) return false;
  Drive* drive = DriveOf(parsed->drive);
  std::vector<std::size_t> cuts;
  bool unchecked = false;
  auto host = HostDirectory(parsed->drive, directories, directories.size(), true, &unchecked, &cuts);
  // In these cases no step was looked up in a listing, so the directory itself must be tested.
  // Otherwise its parent's listing has just shown it.
  if (host && (unchecked || directories.empty()) && !IsHostDirectory(*host)) host.reset();
  // The root has no other way to be reached, so it is not tried again. The second walk overwrites
  // whatever the first left in cuts.
  if (!host && !directories.empty())
    host = HostDirectory(parsed->drive, directories, directories.size(), false, nullptr, &cuts);
  if (!host) return false;
  // The four fields describe one directory and change together, only after all checks.
  // HostDirectory relies on parts, host and cuts agreeing.
  drive->current = std::move(text);
  drive->parts = std::move(directories);
  drive->host = std::move(*host);
  drive->cuts = std::move(cuts);
  return true;
}

std::optional<Search> DriveMap::Find(std::string_view spec, std::uint8_t attributeMask) const {
  if (spec.empty()) return std::nullopt;
  std::shared_ptr<const DirectorySnapshot> listing;
  std::string_view pattern;
  // Declared outside the block below because pattern may be a view of parsed->last, which has to
  // live until the matching.
  std::optional<ParsedPath> parsed;
  char letter = currentDrive_;
  std::string dosDirectory;
  if (spec.find_first_of("\\/:") == std::string_view::npos) {
    // A bare pattern ("*.dwg"): the current directory, whose host path is known.
    pattern = spec;
    if (!ValidPattern(pattern)) return std::nullopt;
    const Drive* drive = DriveOf(letter);
    if (!drive) return std::nullopt;
    listing = Listing(letter, drive->host);
    dosDirectory = drive->current;
  }
  // Also reached by a bare pattern whose current directory could not be listed, since ListingOf
  // can retry from the root.
  if (!listing) {
    parsed = Parse(spec);
    if (!parsed || parsed->trailingSeparator) return std::nullopt;
    pattern = parsed->last;
    if (!ValidPattern(pattern)) return std::nullopt;
    letter = parsed->drive;
    dosDirectory = JoinDosDirectory(parsed->directories, parsed->directories.size());
    if (dosDirectory.size() > kMaxDirectoryLength) return std::nullopt;
    listing = ListingOf(letter, parsed->directories, nullptr);
    if (!listing) return std::nullopt;
  }
  const NameFields wanted = FieldsOfPattern(pattern);
  const bool directories = attributeMask & kAttributeDirectory;
  std::vector<std::uint32_t> matches;
  const auto& entries = listing->entries;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    // The directory bit adds directories to the files; it does not leave the files out.
    if (entries[i].directory && !directories) continue;
    // fields runs parallel to entries, so one index serves both, and rising indexes keep the
    // snapshot's order.
    if (FieldsMatch(wanted, listing->fields[i])) matches.push_back(i);
  }
  return Search(std::move(listing), std::move(matches), letter, std::move(dosDirectory));
}

std::optional<std::string> DriveMap::DosPathOfHost(std::string_view hostPath) const {
  // Links are resolved first, because the comparison below is with each drive's realRoot.
  const auto real = RealPath(std::string(hostPath));
  if (real.empty()) return std::nullopt;
  // The innermost drive that holds it.
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    const Drive& drive = drives_[i];
    if (drive.root.empty() || !InsideRoot(drive.realRoot, real)) continue;
    // With C: on /home/u/dos and D: on /home/u, a path below /home/u/dos lies in both and the
    // longer root, C:, wins. Between equal roots the earlier letter stays.
    if (best < 0 || drive.realRoot.size() > drives_[best].realRoot.size()) best = i;
  }
  if (best < 0) return std::nullopt;
  const char letter = static_cast<char>('A' + best);
  const Drive& drive = drives_[best];
  // The rest begins with a slash either way: "/home/u/dos" in a drive on "/home/u" leaves "/dos",
  // and for a drive on "/" nothing is cut off.
  std::string rest = real.substr(drive.realRoot == "/" ? 0 : drive.realRoot.size());
  std::string host = drive.root;
  std::vector<std::string> directories;
  for (const auto& part : SplitDosDirectory(rest)) {
    auto listing = Listing(letter, host);
    if (!listing) return std::nullopt;
    // By its host name: the name DOS shows may be an alias.
    const auto entry = std::find_if(listing->entries.begin(), listing->entries.end(),
                                    [&](const DirEntry& e) { return e.hostName == part; });
    // Each part must be a directory, so the host path of a file gives nothing.
    if (entry == listing->entries.end() || !entry->directory) return std::nullopt;
    // The result collects the names DOS shows, while the walk goes on by host names.
    directories.push_back(entry->name);
    host = JoinHost(host, part);
  }
  const auto directory = JoinDosDirectory(directories, directories.size());
  if (directory.size() > kMaxDirectoryLength) return std::nullopt;
  return std::string(1, letter) + ":" + directory;
}

}  // namespace platform
