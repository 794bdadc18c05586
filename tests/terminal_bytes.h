// Test support: the bytes that take and give back an xterm-like terminal,
// written out as the terminal's own codes so that the tests do not compare
// the code with itself.
#pragma once

#include <string>

// Alternate screen, no auto-wrap, no cursor, Alt sends Esc (saved first),
// bracketed paste, mouse clicks, drags, motion in SGR form, and the question
// for kitty's keyboard protocol.
inline const std::string kTerminalEnter =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h\x1b[?2004h"
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?u";

// A cancel for a sequence cut short, mouse and paste off, Alt as it was,
// colours and cursor shape reset, cursor shown, auto-wrap on, main screen.
inline const std::string kTerminalLeave =
    "\x18\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?2004l\x1b[?1036r"
    "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
