// File operations by DOS name: open, delete, rename, make and remove
// directories. Mode bits decide read-only and write-protected, never access(),
// so the rules hold for root as well. The drive map's own changes are applied
// to the listings it keeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/drives/drive_map.h"

namespace platform {

namespace {

// A failed stat counts as protected, so a directory that has gone is refused as well. A single
// write bit for owner, group or others is enough: 0755 passes, 0555 is protected.
bool WriteProtected(const std::string& hostDirectory) {
  struct stat st {};
  return stat(hostDirectory.c_str(), &st) != 0 || !(st.st_mode & 0222);
}

// Asked only before a name is newly made on the host; an existing entry is reached without this
// test.
bool HasInvalidByte(std::string_view name) {
  // Unsigned, because where plain char is signed a byte such as 0xE9 would be negative and pass
  // the test below.
  for (unsigned char c : name)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

HostFile DriveMap::Open(std::string_view dosPath, OpenMode mode) {
  auto resolved = Resolve(dosPath);
  if (!resolved || resolved->device || resolved->dosName.empty() || resolved->directory) return {};
  if (resolved->exists) {
    const auto path = resolved->HostPath();
    struct stat st {};
    // stat follows links, so a link to a regular file passes. Refusing other kinds here keeps
    // open() from blocking on a FIFO.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    switch (mode) {
      case OpenMode::Read:
        if (!(st.st_mode & S_IRUSR)) return {};
        return HostFile(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)));
      // The listing found the name in some case. O_EXCL alone would not notice, since the host may
      // treat part.dwg and PART.DWG as two files.
      case OpenMode::CreateNew:
        return {};
      case OpenMode::Replace:
      case OpenMode::Append:
        if (!(st.st_mode & S_IWUSR)) return {};
        cache_.Drop(resolved->hostDirectory);
        return HostFile(FileDescriptor(
            open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (mode == OpenMode::Replace ? O_TRUNC : O_APPEND))));
    }
    return {};
  }
  if (mode == OpenMode::Read) return {};
  if (HasInvalidByte(resolved->spelledName) || WriteProtected(resolved->hostDirectory)) return {};
  // Asked before the open, because creating the entry changes the directory itself and a kept
  // listing could no longer be told from a stale one. Apply then gets this answer together with
  // the outcome.
  const bool current = cache_.CurrentNow(resolved->hostDirectory);
  const auto path = resolved->HostPath();
  // O_EXCL makes the open fail when the host holds something of this name that the listing did not
  // show, or that appeared since. Replace needs no O_TRUNC here, as the file is new.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | (mode == OpenMode::Append ? O_APPEND : 0);
  HostFile file(FileDescriptor(open(path.c_str(), flags, 0666)));
  const DirEntry created{DosNameOf(resolved->spelledName), resolved->spelledName, false};
  cache_.Apply(resolved->hostDirectory, current, file.IsOpen(), {}, &created);
  return file;
}

bool DriveMap::Delete(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || !resolved->exists || resolved->directory || resolved->device) return false;
  const auto path = resolved->HostPath();
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  struct stat target {};
  // The type and the owner's write bit are those of a link's target, while unlink below removes
  // the link itself.
  if (stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || !(target.st_mode & S_IWUSR)) return false;
  if (WriteProtected(resolved->hostDirectory)) return false;
  const bool current = cache_.CurrentNow(resolved->hostDirectory);
  const bool done = unlink(path.c_str()) == 0;
  cache_.Apply(resolved->hostDirectory, current, done, {resolved->dosName}, nullptr);
  return done;
}

bool DriveMap::Rename(std::string_view from, std::string_view to, bool replace) {
  auto source = Resolve(from);
  auto target = Resolve(to);
  if (!source || !target || !source->exists || source->device || target->device || source->dosName.empty() ||
      target->dosName.empty() || source->drive != target->drive)
    return false;
  if (source->directory) return false;
  // A new name that differs from the old only in case finds the source itself as the target, so
  // without replace it is refused here.
  if (target->exists && (!replace || target->directory)) return false;
  if (target->exists) {
    struct stat st {};
    if (stat(target->HostPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
  }
  // Replacing keeps the target's existing host name, so only a newly made name is tested.
  if (!target->exists && HasInvalidByte(target->spelledName)) return false;
  // The two directories may differ within the drive, and a rename changes both.
  if (WriteProtected(source->hostDirectory) || WriteProtected(target->hostDirectory)) return false;
  const auto sourcePath = source->HostPath();
  const auto targetPath = target->HostPath();
  cache_.Drop(source->hostDirectory);
  cache_.Drop(target->hostDirectory);
  // Both names lead to one host entry, as PART1.DWG and part1.dwg do with replace set. HostPath
  // gives the existing host name for both, so the spelling on the host stays.
  if (sourcePath == targetPath) return true;
  if (!target->exists) {
    // Never over a host entry DOS cannot see (a FIFO, a link leading out).
    struct stat st {};
    // lstat also sees a dangling link, which stat would report as missing and rename would
    // silently replace.
    if (lstat(targetPath.c_str(), &st) == 0) return false;
  }
  return rename(sourcePath.c_str(), targetPath.c_str()) == 0;
}

bool DriveMap::MakeDirectory(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || resolved->exists || resolved->device || resolved->dosName.empty()) return false;
  if (HasInvalidByte(resolved->spelledName) || WriteProtected(resolved->hostDirectory)) return false;
  auto directory = resolved->dosDirectory;
  if (directory.size() > 1) directory += '\\';
  // The limit covers the whole new directory: a parent of 55 characters, a backslash and a name of
  // 8 make 64 and pass, a parent of 56 makes 65 and is refused.
  if ((directory + resolved->dosName).size() > kMaxDirectoryLength) return false;
  cache_.Drop(resolved->hostDirectory);
  return mkdir(resolved->HostPath().c_str(), 0777) == 0;
}

bool DriveMap::RemoveDirectory(std::string_view dosPath) {
  auto resolved = Resolve(dosPath);
  if (!resolved || !resolved->exists || !resolved->directory || resolved->dosName.empty()) return false;
  if (WriteProtected(resolved->hostDirectory)) return false;
  // Not the current directory of its drive, as in DOS.
  auto directory = resolved->dosDirectory;
  if (directory.size() > 1) directory += '\\';
  // Both sides are folded DOS text, so a plain comparison will do. A directory above the current
  // one is not caught here, but rmdir refuses it because it is not empty.
  if (DriveOf(resolved->drive)->current == directory + resolved->dosName) return false;
  // Everything goes, since the removed directory may have a kept listing of its own besides its
  // entry in the parent's.
  cache_.Clear();
  return rmdir(resolved->HostPath().c_str()) == 0;
}

}  // namespace platform
