/*
 * Ties drive letters to host directories and keeps, for each drive, its current directory as DOS
 * text, as folded parts and as a host path with prefix lengths. Lookups by letter go through
 * DriveOf, which ignores case and yields null for an unmapped letter, so the accessors answer with
 * an empty string, zero or nothing. Mapping a letter resets its current directory and clears the
 * listing cache shared by the drives. A search holds a snapshot and positions in it, so its names
 * stay fixed while details are read from the host on request.
 */
#include "platform/drives/drive_map.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/drives/confinement.h"

namespace platform {

// ---------------------------------------------------------------------------
// Search.

Search::Search() = default;

Search::Search(std::shared_ptr<const DirectorySnapshot> snapshot, std::vector<std::uint32_t> matches, char drive,
               std::string dosDirectory)
    : snapshot_(std::move(snapshot)), matches_(std::move(matches)), drive_(drive), dosDirectory_(std::move(dosDirectory)) {}

// i counts matches, not entries: with matches {2, 5}, i = 1 gives entry 5 of the snapshot. It must
// be below Count().
const DirEntry& Search::operator[](std::size_t i) const { return snapshot_->entries[matches_.at(i)]; }

// A default-made search has no snapshot; the static string gives the returned reference something
// lasting to refer to.
const std::string& Search::HostDirectory() const {
  static const std::string kNone;
  return snapshot_ ? snapshot_->hostDirectory : kNone;
}

std::string Search::HostPath(std::size_t i) const { return JoinHost(HostDirectory(), (*this)[i].hostName); }

std::optional<EntryDetails> Search::Details(std::size_t i) const {
  struct stat st {};
  if (stat(HostPath(i).c_str(), &st) != 0) return std::nullopt;
  return DetailsOfHostEntry(st);
}

std::string ResolvedPath::HostPath() const {
  if (dosName.empty()) return hostDirectory;
  // The host name can differ from the caller's spelling in case, or because the DOS name is an
  // alias, so an existing entry must be reached by hostName.
  return JoinHost(hostDirectory, exists ? hostName : spelledName);
}

std::string ResolvedPath::DosPath() const {
  std::string path(1, drive);
  path += ':';
  path += dosDirectory;
  if (!dosName.empty()) {
    // A root's "\" already ends in the separator; "\DWG" still needs one before the name.
    if (path.back() != '\\') path += '\\';
    path += dosName;
  }
  return path;
}

// ---------------------------------------------------------------------------
// The drives and the state DOS keeps for them.

const DriveMap::Drive* DriveMap::DriveOf(char letter) const {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return nullptr;
  const Drive& drive = drives_[letter - 'A'];
  // An empty root is what marks a letter as unmapped.
  return drive.root.empty() ? nullptr : &drive;
}

DriveMap::Drive* DriveMap::DriveOf(char letter) {
  // The cast is sound because this overload runs on a non-const map; it keeps the range and
  // mapping tests in one place.
  return const_cast<Drive*>(static_cast<const DriveMap*>(this)->DriveOf(letter));
}

void DriveMap::MapDrive(char letter, std::string hostRoot) {
  letter = DosUpper(letter);
  if (letter < 'A' || letter > 'Z') return;
  Drive& drive = drives_[letter - 'A'];
  while (hostRoot.size() > 1 && hostRoot.back() == '/') hostRoot.pop_back();
  drive.root = std::move(hostRoot);
  drive.realRoot = drive.root.empty() ? "" : RealPath(drive.root);
  // Falls back to the path as given, so realRoot is empty only for an unmapped letter.
  if (drive.realRoot.empty()) drive.realRoot = drive.root;
  drive.current = "\\";
  drive.parts.clear();
  drive.host = drive.root;
  // cuts holds one more length than parts has names. At the root that is one, such as 11 for
  // "/home/u/dos".
  drive.cuts.assign(1, drive.root.size());
  cache_.Clear();
}

bool DriveMap::HasDrive(char letter) const { return DriveOf(letter) != nullptr; }

std::string DriveMap::HostRoot(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive ? drive->root : std::string();
}

std::string DriveMap::RealHostRoot(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive ? drive->realRoot : std::string();
}

std::string DriveMap::Letters() const {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (HasDrive(c)) letters += c;
  return letters;
}

bool DriveMap::SetCurrentDrive(char letter) {
  if (!HasDrive(letter)) return false;
  currentDrive_ = DosUpper(letter);
  return true;
}

std::optional<std::string> DriveMap::CurrentDirectory(char letter) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return std::nullopt;
  return drive->current;
}

std::string DriveMap::CurrentHostDirectory(char letter) const {
  const Drive* drive = DriveOf(letter);
  return drive ? drive->host : std::string();
}

bool DriveMap::DriveReady(char letter) const {
  const Drive* drive = DriveOf(letter);
  // Asks the host on each call, so a drive can be mapped and yet not ready.
  return drive && IsHostDirectory(drive->root);
}

std::uint64_t DriveMap::FreeBytes(char letter) const {
  const Drive* drive = DriveOf(letter);
  struct statvfs info {};
  if (!drive || statvfs(drive->root.c_str(), &info) != 0) return 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The cast comes first
  // so that 2,000,000 blocks of 4096 bytes give 8,192,000,000 even where the fields are 32 bits
  // wide.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool DriveMap::SetProgramDirectory(std::string_view dosDirectory) {
  if (dosDirectory.size() < 2 || dosDirectory[1] != ':' || !HasDrive(dosDirectory[0])) return false;
  std::vector<std::string> parts;
  for (const auto& part : SplitDosDirectory(dosDirectory.substr(2)))
    if (!FoldPathPart(parts, part)) return false;
  const auto directory = JoinDosDirectory(parts, parts.size());
  if (directory.size() > kMaxDirectoryLength) return false;
  // Set only after every check has passed, so a refusal leaves the old directory in place. The
  // directory itself need not exist yet.
  programDirectory_ = std::string(1, DosUpper(dosDirectory[0])) + ":" + directory;
  programDirectorySpelled_ = std::string(dosDirectory);
  return true;
}

std::string DriveMap::ProgramPathName() const {
  std::string path = programDirectory_;
  // back() needs text here; the default and SetProgramDirectory both leave at least a drive and a
  // colon.
  if (path.back() != '\\') path += '\\';
  return path + programFileName_;
}

void DriveMap::FixAliases() { cache_.Pins().SetRecording(true); }

void DriveMap::LoadFixedAliases(std::string_view text) {
  AliasPins& pins = cache_.Pins();
  while (!text.empty()) {
    // A last line without a newline is still added, and a newline at the very end adds no empty
    // line.
    const std::size_t end = text.find('\n');
    pins.AddLine(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::shared_ptr<const DirectorySnapshot> DriveMap::Listing(char letter, const std::string& hostDirectory) const {
  const Drive* drive = DriveOf(letter);
  if (!drive) return nullptr;
  return cache_.Listing(hostDirectory, drive->realRoot);
}

}  // namespace platform
