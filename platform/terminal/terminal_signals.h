// The terminal session's handlers of signals and of the process's end, inside
// the terminal room: a resize and a continue are noted in a self-pipe, a stop
// gives the terminal back and takes it again after, and an ending signal, a
// crash, std::terminate or a normal end give the terminal (terminal_hold.h)
// and the held standard error back before the process ends.
#pragma once

namespace platform {

// The self-pipe the handlers note resizes and continues in.
bool OpenSignalPipe();
void CloseSignalPipe();
int SignalPipeFd();
// What was noted since the last read: a resize, a continue after a stop.
struct NotedSignals {
  bool resized = false;
  bool continued = false;
};
NotedSignals ReadSignalPipe();

// Resize and continue always; with all, stop, the ending signals (those
// not ignored), the crashes (on a stack of their own) and std::terminate.
void InstallSignalHandlers(bool all);
// Puts back what was there before, where ours is still installed.
void RemoveSignalHandlers();
// Once per process: a normal end gives the terminal and standard error back
// too.
void RestoreAtExit();

}  // namespace platform
