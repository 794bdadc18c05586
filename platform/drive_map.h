// The DOS drives on the host: drive letters mapped to host directories, each a
// confinement root, and the state DOS keeps for them (the current drive and the
// current directory of every drive). The services and the command interpreter
// share one DriveMap, so the state exists once.
//
// Names are strict 8.3: a host entry is visible only when its name, upper-cased,
// is a valid DOS name that is not a device; of case twins (part1.dwg and
// PART1.DWG) the all-upper-case one, else the byte-wise smallest, is visible.
// Files show attribute 20h (21h without the owner write bit), directories
// exactly 10h; hidden and system never occur. Symlinks are followed only when
// their target stays inside the drive's root; FIFOs, sockets and devices are
// invisible. Mode bits decide read-only and write-protected, never access(), so
// the rules hold for root as well.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeSystem = 0x04;
inline constexpr std::uint8_t kAttributeVolume = 0x08;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;
inline constexpr std::uint8_t kAttributeArchive = 0x20;

// The longest current directory DOS keeps, its leading backslash included.
inline constexpr std::size_t kMaxDirectoryLength = 64;

// The DOS name a host entry shows as ("part1.dwg" -> "PART1.DWG"), or an empty
// text when DOS cannot see it (long names, several dots, dot-files, blanks,
// characters DOS forbids, non-ASCII bytes, device names).
std::string DosNameOf(std::string_view hostName);
// CON, PRN, AUX, NUL, COM1-4, LPT1-3, CLOCK$, with or without an extension,
// in any case.
bool IsDeviceName(std::string_view name);
// A directory lists its entries only when its owner may read and search it
// (the mode bits, whoever runs the program); otherwise it is visible in its
// parent but a search inside it finds nothing, and nothing below it is seen.
bool SearchableDirectoryMode(unsigned mode);
// The wildcard rule of a DOS search, on the padded 8 + 3 fields: "?" matches
// any character (the padding too), "*" fills the rest of its field with "?",
// a pattern without a dot has an empty extension. Case does not count.
bool MatchesPattern(std::string_view pattern, std::string_view dosName);

// A time stamp in the FAT encoding: date = (year - 1980) << 9 | month << 5 |
// day, time = hour << 11 | minute << 5 | second / 2.
struct FatStamp {
  std::uint16_t date = 0x21;  // 1980-01-01
  std::uint16_t time = 0;
};
// Host seconds since the epoch in local time, clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58.
FatStamp FatStampOf(std::int64_t secondsSinceEpoch);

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

// What a search reports of an entry beyond its name, read from the host when
// asked for.
struct EntryDetails {
  std::uint8_t attribute = kAttributeArchive;
  FatStamp stamp;
  std::uint32_t size = 0;  // larger files show as 4 GiB - 1
  std::int64_t modified = 0;  // host seconds since the epoch
};

struct DirectorySnapshot;

// The entries of one directory that matched a search, in search order (by DOS
// name), as a snapshot taken when the search started: deleting or creating
// files afterwards does not change it.
class Search {
 public:
  Search();
  Search(std::shared_ptr<const DirectorySnapshot> snapshot, std::vector<std::uint32_t> matches, char drive,
         std::string dosDirectory);

  std::size_t Count() const { return matches_.size(); }
  bool Empty() const { return matches_.empty(); }
  const DirEntry& operator[](std::size_t i) const;

  // Attribute, date and time and size of entry i as the host has them now;
  // nothing when the entry has gone or cannot be read.
  std::optional<EntryDetails> Details(std::size_t i) const;
  std::string HostPath(std::size_t i) const;

  char Drive() const { return drive_; }
  // The searched directory without its drive: "\DWG", "\" for a root.
  const std::string& DosDirectory() const { return dosDirectory_; }
  const std::string& HostDirectory() const;

 private:
  std::shared_ptr<const DirectorySnapshot> snapshot_;
  std::vector<std::uint32_t> matches_;
  char drive_ = 'C';
  std::string dosDirectory_;
};

