#include "platform/host/printer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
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
    // Asleep in the kernel until the holder lets go; a signal wakes us.
    while (::flock(fd.Get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        whyNot = "cannot lock " + path + ": " + std::strerror(errno);
        return std::nullopt;
      }
      if (stopped()) return std::nullopt;
    }
  }
  Note(fd.Get(), startedAt);
  return PrinterLock(std::move(fd));
}

}  // namespace platform
