// What a terminal can do, from its name, terminfo and the environment.
#pragma once

#include <string>

namespace platform {

// The "colors" number of the terminfo entry for term; -1 when there is no
// entry, 0 or 1 when it has no colour.
int TerminfoColours(const std::string& term);

// The colours to draw with: terminfo's count, 16 for a plain "xterm" that
// claims 8 (every terminal that calls itself xterm has 16), 16 as well when
// COLORTERM says the terminal does more; 1 for none. Without a terminfo
// entry the name decides.
int ColoursFor(const std::string& term, const std::string& colorTerm, int terminfoColours);

// Whether the terminal reports the mouse the xterm way: every emulator that
// calls itself xterm, screen, tmux, rxvt and the like does; the Linux console
// (without gpm) and the old hardware terminals do not.
bool ReportsMouse(const std::string& term);

}  // namespace platform
