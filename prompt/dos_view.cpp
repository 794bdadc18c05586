/*
 * Translates between the DOS names that the prompt and its programs use and the host files behind
 * them, asking the drive map anew on every call and keeping no state beyond the reference to it.
 * Single names go through the map's Resolve or Open. Names with wildcards go through Matches,
 * which splits them into a directory and a pattern and lets the map search. The entries it returns
 * carry full DOS paths, which Remove hands back to the map. Failures come back as empty optionals,
 * false or a file that is not open.
 */
#include "prompt/dos_view.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/drives/confinement.h"
#include "platform/host/cp437.h"
#include "platform/drives/directory_reader.h"
#include "platform/drives/dos_entry.h"
#include "platform/drives/drive_map.h"

namespace prompt {

using platform::DriveMap;

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The directory must bring its own leading backslash: 'C' with "\DWG" gives "C:\DWG", and with "\"
// gives "C:\".
std::string Joined(char drive, std::string_view directory) {
  return std::string(1, drive) + ":" + std::string(directory);
}

}  // namespace

char DosView::CurrentDrive() const { return drives_.CurrentDrive(); }

bool DosView::DriveExists(char drive) const { return drives_.HasDrive(platform::DosUpper(drive)); }

bool DosView::SetCurrentDrive(char drive) { return drives_.SetCurrentDrive(platform::DosUpper(drive)); }

// A drive for which the map has no current directory answers with the root, so callers can join
// the result without checking it.
std::string DosView::CurrentDirectory(char drive) const {
  return drives_.CurrentDirectory(platform::DosUpper(drive)).value_or("\\");
}

std::string DosView::CurrentPath() const { return Joined(CurrentDrive(), CurrentDirectory(CurrentDrive())); }

// Falls back to the host root of the current drive when the current directory no longer resolves
// to a directory, so the caller gets a starting place either way.
std::string DosView::CurrentHostDirectory() const {
  const auto resolved = drives_.Resolve(CurrentPath());
  return resolved && (resolved->directory || resolved->dosName.empty()) ? resolved->HostPath()
                                                                         : drives_.HostRoot(CurrentDrive());
}

// Works in two passes: the parts are first counted as levels, without looking at the disk, and
// only then does the drive map make the change. In C:\DWG, "..\.." goes from depth 1 to 0 and is
// refused at the second "..", before the map is asked, so the current directory stays as it was.
bool DosView::ChangeDirectory(std::string_view path) {
  // A root has no "..": DOS refuses to go above it.
  const bool fromRoot = path.size() >= 3 && path[1] == ':' ? platform::IsPathSeparator(path[2])
                                                           : !path.empty() && platform::IsPathSeparator(path[0]);
  const char drive = path.size() >= 2 && path[1] == ':' ? path[0] : CurrentDrive();
  // A relative path is measured from the current directory of the drive it names, so "D:.." counts
  // the levels on D: even while C: is current.
  std::size_t depth = fromRoot ? 0 : platform::SplitDosDirectory(CurrentDirectory(drive)).size();
  for (const std::string& part : platform::SplitDosDirectory(path.size() >= 2 && path[1] == ':' ? path.substr(2) : path)) {
    if (part == "..") {
      if (depth == 0) return false;
      --depth;
    } else if (part != ".") {
      // Whether the name exists does not matter for the count; the map decides that below.
      ++depth;
    }
  }
  return drives_.ChangeDirectory(path);
}

std::string DosView::FullPath(std::string_view dosPath) const {
  const auto resolved = drives_.Resolve(dosPath);
  return resolved ? resolved->DosPath() : std::string(dosPath);
}

// Resolving alone is not enough: it can also succeed for a name with no file yet, for a directory
// and for a device, so each is ruled out here.
std::optional<std::string> DosView::ExistingFile(std::string_view dosPath) const {
  const auto resolved = drives_.Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return std::nullopt;
  return resolved->HostPath();
}

