#include "platform/terminal/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/host/file_descriptor.h"
#include "platform/terminal/held_stderr.h"
#include "platform/terminal/terminal_hold.h"

namespace platform {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction previousActions[NSIG];
std::terminate_handler previousTerminate = nullptr;
bool allHandlers = false;
bool atExitRegistered = false;
FileDescriptor signalPipe[2];

void Notify(char what) {
  const int saved = errno;
  if (signalPipe[1].IsOpen()) (void)!write(signalPipe[1].Get(), &what, 1);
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

// Stops the process with the terminal given back, and takes it again when the
// process goes on.
void StopHere() {
  GiveTerminalBack();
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
  if (TerminalHeld() && !TerminalTaken()) TakeTerminalAgain();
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
      if (TerminalHeld()) {
        if (TerminalTaken()) {
          ApplyRawModes();
        } else {
          TakeTerminalAgain();
        }
      }
      Notify('C');
      TellPrevious(sig, info, context);
      break;
    case SIGTSTP:
      StopHere();
      Notify('C');
      break;
    default:
      // The end of the process: the terminal back and the held errors shown
      // before anything else is written.
      GiveTerminalBack();
      ReleaseHeldStderr();
      PassOn(sig, info);
      break;
  }
  errno = savedErrno;
}

void OnTerminate() {
  GiveTerminalBack();
  ReleaseHeldStderr();
  if (previousTerminate) previousTerminate();
  std::abort();
}

void AtExit() {
  GiveTerminalBack();
  ReleaseHeldStderr();
}

// The action before ours goes back only where ours is still installed: one
// installed after ours stays.
void PutBack(int sig) {
  struct sigaction current {};
  if (sigaction(sig, nullptr, &current) == 0 && IsOurs(current)) sigaction(sig, &previousActions[sig], nullptr);
}

}  // namespace

bool OpenSignalPipe() { return MakePipe(signalPipe[0], signalPipe[1], true); }

void CloseSignalPipe() {
  signalPipe[0].Close();
  signalPipe[1].Close();
}

int SignalPipeFd() { return signalPipe[0].Get(); }

NotedSignals ReadSignalPipe() {
  NotedSignals s;
  char buffer[64];
  for (;;) {
    const ssize_t n = read(signalPipe[0].Get(), buffer, sizeof buffer);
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

void InstallSignalHandlers(bool all) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  // None of our handlers runs inside another: a continue that came while a
  // stop gave the terminal back would take it again between the leave bytes
  // and the old modes, which the stop then put back over the raw ones; an
  // ending signal there would end the process with the terminal half given
  // back. The continue of a real stop still wakes the process, and its
  // handler runs once the stop's has ended. Crashes are never held off.
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGWINCH, SIGCONT, SIGTSTP}) sigaddset(&action.sa_mask, sig);
  for (int sig : kEndSignals) sigaddset(&action.sa_mask, sig);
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
  allHandlers = true;
}

void RemoveSignalHandlers() {
  for (int sig : {SIGWINCH, SIGCONT}) PutBack(sig);
  if (!allHandlers) return;
  PutBack(SIGTSTP);
  for (int sig : kEndSignals) PutBack(sig);
  for (int sig : kCrashSignals) PutBack(sig);
  if (std::get_terminate() == OnTerminate) std::set_terminate(previousTerminate);
  allHandlers = false;
}

void RestoreAtExit() {
  if (atExitRegistered) return;
  atExitRegistered = true;
  // A registration, not an end: a normal end of the process while the screen
  // is up (a library's, a sanitizer's report) still leaves the terminal as it
  // was.
  std::atexit(AtExit);
}

}  // namespace platform
