// Reading one host directory as DOS sees it: its visible entries under their
// DOS names or aliases, sorted, one of each set of case twins, and the
// directory's state at the time, by which a kept listing is later known to be
// still true.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/dos_names.h"

struct stat;

namespace platform {

// What changes when anything in a directory does.
struct DirectoryState {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changedNs = 0;   // st_ctim
  std::int64_t modifiedNs = 0;  // st_mtim
  std::uint64_t links = 0;
  std::int64_t size = 0;
  std::uint32_t mode = 0;

  bool operator==(const DirectoryState&) const = default;
};
DirectoryState StateOf(const struct stat& directory);
// A directory lists its entries only when its owner may read and search it
// (the mode bits, whoever runs the program); otherwise it is visible in its
// parent but a search inside it finds nothing, and nothing below it is seen.
bool SearchableDirectoryMode(unsigned mode);

// What DOS sees of an entry whose name it can see, from the type (d_type) the
// host's listing of the directory open at directoryFd gave: a symlink or an
// entry of unknown type is looked at, links followed only as confinement
// allows; anything but a file or a directory is invisible. realDirectory is as
// for FollowableLink.
enum class EntryKind { Invisible, File, Directory };
EntryKind KindOfListedEntry(int directoryFd, unsigned char type, const std::string& hostDirectory, const char* hostName,
                            std::string_view realRoot, std::string& realDirectory);

// When the entry hostName of the directory open at directoryFd was made (a
// symlink itself, not what it leads to), in nanoseconds since the epoch;
// nothing when its file system keeps no birth times or the entry cannot be
// looked at.
std::optional<std::int64_t> BirthTimeAt(int directoryFd, const std::string& hostName);
// The birth times of the entries of that directory, for SortListing.
BirthTimeOf BirthTimesIn(int directoryFd);

// The state of an open directory now; false when it cannot be read or the
// directory has been removed.
bool ReadState(int directoryFd, DirectoryState& state);

struct DirectorySnapshot {
  std::string hostDirectory;
  std::vector<DirEntry> entries;  // the visible ones, sorted by DOS name
  std::vector<NameFields> fields;  // their names as padded fields, for matching
  DirectoryState state;           // taken before the entries were read

  // Where an entry of this DOS name is or would go.
  std::size_t Position(std::string_view dosName) const;
  const DirEntry* Find(std::string_view dosName) const;
};

// Reads the directory open at directoryFd (borrowed), a directory of a drive
// whose real root is realRoot: symlinks are followed only as confinement
// allows; entries that are neither files nor directories are left out. A
// directory without its owner's read bit lists as empty, for root too.
// Nothing when its state cannot be read.
std::shared_ptr<DirectorySnapshot> ReadDirectory(int directoryFd, const std::string& hostDirectory,
                                                 std::string_view realRoot);
// The same for a directory by its path; nothing when it cannot be opened.
std::shared_ptr<DirectorySnapshot> ReadDirectory(const std::string& hostDirectory, std::string_view realRoot);

}  // namespace platform
