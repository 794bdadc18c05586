/*
 * Turns an open host directory into a sorted snapshot of what DOS can see in it. ReadDirectory
 * takes the directory's state, then passes each raw entry through the name test and
 * KindOfListedEntry, sorts what remains and derives the match fields from the sorted names.
 * Position and Find rely on that order. StateOf serves both the snapshot and ReadState, so a later
 * comparison sets like against like.
 */
#include "platform/drives/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/drives/confinement.h"
#include "platform/host/file_descriptor.h"
#include "platform/drives/linux_dirent.h"

namespace platform {

namespace {

std::int64_t Ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

}  // namespace

DirectoryState StateOf(const struct stat& directory) {
  DirectoryState state;
  state.device = directory.st_dev;
  state.inode = directory.st_ino;
  state.changedNs = Ns(directory.st_ctim);
  state.modifiedNs = Ns(directory.st_mtim);
  state.links = directory.st_nlink;
  state.size = directory.st_size;
  state.mode = directory.st_mode;
  return state;
}

bool ReadState(int directoryFd, DirectoryState& state) {
  struct stat st {};
  // A removed directory that is still held open can still be read by fstat; its link count of zero
  // gives it away.
  if (fstat(directoryFd, &st) != 0 || st.st_nlink == 0) return false;
  state = StateOf(st);
  return true;
}

std::optional<std::int64_t> BirthTimeAt(int directoryFd, const std::string& hostName) {
  struct statx st {};
  // Success alone does not prove a birth time: statx reports in stx_mask which fields it filled
  // in.
  if (statx(directoryFd, hostName.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_BTIME, &st) != 0 ||
      !(st.stx_mask & STATX_BTIME))
    return std::nullopt;
  // A time no nanosecond count holds (past the year 2262) tells nothing.
  std::int64_t ns = 0;
  // The last whole second that fits is 9223372036; one more, times 1000000000, exceeds the 64-bit
  // range.
  if (__builtin_mul_overflow(st.stx_btime.tv_sec, 1'000'000'000LL, &ns) ||
      __builtin_add_overflow(ns, st.stx_btime.tv_nsec, &ns))
    return std::nullopt;
  return ns;
}

BirthTimeOf BirthTimesIn(int directoryFd) {
  // The descriptor number is copied, not duplicated, so the directory must stay open for as long
  // as the returned function is used.
  return [directoryFd](const std::string& hostName) { return BirthTimeAt(directoryFd, hostName); };
}

// Gives the first entry not less than dosName: among "A.TXT" and "C.TXT", "B.TXT" gives 1 and
// "D.TXT" gives 2, the size. Callers must check the bound and the name before taking it as a
// match.
std::size_t DirectorySnapshot::Position(std::string_view dosName) const {
  return static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), dosName,
                                                   [](const DirEntry& e, std::string_view n) { return e.name < n; }) -
                                  entries.begin());
}

const DirEntry* DirectorySnapshot::Find(std::string_view dosName) const {
  const std::size_t at = Position(dosName);
  return at < entries.size() && entries[at].name == dosName ? &entries[at] : nullptr;
}

// Both bits are needed: 0500 passes, 0400 and 0100 do not.
bool SearchableDirectoryMode(unsigned mode) { return (mode & (S_IRUSR | S_IXUSR)) == (S_IRUSR | S_IXUSR); }

EntryKind KindOfListedEntry(int directoryFd, unsigned char type, const std::string& hostDirectory, const char* hostName,
                            std::string_view realRoot, std::string& realDirectory) {
  if (type == DT_UNKNOWN || type == DT_LNK) {
    struct stat st {};
    if (fstatat(directoryFd, hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Invisible;
    // On success FollowableLink overwrites st with the target's stat, so the type worked out next
    // is the target's and not the link's.
    if (S_ISLNK(st.st_mode) && !FollowableLink(hostDirectory, hostName, realRoot, realDirectory, st))
      return EntryKind::Invisible;
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
  }
  return type == DT_DIR ? EntryKind::Directory : type == DT_REG ? EntryKind::File : EntryKind::Invisible;
}

// With getdents64 and d_type a plain listing costs the reads alone; only
// symlinks and entries of unknown type are looked at one by one.
std::shared_ptr<DirectorySnapshot> ReadDirectory(int directoryFd, const std::string& hostDirectory,
                                                 std::string_view realRoot) {
  auto snapshot = std::make_shared<DirectorySnapshot>();
  snapshot->hostDirectory = hostDirectory;
  struct stat own {};
  // Taken before the entries, so that a change made during the reading tends to show as a
  // difference from the kept state, not as part of it.
  if (fstat(directoryFd, &own) != 0) return nullptr;
  snapshot->state = StateOf(own);
  if (!SearchableDirectoryMode(own.st_mode)) return snapshot;
  std::string realDirectory;  // found when the first directory link needs it
  alignas(LinuxDirent64) static thread_local char buffer[32768];
  for (;;) {
    // Reading goes on from the descriptor's current position, so it must be freshly opened; one
    // already read to its end would list nothing.
    const long got = syscall(SYS_getdents64, directoryFd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long offset = 0; offset < got;) {
      auto* entry = reinterpret_cast<LinuxDirent64*>(buffer + offset);
      // Advanced before any of the skips below, which would otherwise meet the same entry forever.
      offset += entry->d_reclen;
      const std::string_view hostName(entry->d_name);
      std::string dosName;
      bool aliased = false;
      // The name is tested first, so entries DOS cannot name cost no look at their type.
      if (!ListedNameOf(hostName, dosName, aliased)) continue;
      const EntryKind kind =
          KindOfListedEntry(directoryFd, entry->d_type, hostDirectory, entry->d_name, realRoot, realDirectory);
      if (kind == EntryKind::Invisible) continue;
      snapshot->entries.push_back(
          DirEntry{std::move(dosName), std::string(hostName), kind == EntryKind::Directory, false, aliased});
    }
  }
  SortListing(snapshot->entries, BirthTimesIn(directoryFd));
  snapshot->fields.reserve(snapshot->entries.size());
  // Built after sorting, because fields and entries are matched by index.
  for (const auto& entry : snapshot->entries) snapshot->fields.push_back(FieldsOfName(entry.name));
  return snapshot;
}

std::shared_ptr<DirectorySnapshot> ReadDirectory(const std::string& hostDirectory, std::string_view realRoot) {
  // O_DIRECTORY makes the open fail for anything but a directory; a symlink to one is followed.
  const FileDescriptor directory(open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.IsOpen()) return nullptr;
  return ReadDirectory(directory.Get(), hostDirectory, realRoot);
}

}  // namespace platform
