// Starting programs and running a batch line's program: its own process
// group, which takes the terminal while it runs, the stops we are sent passed
// on to it, and the group guard that ends it when we die.
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/host/child_watch.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/group_guard.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_runner.h"

namespace platform {

namespace {

// The child starts with the usual handling of these whatever ours is (the
// terminal console blocks and ignores some, and we ignore SIGXFSZ).
constexpr int kDefaultSignals[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGXFSZ};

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

// Says why the new process could not become the program, and ends it.
[[noreturn]] void FailStart(int report) {
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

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

std::optional<ChildProcess> StartProgram(const ProgramRun& run, std::string& whyNot) {
  return ProgramStart(run, -1).Start(whyNot);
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

// While a program's group runs: the guard and our stops watch it and it has
// the terminal; all of that is given back when it goes.
class RunningGroup {
 public:
  RunningGroup(pid_t group, int terminal) : group_(group), terminal_(terminal) {
    GuardProcessGroup(group);
    GiveTerminal(terminal, group);
    PassStopSignalsTo(group);
  }
  ~RunningGroup() {
    // A stop stops all of it: what the program started and left behind,
    // deaf to the signal, goes with it.
    if (stopping_) ::kill(-group_, SIGKILL);
    PassStopSignalsTo(0);
    GuardProcessGroup(0);
    GiveTerminal(terminal_, ::getpgrp());
  }
  RunningGroup(const RunningGroup&) = delete;
  RunningGroup& operator=(const RunningGroup&) = delete;

  // A stop of ours reached the group.
  bool StopPassedOn() const { return stopping_ || StopSignalPassedOn(); }

  // How long to sleep before the next look (-1: until something happens).
  // A stop noted is passed on when it came before the group was known, and
  // the group is killed kStopGraceMs after it.
  int NextSleepMs() {
    if (const int signal = NotedStopSignal(); signal != 0 && !stopping_) {
      stopping_ = true;
      if (!StopSignalPassedOn()) ::kill(-group_, signal);
      killAt_ = SteadyMs() + kStopGraceMs;
    }
    if (!stopping_ || killAt_ < 0) return -1;
    const std::int64_t left = killAt_ - SteadyMs();
    if (left > 0) return static_cast<int>(left);
    ::kill(-group_, SIGKILL);
    killAt_ = -1;
    return -1;
  }

 private:
  pid_t group_;
  int terminal_;
  bool stopping_ = false;
  std::int64_t killAt_ = -1;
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
  const int terminal = ForegroundTerminal();
  StartGroupGuard();
  ChildWatch watch;
  auto child = ProgramStart(run, terminal).Spawn(whyNot);
  // Its ends of the pipes are its own now: theirs end when it (and what it
  // started) closes them.
  output.its.Close();
  errors.its.Close();
  if (!child) return std::nullopt;
  const auto take = [&] {
    watch.Unheld([&] {
      output.Take([&](std::string_view bytes) { relay->take(bytes); });
      errors.Take([&](std::string_view bytes) {
        (void)WriteAll(errorTarget, bytes);
        tail.Feed(bytes);
      });
    });
  };
  const pid_t group = child->pid_;
  child->pid_ = -1;  // waited for here
  int status = 0;
  {
    RunningGroup running(group, terminal);
    for (;;) {
      const pid_t got = ::waitpid(group, &status, WNOHANG | WUNTRACED);
      if (got == group && WIFSTOPPED(status)) {
        StopWithProgram(group, terminal);
        continue;
      }
      if (got == group) break;
      if (got < 0 && errno != EINTR) {
        whyNot = std::strerror(errno);
        return std::nullopt;
      }
      if (watch.Sleep(running.NextSleepMs(), output.open ? output.ours.Get() : -1,
                      errors.open ? errors.ours.Get() : -1))
        take();
    }
    // Typed at the terminal: straight to the group that had it, or to us
    // (just before the group took it) and passed on.
    if (given.interruptTyped != nullptr)
      *given.interruptTyped = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT &&
                              (running.StopPassedOn() ? InterruptTyped() : terminal >= 0);
  }
  take();  // what it wrote last, without waiting for what it left behind
  if (given.errorTail != nullptr) *given.errorTail = tail.Lines();
  return ExitStatusOf(status, endedBySignal);
}

}  // namespace platform
