// The colours the print statement writes in just now, found without leaving a
// mark on the screen.
#pragma once

// Foreground 0 to 31 (16 to 31 blinking) and background 0 to 7. Afterwards the
// print colours are these, and the cursor and the cell at row 1, column 1 are
// as they were.
void GetColor(int& foreground, int& background);
