// The main menu's four pull-down menus: their texts, the items' hot letters
// and the help texts behind F1.
#pragma once

#include <string>

#include "ui/pulldnms.h"

inline constexpr int kConfigurationMenu = 0;
inline constexpr int kFilesMenu = 1;
inline constexpr int kPrintMenu = 2;
inline constexpr int kQuitMenu = 3;

// The three tables of the bar, nine rows (title and eight items) by four
// menus: the texts, the item states (hot letter position in the high byte)
// and the help text of each item, empty for most.
struct MainMenuTables {
  MenuTexts texts;
  MenuStatus status;
  MenuTable<std::string> help;
};
MainMenuTables BuildMainMenu();
