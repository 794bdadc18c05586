/*
 * Paints and blanks a four-row dialog rectangle; both functions need the same row, column and
 * width.
 */
#include "config/dialog_box.h"

#include "services/screen.h"

namespace {

constexpr int kDialogRows = 4;
constexpr int kFillAttribute = 51;     // cyan on cyan
constexpr int kClearedAttribute = 17;  // blue on blue

}  // namespace

void DrawDialogBox(int row, int column, int width) {
  const int bottom = row + kDialogRows - 1;
  // The fill covers the border cells too, so the frame must be drawn after it.
  ClearScreenArea(row, column, bottom, column + width, kFillAttribute);
  DrawBox(row, column, bottom, column + width, 2, kDialogFrameAttribute);
}

void ClearDialogBox(int row, int column, int width) {
  ClearScreenArea(row, column, row + kDialogRows - 1, column + width, kClearedAttribute);
}
