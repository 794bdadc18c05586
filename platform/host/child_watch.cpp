/*
 * Waits for child processes without losing a wakeup: the constructor blocks the signals and keeps
 * the old mask, and ppoll swaps that mask in atomically, so a signal already pending ends the
 * sleep at once.
 */
#include "platform/host/child_watch.h"

#include <poll.h>
#include <sys/wait.h>

#include <ctime>

namespace platform {

namespace {

// SIGCHLD is ignored by default and would not interrupt ppoll without a handler.
void DoNothing(int) {}

}  // namespace

std::int64_t SteadyMs() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::optional<int> ExitStatusOf(int status, int* endedBySignal) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (endedBySignal != nullptr) *endedBySignal = WTERMSIG(status);
    // SIGKILL, signal 9, gives 137.
    return 128 + WTERMSIG(status);
  }
  return status;
}

ChildWatch::ChildWatch() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : {SIGCHLD, SIGINT, SIGHUP, SIGTERM}) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &old_);
  struct sigaction wake {};
  wake.sa_handler = DoNothing;
  sigemptyset(&wake.sa_mask);
  ::sigaction(SIGCHLD, &wake, &oldChild_);
}

// The handler goes back first, so that a SIGCHLD still pending meets the old one once unblocked.
ChildWatch::~ChildWatch() {
  ::sigaction(SIGCHLD, &oldChild_, nullptr);
  ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

bool ChildWatch::Sleep(int ms, int fd, int other) {
  pollfd wanted[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  const int ready = ::ppoll(wanted, 2, ms < 0 ? nullptr : &wait, &old_);
  // A signal gives -1 and a timeout 0, both false.
  return ready > 0;
}

void ChildWatch::Unheld(const std::function<void()>& work) {
  sigset_t held;
  ::sigprocmask(SIG_SETMASK, &old_, &held);
  work();
  ::sigprocmask(SIG_SETMASK, &held, nullptr);
}

}  // namespace platform
