// An open host file, read and written without its user touching a
// descriptor: what the drive map's Open gives, and what the prompt writes a
// redirected command's output to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/file_descriptor.h"

namespace platform {

// Removes a host file by its path; false when it could not be removed.
bool RemoveHostFile(const std::string& hostPath);

// The whole of an existing file, opened as OpenForReading opens it; nothing
// when it cannot be opened or read (errno says why).
std::optional<std::string> ReadWholeFile(const std::string& hostPath);

class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(FileDescriptor fd) : fd_(std::move(fd)) {}

  // An existing file for reading, opened so that it never blocks (on a FIFO
  // put in its place) and closes on exec; not open when that fails.
  static HostFile OpenForReading(const std::string& hostPath);
  // The host's sink that takes every byte: what DOS's NUL is.
  static HostFile Discard();
  // A new file for writing at its end; not open when that fails, also when
  // something of that name is there already (errno says why).
  static HostFile CreateNew(const std::string& hostPath);

  bool IsOpen() const { return fd_.IsOpen(); }
  // True for a regular file (not a directory, a FIFO or a device).
  bool IsRegularFile() const;
  // True once the open file has no name left in any directory (it was
  // deleted, or another file was renamed over it).
  bool Unlinked() const;

  // Up to size bytes from the current position: the count, 0 at the end,
  // -1 on a failure.
  std::ptrdiff_t Read(char* into, std::size_t size);
  // The same from an offset, the position left as it was.
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* into, std::size_t size);
  // The rest of the file; nothing when a read fails.
  std::optional<std::string> ReadAll();
  // False when not all of the bytes could be written.
  bool Write(std::string_view bytes);
  // False when the host reported the close as failed.
  bool Close() { return fd_.Close(); }
  // What was written is on the disk when this returns (a power cut keeps
  // it); false when the host could not make it so.
  bool Sync();
  // An exclusive lock of the file, held until it is closed (or the process
  // ends, however it ends); false when another holds one.
  bool Lock();
  // True while another open file holds Lock() on the file at hostPath.
  static bool LockedElsewhere(const std::string& hostPath);

  // For handing on as a program's standard output; the file keeps it.
  int Descriptor() const { return fd_.Get(); }

 private:
  FileDescriptor fd_;
};

}  // namespace platform
