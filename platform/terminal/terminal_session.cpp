#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/terminal/console.h"
#include "platform/host/file_descriptor.h"

namespace platform {
namespace {

// Everything the signal handlers touch, prepared beforehand so that giving
// the terminal back needs only write(), tcsetattr() and dup2().
struct Shared {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  termios raw{};
  char enter[256] = {};
  std::size_t enterLength = 0;
  char leave[256] = {};
  std::size_t leaveLength = 0;
  FileDescriptor signalPipe[2];
  // Held stderr: the pipe fd 2 points at, the real stderr, and what came in.
  FileDescriptor stderrPipe;
  FileDescriptor stderrReal;
  char held[64 * 1024] = {};
  volatile std::size_t heldLength = 0;
  volatile sig_atomic_t heldDropped = 0;
  bool handlers = false;
};
Shared shared;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction previousActions[NSIG];
std::terminate_handler previousTerminate = nullptr;
bool atExitRegistered = false;

// How long a write from a handler waits for a terminal that takes nothing.
constexpr int kHandlerStallMs = 1000;

void HoldStderr(const char* bytes, std::size_t length) {
  const std::size_t have = shared.heldLength;
  const std::size_t room = sizeof shared.held - have;
  const std::size_t take = length < room ? length : room;
  std::memcpy(shared.held + have, bytes, take);
  shared.heldLength = have + take;
  if (take < length) shared.heldDropped = 1;
}

void ReadStderrPipe() {
  if (!shared.stderrPipe.IsOpen()) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(shared.stderrPipe.Get(), buffer, sizeof buffer);
    if (n > 0) {
      HoldStderr(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

// fd 2 back to the real stderr and what was held written to it.
void ReleaseStderr() {
  if (!shared.stderrReal.IsOpen()) return;
  ReadStderrPipe();
  dup2(shared.stderrReal.Get(), STDERR_FILENO);
  shared.stderrReal.Close();
  shared.stderrPipe.Close();
  WriteAll(STDERR_FILENO, std::string_view(shared.held, shared.heldLength), kHandlerStallMs);
  if (shared.heldDropped) {
    static const char kNote[] = "\n(more error output was dropped)\n";
    WriteAll(STDERR_FILENO, std::string_view(kNote, sizeof kNote - 1), kHandlerStallMs);
  }
  shared.heldLength = 0;
  shared.heldDropped = 0;
}

// Async-signal-safe.
void Restore() {
  if (!shared.active) return;
  shared.active = 0;
  WriteAll(shared.fd, std::string_view(shared.leave, shared.leaveLength), kHandlerStallMs);
  tcsetattr(shared.fd, TCSANOW, &shared.saved);
}

void TakeAgain() {
  tcsetattr(shared.fd, TCSANOW, &shared.raw);
  WriteAll(shared.fd, std::string_view(shared.enter, shared.enterLength), kHandlerStallMs);
  shared.active = 1;
}

void Notify(char what) {
  const int saved = errno;
  if (shared.signalPipe[1].IsOpen()) (void)!write(shared.signalPipe[1].Get(), &what, 1);
  errno = saved;
}

bool IsCrashSignal(int sig) {
  for (int crash : kCrashSignals) {
    if (crash == sig) return true;
  }
  return false;
}

void OnSignal(int sig, siginfo_t* info, void* context);

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnSignal;
}

// Resize and continue are only noted here; a handler that was there before
// ours is told as well.
void TellPrevious(int sig, siginfo_t* info, void* context) {
  const struct sigaction& previous = previousActions[sig];
  if (IsOurs(previous)) return;
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(sig);
  }
}

// Gives an ending signal to the action that was there before ours: a
// sanitizer's crash report, a program's own handler, or the default end. A
// fault comes back by itself when this handler returns, with its own address
// for the next handler to report; any other signal is raised again and waits,
// blocked, until then.
void PassOn(int sig, const siginfo_t* info) {
  struct sigaction previous = previousActions[sig];
  // Never back to ours, which would go round again, nor to ignoring a fault,
  // which would strike again for ever: the default end instead.
  if (IsOurs(previous) || (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN)) {
    previous = {};
    previous.sa_handler = SIG_DFL;
  }
  sigaction(sig, &previous, nullptr);
  const bool faultRecurs = sig != SIGABRT && IsCrashSignal(sig) && info != nullptr && info->si_code > 0 &&
                           info->si_code != SI_KERNEL;
  if (!faultRecurs) raise(sig);
}

void OnSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGWINCH:
      Notify('W');
      TellPrevious(sig, info, context);
      break;
    case SIGCONT:
      // Also after a stop that could not be caught (SIGSTOP): the shell had
      // the terminal meanwhile and may have changed its modes.
      if (shared.fd >= 0) {
        if (shared.active) {
          tcsetattr(shared.fd, TCSANOW, &shared.raw);
        } else {
          TakeAgain();
        }
      }
      Notify('C');
      TellPrevious(sig, info, context);
      break;
    case SIGTSTP: {
      Restore();
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      struct sigaction ours {};
      sigaction(SIGTSTP, &dfl, &ours);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      raise(SIGTSTP);  // stops here until SIGCONT (not at all in an orphaned group)
      sigaction(SIGTSTP, &ours, nullptr);
      if (shared.fd >= 0 && !shared.active) TakeAgain();
      Notify('C');
      break;
    }
    default:
      // The end of the process: the terminal back and the held errors shown
      // before anything else is written.
      Restore();
      ReleaseStderr();
      PassOn(sig, info);
      break;
  }
  errno = savedErrno;
}

void OnTerminate() {
  Restore();
  ReleaseStderr();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void AtExit() {
  Restore();
  ReleaseStderr();
}

void InstallHandlers(bool all) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for (int sig : {SIGWINCH, SIGCONT}) sigaction(sig, &action, &previousActions[sig]);
  if (!all) return;
  sigaction(SIGTSTP, &action, &previousActions[SIGTSTP]);
  for (int sig : kEndSignals) {
    sigaction(sig, nullptr, &previousActions[sig]);
    // A signal the shell told us to ignore (nohup) stays ignored.
    if (!(previousActions[sig].sa_flags & SA_SIGINFO) && previousActions[sig].sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  // A stack that overflowed has no room for the handler: it runs on its own.
  static char crashStack[64 * 1024];
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t own{};
    own.ss_sp = crashStack;
    own.ss_size = sizeof crashStack;
    sigaltstack(&own, nullptr);
  }
  action.sa_flags |= SA_ONSTACK;
  for (int sig : kCrashSignals) sigaction(sig, &action, &previousActions[sig]);
  previousTerminate = std::set_terminate(OnTerminate);
  shared.handlers = true;
}

// The action before ours goes back only where ours is still installed: one
// installed after ours stays.
void PutBack(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) == 0 && IsOurs(current)) sigaction(sig, &previousActions[sig], nullptr);
}

