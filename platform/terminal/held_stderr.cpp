#include "platform/terminal/held_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/host/file_descriptor.h"

namespace platform {
namespace {

// Prepared beforehand, so that the release needs only read(), dup2() and
// write(): the pipe fd 2 points at, the real stderr, and what came in.
struct Held {
  FileDescriptor pipe;
  FileDescriptor real;
  char bytes[64 * 1024] = {};
  volatile std::size_t length = 0;
  volatile sig_atomic_t dropped = 0;
};
Held held;

// How long the release waits for a standard error that takes nothing.
constexpr int kReleaseStallMs = 1000;

void Keep(const char* bytes, std::size_t length) {
  const std::size_t have = held.length;
  const std::size_t room = sizeof held.bytes - have;
  const std::size_t take = length < room ? length : room;
  std::memcpy(held.bytes + have, bytes, take);
  held.length = have + take;
  if (take < length) held.dropped = 1;
}

}  // namespace

bool HoldStderr() {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
  if (!MakePipe(readEnd, writeEnd, true)) return false;
  held.real = FileDescriptor(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
  dup2(writeEnd.Get(), STDERR_FILENO);
  held.pipe = std::move(readEnd);
  held.length = 0;
  return true;
}

int HeldStderrFd() { return held.pipe.Get(); }

void PumpHeldStderr() {
  if (!held.pipe.IsOpen()) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(held.pipe.Get(), buffer, sizeof buffer);
    if (n > 0) {
      Keep(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

void ReleaseHeldStderr() {
  if (!held.real.IsOpen()) return;
  PumpHeldStderr();
  dup2(held.real.Get(), STDERR_FILENO);
  held.real.Close();
  held.pipe.Close();
  WriteAll(STDERR_FILENO, std::string_view(held.bytes, held.length), kReleaseStallMs);
  if (held.dropped) {
    static const char kNote[] = "\n(more error output was dropped)\n";
    WriteAll(STDERR_FILENO, std::string_view(kNote, sizeof kNote - 1), kReleaseStallMs);
  }
  held.length = 0;
  held.dropped = 0;
}

}  // namespace platform
