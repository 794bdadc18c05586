#include "platform/host/printer_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/host/page_spool.h"

namespace platform {

namespace {

constexpr int kHolderLooks = 50;
constexpr auto kHolderPause = std::chrono::milliseconds(20);

std::string Holder(int fd) {
  char text[64] = {};
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  std::string holder(text, got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) holder.pop_back();
  return holder;
}

// Waits until the lock is ours or stopped() says to stop: asleep until the
// lock file is closed by someone (its holder lets go, however it ends) or a
// signal comes. The signals that stop a batch are held back between the look
// at stopped() and the sleep, so that one coming in between still wakes it.
bool AwaitLock(int fd, const std::string& path, const std::function<bool()>& stopped, std::string& whyNot) {
  FileDescriptor closes(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!closes.IsOpen() || ::inotify_add_watch(closes.Get(), path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    // Without a watch the kernel's own wait does, a signal in the very
    // moment before it aside.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        whyNot = std::strerror(errno);
        return false;
      }
      if (stopped()) return false;
    }
    return true;
  }
  sigset_t stopping {}, before {};
  sigemptyset(&stopping);
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&stopping, signal);
  ::sigprocmask(SIG_BLOCK, &stopping, &before);
  bool taken = false;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      taken = true;
      break;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      whyNot = std::strerror(errno);
      break;
    }
    if (stopped()) break;
    pollfd watch{closes.Get(), POLLIN, 0};
    ::ppoll(&watch, 1, nullptr, &before);
    char events[4096];
    while (::read(closes.Get(), events, sizeof events) > 0) {
    }
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return taken;
}

bool Note(int fd, const std::string& startedAt) {
  const std::string text = startedAt + "\n";
  return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace

std::optional<PrinterLock> PrinterLock::Take(const std::string& directory, std::string_view key,
                                             const std::string& startedAt,
                                             const std::function<void(const std::string&)>& waiting,
                                             const std::function<bool()>& stopped, std::string& whyNot) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  const std::string path = PrinterFileStem(directory, key) + ".lock";
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) {
    whyNot = "cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      whyNot = "cannot lock " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    // The holder notes its start right after it took the lock.
    std::string holder = Holder(fd.Get());
    for (int look = 0; holder.empty() && look < kHolderLooks; ++look) {
      std::this_thread::sleep_for(kHolderPause);
      holder = Holder(fd.Get());
    }
    waiting(holder.empty() ? "an unknown time" : holder);
    std::string why;
    if (!AwaitLock(fd.Get(), path, stopped, why)) {
      if (!why.empty()) whyNot = "cannot lock " + path + ": " + why;
      return std::nullopt;
    }
  }
  Note(fd.Get(), startedAt);
  return PrinterLock(std::move(fd));
}

}  // namespace platform
