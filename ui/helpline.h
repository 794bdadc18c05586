// The bottom two rows every screen shares: the help line on row 24, the key line
// on row 25 and the clock at its right end.
#pragma once

// Help texts 2 to 6 on row 24 in black on white.
void ShowHelpLine(int number);
// Key lines 1 to 3 on row 25 in red on white; 1 and 2 leave the clock alone.
void ShowKeyLine(int number);
// Rewrites the clock at row 25, column 70 when the second it would show is not
// last (the caller's own second of the last update, since midnight; 0 at
// first), so at most once per second.
void UpdateClock(float& last);
