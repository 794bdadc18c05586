/*
 * Paints the opening screen in layers and takes it down again after a key. The bare pattern is
 * saved before the box goes over it, because the closing wipe needs that copy to cover the box.
 */
#include "shell/title_screen.h"

#include <array>
#include <string>
#include <vector>

#include "services/keyboard.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/wipes.h"

namespace {

constexpr char kPattern = '\xB0';
constexpr int kBoxWidth = 45;
constexpr int kBoxLines = 12;
constexpr int kDoubleLine = 2;
// The screen left for what follows: bright white on background 9, whose blue
// is the low three bits.
constexpr int kClearForeground = 15;
constexpr int kClearBackground = 9;

}  // namespace

void ShowTitleScreen(const ProgramState& program) {
  SetCursorVisible(false);
  SetCursorShape(13, 13);
  SetCursorPosition(1, 1);
  PrintAtCursorMouseSafe(std::string(kScreenRows * kScreenColumns, kPattern), kBrightWhiteOnBlack);
  std::vector<ScreenCell> pattern(kScreenRows * kScreenColumns);
  SaveScreenArea(1, 1, kScreenRows, kScreenColumns, pattern);

  // With 25 rows and 80 columns the box runs from row 6 to 18 and from column 17 to 62.
  const int top = (kScreenRows - kBoxLines) / 2;
  const int bottom = top + kBoxLines;
  const int left = (kScreenColumns - kBoxWidth) / 2;
  const int right = left + kBoxWidth;
  ClearScreenArea(top, left, bottom, right, kBrightBlueOnBlue);
  DrawBox(top, left, bottom, right, kDoubleLine, kBrightRedOnBlue);

  std::array<std::string, kBoxLines + 1> lines;  // lines 1 to 12
  lines[1] = program.programName;
  lines[4] = "Batch Printer Plot Program";
  lines[6] = program.versionDate + "  version";
  lines[12] = "PRESS any KEY to CONTINUE";
  for (int i = 1; i <= kBoxLines; ++i) {
    if (lines[i].empty()) continue;
    // Centred, a half column going to the even neighbour.
    const double column = left + (kBoxWidth - static_cast<double>(lines[i].size())) / 2.0;
    // For the six letters of "Tamlin", 17 + (45 - 6) / 2 is 36.5, which rounds to column 36.
    SetCursorPosition(top + i, RoundHalfEven(column));
    PrintAtCursor(lines[i], kYellowOnBlue);
  }

  WaitKey();
  ClockWipe(pattern, 0);
  SetColour(kClearForeground, kClearBackground);
  ClearScreen();
}
