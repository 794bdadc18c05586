// Test-only program for the terminal end-to-end test: draws boxes in several
// attributes and shows the code of every key it gets; q ends it.
#include <string>

#include "services/keyboard.h"
#include "services/screen.h"
#include "terminal_program.h"

int main() {
  TerminalProgram program;
  if (!program.Start("keyecho")) return 2;
  const int mouse = program.mouse;

  DrawBox(2, 2, 8, 30, 1, 0x1F);
  PrintAt("single on blue", 4, 4, 0x1E);
  DrawBox(2, 34, 8, 62, 2, 0x4E);
  PrintAt("double on red", 4, 36, 0x4F);
  PrintAt("reverse", 10, 4, 0x70);
  PrintAt("blinking", 10, 20, 0x8A);
  PrintAt("\xB0\xB1\xB2\xDB shades", 10, 34, 0x02);
  PrintAt(std::string("display type ") + std::to_string(DisplayType()) + (mouse ? " mouse" : " no mouse"), 12, 4,
          0x07);
  PrintAt("READY", 14, 4, 0x0A);

  std::string history;
  for (;;) {
    const std::string key = InKey();
    if (key.empty()) continue;
    const int code = KeyCodeOf(key);
    if (code == 'q') break;
    history += std::to_string(code) + " ";
    if (history.size() > 70) history.erase(0, history.find(' ', history.size() - 70) + 1);
    ClearScreenArea(20, 1, 21, 80, 0x07);
    PrintAt("KEY " + std::to_string(code), 20, 4, 0x0F);
    PrintAt("KEYS " + history, 21, 4, 0x07);
  }
  program.End();
  return 0;
}
