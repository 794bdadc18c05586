/*
 * Closes descriptors singly or in batches, makes pipes and writes whole texts. Add() takes the
 * number out of its owner with Release(), and the batch then holds it bare until CloseAll().
 * WriteAll() borrows a bare number and leaves it open, whatever the outcome.
 */
#include "platform/host/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  // The member is emptied before the close, so a second Close() or the destructor cannot close a
  // number the host has since given out again.
  const int fd = std::exchange(fd_, -1);
  // Linux frees the descriptor even when close() is interrupted.
  return ::close(fd) == 0 || errno == EINTR;
}

void DescriptorBatch::Add(FileDescriptor descriptor) {
  if (!descriptor.IsOpen()) return;
  // Room first: should it fail, the descriptor is still closed by its owner.
  if (held_.size() == held_.capacity()) held_.reserve(std::max<std::size_t>(closeAt_, 2 * held_.size()));
  held_.push_back(descriptor.Release());
  if (held_.size() >= closeAt_) CloseAll();
}

void DescriptorBatch::CloseAll() {
  // Sorted, neighbouring numbers form runs: 7, 5, 9, 6 becomes 5 to 7, tried with one call, and 9,
  // closed by itself.
  std::sort(held_.begin(), held_.end());
  for (std::size_t i = 0; i < held_.size();) {
    std::size_t j = i + 1;
    while (j < held_.size() && held_[j] == held_[j - 1] + 1) ++j;
    // Every descriptor of the run is one of ours, so no other is touched.
    bool closed = false;
    if (j - i > 1 && closeRange_) {
      closed = ::syscall(SYS_close_range, held_[i], held_[j - 1], 0) == 0;
      // One failure turns close_range off for later runs too; this run falls to the loop below.
      closeRange_ = closed;
    }
    if (!closed)
      for (std::size_t k = i; k < j; ++k) ::close(held_[k]);
    i = j;
  }
  held_.clear();
}

bool MakePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd, bool nonBlocking) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0) {
    readEnd.Close();
    writeEnd.Close();
    return false;
  }
  readEnd = FileDescriptor(ends[0]);
  writeEnd = FileDescriptor(ends[1]);
  return true;
}

bool WriteAll(int fd, std::string_view bytes, int stallMs) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd wanted{fd, POLLOUT, 0};
    const int ready = ::poll(&wanted, 1, stallMs);
    if (ready == 0) {
      // A poll that times out sets no errno, so the stall is named here.
      errno = EAGAIN;
      return false;
    }
    if (ready < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform
