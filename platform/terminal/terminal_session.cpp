#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/file_descriptor.h"
#include "platform/terminal/console.h"
#include "platform/terminal/held_stderr.h"
#include "platform/terminal/terminal_hold.h"
#include "platform/terminal/terminal_signals.h"

// The session itself: the terminal in raw mode with the screen up, and given
// back. What the signal handlers need of it is prepared in terminal_hold.cpp;
// the handlers (terminal_signals.cpp) and the held standard error
// (held_stderr.cpp) live in files of their own.
namespace platform {
namespace {

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// What is written to the error output could land on the screen: it is the
// terminal, or a pipe, such as the one through which the batch runner passes
// a program's error output on to the terminal.
bool StderrMayReachTheScreen() {
  struct stat info {};
  return isatty(STDERR_FILENO) || (fstat(STDERR_FILENO, &info) == 0 && S_ISFIFO(info.st_mode));
}

// Ctrl+C, Ctrl+S, Ctrl+Z and Enter arrive as the PC gave them.
termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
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
  if (TerminalHeld()) {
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
  if (!OpenSignalPipe()) {
    whyNot = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  SetNonBlocking(fd);
  std::unique_ptr<TerminalSession> session(new TerminalSession);
  session->fd_ = std::move(terminal);
  session->options_ = options;

  HoldTerminal(fd, saved, RawModes(saved), EnterSequence(options), LeaveSequence(options));

  if (options.holdStderr && StderrMayReachTheScreen()) HoldStderr();
  InstallSignalHandlers(options.handleSignals);
  RestoreAtExit();
  // Keys typed while the program started stay for it: no flush.
  TakeTerminalAgain();
  return session;
}

void TerminalSession::End() {
  if (ended_) return;
  ended_ = true;
  GiveTerminalBack();
  ReleaseHeldStderr();
  RemoveSignalHandlers();
  CloseSignalPipe();
  fd_.Close();
  ReleaseTerminal();
}

int TerminalSession::SignalFd() const { return SignalPipeFd(); }

TerminalSession::Signals TerminalSession::ReadSignals() {
  const NotedSignals noted = ReadSignalPipe();
  Signals s;
  s.resized = noted.resized;
  s.continued = noted.continued;
  return s;
}

int TerminalSession::StderrFd() const { return HeldStderrFd(); }

void TerminalSession::PumpStderr() { PumpHeldStderr(); }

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
  Reprepare(EnterSequence(options_), LeaveSequence(options_));
}

void TerminalSession::MouseOff() {
  if (options_.linuxConsole || !options_.mouse) return;
  options_.mouse = false;
  Write("\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l");
  Reprepare(EnterSequence(options_), LeaveSequence(options_));
}

}  // namespace platform
