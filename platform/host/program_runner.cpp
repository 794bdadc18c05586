/*
 * Turns a name into a host path, prepares the words and environment a program starts with, and
 * looks after it once it runs. The wait methods and End() of ChildProcess share pid_: it is
 * positive while the program is still to be collected and becomes -1 as soon as waitpid has
 * collected it or failed, so a number the system may have given to another process is not
 * signalled or waited for. ErrorTail stands apart: it is fed pieces of error output as they come
 * and is asked for the lines at the end.
 */
#include "platform/host/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/host/child_watch.h"
#include "platform/host/cp437.h"
#include "platform/host/dos_letters.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/program_finder.h"
#include "platform/host/help_text.h"
#include "tamlin_version.h"

extern char** environ;

namespace platform {

namespace {

// The stat follows symbolic links, so a link to a program counts. The regular-file test keeps out
// directories, whose execute bits mean search permission.
bool ExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 &&
         ::access(path.c_str(), X_OK) == 0;
}

// The parts of a ":"-separated list of directories; keepEmpty gives an empty
// part as "." (ours), as a shell takes it in PATH.
std::vector<std::string> SplitColons(std::string_view text, bool keepEmpty = false) {
  // "a::b" gives a and b, or a, "." and b with keepEmpty. An empty text is one empty part, so it
  // gives nothing, or "." with keepEmpty.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string_view part = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
    if (!part.empty()) {
      parts.emplace_back(part);
    } else if (keepEmpty) {
      parts.emplace_back(".");
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return parts;
}

}  // namespace

bool ValidProgramName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (const char c : name)
    if (ForbiddenInName(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string ExecutableDirectory() {
  // readlink writes no terminating zero, so the string is cut to the count it returns. When the
  // link cannot be read, the working directory stands in.
  std::string path(4096, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (got <= 0) return ".";
  path.resize(static_cast<std::size_t>(got));
  const std::size_t slash = path.rfind('/');
  // For a program directly in the root the slash is at 0, and the part before it would be an empty
  // string instead of "/".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InstalledDataDirectory() {
  return (std::filesystem::path(ExecutableDirectory()) / kTamlinDataFromPrograms).lexically_normal().string();
}

std::string ProgramSearchPathHelp() {
  return HelpEntry("TAMLIN_PATH",
                   "host directories searched for the programs a batch line names, separated by ':'; one that "
                   "is not there is passed over with a warning (default the directory of these programs alone: "
                   "the host PATH only where it is named)");
}

std::string ProgramSearchPathProblem(std::string_view value) {
  for (const std::string& directory : SplitColons(value)) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return directory + " is not a directory";
  }
  return {};
}

std::vector<std::string> ProgramSearchPath() {
  const char* setting = std::getenv("TAMLIN_PATH");
  // A setting that is empty counts as not set. One of colons only, such as ":", does not: it gives
  // an empty list, in which no program is found.
  if (setting == nullptr || *setting == '\0') return {ExecutableDirectory()};
  std::vector<std::string> directories;
  for (std::string& directory : SplitColons(setting)) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      directories.push_back(std::move(directory));
    } else {
      std::fprintf(stderr, "%s: TAMLIN_PATH: %s is not a directory, passed over\n", program_invocation_short_name,
                   ShownText(directory).c_str());
    }
  }
  return directories;
}

std::optional<std::string> FindProgram(std::string_view name, const std::vector<std::string>& directories) {
  // The finder lives for this one call, so no listing is kept for the next; a caller with many
  // names to look up keeps a ProgramFinder of its own.
  return ProgramFinder(directories).Find(name);
}

std::optional<std::string> FindHostProgram(std::string_view command) {
  if (command.empty()) return std::nullopt;
  if (command.find('/') != std::string_view::npos) {
    const std::string path(command);
    return ExecutableFile(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  // The standard directories are used only when PATH is not set at all; a PATH set to nothing is
  // one empty part and so means the working directory.
  for (const std::string& directory : SplitColons(path ? path : "/usr/local/bin:/usr/bin:/bin", true)) {
    std::string candidate = directory + "/" + std::string(command);
    if (ExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> SplitOnBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Blanks at the end of the text leave start at its end, and no empty word is added. Quotes
    // have no meaning here: a "b c" gives three words.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

void TakeFileSizeLimitAsFullDisk() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::set<std::string> names;
  // Whole names are compared, so an override A=1 removes A=0 but leaves AB=2. The overrides
  // themselves are added as they are, duplicates included.
  for (const std::string& entry : overrides) names.insert(entry.substr(0, entry.find('=')));
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (names.count(text.substr(0, text.find('='))) == 0) out.push_back(text);
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

ChildProcess::~ChildProcess() {
  std::string ignored;
  // This wait has no limit: an owner that must not block here calls End() or WaitAtMost() first.
  if (Running()) Wait(ignored);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), leader_(other.leader_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    std::string ignored;
    // The program held so far is collected before its id is overwritten, since afterwards nothing
    // could wait for it.
    if (Running()) Wait(ignored);
    pid_ = std::exchange(other.pid_, -1);
    leader_ = other.leader_;
  }
  return *this;
}

std::optional<int> ChildProcess::Wait(std::string& whyNot, int* endedBySignal) {
  if (endedBySignal != nullptr) *endedBySignal = 0;
  if (!Running()) {
    whyNot = "no program is running";
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
  }
  pid_ = -1;
  return ExitStatusOf(status, endedBySignal);
}

std::optional<int> ChildProcess::WaitUpTo(int ms, std::string& whyNot, int* endedBySignal) {
  if (endedBySignal != nullptr) *endedBySignal = 0;
  whyNot.clear();
  if (!Running()) {
    whyNot = "no program is running";
    return std::nullopt;
  }
  const std::int64_t deadline = SteadyMs() + ms;
  ChildWatch watch;
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      pid_ = -1;
      return ExitStatusOf(status, endedBySignal);
    }
    if (got < 0 && errno != EINTR) {
      pid_ = -1;
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
    // The time is checked after waitpid, so even with ms at 0 a program that has already ended
    // gives its status.
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) return std::nullopt;
    watch.Sleep(static_cast<int>(left));
  }
}

void ChildProcess::Send(int signal) const {
  // A negative id makes kill reach the whole process group.
  if (Running()) ::kill(leader_ ? -pid_ : pid_, signal);
}

void ChildProcess::End(int graceMs) {
  if (!Running()) return;
  std::string whyNot;
  Send(SIGTERM);
  // WaitUpTo gives nothing both when time runs out and when waiting fails; only in the first case
  // is the program still Running() and in need of SIGKILL.
  if (WaitUpTo(graceMs, whyNot) || !Running()) return;
  Send(SIGKILL);
  Wait(whyNot);
}

std::optional<int> ChildProcess::WaitAtMost(std::chrono::milliseconds limit, bool& timedOut, std::string& whyNot,
                                            int* endedBySignal, const std::function<bool()>& giveUp) {
  timedOut = false;
  if (!Running()) return Wait(whyNot, endedBySignal);
  // The descriptor becomes readable when the program ends but does not collect it, so each way out
  // of the loop still goes through Wait.
  const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!process.IsOpen()) {
    // Never an unbounded wait instead: the program is ended.
    const std::string reason = std::string("cannot wait with a time limit: ") + std::strerror(errno);
    ::kill(pid_, SIGKILL);
    Wait(whyNot);
    // Set after Wait, which may write a reason of its own into whyNot.
    whyNot = reason;
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Rounded up, so that 0.4 ms left sleeps 1 ms instead of counting as no time left. The
    // deadline is fixed, so signals that wake the wait do not lengthen it.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{process.Get(), POLLIN, 0};
    const int n = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)))
                                   : 0;
    if (n > 0) break;
    if (n < 0 && errno == EINTR) {
      if (!giveUp || !giveUp()) continue;
      ::kill(pid_, SIGKILL);
      break;
    }
    if (n < 0) {
      const std::string reason = std::string("cannot wait with a time limit: ") + std::strerror(errno);
      ::kill(pid_, SIGKILL);
      Wait(whyNot);
      whyNot = reason;
      return std::nullopt;
    }
    // A program that ends by itself just before the SIGKILL keeps its own exit status, though
    // timedOut is set.
    timedOut = true;
    ::kill(pid_, SIGKILL);
    break;
  }
  return Wait(whyNot, endedBySignal);
}