void RemoveHandlers() {
  for (int sig : {SIGWINCH, SIGCONT}) PutBack(sig);
  if (!shared.handlers) return;
  PutBack(SIGTSTP);
  for (int sig : kEndSignals) PutBack(sig);
  for (int sig : kCrashSignals) PutBack(sig);
  if (std::get_terminate() == OnTerminate) std::set_terminate(previousTerminate);
  shared.handlers = false;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

void Copy(char* into, std::size_t capacity, std::size_t& length, const std::string& from) {
  length = from.size() < capacity ? from.size() : capacity;
  std::memcpy(into, from.data(), length);
}

// Rewrites the prepared bytes with every signal held off, so that no handler
// writes half of the old bytes and half of the new.
void Reprepare(const TerminalSession::Options& options) {
  const std::string enter = TerminalSession::EnterSequence(options);
  const std::string leave = TerminalSession::LeaveSequence(options);
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  Copy(shared.enter, sizeof shared.enter, shared.enterLength, enter);
  Copy(shared.leave, sizeof shared.leave, shared.leaveLength, leave);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

std::string TerminalSession::EnterSequence(const Options& options) {
  std::string s;
  if (!options.linuxConsole) s += "\x1b[?1049h";  // the alternate screen
  s += "\x1b[?7l\x1b[?25l";                        // no auto-wrap, no cursor
  if (!options.linuxConsole) {
    s += "\x1b[?1036s\x1b[?1036h";  // Alt sends Esc first
    s += "\x1b[?2004h";             // bracketed paste
    if (options.mouse) s += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
    // kitty's keyboard protocol: asked for, and switched on once the terminal
    // says it has it; others ignore the question.
    s += options.kittyKeys ? "\x1b[>1u" : "\x1b[?u";
  }
  return s;
}

std::string TerminalSession::LeaveSequence(const Options& options) {
  std::string s = "\x18";  // cancels a sequence a crash cut short
  if (options.kittyKeys) s += "\x1b[<u";
  if (!options.linuxConsole) {
    s += "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
    s += "\x1b[?2004l\x1b[?1036r";
    s += "\x1b[0m\x1b[0 q";
  } else {
    s += "\x1b[0m\x1b[?0c";
  }
  s += "\x1b[?25h\x1b[?7h";
  s += options.linuxConsole ? "\x1b[H\x1b[2J" : "\x1b[?1049l";
  return s;
}

std::unique_ptr<TerminalSession> TerminalSession::Start(const std::string& device, const Options& options,
                                                        std::string& whyNot) {
  if (shared.fd >= 0) {
    whyNot = "the terminal is already in use by this program";
    return nullptr;
  }
  FileDescriptor terminal(open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!terminal.IsOpen()) {
    whyNot = "cannot open the terminal " + device + ": " + std::strerror(errno);
    return nullptr;
  }
  const int fd = terminal.Get();
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    whyNot = device + " is not a terminal";
    return nullptr;
  }
  if (!MakePipe(shared.signalPipe[0], shared.signalPipe[1], true)) {
    whyNot = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  SetNonBlocking(fd);
  std::unique_ptr<TerminalSession> session(new TerminalSession);
  session->fd_ = std::move(terminal);
  session->options_ = options;

  termios raw = saved;
  // Ctrl+C, Ctrl+S, Ctrl+Z and Enter arrive as the PC gave them.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  shared.fd = fd;
  shared.saved = saved;
  shared.raw = raw;
  Copy(shared.enter, sizeof shared.enter, shared.enterLength, EnterSequence(options));
  Copy(shared.leave, sizeof shared.leave, shared.leaveLength, LeaveSequence(options));

  if (options.holdStderr && isatty(STDERR_FILENO)) {
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
    if (MakePipe(readEnd, writeEnd, true)) {
      shared.stderrReal = FileDescriptor(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
      dup2(writeEnd.Get(), STDERR_FILENO);
      shared.stderrPipe = std::move(readEnd);
      shared.heldLength = 0;
    }
  }
  InstallHandlers(options.handleSignals);
  if (!atExitRegistered) {
    atExitRegistered = true;
    std::atexit(AtExit);
  }
  // Keys typed while the program started stay for it: no flush.
  TakeAgain();
  return session;
}

void TerminalSession::End() {
  if (ended_) return;
  ended_ = true;
  Restore();
  ReleaseStderr();
  RemoveHandlers();
  shared.signalPipe[0].Close();
  shared.signalPipe[1].Close();
  fd_.Close();
  shared.fd = -1;
}

int TerminalSession::SignalFd() const { return shared.signalPipe[0].Get(); }

TerminalSession::Signals TerminalSession::ReadSignals() {
  Signals s;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(shared.signalPipe[0].Get(), buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == 'W') s.resized = true;
      if (buffer[i] == 'C') s.continued = true;
    }
  }
  return s;
}

int TerminalSession::StderrFd() const { return shared.stderrPipe.Get(); }

void TerminalSession::PumpStderr() { ReadStderrPipe(); }

// A slow terminal is waited for, but not for ever.
bool TerminalSession::Write(std::string_view bytes) { return WriteAll(fd_.Get(), bytes, 2000); }

void TerminalSession::Size(int& rows, int& columns) const {
  winsize ws{};
  if (ioctl(fd_.Get(), TIOCGWINSZ, &ws) == 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  } else {
    rows = columns = 0;
  }
}

bool TerminalSession::ConsoleLockKeys(unsigned& bits) const {
  char leds = 0;
  if (ioctl(fd_.Get(), KDGKBLED, &leds) != 0) return false;
  bits = ((leds & K_CAPSLOCK) ? kCapsLockBit : 0u) | ((leds & K_NUMLOCK) ? kNumLockBit : 0u);
  return true;
}

void TerminalSession::KittyKeysOn() {
  if (options_.linuxConsole || options_.kittyKeys) return;
  options_.kittyKeys = true;
  Write("\x1b[>1u");
  Reprepare(options_);
}

void TerminalSession::MouseOff() {
  if (options_.linuxConsole || !options_.mouse) return;
  options_.mouse = false;
  Write("\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l");
  Reprepare(options_);
}

}  // namespace platform
