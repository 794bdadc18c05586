#include "ui/helpline.h"

#include <cmath>
#include <string>

#include "services/screen.h"
#include "services/timer.h"

namespace {

constexpr int kHelpAttribute = 112;  // black on white
constexpr int kKeyAttribute = 116;   // red on white
constexpr int kClockColumn = 70;

const char* const kHelpTexts[] = {
    "  Use [Arrow] keys to navigate  -  [Enter] to select                        ",
    "  Use [Arrow] keys to highlight an Item  -  [Esc] to return                 ",
    "  Use [Arrow] keys to navigate  -  [Enter] to DELETE file  - [Esc] for menu ",
    "                                                                            ",
    " Press [Esc] to continue                                                    ",
};

// Writes with the cursor-independent print and puts the cursor back, so these
// lines never scroll the screen or move the cursor.
void WriteAt(const std::string& text, int row, int column, int attribute, bool mouseSafe) {
  const int cursorRow = CursorRow();
  const int cursorColumn = CursorColumn();
  SetCursorPosition(row, column);
  if (mouseSafe) {
    PrintAtCursorMouseSafe(text, attribute);
  } else {
    PrintAtCursor(text, attribute);
  }
  SetCursorPosition(cursorRow, cursorColumn);
}

}  // namespace

void ShowHelpLine(int number) {
  if (number < 2 || number > 6) return;
  std::string text = kHelpTexts[number - 2];
  text.resize(kScreenColumns, ' ');
  WriteAt(text, 24, 1, kHelpAttribute, false);
}

void ShowKeyLine(int number) {
  std::string text;
  switch (number) {
    case 1:
      text = std::string(18, ' ');
      break;
    case 2:
      text = " [F1] = Help/Info.";
      break;
    case 3:
      text = std::string(80, ' ');
      break;
    default:
      return;
  }
  if (text.size() < kClockColumn - 1) text.resize(kClockColumn - 1, ' ');
  WriteAt(text, 25, 1, kKeyAttribute, false);
}

void UpdateClock(float& last) {
  // The clock shows whole seconds, and the polling loops sleep until the next
  // whole second, so a wake lands one second after the last write, never more:
  // the clock is rewritten whenever the second it would show is not the one it
  // shows, which last holds. Just after midnight the count starts again from
  // 0, which differs too.
  const double second = std::floor(SecondsSinceMidnight());
  if (static_cast<double>(last) == second) return;
  last = static_cast<float>(second);
  WriteAt(TimeText() + "   ", 25, kClockColumn, kKeyAttribute, true);
}
