// Standard error held while the screen is up, inside the terminal room (the
// terminal session and its signal handlers): fd 2 points at a pipe whose
// bytes are kept, and they go to the real standard error once the terminal is
// given back, so that nothing written meanwhile lands in the middle of the
// screen or is lost with it.
#pragma once

namespace platform {

// fd 2 into a pipe of our own; false, with fd 2 as it was, when no pipe can
// be made. What an earlier hold kept is forgotten.
bool HoldStderr();
// The pipe's read end, readable when something was written; -1 when not held.
int HeldStderrFd();
// Keeps what the pipe holds now (64 KiB in all, the rest counted as dropped).
void PumpHeldStderr();
// fd 2 back to the real standard error and what was kept written to it, with
// a note when some was dropped. Async-signal-safe (the handlers of the
// process's end call it); nothing when not held.
void ReleaseHeldStderr();

}  // namespace platform