std::optional<std::string> DosView::HostPathOf(std::string_view dosPath, std::string& whyNot) const {
  const bool hasDrive = dosPath.size() >= 2 && dosPath[1] == ':';
  const char drive = hasDrive ? platform::DosUpper(dosPath[0]) : CurrentDrive();
  // Tested before resolving, so that an unmapped drive gets its own message and not the general
  // one about a missing file or directory.
  if (!DriveExists(drive)) {
    whyNot = std::string("drive ") + drive + ": is not mapped";
    return std::nullopt;
  }
  const auto resolved = drives_.Resolve(dosPath);
  if (!resolved) {
    whyNot = "no such file or directory on drive " + std::string(1, drive) + ":";
    return std::nullopt;
  }
  if (resolved->device) {
    whyNot = resolved->dosName + " is a DOS device";
    return std::nullopt;
  }
  std::error_code error;
  const auto absolute = std::filesystem::absolute(resolved->HostPath(), error);
  // If the host cannot make the path absolute, the path as the map gave it is still returned.
  return error ? resolved->HostPath() : absolute.string();
}

std::optional<std::string> DosView::ReadFile(std::string_view dosPath) const {
  platform::HostFile file = drives_.Open(dosPath, DriveMap::OpenMode::Read);
  if (!file.IsOpen()) return std::nullopt;
  return file.ReadAll();
}

bool DosView::WriteFile(std::string_view dosPath, std::string_view bytes) {
  platform::HostFile file = drives_.Open(dosPath, DriveMap::OpenMode::Replace);
  const bool written = file.Write(bytes);
  // Close stands first so that it runs even after a failed write; its own result counts too, since
  // bytes can still be lost there.
  return file.Close() && written;
}

std::string DosView::DeviceName(std::string_view dosPath) const {
  const auto resolved = drives_.Resolve(dosPath);
  if (!resolved || !resolved->device) return {};
  // Cut at the first dot, because an extension does not change the device: "NUL.TXT" gives "NUL".
  // Without a dot the whole name is kept.
  return resolved->dosName.substr(0, resolved->dosName.find('.'));
}

platform::HostFile DosView::CreateForWriting(std::string_view dosPath, bool append) {
  const auto resolved = drives_.Resolve(dosPath);
  if (resolved && resolved->device) {
    // Devices other than NUL yield a file that is not open, so a caller that wants to print must
    // ask DeviceName first.
    return DeviceName(dosPath) == "NUL" ? platform::HostFile::Discard() : platform::HostFile();
  }
  if (resolved && resolved->directory) return {};
  return drives_.Open(dosPath, append ? DriveMap::OpenMode::Append : DriveMap::OpenMode::Replace);
}

std::optional<std::string> DosView::FileInHostDirectory(const std::string& hostDirectory, std::string_view dosName) {
  std::string name(dosName);
  for (char& c : name) c = platform::DosUpper(c);
  // Outside the drives nothing confines it; the host's root is its limit.
  const auto listing = platform::ReadDirectory(hostDirectory, "/");
  const platform::DirEntry* entry = listing ? listing->Find(name) : nullptr;
  if (!entry || entry->directory) return std::nullopt;
  return platform::JoinHost(hostDirectory, entry->hostName);
}

