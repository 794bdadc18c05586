#include "shell/main_menu.h"

#include <algorithm>

#include "batch/batch_print.h"
#include "config/configuration.h"
#include "config/file_commands.h"
#include "config/setting_commands.h"
#include "drawings/add_files.h"
#include "drawings/edit_list.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "shell/menu_tables.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"

namespace {

// The configuration dialogs open right of the pulled-down Configuration menu,
// whose longest item is "Save As User Configuration".
constexpr int kDialogOffset = 26;

constexpr int kHelpRow = 12;
constexpr int kHelpWidth = 62;

bool IsEscape(const std::string& key) { return key.size() == 1 && key[0] == static_cast<char>(kKeyEscape); }

// The loop's own state, kept from cycle to cycle.
struct MenuLoop {
  MainMenuTables tables = BuildMainMenu();
  int menu = 0;
  int choice = 0;
  int action = kMenuOpen;
  std::string key;
  std::string lastKey;
  int row = 0;
  int column = 0;
  float lastClock = 0.0f;

  void Bar() { PullDnMs(tables.texts, tables.status, menu, choice, key, action); }
  // The close goes through its own variable, so the loop's action stays.
  void CloseBar() {
    int close = kMenuClose;
    PullDnMs(tables.texts, tables.status, menu, choice, key, close);
  }
  const std::string& Help() const { return tables.help.At(std::max(choice, 1), menu); }
};

// The key line, the rows under the bar and the panel as the highlighted item
// and the open menu want them. The bar sleeps in its key read, so what the
// user sees meanwhile must already fit them.
void ShowSurroundings(const MenuLoop& loop) {
  ShowKeyLine(loop.Help().empty() ? KeyLine::Blank : KeyLine::Help);
  if (loop.menu == kConfigurationMenu) {
    ShowStatusPanel();
  } else {
    ClearScreenArea(15, 1, 23, kScreenColumns, kBlueOnBlue);
  }
}

// Opens the bar after a command. Its first look at the keyboard takes the key
// that the command's message left there, and the close that follows makes it
// harmless; that look does not sleep, so a key typed after the command is left
// for the next cycle's bar.
void ReopenBar(MenuLoop& loop) {
  ShowSurroundings(loop);
  loop.action = kMenuOpen;
  loop.Bar();
}

// The help text of the highlighted item in a box at row 12 until any key.
void ShowItemHelp(MenuLoop& loop, const ColourSet& colours) {
  ShowHelpLine(HelpLine::Continue);
  ShowKeyLine(KeyLine::Empty);
  SetCursorPosition(kHelpRow, 1);
  const std::string& help = loop.Help();
  MsgBox(help, std::min(kHelpWidth, static_cast<int>(help.size())), colours);
  while (InKey().empty()) UpdateClock(loop.lastClock);
  MsgBox("", 1, colours);
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
}

// Polls the bar until an item is chosen; Esc closes it and the same menu opens
// again at once.
void PollUntilChosen(MenuLoop& loop, const ColourSet& colours) {
  loop.action = kMenuOpen;
  loop.lastKey.clear();
  while (!(loop.action == kMenuDone && !IsEscape(loop.lastKey))) {
    ShowSurroundings(loop);
    loop.Bar();
    loop.row = CursorRow();
    loop.column = CursorColumn();
    ShowKeyLine(loop.Help().empty() ? KeyLine::Blank : KeyLine::Help);
    loop.lastKey = loop.key;
    // The action stays 4 after Esc, which the next call takes as an open.
    if (IsEscape(loop.key)) loop.CloseBar();
    if (KeyCodeOf(loop.key) == kKeyF1) ShowItemHelp(loop, colours);
    UpdateClock(loop.lastClock);
    if (loop.menu != kConfigurationMenu) ClearScreenArea(15, 1, 23, kScreenColumns, kBlueOnBlue);
    if (loop.menu == kConfigurationMenu) ShowStatusPanel();
  }
}

}  // namespace

void MainMenuLoop(ColourSet& colours, ProgramState& program) {
  MenuLoop loop;
  FileInfoRecord listInfo;  // the list editor's, for the whole run
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
  UpdateClock(loop.lastClock);

  for (;;) {
    PollUntilChosen(loop, colours);

    switch (loop.menu) {
      case kConfigurationMenu:
        loop.column += kDialogOffset;
        ShowStatusPanel();
        switch (loop.choice) {
          case 1: SelectConfiguration(loop.row, loop.column, colours); break;
          case 3: ChoosePaperWidth(loop.row, loop.column, colours); break;
          case 4: ChooseDensity(loop.row, loop.column, colours); break;
          case 5: ChooseDrawingArea(loop.row, loop.column, colours); break;
          case 6: ChooseUnits(loop.row, loop.column, colours); break;
          case 8: SaveConfigurationAs(loop.row, loop.column); break;
          default: break;
        }
        ShowStatusPanel();
        break;
      case kFilesMenu:
        loop.CloseBar();
        if (loop.choice == 1) AddFilesToList(colours, program);
        if (loop.choice == 2) EditDrawingList(colours, listInfo, program);
        ReopenBar(loop);
        break;
      case kPrintMenu:
        loop.CloseBar();
        BatchPrint(colours, program.drawings, program.start, program.stoppedBatch);
        ReopenBar(loop);
        break;
      case kQuitMenu:
        if (loop.choice == 2) return;  // the bar stays: the exit clears the screen
        break;
      default:
        break;
    }
    loop.CloseBar();
  }
}
