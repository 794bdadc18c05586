// The Caps Lock and Num Lock indicators on the bottom row, kept up to date while
// a number field waits for keys.
#pragma once

// Shows " CAP " at row 25, column 69 and " NUM " at column 75 (black on white)
// while the lock is on, five blanks in white on black when it goes off. An
// indicator is drawn only when its state differs from the one last shown; both
// count as off when the program starts. The cursor stays where it was.
void CapNum();