// A DOS path taken apart and looked up on the host.
struct ResolvedPath {
  char drive = 'C';
  std::string dosDirectory;   // "\DWG": the directory that holds the entry
  std::string dosName;        // "PART1.DWG", upper-cased and cut to 8.3; empty for a root
  std::string spelledName;    // the name as the caller spelled it, cut to 8.3: "Part1.dwg"
  std::string hostDirectory;  // host path of dosDirectory
  std::string hostName;       // the existing host entry, or empty when there is none
  bool exists = false;
  bool directory = false;
  bool device = false;        // the name is a DOS device (NUL, LPT1, ...)

  // The host path of the entry: the existing one, or where a new file goes.
  std::string HostPath() const;
  // "C:\DWG\PART1.DWG".
  std::string DosPath() const;
};

class DriveMap {
 public:
  enum class OpenMode {
    Read,       // an existing file, for reading
    Replace,    // created, or an existing one emptied
    Append,     // created, or an existing one written at its end
    CreateNew,  // created; fails when a file of that name (in any case) exists
  };

  DriveMap();
  ~DriveMap();
  DriveMap(DriveMap&&) noexcept;
  DriveMap& operator=(DriveMap&&) noexcept;

  // From the settings TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z (an empty value unmaps
  // the letter), TAMLIN_PROGRAM_DIR, and the state a parent left in
  // TAMLIN_CURRENT_DRIVE and TAMLIN_CURRENT_DIRS. Defaults: C: is
  // $XDG_DATA_HOME/tamlin (~/.local/share/tamlin; made when missing), D: is
  // $HOME, the program directory is C:\. Without a parent's state, the start
  // drive and directory are those of the host's current directory when it lies
  // inside a mapped drive, else C:\. programFileName is the running program's
  // DOS file name, for ProgramPathName().
  static DriveMap FromEnvironment(std::string_view programFileName = "TAMLIN.EXE");

  // Maps a letter (either case) to a host directory; its current directory
  // becomes the root. An empty hostRoot unmaps it.
  void MapDrive(char letter, std::string hostRoot);
  bool HasDrive(char letter) const;
  // The host directory of a mapped drive; empty when not mapped.
  std::string HostRoot(char letter) const;
  // The mapped letters, in order.
  std::string Letters() const;

  // "C:\TAMLIN"; the root is "C:\". Refused unless its drive is mapped.
  bool SetProgramDirectory(std::string_view dosDirectory);
  const std::string& ProgramDirectory() const { return programDirectory_; }
  void SetProgramFileName(std::string_view name) { programFileName_ = std::string(name); }
  // "C:\TAMLIN\TAMLIN.EXE", "C:\TAMLIN.EXE" for a program in a root.
  std::string ProgramPathName() const;

  // The DOS kernel state.
  char CurrentDrive() const { return currentDrive_; }
  // Makes a mapped drive current; false (and no change) otherwise.
  bool SetCurrentDrive(char letter);
  // "\DWG", "\" for the root; nothing for a letter that is not mapped.
  std::optional<std::string> CurrentDirectory(char letter) const;
  // Makes an existing directory the current directory of its drive (the drive
  // named in the path, else the current one); the current drive stays. False
  // and no change when the path is malformed, does not lead to a directory, or
  // would give a directory longer than 64 characters.
  bool ChangeDirectory(std::string_view dosPath);
  // The host directory of the drive's current directory; empty when the
  // letter is not mapped.
  std::string CurrentHostDirectory(char letter) const;
  // True when the drive's root is a host directory.
  bool DriveReady(char letter) const;

  // Takes a DOS path apart (drive, backslashes or slashes, "." and "..",
  // relative to the drive's current directory) and looks it up. Nothing when
  // the path is malformed, its drive is not mapped, or a directory on the way
  // is missing. Wildcards are refused.
  std::optional<ResolvedPath> Resolve(std::string_view dosPath) const;
  // The DOS path of a host path inside a mapped drive ("C:\DWG"), when every
  // step of it is visible to DOS.
  std::optional<std::string> DosPathOfHost(std::string_view hostPath) const;

