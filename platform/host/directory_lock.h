// One program at a time in a directory: an exclusive advisory lock (flock) on
// a hidden lock file there. The kernel lets go of it when the holder ends, by
// a crash or kill -9 too, so it never stays stuck; programs the holder starts
// do not inherit it. The holder's name, process, user and start are written
// into the lock file, so a program that is refused can say who has it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/clock.h"
#include "platform/host/file_descriptor.h"

namespace platform {

// The lock file's name in the directory it guards: a dot-file, which no DOS
// name reaches.
inline constexpr std::string_view kLockFileName = ".tamlin-lock";

// Who holds a lock, as its lock file tells.
struct LockHolder {
  std::string program;  // "Tamlin", "tamcmd"
  long pid = 0;
  std::string user;
  std::string since;  // "2026-03-16 09:12:03", local time
};

class DirectoryLock {
 public:
  enum class Outcome {
    Taken,
    Held,    // another process holds it; holder says who, as far as known
    Failed,  // no lock file could be opened or locked; whyNot says why
  };

  DirectoryLock() = default;

  // Takes the lock of an existing host directory without waiting.
  static DirectoryLock Take(const std::string& hostDirectory, std::string_view program, Clock& clock,
                            Outcome& outcome, std::optional<LockHolder>& holder, std::string& whyNot);

  bool Held() const { return fd_.IsOpen(); }
  // Gives the lock up (closing its descriptor); the lock file stays, so that
  // no one ever locks a file that another has just unlinked.
  void Release() { fd_.Close(); }

 private:
  explicit DirectoryLock(FileDescriptor fd) : fd_(std::move(fd)) {}
  FileDescriptor fd_;
};

// The holder's record as its lock file holds it, and back; nothing for a
// record that is empty or damaged.
std::string LockRecordText(const LockHolder& holder);
std::optional<LockHolder> ParseLockRecord(std::string_view text);

// The one line a refused program says: "C:\TAMLIN is in use by Tamlin,
// process 4711 of user ann, since 09:12:03" (the date too when it is not
// today's). Without a holder's record: "... is in use by another program".
std::string InUseMessage(std::string_view dosDirectory, const std::optional<LockHolder>& holder,
                         const LocalTime& now);

// The user the process runs as: the name of its user id, else the number.
std::string CurrentUserName();

}  // namespace platform
