// The terminal session's handlers of signals and of the process's end, inside
// the terminal room: a resize and a continue are noted in a self-pipe, a stop
// gives the terminal back and takes it again after, and an ending signal, a
// crash, std::terminate or exit() give the terminal and the held standard
// error back before the process ends. The session's own terminal they give
// back and take through the functions below, which terminal_session.cpp
// keeps; all of those are async-signal-safe.
#pragma once

#include "platform/terminal/terminal_session.h"

namespace platform {

// Of the session (terminal_session.cpp): whether a session holds a terminal,
// whether its screen is up, the raw modes again, the terminal given back
// (leave bytes, the modes it had) and taken again (raw modes, enter bytes).
bool TerminalHeld();
bool TerminalTaken();
void ApplyRawModes();
void GiveTerminalBack();
void TakeTerminalAgain();

// The self-pipe the handlers note resizes and continues in.
bool OpenSignalPipe();
void CloseSignalPipe();
int SignalPipeFd();
TerminalSession::Signals ReadSignalPipe();

// Resize and continue always; with all, stop, the ending signals (those
// not ignored), the crashes (on a stack of their own) and std::terminate.
void InstallSignalHandlers(bool all);
// Puts back what was there before, where ours is still installed.
void RemoveSignalHandlers();
// Once per process: exit() gives the terminal and standard error back too.
void RestoreAtExit();

}  // namespace platform
