// Test-only program for the menu end-to-end test: the pull-down menu bar and a
// scrolling vertical menu on the real terminal. What the user chose is written
// on row 22; "Exit" in the last menu ends it.
#include <string>
#include <vector>

#include "services/keyboard.h"
#include "services/screen.h"
#include "terminal_program.h"
#include "ui/colour_set.h"
#include "ui/pulldnms.h"
#include "ui/vertmenu.h"

namespace {

struct Menus {
  MenuTexts texts{5, 3};
  MenuStatus status{5, 3};
  void Set(int row, int menu, const std::string& text, int hot) {
    texts.At(row, menu) = text;
    status.At(row, menu) = static_cast<std::int16_t>(hot << 8);
  }
};

void Show(const std::string& what) {
  ClearScreenArea(22, 1, 22, 80, 0x07);
  PrintAt(what, 22, 2, 0x0F);
}

// Thirty items in a list whose frame may reach row 20, so it scrolls.
void PickFromList() {
  std::vector<std::string> items(31);
  for (int i = 1; i <= 30; ++i) items[i] = "Item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
  int choice = 1;
  int bottom = 20;
  std::string key;
  int action = kVertMenuModal;
  SetCursorPosition(3, 10);
  VertMenu(items, choice, 12, bottom, key, action, ColourColours(7));
  Show(KeyCodeOf(key) == kKeyEscape ? "LIST CANCELLED" : "PICKED " + items[choice]);
}

}  // namespace

int main() {
  TerminalProgram program;
  if (!program.Start("menudemo")) return 2;

  Menus m;
  m.Set(0, 0, "Configuration", 0);
  m.Set(1, 0, "Select Configuration", 7);
  m.Set(2, 0, "-", 0);
  m.Set(3, 0, "Paper Width", 0);
  m.Set(0, 1, "Files", 0);
  m.Set(1, 1, "Add Files to List", 0);
  m.Set(2, 1, "Edit List", 0);
  m.Set(0, 2, "Quit", 0);
  m.Set(1, 2, "Exit", 1);
  PrintAt("READY", 24, 2, 0x0A);

  int menu = 0;
  int choice = 1;
  std::string key;
  int action = kMenuOpen;
  for (;;) {
    PullDnMs(m.texts, m.status, menu, choice, key, action);
    if (action != kMenuDone) continue;
    int close = kMenuClose;
    PullDnMs(m.texts, m.status, menu, choice, key, close);
    if (KeyCodeOf(key) == kKeyEscape) {
      Show("CANCELLED");
    } else if (menu == 2) {
      break;
    } else if (menu == 1 && choice == 1) {
      PickFromList();
    } else {
      Show("CHOSEN " + m.texts.At(choice, menu));
    }
    action = kMenuOpen;
  }
  program.End();
  return 0;
}
