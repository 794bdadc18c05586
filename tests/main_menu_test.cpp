// The main menu loop on the headless console: the key line, the panel, the F1
// help box, Esc, and the way out through "Exit to Dos".
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "services/keyboard.h"
#include "tests/drives.h"

namespace {

const std::string kHint = " [F1] = Help/Info.";
const std::string kNoHint(18, ' ');

// The menu on fresh drives, a blank blue screen and the default
// configuration, with the keys a test scripts for it.
struct MenuRun {
  MenuRun() {
    SetDefaultConfiguration();
    SetColour(15, 1);
    ClearScreen();
    program.colours = ColourColours(7);
  }

  // A key, and a check once the loop waits again after it.
  void Step(int key, const std::function<void()>& check = {}) {
    t.machine.console.After(100).KeyCode(key);
    if (check) t.machine.console.After(100).Then(check);
  }
  void Check(const std::function<void()>& check) { t.machine.console.After(100).Then(check); }
  // Leaves through the Quit menu's last item from wherever the bar is, and
  // runs the loop; true when the loop returned with every key used.
  bool RunAndExit(int leftsToQuit) {
    for (int i = 0; i < leftsToQuit; ++i) Step(kKeyLeft);
    Step(kKeyEnd);
    Step(kKeyEnter);
    MainMenuLoop(program.colours, program);
    return t.machine.console.ScriptDone();
  }