  // Find-first and every find-next at once: the entries of the spec's
  // directory whose names match its last part and whose hidden, system and
  // directory bits are all in attributeMask. Nothing when the spec is
  // malformed or its directory is missing; an empty search when nothing
  // matches or the directory cannot be read.
  std::optional<Search> Find(std::string_view spec, std::uint8_t attributeMask) const;

  // Opens a file by DOS name: a host descriptor (close-on-exec) or -1. A new
  // file is created with the name as the caller spelled it; an existing one is
  // found in any case. Read-only files (no owner write bit) are not opened for
  // writing, and nothing is created in a directory without write bits.
  int Open(std::string_view dosPath, OpenMode mode);
  // Deletes a file that is not read-only.
  bool Delete(std::string_view dosPath);
  // Renames a file within its drive; the new name must not exist, unless
  // replace is set, in which case the rename swaps it in at once.
  bool Rename(std::string_view from, std::string_view to, bool replace = false);
  bool MakeDirectory(std::string_view dosPath);
  bool RemoveDirectory(std::string_view dosPath);

  // The settings a child process needs to see the same DOS machine, as
  // "NAME=value": TAMLIN_DRIVE_X for every mapped drive, TAMLIN_PROGRAM_DIR,
  // TAMLIN_CURRENT_DIRS ("C:\TAMLIN;D:\WORK") and TAMLIN_CURRENT_DRIVE.
  std::vector<std::string> Environment() const;

  // A listing is kept for the next search only when its directory had not
  // changed for this long before it was read, so that any later change shows
  // as a new change time however coarse the file system's clock (3 s).
  void SetSettledAge(std::int64_t milliseconds);
  // How many times a directory was read from the host.
  std::uint64_t DirectoryReads() const;
  // Forgets every kept listing.
  void Forget() const;

 private:
  struct Drive {
    std::string root;      // as given
    std::string realRoot;  // with symlinks resolved, for the confinement test
    std::string current = "\\";    // the DOS text: \DWG\OLD
    std::vector<std::string> parts;  // "DWG", "OLD"
    std::string host;                // host path of the current directory
    std::vector<std::size_t> cuts;   // length of host's prefix for each depth, the root's first
  };
  struct Cache;
  struct ParsedPath;

  const Drive* DriveOf(char letter) const;
  Drive* DriveOf(char letter);
  std::optional<ParsedPath> Parse(std::string_view dosPath) const;
  // The host directory of the first count directories of a drive, when each
  // step exists as a visible directory. fromCurrent starts from what the
  // path shares with the drive's current directory; unchecked then tells that
  // no step was looked up; cuts receives the prefix lengths.
  std::optional<std::string> HostDirectory(char drive, const std::vector<std::string>& directories,
                                           std::size_t count, bool fromCurrent, bool* unchecked,
                                           std::vector<std::size_t>* cuts) const;
  std::shared_ptr<const DirectorySnapshot> ListingOf(char drive, const std::vector<std::string>& directories,
                                                     std::string* hostDirectory) const;
  // The listing of a host directory: the cached one while the directory has
  // not changed, else read afresh.
  std::shared_ptr<const DirectorySnapshot> Listing(char drive, const std::string& hostDirectory) const;

  Drive drives_[26];
  char currentDrive_ = 'C';
  std::string programDirectory_ = "C:\\";
  std::string programFileName_ = "TAMLIN.EXE";
  std::unique_ptr<Cache> cache_;
};

// The user's data directory: $XDG_DATA_HOME/tamlin, or ~/.local/share/tamlin
// when XDG_DATA_HOME is unset (or not an absolute path).
std::string DataDirectory();

// The settings of the platform with their defaults, for --help.
std::string SettingsHelp();

}  // namespace platform
