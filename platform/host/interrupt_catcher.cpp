/*
 * Turns stop signals into flags that ordinary code polls. The constructor installs one handler and
 * saves the earlier dispositions, which the destructor restores. The handler writes file-wide
 * variables, so the free functions below can answer without a reference to the catcher.
 */
#include "platform/host/interrupt_catcher.h"

#include <signal.h>
#include <termios.h>

#include <cerrno>
#include <ctime>
#include <iterator>

namespace platform {

namespace {

constexpr int kCaught[] = {SIGINT, SIGHUP, SIGTERM};

volatile sig_atomic_t living = 0;
volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t ending = 0;  // SIGHUP or SIGTERM, the first that came
volatile sig_atomic_t passTo = 0;  // the process group of the program that runs
volatile sig_atomic_t passed = 0;
volatile sig_atomic_t typed = 0;  // the last Ctrl+C came from a terminal's driver
struct sigaction before[std::size(kCaught)] {};

void Note(int signal, siginfo_t* info, void*) {
  // The handler may run between a failed call and the reading of its errno, and kill below can
  // change it.
  const int error = errno;
  if (signal == SIGINT) {
    interrupted = 1;
    typed = info != nullptr && info->si_code == SI_KERNEL;
  } else if (ending == 0) {
    ending = signal;
  }
  // The negative argument addresses a whole process group; with 0, kill would signal this
  // process's own group.
  if (passTo > 0) {
    ::kill(-passTo, signal);
    passed = 1;
  }
  errno = error;
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
  interrupted = 0;
  typed = 0;
  ending = 0;
  struct sigaction note {};
  note.sa_sigaction = Note;
  note.sa_flags = SA_SIGINFO;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a wait for input (the DEL question) ends at once.
  for (std::size_t i = 0; i < std::size(kCaught); ++i) {
    ::sigaction(kCaught[i], nullptr, &before[i]);
    // sa_handler means something only without SA_SIGINFO, so the flag is tested first. SIGINT is
    // caught even if it was ignored.
    const bool ignored = !(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN;
    if (kCaught[i] != SIGINT && ignored) continue;
    ::sigaction(kCaught[i], &note, nullptr);
  }
  living = 1;
}

InterruptCatcher::~InterruptCatcher() {
  living = 0;
  for (std::size_t i = 0; i < std::size(kCaught); ++i)
    ::sigaction(kCaught[i], &before[i], nullptr);
}

// An ending signal outranks Ctrl+C: SIGINT followed by SIGTERM gives SIGTERM.
int InterruptCatcher::Signal() const { return ending != 0 ? ending : interrupted != 0 ? SIGINT : 0; }

void InterruptCatcher::Clear() {
  interrupted = 0;
  typed = 0;
}

bool InterruptTyped() { return living != 0 && interrupted != 0 && typed != 0; }

bool TerminalShowsInterrupt(int fd) {
  termios modes {};
  if (::tcgetattr(fd, &modes) != 0) return false;
  const tcflag_t showing = ISIG | ECHO | ECHOCTL;
  return (modes.c_lflag & showing) == showing && modes.c_cc[VINTR] == 3;
}

int NotedStopSignal() {
  if (living == 0) return 0;
  return ending != 0 ? ending : interrupted != 0 ? SIGINT : 0;
}

void PassStopSignalsTo(int processGroup) {
  passed = 0;
  passTo = processGroup > 0 ? processGroup : 0;
}

bool StopSignalPassedOn() { return passed != 0; }

int PollUnlessStopped(pollfd* fds, nfds_t count, int timeoutMs) {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : kCaught) sigaddset(&stops, signal);
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &stops, &old);
  int ready = -1;
  // Checked only after blocking: an earlier signal shows here, a later one stays pending until
  // ppoll restores the old mask.
  if (NotedStopSignal() != 0) {
    errno = EINTR;
  } else {
    // 2500 ms becomes 2 s and 500000000 ns; a negative timeout waits without limit.
    timespec wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    ready = ::ppoll(fds, count, timeoutMs < 0 ? nullptr : &wait, &old);
  }
  // Keeps ppoll's errno across the call that restores the mask.
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return ready;
}

}  // namespace platform
