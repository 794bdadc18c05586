#include "platform/host/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/host/cp437.h"
#include "platform/host/dos_letters.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/group_guard.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_finder.h"
#include "platform/host/help_text.h"
#include "tamlin_version.h"

extern char** environ;

namespace platform {

namespace {

bool ExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 &&
         ::access(path.c_str(), X_OK) == 0;
}

// The parts of a ":"-separated list of directories; keepEmpty gives an empty
// part as "." (ours), as a shell takes it in PATH.
std::vector<std::string> SplitColons(std::string_view text, bool keepEmpty = false) {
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

// The child starts with the usual handling of these whatever ours is (the
// terminal console blocks and ignores some, and we ignore SIGXFSZ).
constexpr int kDefaultSignals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGXFSZ};

}  // namespace

bool ValidProgramName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (const char c : name)
    if (ForbiddenInName(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (got <= 0) return ".";
  path.resize(static_cast<std::size_t>(got));
  const std::size_t slash = path.rfind('/');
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
  return ProgramFinder(directories).Find(name);
}

std::optional<std::string> FindHostProgram(std::string_view command) {
  if (command.empty()) return std::nullopt;
  if (command.find('/') != std::string_view::npos) {
    const std::string path(command);
    return ExecutableFile(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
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
  for (const std::string& entry : overrides) names.insert(entry.substr(0, entry.find('=')));
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (names.count(text.substr(0, text.find('='))) == 0) out.push_back(text);
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

namespace {

std::int64_t SteadyMs() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void DoNothing(int) {}

// Sleeps until a child changes state, a caught signal comes or the time is
// up. SIGCHLD gets a handler that does nothing (so that it ends the sleep);
// it and the stop signals are held off while the owner looks at its child,
// and let in only while it sleeps, so none comes unseen between the look and
// the sleep.
class ChildWatch {
 public:
  ChildWatch() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGCHLD, SIGINT, SIGHUP, SIGTERM}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &old_);
    struct sigaction wake {};
    wake.sa_handler = DoNothing;
    sigemptyset(&wake.sa_mask);
    ::sigaction(SIGCHLD, &wake, &oldChild_);
  }
  ~ChildWatch() {
    ::sigaction(SIGCHLD, &oldChild_, nullptr);
    ::sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // Up to ms (-1: no limit), or until one of the descriptors (those >= 0)
  // has something to read: true then.
  bool Sleep(int ms, int fd = -1, int other = -1) {
    pollfd wanted[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    const int ready = ::ppoll(wanted, 2, ms < 0 ? nullptr : &wait, &old_);
    return ready > 0;
  }
  // Work that may wait itself runs with the signals let in.
  void Unheld(const std::function<void()>& work) {
    sigset_t held;
    ::sigprocmask(SIG_SETMASK, &old_, &held);
    work();
    ::sigprocmask(SIG_SETMASK, &held, nullptr);
  }

 private:
  sigset_t old_ {};
  struct sigaction oldChild_ {};
};

// The terminal whose foreground we are (one of our standard descriptors), or
// -1: only then do the programs we start take it over.
int ForegroundTerminal() {
  const pid_t own = ::getpgrp();
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (::tcgetpgrp(fd) == own) return fd;
  return -1;
}

// Hands the terminal's foreground to a process group; SIGTTOU held off, since
// taking it back is done from the background.
void GiveTerminal(int terminal, pid_t group) {
  if (terminal < 0) return;
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(terminal, group);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::optional<int> StatusOf(int status, int* endedBySignal) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (endedBySignal != nullptr) *endedBySignal = WTERMSIG(status);
    return 128 + WTERMSIG(status);
  }
  return status;
}

}  // namespace

// Says why the new process could not become the program, and ends it.
[[noreturn]] void FailStart(int report) {
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// Everything a new process needs made before the fork, since between fork and
// exec only system calls are safe.
struct ProgramStart {
  const ProgramRun& run;
  int terminal = -1;  // the group takes this terminal (ownProcessGroup only)
  pid_t parent = ::getpid();
  std::vector<std::string> argumentTexts;
  std::vector<std::string> environmentTexts;
  std::vector<char*> argv;
  std::vector<char*> envp;

  ProgramStart(const ProgramRun& r, int tty) : run(r), terminal(tty) {
    argumentTexts.push_back(run.program);
    argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    environmentTexts = run.environment;
    for (std::string& entry : environmentTexts) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }

  // In the new process: becomes the program, or reports errno on report.
  [[noreturn]] void Become(int report) {
    if (run.ownProcessGroup) {
      ::setpgid(0, 0);
      if (terminal >= 0) ::tcsetpgrp(terminal, ::getpid());  // SIGTTOU is held off here
    }
    // It ends with us; if we have already gone, at once.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int wanted[3] = {run.inputFd, run.outputFd, run.errorFd};
    for (int target = 0; target < 3; ++target)
      if (wanted[target] >= 0 && wanted[target] != target && ::dup2(wanted[target], target) < 0) FailStart(report);
    if (!run.workingDirectory.empty() && ::chdir(run.workingDirectory.c_str()) != 0) FailStart(report);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    for (const int signal : kDefaultSignals) ::sigaction(signal, &usual, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(run.program.c_str(), argv.data(), envp.data());
    FailStart(report);
  }

  // The program of a batch line, started the fast way (no copy of our
  // memory): in a group of its own that takes the terminal. What ends it
  // with us is the group guard, not PR_SET_PDEATHSIG, which posix_spawn
  // cannot set.
  std::optional<ChildProcess> Spawn(std::string& whyNot) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
    const int wanted[3] = {run.inputFd, run.outputFd, run.errorFd};
    for (int target = 0; target < 3; ++target)
      if (wanted[target] >= 0 && wanted[target] != target) posix_spawn_file_actions_adddup2(&actions, wanted[target], target);
    if (terminal >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    for (const int signal : kDefaultSignals) sigaddset(&usual, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
      whyNot = std::strerror(failed);
      return std::nullopt;
    }
    return ChildProcess(pid, true);
  }

  std::optional<ChildProcess> Start(std::string& whyNot) {
    FileDescriptor reportEnd;
    FileDescriptor writeEnd;
    if (!MakePipe(reportEnd, writeEnd)) {
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
    // No handler of ours may run in the new process before it is a program.
    sigset_t all;
    sigfillset(&all);
    sigset_t old;
    ::sigprocmask(SIG_SETMASK, &all, &old);
    const pid_t pid = ::fork();
    if (pid == 0) Become(writeEnd.Get());
    const int forkError = errno;
    if (pid > 0 && run.ownProcessGroup) ::setpgid(pid, pid);  // whichever of the two comes first
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    writeEnd.Close();
    if (pid < 0) {
      whyNot = std::strerror(forkError);
      return std::nullopt;
    }
    ChildProcess child(pid, run.ownProcessGroup);
    // The report end closes on exec: nothing to read means the program runs.
    int error = 0;
    ssize_t got;
    while ((got = ::read(reportEnd.Get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof error)) {
      std::string ignored;
      child.Wait(ignored);
      whyNot = std::strerror(error);
      return std::nullopt;
    }
    return child;
  }
};

ChildProcess::~ChildProcess() {
  std::string ignored;
  if (Running()) Wait(ignored);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), leader_(other.leader_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    std::string ignored;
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
  return StatusOf(status, endedBySignal);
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
      return StatusOf(status, endedBySignal);
    }
    if (got < 0 && errno != EINTR) {
      pid_ = -1;
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) return std::nullopt;
    watch.Sleep(static_cast<int>(left));
  }
}

void ChildProcess::Send(int signal) const {
  if (Running()) ::kill(leader_ ? -pid_ : pid_, signal);
}

void ChildProcess::End(int graceMs) {
  if (!Running()) return;
  std::string whyNot;
  Send(SIGTERM);
  if (WaitUpTo(graceMs, whyNot) || !Running()) return;
  Send(SIGKILL);
  Wait(whyNot);
}

std::optional<int> ChildProcess::WaitAtMost(std::chrono::milliseconds limit, bool& timedOut, std::string& whyNot,
                                            int* endedBySignal, const std::function<bool()>& giveUp) {
  timedOut = false;
  if (!Running()) return Wait(whyNot, endedBySignal);
  const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!process.IsOpen()) {
    // Never an unbounded wait instead: the program is ended.
    const std::string reason = std::string("cannot wait with a time limit: ") + std::strerror(errno);
    ::kill(pid_, SIGKILL);
    Wait(whyNot);
    whyNot = reason;
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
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
    timedOut = true;
    ::kill(pid_, SIGKILL);
    break;
  }
  return Wait(whyNot, endedBySignal);
}

std::optional<ChildProcess> StartProgram(const ProgramRun& run, std::string& whyNot) {
  return ProgramStart(run, -1).Start(whyNot);
}

void ErrorTail::Keep(std::string line, std::vector<std::string>& into) const {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kWidth) line.resize(kWidth);
  bool blank = true;
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = byte == '\t' ? ' ' : '?';
    if (c != ' ') blank = false;
  }
  if (blank) return;
  into.push_back(std::move(line));
  if (into.size() > kLines) into.erase(into.begin());
}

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
  if (!partial_.empty()) Keep(partial_, lines);
  return lines;
}