  TestDrives t;
  ProgramState program;
};

class MainMenuTest : public ::testing::Test, public MenuRun {};

// The highlight bar of the pulled-down box sits on this row; left is the box's
// inner left column (one left of the menu's title).
bool Highlighted(int row, int left = 3) { return AttributeAt(row, left) == 7 && AttributeAt(row, left + 2) == 7; }

TEST_F(MainMenuTest, KeyLineOffersHelpOnlyOnTheThreeItemsWithHelp) {
  struct Stop {
    int key;
    const char* item;  // for the message
    bool help;
  };
  const Stop stops[] = {
      {0, "Select Configuration", true}, {kKeyDown, "Paper Width", false},   {kKeyDown, "Density", false},
      {kKeyDown, "Drawing Area", true},  {kKeyDown, "Unit of Measure", false},
      {kKeyDown, "Save As User Configuration", false},
      {kKeyRight, "Select Files", false}, {kKeyDown, "Edit Selection", false},
      {kKeyRight, "Batch Print Selected Files", true}, {kKeyRight, "Don't Quit", false},
      {kKeyDown, "Exit to Dos", false},   {kKeyLeft, "Batch Print Selected Files", true},
  };
  int checks = 0;
  for (const Stop& stop : stops) {
    auto check = [&checks, stop] {
      EXPECT_EQ(ScreenLine(25, 1, 18), stop.help ? kHint : kNoHint) << stop.item;
      EXPECT_EQ(ScreenLine(25, 19, 69), std::string(51, ' ')) << stop.item;
      for (int column = 1; column <= 69; ++column) EXPECT_EQ(AttributeAt(25, column), 116);
      ++checks;
    };
    if (stop.key == 0) {
      Check(check);
    } else {
      Step(stop.key, check);
    }
  }
  EXPECT_TRUE(RunAndExit(3));
  EXPECT_EQ(checks, 12);
}

TEST_F(MainMenuTest, StatusPanelOnlyWhileTheConfigurationMenuIsOpen) {
  auto panelShown = [] {
    EXPECT_EQ(ScreenLine(16, 13, 13) + ScreenLine(23, 67, 67), "\xDA\xD9");
    EXPECT_EQ(ScreenLine(17, 15, 48), "Configuration File : None Selected");
    EXPECT_EQ(AttributeAt(17, 15), 30);
  };
  auto blankBlue = [] {
    for (int row = 15; row <= 23; ++row)
      for (int column = 1; column <= 80; ++column) ASSERT_EQ(ReadScreenCell(row, column), 0x1120) << row << "," << column;
  };
  Check(panelShown);
  Step(kKeyRight, blankBlue);
  Step(kKeyRight, blankBlue);
  Step(kKeyRight, blankBlue);
  Step(kKeyRight, panelShown);
  EXPECT_TRUE(RunAndExit(1));
}

TEST_F(MainMenuTest, HelpBoxOfAnItemClosesOnAnyKeyAndChangesNothingElse) {
  const int closingKeys[] = {kKeyEscape, kKeyEnter, 'q', 'S', kKeyDown, kKeyF1, kKeyRight};
  for (const int key : closingKeys) {
    MenuRun run;
    std::vector<ScreenCell> before;
    run.Check([&] { before = WholeScreen(); });
    run.Step(kKeyF1, [&] {
      // The box opens on row 12, 62 columns wide, centred on column 40.
      EXPECT_EQ(ScreenLine(12, 7, 8), "\xC9\xCD") << key;
      EXPECT_EQ(ScreenLine(12, 72, 72), "\xBB") << key;
      EXPECT_EQ(ScreenLine(13, 9, 37), "SELECT an existing configurat") << key;
      EXPECT_EQ(ScreenLine(24, 1, 24), " Press [Esc] to continue") << key;
      EXPECT_EQ(ScreenLine(25, 1, 69), std::string(69, ' ')) << key;
    });
    run.Step(key, [&] {
      const std::vector<ScreenCell> after = WholeScreen();
      // Everything but the clock's row is as before the box: no key reached the bar.
      for (int cell = 0; cell < 24 * 80; ++cell) ASSERT_EQ(after[cell], before[cell]) << key << " cell " << cell;
      EXPECT_EQ(ScreenLine(25, 1, 18), kHint);
    });
    EXPECT_TRUE(run.RunAndExit(1)) << key;
  }
}

TEST_F(MainMenuTest, F1OnAnItemWithoutHelpShowsNoBoxAndAnyKeyReturns) {
  std::vector<ScreenCell> before;
  Step(kKeyDown, [&] { before = WholeScreen(); });  // Paper Width
  Step(kKeyF1, [&] {
    EXPECT_EQ(ScreenLine(24), " Press [Esc] to continue" + std::string(56, ' '));
    EXPECT_EQ(ScreenLine(25), std::string(80, ' '));
    const std::vector<ScreenCell> now = WholeScreen();
    for (int cell = 0; cell < 23 * 80; ++cell) ASSERT_EQ(now[cell], before[cell]) << "cell " << cell;
  });
  Step('x', [&] {
    // Back in the menu: its help line, and the key line of an item without help.
    EXPECT_EQ(ScreenLine(24, 1, 52), "  Use [Arrow] keys to navigate  -  [Enter] to select");
    EXPECT_EQ(ScreenLine(25, 1, 18), kNoHint);
    EXPECT_TRUE(Highlighted(5));
  });
  EXPECT_TRUE(RunAndExit(1));
}

TEST_F(MainMenuTest, TheClockGoesOnWhileTheHelpBoxWaits) {
  Step(kKeyF1);
  t.machine.console.After(3000).Then([] { EXPECT_EQ(ScreenLine(25, 70, 80), "09:00:03   "); });
  Step(kKeyEscape);
  EXPECT_TRUE(RunAndExit(1));
}

TEST_F(MainMenuTest, EscapeOpensTheSameMenuAgainAndOnlyExitLeaves) {
  Step(kKeyRight);
  Step(kKeyDown);
  Step(kKeyEscape, [] {
    EXPECT_EQ(ScreenLine(1, 19, 23), "Files");
    EXPECT_EQ(AttributeAt(1, 19), 7) << "the Files title is the open one";
    EXPECT_EQ(ScreenLine(4, 19, 32), "Edit Selection");
    EXPECT_TRUE(Highlighted(4, 18));
  });
  Step(kKeyEscape);
  Step(kKeyRight);  // the Print menu
  Step(kKeyRight);  // the Quit menu
  Step(kKeyEnter, [] {  // "Don't Quit" keeps the menu
    EXPECT_EQ(ScreenLine(3, 33, 42), "Don't Quit");
    EXPECT_TRUE(Highlighted(3, 32));
  });
  EXPECT_TRUE(RunAndExit(0));
}

// Each Configuration command opens its dialog on the chosen item's row, 26
// columns right of where the item's text begins (column 4), beside the menu.
TEST(MainMenuDispatch, ConfigurationDialogsOpenRightOfTheMenu) {
  struct Case {
    int downs;
    const char* item;
    int row;
    int escapes;  // to leave the dialog; the window dialog follows "Drawing Area"
  };
  const Case cases[] = {{0, "Select Configuration", 3, 1}, {1, "Paper Width", 5, 1},     {2, "Density", 6, 1},
                        {3, "Drawing Area", 7, 2},         {4, "Unit of Measure", 8, 1}, {5, "Save As", 10, 1}};
  for (const Case& c : cases) {
    MenuRun run;
    for (int i = 0; i < c.downs; ++i) run.Step(kKeyDown);
    run.Step(kKeyEnter, [&] {
      EXPECT_EQ(ScreenLine(c.row, 30, 30), "\xC9") << c.item;
      EXPECT_EQ(ScreenLine(2, 2, 2) + ScreenLine(1, 4, 16), "\xDA" "Configuration") << c.item << ": the menu stays";
    });
    for (int i = 0; i < c.escapes; ++i) run.Step(kKeyEscape);
    run.Check([&] {
      EXPECT_EQ(ScreenLine(17, 15, 35), "Configuration File : ") << c.item << ": the panel again";
      EXPECT_EQ(ScreenLine(c.row, 30, 30), " ") << c.item << ": the dialog is gone";
    });
    EXPECT_TRUE(run.RunAndExit(1)) << c.item;
  }
}

// A command that ends with a message leaves the key that closed it for the
// menu: the bar, opened again, takes it and closes, and the same menu comes
// back with the same item, even when the key was Enter.
TEST(MainMenuDispatch, TheKeyThatClosesACommandsMessageChoosesNothing) {
  struct Case {
    int rights;
    const char* message;
    const char* item;
    int column;
    bool help;
  };
  const Case cases[] = {{1, "NO *.dwg FILES were found", "Select Files", 19, false},
                        {2, "FILES must first be SELECTED", "Batch Print Selected Files", 26, true}};
  for (const Case& c : cases) {
    for (const int closingKey : {kKeyEnter, int{'x'}, kKeyEscape}) {
      MenuRun run;
      for (int i = 0; i < c.rights; ++i) run.Step(kKeyRight);
      run.Step(kKeyEnter, [&] { EXPECT_NE(ScreenLine(11).find(c.message), std::string::npos) << ScreenLine(11); });
      run.Step(closingKey, [&] {
        EXPECT_EQ(ScreenLine(11).find(c.message), std::string::npos) << c.message << " " << closingKey;
        EXPECT_EQ(ScreenLine(3, c.column, c.column + static_cast<int>(std::string(c.item).size()) - 1), c.item);
        EXPECT_TRUE(Highlighted(3, c.column - 1)) << c.item << " " << closingKey;
        EXPECT_EQ(ScreenLine(25, 1, 18), c.help ? kHint : kNoHint) << c.item << " " << closingKey;
      });
      // From the Files or Print menu, Left as often reaches Configuration, once more Quit.
      EXPECT_TRUE(run.RunAndExit(c.rights + 1)) << c.item << " " << closingKey;
    }
  }
}

// A choice typed soon after a command is for the bar that opens for the next
// cycle, not for the one opened after the command only to be closed again.
TEST(MainMenuDispatch, AChoiceTypedJustAfterACommandIsTaken) {
  MenuRun run;
  AppendDrawing(run.program.drawings, "C:\\", "PLAN.DWG", "WIDE.CFG");
  int shown = 0;
  auto editorShows = [&] {
    EXPECT_EQ(ScreenLine(2, 31, 48), "E D I T    L I S T");
    ++shown;
  };
  run.Step(kKeyRight);
  run.Step(kKeyDown);
  run.Step(kKeyEnter, editorShows);
  run.Step(kKeyEscape);  // the editor takes it
  run.Step(kKeyEnter, editorShows);
  run.Step(kKeyEscape);
  EXPECT_TRUE(run.RunAndExit(2));
  EXPECT_EQ(shown, 2);
}

}  // namespace
