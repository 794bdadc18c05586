// The terminal session's bytes against the terminal's own codes, and its
// signal handlers, which give the terminal back and then keep the work of the
// handlers that were there before them. Each handler case runs in a child
// process on a pseudo terminal of its own.
#include "platform/terminal/terminal_session.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "tests/terminal_bytes.h"
#include "tests/vterm_terminal.h"

namespace {

using platform::TerminalSession;

TerminalSession::Options With(bool mouse, bool kittyKeys, bool linuxConsole) {
  TerminalSession::Options options;
  options.mouse = mouse;
  options.kittyKeys = kittyKeys;
  options.linuxConsole = linuxConsole;
  return options;
}

TEST(TerminalSession, TheBytesAreTheTerminalsOwnCodes) {
  const std::string kittyEnter = kTerminalEnter.substr(0, kTerminalEnter.size() - 4) + "\x1b[>1u";
  const std::string noMouseEnter = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h\x1b[?2004h\x1b[?u";
  const struct {
    const char* name;
    TerminalSession::Options options;
    std::string enter;
    std::string leave;
  } cases[] = {
      {"xterm", With(true, false, false), kTerminalEnter, kTerminalLeave},
      {"xterm without the mouse", With(false, false, false), noMouseEnter, kTerminalLeave},
      {"kitty's keyboard protocol on", With(true, true, false), kittyEnter, "\x18\x1b[<u" + kTerminalLeave.substr(1)},
      {"Linux console", With(true, false, true), "\x1b[?7l\x1b[?25l",
       "\x18\x1b[0m\x1b[?0c\x1b[?25h\x1b[?7h\x1b[H\x1b[2J"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalSession::EnterSequence(c.options), c.enter) << c.name;
    EXPECT_EQ(TerminalSession::LeaveSequence(c.options), c.leave) << c.name;
#ifdef TAMLIN_HAVE_VTERM
    VTermTerminal term;
    term.Feed(c.enter + "\x1b[4 q\x1b[1;7;45mtext" + c.leave);
    EXPECT_FALSE(term.AlternateScreen()) << c.name;
    EXPECT_TRUE(term.CursorVisible()) << c.name;
    EXPECT_EQ(term.MouseMode(), VTERM_PROP_MOUSE_NONE) << c.name;
    EXPECT_TRUE(term.PenIsPlain()) << c.name;
    if (!c.options.linuxConsole) {
      EXPECT_EQ(term.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK) << c.name;
    }
    EXPECT_TRUE(term.Wraps()) << c.name;
#endif
  }
}

// ---------------------------------------------------------------------------
// Signal handlers, in a child process each.

// What the handler that was there before the session's saw. Set in handlers.
volatile sig_atomic_t previousRan = 0;
volatile sig_atomic_t previousHadInfo = 0;
volatile sig_atomic_t terminalWasBack = 0;
void* volatile faultAddress = nullptr;
int ptyMaster = -1;
int ptySlave = -1;
char written[16 * 1024];
std::size_t writtenLength = 0;

// In a handler: everything the session wrote so far, and whether it has given
// the terminal back (the leave bytes written, the modes the terminal had).
bool TerminalIsBack() {
  for (;;) {
    const ssize_t n = read(ptyMaster, written + writtenLength, sizeof written - writtenLength);
    if (n <= 0) break;
    writtenLength += static_cast<std::size_t>(n);
  }
  termios now{};
  tcgetattr(ptySlave, &now);
  return std::string_view(written, writtenLength).find(kTerminalLeave) != std::string_view::npos &&
         (now.c_lflag & ICANON) != 0;
}

void PreviousWithInfo(int sig, siginfo_t* info, void*) {
  previousRan = previousRan + 1;
  previousHadInfo = info != nullptr && info->si_signo == sig;
  terminalWasBack = TerminalIsBack();
}

void PreviousPlain(int) {
  previousRan = previousRan + 1;
  terminalWasBack = TerminalIsBack();
}

// A fault comes back as long as the handler returns, so this one ends the
// child: 0 when it saw the fault's own address with the terminal given back.
void PreviousEndsFault(int, siginfo_t* info, void*) {
  const bool right = info != nullptr && info->si_addr == faultAddress && TerminalIsBack();
  _exit(right ? 0 : 30);
}

void Install(int sig, void (*withInfo)(int, siginfo_t*, void*), void (*plain)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (withInfo) {
    action.sa_sigaction = withInfo;
    action.sa_flags = SA_SIGINFO;
  } else {
    action.sa_handler = plain;
  }
  sigaction(sig, &action, nullptr);
}

bool Installed(int sig, void (*withInfo)(int, siginfo_t*, void*), void (*plain)(int)) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  if (withInfo) return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == withInfo;
  return !(now.sa_flags & SA_SIGINFO) && now.sa_handler == plain;
}

// Opens a pseudo terminal and starts a session on it with every handler.
std::unique_ptr<TerminalSession> StartOnPty() {
  char name[128] = {};
  if (openpty(&ptyMaster, &ptySlave, name, nullptr, nullptr) != 0) return nullptr;
  fcntl(ptyMaster, F_SETFL, fcntl(ptyMaster, F_GETFL) | O_NONBLOCK);
  TerminalSession::Options options;
  options.holdStderr = false;
  std::string whyNot;
  return TerminalSession::Start(name, options, whyNot);
}

// The child's exit status, or -1 when it did not exit by itself.
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const int status = [&]() noexcept { return body(); }();
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalSession, AnEndingSignalGoesOnToTheHandlerBeforeOurs) {
  const struct {
    const char* name;
    int signal;
    bool withInfo;
  } cases[] = {
      {"SIGTERM to a handler that takes the signal's details", SIGTERM, true},
      {"SIGINT to a plain handler", SIGINT, false},
      {"SIGHUP to a plain handler", SIGHUP, false},
      {"SIGABRT to a handler that takes the signal's details", SIGABRT, true},
  };
  for (const auto& c : cases) {
    const int status = InChild([&] {
      Install(c.signal, c.withInfo ? PreviousWithInfo : nullptr, PreviousPlain);
      auto session = StartOnPty();
      if (!session) return 10;
      raise(c.signal);
      // The handler before ours ran once, after the terminal was back, and is
      // the one installed now.
      if (previousRan != 1) return 11;
      if (c.withInfo && !previousHadInfo) return 12;
      if (!terminalWasBack) return 13;
      if (!Installed(c.signal, c.withInfo ? PreviousWithInfo : nullptr, PreviousPlain)) return 14;
      return 0;
    });
    EXPECT_EQ(status, 0) << c.name;
  }
}

TEST(TerminalSession, AFaultReachesTheHandlerBeforeOursWithItsAddress) {
  const int status = InChild([] {
    Install(SIGSEGV, PreviousEndsFault, nullptr);
    auto session = StartOnPty();
    if (!session) return 10;
    // An address no program maps, aligned and not null.
    faultAddress = reinterpret_cast<void*>(64);
    *static_cast<volatile int*>(faultAddress) = 1;
    return 11;
  });
  EXPECT_EQ(status, 0);
}

TEST(TerminalSession, AnIgnoredSignalStaysIgnored) {
  const int status = InChild([] {
    signal(SIGHUP, SIG_IGN);
    auto session = StartOnPty();
    if (!session) return 10;
    raise(SIGHUP);
    if (!Installed(SIGHUP, nullptr, SIG_IGN)) return 11;
    // Still running, with the terminal still taken.
    return session->Write("x") ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
}

TEST(TerminalSession, ResizeAndContinueAreAlsoToldToTheHandlerBeforeOurs) {
  for (int sig : {SIGWINCH, SIGCONT}) {
    const int status = InChild([sig] {
      Install(sig, PreviousWithInfo, nullptr);
      auto session = StartOnPty();
      if (!session) return 10;
      raise(sig);
      if (previousRan != 1 || !previousHadInfo) return 11;
      const TerminalSession::Signals noted = session->ReadSignals();
      if (sig == SIGWINCH && !noted.resized) return 12;
      if (sig == SIGCONT && !noted.continued) return 13;
      return 0;
    });
    EXPECT_EQ(status, 0) << strsignal(sig);
  }
}

void OtherTerminate() { std::abort(); }
void LaterTerminate() { std::abort(); }

TEST(TerminalSession, TheEndPutsBackOnlyWhereOurHandlerIsStillInstalled) {
  for (bool replacedMeanwhile : {false, true}) {
    const int status = InChild([replacedMeanwhile] {
      Install(SIGTERM, PreviousWithInfo, nullptr);
      Install(SIGWINCH, nullptr, PreviousPlain);
      std::set_terminate(OtherTerminate);
      auto session = StartOnPty();
      if (!session) return 10;
      if (Installed(SIGTERM, PreviousWithInfo, nullptr) || Installed(SIGWINCH, nullptr, PreviousPlain)) return 11;
      if (replacedMeanwhile) {
        Install(SIGTERM, nullptr, PreviousPlain);
        std::set_terminate(LaterTerminate);
      }
      session->End();
      if (replacedMeanwhile) {
        if (!Installed(SIGTERM, nullptr, PreviousPlain)) return 12;
        if (std::get_terminate() != LaterTerminate) return 13;
      } else {
        if (!Installed(SIGTERM, PreviousWithInfo, nullptr)) return 14;
        if (std::get_terminate() != OtherTerminate) return 15;
      }
      if (!Installed(SIGWINCH, nullptr, PreviousPlain)) return 16;
      return 0;
    });
    EXPECT_EQ(status, 0) << (replacedMeanwhile ? "replaced meanwhile" : "still ours");
  }
}

}  // namespace

namespace {

// While the screen is up, what the program writes to its error output waits
// and shows after, when that output is the terminal or a pipe (as the batch
// runner passes a program's error output on to the terminal); into a file it
// goes at once.
TEST(TerminalSession, TheErrorOutputWaitsWhileTheScreenIsUpWhenItCouldReachTheScreen) {
  for (const bool toFile : {false, true}) {
    const int status = InChild([toFile] {
      int ends[2];
      char path[] = "/tmp/tamlin-stderr-XXXXXX";
      int errorOut = -1;
      int readBack = -1;
      if (toFile) {
        errorOut = mkstemp(path);
        readBack = open(path, O_RDONLY);
        unlink(path);
      } else {
        if (pipe(ends) != 0) return 10;
        errorOut = ends[1];
        readBack = ends[0];
        fcntl(readBack, F_SETFL, fcntl(readBack, F_GETFL) | O_NONBLOCK);
      }
      dup2(errorOut, STDERR_FILENO);
      char name[128] = {};
      int master = -1;
      int slave = -1;
      if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 11;
      fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
      TerminalSession::Options options;
      options.holdStderr = true;
      std::string whyNot;
      auto session = TerminalSession::Start(name, options, whyNot);
      if (!session) return 12;
      if (write(STDERR_FILENO, "held\n", 5) != 5) return 13;
      char bytes[16] = {};
      const ssize_t during = read(readBack, bytes, sizeof bytes);
      if (toFile ? during != 5 : during > 0) return 14;
      session->End();
      const ssize_t after = read(readBack, bytes, sizeof bytes);
      if (!toFile && (after != 5 || std::string_view(bytes, 5) != "held\n")) return 15;
      return 0;
    });
    EXPECT_EQ(status, 0) << (toFile ? "into a file" : "into a pipe");
  }
}

}  // namespace
