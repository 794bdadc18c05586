#include "platform/host/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool FileDescriptor::Close() {
  if (fd_ < 0) return true;
  const int fd = std::exchange(fd_, -1);
  // Linux frees the descriptor even when close() is interrupted.
  return ::close(fd) == 0 || errno == EINTR;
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
      errno = EAGAIN;
      return false;
    }
    if (ready < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace platform
