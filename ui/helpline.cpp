#include "ui/helpline.h"

#include <cmath>
#include <string>

#include "services/screen.h"
#include "services/timer.h"

namespace {

constexpr int kClockColumn = 70;

// In the order of HelpLine.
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

void ShowHelpLine(HelpLine line) {
  std::string text = kHelpTexts[static_cast<int>(line)];
  text.resize(kScreenColumns, ' ');
  WriteAt(text, 24, 1, kBlackOnWhite, false);
}

void ShowKeyLine(KeyLine line) {
  std::string text;
  switch (line) {
    case KeyLine::Blank:
      text = std::string(18, ' ');
      break;
    case KeyLine::Help:
      text = " [F1] = Help/Info.";
      break;
    case KeyLine::Empty:
      text = std::string(kScreenColumns, ' ');
      break;
  }
  if (text.size() < kClockColumn - 1) text.resize(kClockColumn - 1, ' ');
  WriteAt(text, 25, 1, kRedOnWhite, false);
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
  WriteAt(TimeText() + "   ", 25, kClockColumn, kRedOnWhite, true);
}
