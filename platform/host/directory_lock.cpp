#include "platform/host/directory_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

std::string Stamp(const LocalTime& time) {
  const std::int64_t seconds = time.msOfDay / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::optional<LockHolder> RecordIn(int fd) {
  char bytes[1024];
  ssize_t got;
  while ((got = ::pread(fd, bytes, sizeof bytes, 0)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return std::nullopt;
  return ParseLockRecord(std::string_view(bytes, static_cast<std::size_t>(got)));
}

// A record whose process has gone was left by a holder that could not write
// its own (a lock file it may only read): it tells nothing about the holder.
bool StillRunning(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

std::string CurrentUserName() {
  const uid_t uid = ::geteuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name &&
      *found->pw_name != '\0')
    return found->pw_name;
  return std::to_string(uid);
}

std::string LockRecordText(const LockHolder& holder) {
  return "program=" + holder.program + "\npid=" + std::to_string(holder.pid) + "\nuser=" + holder.user +
         "\nsince=" + holder.since + "\n";
}

std::optional<LockHolder> ParseLockRecord(std::string_view text) {
  LockHolder holder;
  unsigned fields = 0;  // a bit for each of the four that was there
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a record being written: its last line is not there yet
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, equals);
    std::string value(line.substr(equals + 1));
    // The file is anyone's to write who may write the directory: what it says
    // never reaches a terminal as a command.
    for (char& c : value)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (name == "program") {
      holder.program = value;
      fields |= 1;
    } else if (name == "pid") {
      char* end = nullptr;
      holder.pid = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || holder.pid <= 0) return std::nullopt;
      fields |= 2;
    } else if (name == "user") {
      holder.user = value;
      fields |= 4;
    } else if (name == "since") {
      holder.since = value;
      fields |= 8;
    }
  }
  if (fields != 15 || holder.program.empty()) return std::nullopt;
  return holder;
}

DirectoryLock DirectoryLock::Take(const std::string& hostDirectory, std::string_view program, Clock& clock,
                                  Outcome& outcome, std::optional<LockHolder>& holder, std::string& whyNot) {
  holder.reset();
  const std::string path = hostDirectory + "/" + std::string(kLockFileName);
  // Non-blocking, so that a FIFO someone put there cannot stop us at the open.
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  bool writable = true;
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666));
  if (!fd.IsOpen() && errno == EACCES) {
    // Another user's lock file: it locks as well when we may only read it.
    writable = false;
    fd = FileDescriptor(::open(path.c_str(), O_RDONLY | kFlags));
  }
  struct stat info {};
  if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    whyNot = path + ": " + (fd.IsOpen() ? "not a regular file" : std::strerror(errno));
    outcome = Outcome::Failed;
    return {};
  }
  int locked;
  while ((locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    if (errno != EWOULDBLOCK) {
      whyNot = path + ": " + std::strerror(errno);
      outcome = Outcome::Failed;
      return {};
    }
    holder = RecordIn(fd.Get());
    if (holder && !StillRunning(holder->pid)) holder.reset();
    outcome = Outcome::Held;
    return {};
  }
  if (writable) {
    const LockHolder me{std::string(program), static_cast<long>(::getpid()), CurrentUserName(), Stamp(clock.Now())};
    const std::string record = LockRecordText(me);
    // What the record says is for people; the lock holds whether or not it
    // could be written.
    if (::ftruncate(fd.Get(), 0) == 0) (void)WriteAll(fd.Get(), record);
  }
  outcome = Outcome::Taken;
  return DirectoryLock(std::move(fd));
}

std::string InUseMessage(std::string_view dosDirectory, const std::optional<LockHolder>& holder,
                         const LocalTime& now) {
  std::string text = std::string(dosDirectory) + " is in use by ";
  if (!holder) return text + "another program";
  std::string since = holder->since;
  // Today's date goes without saying.
  const std::string today = Stamp(now).substr(0, 11);
  if (since.size() > 11 && since.compare(0, 11, today) == 0) since.erase(0, 11);
  text += holder->program + ", process " + std::to_string(holder->pid) + " of user " + holder->user;
  if (!since.empty()) text += ", since " + since;
  return text;
}

}  // namespace platform
