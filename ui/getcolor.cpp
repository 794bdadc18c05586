#include "ui/getcolor.h"

#include <span>

#include "services/screen.h"

void GetColor(int& foreground, int& background) {
  const int row = CursorRow();
  const int column = CursorColumn();
  const ScreenCell cell = ReadScreenCell(1, 1);

  // A blank in the print colours, then character 29 steps back onto it.
  SetCursorPosition(1, 1);
  PrintText(" \x1D");
  const int printAttribute = ReadScreenCell(1, 1) >> 8;

  // The cell goes back whole by a direct write: printed, a control character
  // (13, 7, 28-31) would move the cursor or beep, and attribute 255 would read
  // as "keep the colour".
  RestoreScreenArea(1, 1, 1, 1, std::span<const ScreenCell>(&cell, 1));

  SetCursorPosition(row, column);
  const AttributeParts found = SplitAttribute(printAttribute);
  foreground = found.foreground;
  background = found.background;
  SetColour(foreground, background);
}
