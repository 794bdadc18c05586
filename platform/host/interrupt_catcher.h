// Ctrl+C, a hang-up and SIGTERM noted instead of obeyed: while a catcher
// lives, SIGINT, SIGHUP and SIGTERM do not end the process but set a mark that
// the owner looks at when it can stop cleanly (a batch, before its next line,
// with its report finished). A hang-up or SIGTERM that the process was told to
// ignore (nohup) stays ignored. The dispositions that were there before come
// back when the catcher goes. One catcher at a time.
#pragma once

#include <poll.h>

namespace platform {

class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // The signal that asks to stop: SIGHUP or SIGTERM once one came (the
  // program is to end), else SIGINT when Ctrl+C came since the catcher began
  // or was last cleared; 0 when none did.
  int Signal() const;
  // Forgets a Ctrl+C; a hang-up or SIGTERM stays.
  void Clear();
};

// What the living catcher's Signal() says; 0 when no catcher lives.
int NotedStopSignal();

// The terminal shows a Ctrl+C typed at it by itself, as "^C", when its driver
// makes the key a signal and echoes control characters: whoever tells of the
// Ctrl+C on that terminal then only ends the line. InterruptTyped: the Ctrl+C
// the living catcher noted came from a terminal's driver, not from a process.
bool InterruptTyped();
bool TerminalShowsInterrupt(int fd);

// While a program runs: each signal the catcher notes is passed on at once to
// this process group too, so that stopping the batch stops the program that
// runs (0: to none). True when a signal was passed on since the group was set.
void PassStopSignalsTo(int processGroup);
bool StopSignalPassedOn();

// poll() that also ends, with -1 and errno EINTR, once the catcher has noted
// a signal, also one that came just before it began to wait: the signals are
// held off until the wait, which lets them in.
int PollUnlessStopped(pollfd* fds, nfds_t count, int timeoutMs);

}  // namespace platform
