// The DOS drives on the host: drive letters mapped to host directories, each a
// confinement root, and the state DOS keeps for them (the current drive and the
// current directory of every drive). The services and the command interpreter
// share one DriveMap, so the state exists once.
//
// What DOS sees of a host directory follows the name rules (dos_names.h), the
// entry rules (dos_entry.h) and confinement (confinement.h). This file holds
// the map itself and its searches (drive_map.cpp), path resolution
// (drive_paths.cpp), file operations (drive_files.cpp) and the settings
// (drive_settings.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/directory_cache.h"
#include "platform/drives/dos_entry.h"
#include "platform/drives/dos_names.h"
#include "platform/host/host_file.h"

namespace platform {

// The longest current directory DOS keeps, its leading backslash included.
inline constexpr std::size_t kMaxDirectoryLength = 64;

struct DriveSettings;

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

  // From the settings TAMLIN_DRIVE_A .. TAMLIN_DRIVE_Z (an empty value unmaps
  // the letter), TAMLIN_PROGRAM_DIR, and the state a parent left in
  // TAMLIN_CURRENT_DRIVE and TAMLIN_CURRENT_DIRS. Defaults: C: is
  // $XDG_DATA_HOME/tamlin (~/.local/share/tamlin; made when missing), D: is
  // $HOME, the program directory is C:\. Without a parent's state, the start
  // drive and directory are those of the host's current directory when it lies
  // inside a mapped drive, else C:\. programFileName is the running program's
  // DOS file name, for ProgramPathName().
  static DriveMap FromEnvironment(std::string_view programFileName = "TAMLIN.EXE");
  static DriveMap FromSettings(const DriveSettings& settings, std::string_view programFileName = "TAMLIN.EXE");

  // Maps a letter (either case) to a host directory; its current directory
  // becomes the root. An empty hostRoot unmaps it.
  void MapDrive(char letter, std::string hostRoot);
  bool HasDrive(char letter) const;
  // The host directory of a mapped drive; empty when not mapped.
  std::string HostRoot(char letter) const;
  // The same with its symlinks resolved, against which links are tested.
  std::string RealHostRoot(char letter) const;
  // The mapped letters, in order.
  std::string Letters() const;

  // "C:\TAMLIN"; the root is "C:\". Refused unless its drive is mapped.
  bool SetProgramDirectory(std::string_view dosDirectory);
  const std::string& ProgramDirectory() const { return programDirectory_; }
  // Makes the program directory and the directories on the way when they are
  // missing, spelled as they were set; only the program that works in it does
  // so. False when that fails or a file stands in the way.
  bool MakeProgramDirectory();
  // The host directory of the program directory, when it is there.
  std::optional<std::string> ProgramHostDirectory() const;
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
  // The bytes free for us on the drive; 0 when that cannot be told.
  std::uint64_t FreeBytes(char letter) const;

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

  // Opens a file by DOS name; the file is not open when that fails. A new file
  // is created with the name as the caller spelled it; an existing one is
  // found in any case. Read-only files (no owner write bit) are not opened for
  // writing, and nothing is created in a directory without write bits.
  HostFile Open(std::string_view dosPath, OpenMode mode);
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

  // Fixes the aliases for the rest of the run: an alias once shown stays with
  // its entry, and names nothing once the entry has gone (alias_pins.h).
  void FixAliases();
  // Adds the "pin" lines of a text (AliasPins::Text(), other lines passed
  // over) to the fixed aliases.
  void LoadFixedAliases(std::string_view text);
  // The aliases fixed so far; nothing when none ever were.
  const AliasPins* FixedAliases() const { return cache_.PinsIfAny(); }

  // A listing is kept for the next search only when its directory had not
  // changed for this long before it was read, so that any later change shows
  // as a new change time however coarse the file system's clock (3 s).
  void SetSettledAge(std::int64_t milliseconds) { cache_.SetSettledAge(milliseconds); }
  // How many times a directory was read from the host.
  std::uint64_t DirectoryReads() const { return cache_.Reads(); }
  // Forgets every kept listing.
  void Forget() const { cache_.Clear(); }

 private:
  struct Drive {
    std::string root;      // as given
    std::string realRoot;  // with symlinks resolved, for the confinement test
    std::string current = "\\";    // the DOS text: \DWG\OLD
    std::vector<std::string> parts;  // "DWG", "OLD"
    std::string host;                // host path of the current directory
    std::vector<std::size_t> cuts;   // length of host's prefix for each depth, the root's first
  };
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
  // The listing of a host directory: the kept one while the directory has
  // not changed, else read afresh.
  std::shared_ptr<const DirectorySnapshot> Listing(char drive, const std::string& hostDirectory) const;

  Drive drives_[26];
  char currentDrive_ = 'C';
  std::string programDirectory_ = "C:\\";
  std::string programDirectorySpelled_ = "C:\\";
  std::string programFileName_ = "TAMLIN.EXE";
  // Filled by searches, which are const: what is kept changes nothing DOS sees.
  mutable DirectoryCache cache_;
};

}  // namespace platform