void ErrorTail::Keep(std::string line, std::vector<std::string>& into) const {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kWidth) {
    line.resize(kWidth);
    // Not in the middle of a character: a sequence the cut broke goes.
    std::size_t start = line.size();
    // Steps back over at most three continuation bytes, the most a UTF-8 character has. With a
    // three-byte character at 198 to 200, the cut leaves 198 and 199; start stops at 199, its
    // first byte is at 198, and the line shrinks to 198 bytes.
    while (start > 0 && line.size() - start < 3 && (static_cast<unsigned char>(line[start - 1]) & 0xC0) == 0x80)
      --start;
    if (start > 0 && static_cast<unsigned char>(line[start - 1]) >= 0xC2 && Utf8SequenceAt(line, start - 1) == 0)
      line.resize(start - 1);
  }
  // A tab is room on the line; every other control byte shows as the
  // messages show it.
  std::replace(line.begin(), line.end(), '\t', ' ');
  if (line.find_first_not_of(' ') == std::string::npos) return;
  into.push_back(ShownText(line));
  // The oldest line goes: a fourth line pushes out the first.
  if (into.size() > kLines) into.erase(into.begin());
}

// A line may be spread over several calls: partial_ holds its beginning until the line feed comes.
// It stops growing at 201 bytes, so endless output without a line feed takes no more memory.
void ErrorTail::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      Keep(std::move(partial_), lines_);
      partial_.clear();
    } else if (partial_.size() <= kWidth) {
      partial_ += c;  // one more than a line keeps: the CR of a CR LF
    }
  }
}

std::vector<std::string> ErrorTail::Lines() const {
  std::vector<std::string> lines = lines_;
  // Works on a copy, so the unfinished line stays in partial_ and Feed can still go on with it.
  if (!partial_.empty()) Keep(partial_, lines);
  return lines;
}

}  // namespace platform