// For DIR, "C:\DWG\PART1" has its last separator at 6, so the name starts at 7; if PART1 is no
// directory, the search runs in "C:\DWG\" for "PART1.*". For Delete the pattern stays "PART1", so
// nothing beyond that name is taken. When nothing is returned, failure tells a bad drive from a
// bad path.
std::optional<DosMatches> DosView::Matches(std::string_view fileName, Use use, Failure& failure) const {
  failure = Failure::None;
  while (!fileName.empty() && (fileName.back() == ' ' || fileName.back() == '\t')) fileName.remove_suffix(1);
  if (fileName.size() >= 2 && fileName[1] == ':' && !DriveExists(fileName[0])) {
    failure = Failure::BadDrive;
    return std::nullopt;
  }
  // Split off the last part; the name of a directory stands for all of it.
  std::string directory(fileName);
  std::string pattern;
  const std::size_t cut = directory.find_last_of("\\/");
  const bool hasDrive = fileName.size() >= 2 && fileName[1] == ':';
  // Without a separator the name begins after the drive: at 2 in "D:*.DWG", at 0 in "*.DWG".
  const std::size_t nameStart = cut != std::string::npos ? cut + 1 : hasDrive ? 2 : 0;
  const std::string last = directory.substr(nameStart);
  bool wholeDirectory = last.empty() || last == "." || last == "..";
  if (!wholeDirectory && !HasWildcard(last)) {
    const auto resolved = drives_.Resolve(fileName);
    wholeDirectory = resolved && resolved->exists && resolved->directory;
  }
  if (wholeDirectory) {
    pattern = "*.*";
    // No separator may follow a colon: "C:*.*" searches the current directory of C:, while
    // "C:\*.*" would search its root. An empty directory stays empty for the same reason.
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
      directory += '\\';
  } else {
    pattern = last;
    // Keeps the separator or colon at the end, so directory and pattern join directly in the
    // search below.
    directory.resize(nameStart);
    if (use == Use::Directory && pattern.find('.') == std::string::npos) pattern += ".*";
  }
  for (char& c : pattern) c = platform::DosUpper(c);

  const auto search = drives_.Find(directory + pattern, use == Use::Directory ? platform::kAttributeDirectory : 0);
  if (!search) {
    failure = Failure::BadPath;
    return std::nullopt;
  }
  DosMatches matches;
  matches.drive = search->Drive();
  // Built from what the search reports, not from the typed name, so a relative name comes out with
  // its full directory.
  matches.directory = Joined(search->Drive(), search->DosDirectory());
  matches.pattern = pattern;
  // A root already ends in a backslash; adding another would give "C:\\PART1.DWG".
  const std::string prefix = matches.directory + (search->DosDirectory() == "\\" ? "" : "\\");
  // A subdirectory holds "." and "..", which DIR lists first when they match.
  if (use == Use::Directory && search->DosDirectory() != "\\") {
    // Both carry the directory's own date, as it stands in its parent.
    const auto itself = drives_.Find(matches.directory, platform::kAttributeDirectory);
    // Unless the search finds exactly the one entry, there is no date to show and both dot entries
    // are left out.
    const auto details = itself && itself->Count() == 1 ? itself->Details(0) : std::nullopt;
    for (const char* dots : {".", ".."}) {
      // The dots are laid out as blank-filled name fields so that the ordinary pattern rules
      // decide: "*.*" lists them, "PART1.*" does not.
      platform::NameFields fields;
      fields.fill(' ');
      std::copy(dots, dots + std::strlen(dots), fields.begin());
      if (!details || !platform::FieldsMatch(platform::FieldsOfPattern(pattern), fields)) continue;
      DosEntry entry;
      entry.listing.name = dots;
      entry.listing.directory = true;
      entry.listing.stamp = details->stamp;
      entry.dosPath = prefix + dots;
      matches.entries.push_back(std::move(entry));
    }
  }
  for (std::size_t i = 0; i < search->Count(); ++i) {
    const auto details = search->Details(i);
    if (!details) continue;  // gone since the search began
    DosEntry entry;
    entry.listing.name = (*search)[i].name;
    entry.listing.directory = (*search)[i].directory;
    entry.listing.size = details->size;
    entry.listing.stamp = details->stamp;
    if ((*search)[i].aliased) entry.listing.longName = platform::Cp437FromUtf8((*search)[i].hostName);
    entry.dosPath = prefix + (*search)[i].name;
    entry.readOnly = (details->attribute & platform::kAttributeReadOnly) != 0;
    matches.entries.push_back(std::move(entry));
  }
  return matches;
}

// A directory is refused before the map is asked. The entry's path is a full one, so changing the
// current directory after Matches does not alter what is deleted.
bool DosView::Remove(const DosEntry& entry) { return !entry.listing.directory && drives_.Delete(entry.dosPath); }

std::uint64_t DosView::FreeBytes(char drive) const { return drives_.FreeBytes(drive); }

std::vector<std::string> DosView::Environment() const {
  // The programs start in the DOS current directory, so a drive mapped to a
  // relative host directory is handed on as the directory it stands for here.
  std::vector<std::string> settings = drives_.Environment();
  static constexpr std::string_view kDrive = "TAMLIN_DRIVE_";
  for (std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    // Left as they are: settings of other names, those without a value and roots already absolute.
    // With the host in /srv, "TAMLIN_DRIVE_C=dos" becomes "TAMLIN_DRIVE_C=/srv/dos".
    if (setting.compare(0, kDrive.size(), kDrive) != 0 || equals == std::string::npos || equals + 1 == setting.size() ||
        setting[equals + 1] == '/')
      continue;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(setting.substr(equals + 1), error);
    if (!error) setting = setting.substr(0, equals + 1) + root.string();
  }
  return settings;
}

}  // namespace prompt
