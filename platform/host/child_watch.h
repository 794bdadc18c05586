// Waiting for the programs we start, asleep in the kernel: a child's change
// of state, a caught signal and a time limit all end the sleep, and none of
// them is missed between a look at the child and the sleep.
#pragma once

#include <signal.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Milliseconds on the steady clock.
std::int64_t SteadyMs();

// The exit status waitpid() gave as a program's status: 128 + the signal for
// one a signal ended (endedBySignal, when given, receives it, else 0 stays).
std::optional<int> ExitStatusOf(int status, int* endedBySignal);

// While it lives, SIGCHLD has a handler that does nothing (so that it ends
// the sleep), and it and the stop signals (SIGINT, SIGHUP, SIGTERM) are held
// off while the owner looks at its child; they are let in only while it
// sleeps.
class ChildWatch {
 public:
  ChildWatch();
  ~ChildWatch();
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // Up to ms (-1: no limit), or until one of the descriptors (those >= 0)
  // has something to read: true then.
  bool Sleep(int ms, int fd = -1, int other = -1);
  // Work that may wait itself runs with the signals let in.
  void Unheld(const std::function<void()>& work);

 private:
  sigset_t old_ {};
  struct sigaction oldChild_ {};
};

}  // namespace platform
