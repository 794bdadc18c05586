// The terminal as the session holds it, inside the terminal room: its modes
// before and in raw mode, and the bytes that take it and give it back, all
// prepared beforehand so that the signal handlers give it back and take it
// again with write() and tcsetattr() alone. Every function but Hold and
// Reprepare is async-signal-safe.
#pragma once

#include <termios.h>

#include <string>

namespace platform {

// fd is held from now on (not yet taken): saved, the modes it had; raw, the
// modes while taken; enter and leave, the bytes that take and give it back.
void HoldTerminal(int fd, const termios& saved, const termios& raw, const std::string& enter,
                  const std::string& leave);
// No terminal held any more; the session gives it back first.
void ReleaseTerminal();
// New bytes to take and give back, written with every signal held off, so
// that no handler writes half of the old bytes and half of the new.
void Reprepare(const std::string& enter, const std::string& leave);

// A terminal is held; it is taken (raw modes, the screen up).
bool TerminalHeld();
bool TerminalTaken();
// The raw modes again, as they were when taken.
void ApplyRawModes();
// The leave bytes and the modes it had; nothing when not taken.
void GiveTerminalBack();
// The raw modes and the enter bytes.
void TakeTerminalAgain();

}  // namespace platform
