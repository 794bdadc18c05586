// A batch holds its printer while it runs, so that the stamps of one batch
// never land under another's plots: a lock file of the printer (an advisory
// lock the kernel lets go when the holder ends, however it ends) that a
// second batch waits for, asleep, after saying which batch holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/file_descriptor.h"

namespace platform {

class PrinterLock {
 public:
  // Takes the printer named by key (PrinterPort::LockKey()) for the batch
  // that started at startedAt ("HH:MM:SS"), its lock file in directory. When
  // another batch holds it, waiting is told once when that batch started, and
  // the wait goes on until the printer is free or a signal comes for which
  // stopped() says true. None when stopped, or with whyNot when the lock
  // cannot be had at all.
  static std::optional<PrinterLock> Take(const std::string& directory, std::string_view key,
                                         const std::string& startedAt,
                                         const std::function<void(const std::string&)>& waiting,
                                         const std::function<bool()>& stopped, std::string& whyNot);

 private:
  explicit PrinterLock(FileDescriptor fd) : fd_(std::move(fd)) {}
  FileDescriptor fd_;  // locked while it is held
};

}  // namespace platform
