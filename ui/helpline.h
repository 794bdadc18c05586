// The bottom two rows every screen shares: the help line on row 24, the key line
// on row 25 and the clock at its right end.
#pragma once

// The help texts of row 24, shown in black on white.
enum class HelpLine {
  Navigate,   // "Use [Arrow] keys to navigate  -  [Enter] to select"
  Highlight,  // "Use [Arrow] keys to highlight an Item  -  [Esc] to return"
  Delete,     // "Use [Arrow] keys to navigate  -  [Enter] to DELETE file  - [Esc] for menu"
  Blank,
  Continue,   // "Press [Esc] to continue"
};
// The key lines of row 25, shown in red on white.
enum class KeyLine {
  Blank,  // blanks up to the clock, which goes on running
  Help,   // "[F1] = Help/Info." and blanks up to the clock
  Empty,  // the whole row blank, the clock's place too
};

void ShowHelpLine(HelpLine line);
void ShowKeyLine(KeyLine line);
// Rewrites the clock at row 25, column 70 when the second it would show is not
// last (the caller's own second of the last update, since midnight; 0 at
// first), so at most once per second.
void UpdateClock(float& last);