namespace {

// While the program stopped by the terminal (Ctrl+Z) is stopped, so are we,
// as a job of the shell; when we go on, it does.
void StopWithProgram(pid_t group, int terminal) {
  if (terminal < 0) return;  // whoever stopped it will let it go on
  GiveTerminal(terminal, ::getpgrp());
  ::kill(::getpid(), SIGSTOP);
  GiveTerminal(terminal, group);
  ::kill(-group, SIGCONT);
}

// A pipe a program writes into and we read as it comes, without waiting.
struct ProgramPipe {
  FileDescriptor ours;
  FileDescriptor its;
  bool open = false;  // until its end

  bool Make() {
    if (!MakePipe(ours, its)) return false;
    const int flags = ::fcntl(ours.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(ours.Get(), F_SETFL, flags | O_NONBLOCK);
    open = true;
    return true;
  }
  // Hands on what there is to read now; at the pipe's end it is closed.
  void Take(const std::function<void(std::string_view)>& take) {
    char buffer[65536];
    while (open) {
      const ssize_t got = ::read(ours.Get(), buffer, sizeof buffer);
      if (got > 0) {
        take(std::string_view(buffer, static_cast<std::size_t>(got)));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        open = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        return;
      }
    }
  }
};

}  // namespace

std::optional<int> RunProgram(const ProgramRun& given, std::string& whyNot, int* endedBySignal,
                              const OutputRelay* relay) {
  if (endedBySignal != nullptr) *endedBySignal = 0;
  ProgramRun run = given;
  run.ownProcessGroup = true;
  // What it writes to the printer, and its error output when its last lines
  // are kept, pass through us.
  ProgramPipe output;
  ProgramPipe errors;
  ErrorTail tail;
  const int errorTarget = given.errorFd >= 0 ? given.errorFd : STDERR_FILENO;
  if (relay != nullptr) {
    if (!output.Make()) {
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
    run.outputFd = output.its.Get();
  }
  if (given.errorTail != nullptr && errors.Make()) run.errorFd = errors.its.Get();
  const auto takeOutput = [&](std::string_view bytes) { relay->take(bytes); };
  const auto takeErrors = [&](std::string_view bytes) {
    (void)WriteAll(errorTarget, bytes);
    tail.Feed(bytes);
  };
  const int terminal = ForegroundTerminal();
  StartGroupGuard();
  ChildWatch watch;
  auto child = ProgramStart(run, terminal).Spawn(whyNot);
  // Its ends of the pipes are its own now: theirs end when it (and what it
  // started) closes them.
  output.its.Close();
  errors.its.Close();
  if (!child) return std::nullopt;
  const pid_t group = child->pid_;
  GuardProcessGroup(group);
  GiveTerminal(terminal, group);
  PassStopSignalsTo(group);
  bool stopping = false;
  constexpr std::int64_t kNever = -1;
  std::int64_t killAt = kNever;
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(group, &status, WNOHANG | WUNTRACED);
    if (got == group && WIFSTOPPED(status)) {
      StopWithProgram(group, terminal);
      continue;
    }
    if (got == group) break;
    if (got < 0 && errno != EINTR) {
      whyNot = std::strerror(errno);
      child->pid_ = -1;
      PassStopSignalsTo(0);
      GuardProcessGroup(0);
      GiveTerminal(terminal, ::getpgrp());
      return std::nullopt;
    }
    if (const int signal = NotedStopSignal(); signal != 0 && !stopping) {
      stopping = true;
      if (!StopSignalPassedOn()) ::kill(-group, signal);  // it came before the group was known
      killAt = SteadyMs() + kStopGraceMs;
    }
    int sleepMs = -1;
    if (stopping && killAt != kNever) {
      const std::int64_t left = killAt - SteadyMs();
      if (left <= 0) {
        ::kill(-group, SIGKILL);
        killAt = kNever;
      } else {
        sleepMs = static_cast<int>(left);
      }
    }
    if (watch.Sleep(sleepMs, output.open ? output.ours.Get() : -1, errors.open ? errors.ours.Get() : -1)) {
      watch.Unheld([&] {
        output.Take(takeOutput);
        errors.Take(takeErrors);
      });
    }
  }
  child->pid_ = -1;
  // A stop stops all of it: what the program started and left behind, deaf
  // to the signal, goes with it.
  if (stopping) ::kill(-group, SIGKILL);
  PassStopSignalsTo(0);
  GuardProcessGroup(0);
  GiveTerminal(terminal, ::getpgrp());
  // What it wrote last, without waiting for what it left behind.
  watch.Unheld([&] {
    output.Take(takeOutput);
    errors.Take(takeErrors);
  });
  if (given.errorTail != nullptr) *given.errorTail = tail.Lines();
  return StatusOf(status, endedBySignal);
}

}  // namespace platform
