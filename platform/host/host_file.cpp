/*
 * Opens, reads, writes and locks host files through one owned descriptor. The opening functions
 * give back a HostFile even when the open fails, so IsOpen() tells the outcome. Reads start again
 * when a signal interrupts them; ReadAll() repeats Read() up to the end, and ReadWholeFile() wraps
 * it between an open and a close.
 */
#include "platform/host/host_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

HostFile HostFile::OpenForReading(const std::string& hostPath) {
  return HostFile(FileDescriptor(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)));
}

HostFile HostFile::Discard() { return HostFile(FileDescriptor(::open("/dev/null", O_WRONLY | O_CLOEXEC))); }

HostFile HostFile::CreateNew(const std::string& hostPath) {
  // O_EXCL makes the check for an existing name and the creation one step, so two callers cannot
  // both create the file.
  return HostFile(
      FileDescriptor(::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644)));
}

bool HostFile::Sync() { return fd_.IsOpen() && ::fdatasync(fd_.Get()) == 0; }

bool HostFile::Lock() { return fd_.IsOpen() && ::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0; }

bool HostFile::LockedElsewhere(const std::string& hostPath) {
  const FileDescriptor file(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  // Lock() is exclusive, so a shared lock is refused while it is held, even by this process
  // through another open. A shared lock granted here goes again when the descriptor closes on
  // return.
  return file.IsOpen() && ::flock(file.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

bool RemoveHostFile(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0; }

std::optional<std::string> ReadWholeFile(const std::string& hostPath) {
  HostFile file = HostFile::OpenForReading(hostPath);
  if (!file.IsOpen()) return std::nullopt;
  auto bytes = file.ReadAll();
  // Closing may change errno, so the reason for a failed read is kept across it.
  const int error = errno;
  file.Close();
  errno = error;
  return bytes;
}

bool HostFile::Unlinked() const {
  struct stat info {};
  return fd_.IsOpen() && ::fstat(fd_.Get(), &info) == 0 && info.st_nlink == 0;
}

bool HostFile::IsRegularFile() const {
  struct stat info {};
  return fd_.IsOpen() && ::fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode);
}

std::ptrdiff_t HostFile::Read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_.Get(), into, size);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::ptrdiff_t HostFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(fd_.Get(), into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::optional<std::string> HostFile::ReadAll() {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const std::ptrdiff_t got = Read(chunk, sizeof chunk);
    // A short read is not the end, only a count of 0 is; a failure drops what was read before it.
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool HostFile::Write(std::string_view bytes) { return fd_.IsOpen() && WriteAll(fd_.Get(), bytes); }

}  // namespace platform
