// What the Configuration commands share on the screen: the small cyan dialog
// box of the window and the save dialogs, and the lowest row of their menus.
#pragma once

inline constexpr int kLowestMenuRow = 20;

// Rows row to row + 3, columns column to column + width: blanks in cyan on
// cyan inside a double-line frame in blue on cyan.
void DrawDialogBox(int row, int column, int width);
// The same rectangle as blanks in blue on blue, once the dialog is done.
void ClearDialogBox(int row, int column, int width);
