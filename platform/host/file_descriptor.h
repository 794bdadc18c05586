// Host file descriptors with one owner each, and the one loop that writes all
// of a text to a descriptor.
#pragma once

#include <string_view>
#include <utility>

namespace platform {

// Owns a descriptor: closed when the owner goes, moved but never copied.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd < 0 ? -1 : fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes it now (nothing when none is held); false when the host reported
  // the close as failed, which for a written file can mean lost bytes. An
  // interrupted close has still closed it. Async-signal-safe.
  bool Close();

 private:
  int fd_ = -1;
};

// A pipe whose two ends close on exec, and with nonBlocking never block;
// false (and both ends closed) when the host has none to give.
bool MakePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd, bool nonBlocking = false);

// Writes all of bytes: again after an interrupted or a short write, and while
// the descriptor takes nothing (a non-blocking one that is full) it waits for
// it, up to stallMs at a time. False when a write fails or nothing could be
// written for stallMs; errno then says why (EAGAIN for the stall).
// Async-signal-safe, so the handlers that give the terminal back use it too.
bool WriteAll(int fd, std::string_view bytes, int stallMs = 2000);

}  // namespace platform
