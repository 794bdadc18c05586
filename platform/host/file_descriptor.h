// Host file descriptors with one owner each, and the one loop that writes all
// of a text to a descriptor.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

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

// Descriptors given up to be closed later, many with one system call: a run
// of neighbouring numbers goes with one close_range. It owns each descriptor
// from Add() on, closes them all once it holds closeAt of them, and closes
// the rest when it goes, so none is lost on any way out.
class DescriptorBatch {
 public:
  explicit DescriptorBatch(std::size_t closeAt = 32) : closeAt_(closeAt) {}
  ~DescriptorBatch() { CloseAll(); }
  DescriptorBatch(const DescriptorBatch&) = delete;
  DescriptorBatch& operator=(const DescriptorBatch&) = delete;

  // Takes the descriptor over; nothing for one that is not open.
  void Add(FileDescriptor descriptor);
  void CloseAll();
  std::size_t Held() const { return held_.size(); }

 private:
  std::vector<int> held_;
  std::size_t closeAt_;
  // The kernel has close_range. ThreadSanitizer follows only the closes it
  // intercepts, and close_range is a bare system call: under it, a number
  // closed unseen and used again by another thread would look like a race.
#if defined(__SANITIZE_THREAD__)
  bool closeRange_ = false;
#else
  bool closeRange_ = true;
#endif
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
