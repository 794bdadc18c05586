/*
 * Draws and erases a four-row dialog frame; both calls need the same row, column and width, so
 * that clearing covers exactly what was drawn.
 */
#include "config/dialog_box.h"

#include "services/screen.h"

namespace {

constexpr int kDialogRows = 4;

}  // namespace

void DrawDialogBox(int row, int column, int width) {
  const int bottom = row + kDialogRows - 1;
  ClearScreenArea(row, column, bottom, column + width, kCyanOnCyan);
  DrawBox(row, column, bottom, column + width, 2, kBlueOnCyan);
}

void ClearDialogBox(int row, int column, int width) {
  ClearScreenArea(row, column, row + kDialogRows - 1, column + width, kBlueOnBlue);
}
