/*
 * Scripted keys on a headless console drive the setting menus and the dialog for the window
 * coordinates, and the stored configuration and screen cells are compared with expected values.
 * The fixture paints the screen with dots and loads a configuration before a test starts. A test
 * queues its keys and snapshot callbacks first and calls the command through Run() afterwards,
 * since the command consumes the script while it runs. Configuration and screen outlast a table
 * row, so a loop sets up again what its next row depends on.
 */
#include "config/setting_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "services/keyboard.h"
#include "tests/headless.h"
#include "ui/colour_set.h"

namespace {

using Command = void (*)(int&, int&, ColourSet&);

constexpr int kRow = 5;
constexpr int kColumn = 30;
constexpr int kAltC = -46;
const std::string kHelpLine2 = "  Use [Arrow] keys to navigate  -  [Enter] to select";
const std::string kHelpLine3 = "  Use [Arrow] keys to highlight an Item  -  [Esc] to return";

// One cell of a screen taken with WholeScreen().
char CharAt(const std::vector<ScreenCell>& screen, int row, int column) {
  // Rows and columns count from 1 and the cells lie row by row from index 0: row 5, column 30 is 4
  // * 80 + 29 = 349. The low byte is the character; the bits above it are the attribute, which
  // AttributeIn() shifts down.
  return static_cast<char>(screen[(row - 1) * kScreenColumns + column - 1] & 0xFF);
}
int AttributeIn(const std::vector<ScreenCell>& screen, int row, int column) {
  return screen[(row - 1) * kScreenColumns + column - 1] >> 8;
}
std::string RowText(const std::vector<ScreenCell>& screen, int row, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += CharAt(screen, row, column);
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A configuration unlike the defaults in every setting, as a selected file
// gives it.
PlotConfiguration Loaded() {
  PlotConfiguration c;
  // The entries are positional; inserting or dropping one shifts the settings after it. Both
  // window edges already have three decimals, so the dialog leaves them as 1.250 and 10.625.
  c.values = {"NAME", "7.99", " ", "360.00", "360.00", "-d6 ", "1.250", "10.625", "25.4", "E", ""};
  c.texts = {"LOADED.CFG", "", "8.5 in. wide", "360 * 360", "Extents - Fit to paper Width", "Metric  "};
  return c;
}

class SettingCommandsTest : public ::testing::Test {
 protected:
  SettingCommandsTest() {
    machine.console.SetIdleLimit(5000);
    // A screen of marks, so what the commands draw and put back shows.
    for (int row = 1; row <= kScreenRows; ++row) PrintAt(std::string(kScreenColumns, '.'), row, 1, 7);
    CurrentConfiguration() = Loaded();
  }

  void Keys(const std::vector<int>& codes) {
    for (int code : codes) machine.console.After(10).KeyCode(code);
  }
  void Run(Command command) {
    int row = kRow;
    int column = kColumn;
    command(row, column, colours);
    EXPECT_EQ(row, kRow);
    EXPECT_EQ(column, kColumn);
    // A command that returned early would leave keys in the script, and the next row of a table
    // would start by reading them.
    EXPECT_TRUE(machine.console.ScriptDone());
  }

  HeadlessMachine machine;
  ColourSet colours = ColourColours(7);
};

// The expected value is a copy of the loaded configuration with the case's change applied, and
// whole objects are compared, so a command that touches a setting outside its own group fails too.
TEST_F(SettingCommandsTest, TheHighlightedItemsValuesAreStoredAndNothingIsSelected) {
  struct Case {
    const char* name;
    Command command;
    std::vector<int> keys;
    std::function<void(PlotConfiguration&)> change;
  };
  const auto wide = [](PlotConfiguration& c) {
    c.plotWidth() = "13.59";
    c.widthSwitch() = "-w ";
    c.windowRight() = "21.626";
    c.paperWidthText() = "14  in. wide";
  };
  // The same values as in Loaded(), so in these cases nothing but the file name may differ
  // afterwards.
  const auto narrow = [](PlotConfiguration& c) {
    c.plotWidth() = "7.99";
    c.widthSwitch() = " ";
    c.windowRight() = "10.625";
    c.paperWidthText() = "8.5 in. wide";
  };
  const auto density = [](const char* h, const char* v, const char* sw, const char* text) {
    // Captured by value because the returned function outlives the parameters; the pointers stay
    // valid, as they point to string literals.
    return [=](PlotConfiguration& c) {
      c.horizontalDensity() = h;
      c.verticalDensity() = v;
      c.densitySwitch() = sw;
      c.densityText() = text;
    };
  };
  // Picking Window opens the dialog, hence two Esc in that case: the first takes item 1 of the
  // menu, the second ends the dialog.
  const auto window = [](PlotConfiguration& c) {
    c.drawingArea() = "W";
    c.drawingAreaText() = "Window - 1.250 / 10.625";
  };
  const auto imperial = [](PlotConfiguration& c) {
    c.unitFactor() = "1";
    c.unitsText() = "Imperial";
  };
  // Esc stores the highlighted item just as Enter does. Paper and density open on item 2, drawing
  // area and units on item 1, and the highlight wraps: Down from paper item 2 reaches 8.5 inch, Up
  // from drawing area item 1 reaches Limits. For density, End then Up goes to item 6 and back to
  // 5, 360 * 180. The first density item is longer in the menu; its first nine characters are
  // stored.
  const Case cases[] = {
      {"paper, enter on the first highlight", ChoosePaperWidth, {kKeyEnter}, wide},
      {"paper, esc at once", ChoosePaperWidth, {kKeyEscape}, wide},
      {"paper, 8.5 inch", ChoosePaperWidth, {kKeyUp, kKeyEnter}, narrow},
      {"paper, esc takes the highlight", ChoosePaperWidth, {kKeyDown, kKeyEscape}, narrow},
      {"density, esc at once", ChooseDensity, {kKeyEscape}, density("90.00", "180.00", "-d2 ", "90  * 180")},
      {"density, first item cut to nine", ChooseDensity, {kKeyUp, kKeyEnter},
       density("60.00", "180.00", "-d1 ", "60  * 180")},
      {"density, 120", ChooseDensity, {kKeyDown, kKeyEnter}, density("120.00", "180.00", "-d3 ", "120 * 180")},
      {"density, 180", ChooseDensity, {kKeyDown, kKeyDown, kKeyEscape},
       density("180.00", "180.00", "-d4 ", "180 * 180")},
      {"density, 360 * 180", ChooseDensity, {kKeyEnd, kKeyUp, kKeyEnter},
       density("360.00", "180.00", "-d5 ", "360 * 180")},
      {"density, 360 * 360", ChooseDensity, {kKeyEnd, kKeyEnter}, density("360.00", "360.00", "-d6 ", "360 * 360")},
      {"area, window then esc at once", ChooseDrawingArea, {kKeyEscape, kKeyEscape}, window},
      {"area, extents", ChooseDrawingArea, {kKeyDown, kKeyEnter},
       [](PlotConfiguration& c) {
         c.drawingArea() = "E";
         c.drawingAreaText() = "Extents - Fit to paper Width";
       }},
      {"area, limits by wrapping up", ChooseDrawingArea, {kKeyUp, kKeyEscape},
       [](PlotConfiguration& c) {
         c.drawingArea() = "L";
         c.drawingAreaText() = "Limits  - Fit to paper Width";
       }},
      {"units, esc at once", ChooseUnits, {kKeyEscape}, imperial},
      {"units, metric", ChooseUnits, {kKeyDown, kKeyEnter},
       [](PlotConfiguration& c) {
         c.unitFactor() = "25.4";
         c.unitsText() = "Metric  ";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentConfiguration() = Loaded();
    PlotConfiguration expected = Loaded();
    c.change(expected);
    expected.fileName() = "None Selected";
    Keys(c.keys);
    Run(c.command);
    EXPECT_EQ(CurrentConfiguration(), expected);
  }
}

// Choosing a paper width updates windowRight() without rewriting the drawing area's text: the
// setting becomes 21.626 while the panel goes on showing 21.625.
TEST_F(SettingCommandsTest, FourteenInchPaperOnTheDefaultsLeavesThePanelsWindow) {
  SetDefaultConfiguration();
  Keys({kKeyEnter});
  Run(ChoosePaperWidth);
  EXPECT_EQ(CurrentConfiguration().windowRight(), "21.626");
  EXPECT_EQ(CurrentConfiguration().windowLeft(), "0.375");
  ShowStatusPanel();
  EXPECT_EQ(ScreenLine(21, 15, 64), Padded("Drawing Area       : Window - 0.375 / 21.625", 50));
}

TEST_F(SettingCommandsTest, EachMenuOpensAtTheCursorWithItsItemsAndRestoresTheScreen) {
  struct Case {
    const char* name;
    Command command;
    std::vector<std::string> items;
    int width;
    int first;
    bool drawingArea;
  };
  const Case cases[] = {
      {"paper", ChoosePaperWidth, {"8.5 in. wide", "14  in. wide"}, 12, 2, false},
      {"density",
       ChooseDensity,
       {"60  * 180 (horizontal * vertical)", "90  * 180", "120 * 180", "180 * 180", "360 * 180", "360 * 360"},
       33,
       2,
       false},
      {"area",
       ChooseDrawingArea,
       {"Window  @  Y=0  -  Scale   1:1       ", "Extents         -  Fit to Paper Width",
        "Limits          -  Fit to Paper Width"},
       37,
       1,
       true},
      {"units", ChooseUnits, {"Imperial", "Metric  "}, 8, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row left its key line and panel behind, so the marks are painted again before
    // the reference is taken.
    for (int row = 1; row <= kScreenRows; ++row) PrintAt(std::string(kScreenColumns, '.'), row, 1, 7);
    const std::vector<ScreenCell> before = WholeScreen();
    std::vector<ScreenCell> open;
    // Queued ahead of the keys, so it runs while the command waits with its menu open and nothing
    // has been chosen yet.
    machine.console.Then([&] { open = WholeScreen(); });
    // Item 2 of the drawing area, so that no dialog follows.
    Keys(c.drawingArea ? std::vector<int>{kKeyDown, kKeyEnter} : std::vector<int>{kKeyEnter});
    Run(c.command);
    // Stops here if the snapshot never ran; indexing an empty vector below would be undefined.
    ASSERT_FALSE(open.empty());

    const int n = static_cast<int>(c.items.size());
    // From the left: frame, blank, text, blank, frame. For paper, width 12, the text fills columns
    // 32 to 43 and the right frame stands at 30 + 12 + 3 = 45.
    const int right = kColumn + c.width + 3;
    EXPECT_EQ(RowText(open, kRow, kColumn, kColumn), "\xC9");
    EXPECT_EQ(RowText(open, kRow, right, right), "\xBB");
    EXPECT_EQ(RowText(open, kRow + n + 1, kColumn, kColumn), "\xC8");
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(RowText(open, kRow + i, kColumn + 2, kColumn + 1 + c.width), Padded(c.items[i - 1], c.width));
      EXPECT_EQ(AttributeIn(open, kRow + i, kColumn + 2), i == c.first ? 31 : 48) << i;
    }
    // While the menu is open: the key line blanked, nothing selected on the
    // panel, and the help line of the drawing area.
    EXPECT_EQ(RowText(open, 25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(AttributeIn(open, 25, 1), 116);
    // The snapshot is from before the first key, so the panel drops the file name when the menu
    // opens, not when an item is taken.
    EXPECT_EQ(RowText(open, 17, 15, 64), Padded("Configuration File : None Selected", 50));
    EXPECT_EQ(RowText(open, 24, 1, 80), c.drawingArea ? Padded(kHelpLine3, 80) : std::string(80, '.'));

    // Afterwards: the screen under the menu as it was, the key line back, and
    // the drawing area's help line still up after a choice without dialog.
    const std::vector<ScreenCell> after = WholeScreen();
    // The tallest box, density with six items, spans rows 5 to 12, so these rows cover every menu
    // and stop short of the panel, which does change.
    for (int row = 1; row <= 15; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(after[(row - 1) * 80 + column - 1], before[(row - 1) * 80 + column - 1]) << row << "," << column;
      }
    }
    EXPECT_EQ(ScreenLine(25, 1, 69), Padded(" [F1] = Help/Info.", 69));
    EXPECT_EQ(ScreenLine(25, 70, 80), std::string(11, ' '));
    EXPECT_EQ(ScreenLine(24), c.drawingArea ? Padded(kHelpLine3, 80) : std::string(80, '.'));
  }
}

TEST_F(SettingCommandsTest, TheWindowDialogReadsEditsAndReformatsBothValues) {
  struct Case {
    const char* name;
    const char* left;
    const char* right;
    std::vector<int> keys;
    const char* newLeft;
    const char* newRight;
  };
  // Digits are read without regard to the point and count as thousandths: 1.5 gives 15 and so
  // 0.015, while 0.375 gives 375 and stays. Typing overwrites from the field's left end: 5 on
  // 21.625 makes 51.625, and 1 then 2 before .375 makes 12.375. Enter, Tab and the arrows move
  // between the two fields, and Esc ends the dialog and stores. A left edge above the right one,
  // 30.375 and 11.625, is stored as it is.
  const Case cases[] = {
      {"esc at once reformats", "0.375", "21.625", {kKeyEscape}, "0.375", "21.625"},
      {"a loaded 21.626 stays", "0.375", "21.626", {kKeyEscape}, "0.375", "21.626"},
      {"1.5 is read as thousandths", "1.5", "21.625", {kKeyEscape}, "0.015", "21.625"},
      {"a text without a point too", "0.375", "10", {kKeyEscape}, "0.375", "0.010"},
      {"left typed from the right", "0.375", "21.625", {'1', '2', kKeyEnter, kKeyEscape}, "12.375", "21.625"},
      {"enter goes to the right field", "0.375", "21.625", {kKeyEnter, '1', '0', kKeyEscape}, "0.375", "10.625"},
      {"up from the left goes to the right", "0.375", "21.625", {kKeyUp, '5', kKeyEscape}, "0.375", "51.625"},
      {"from the right field back to the left", "0.375", "21.625", {kKeyEnter, kKeyDown, '3', kKeyEscape}, "3.375",
       "21.625"},
      {"tab and shift tab", "0.375", "21.625", {kKeyTab, kKeyShiftTab, '7', kKeyEscape}, "7.375", "21.625"},
      {"no check between the two", "0.375", "21.625", {'3', '0', kKeyEnter, '1', kKeyEscape}, "30.375", "11.625"},
      {"alt c clears to zero", "0.375", "21.625", {kAltC, kKeyEscape}, "0.000", "21.625"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentConfiguration() = Loaded();
    CurrentConfiguration().windowLeft() = c.left;
    CurrentConfiguration().windowRight() = c.right;
    Keys(c.keys);
    Run(EditWindowCoordinates);
    const auto& configuration = CurrentConfiguration();
    EXPECT_EQ(configuration.windowLeft(), c.newLeft);
    EXPECT_EQ(configuration.windowRight(), c.newRight);
    // Built from the reformatted edges, and expected even in rows where nothing was typed and the
    // loaded text said Extents.
    EXPECT_EQ(configuration.drawingAreaText(), std::string("Window - ") + c.newLeft + " / " + c.newRight);
    EXPECT_EQ(configuration.fileName(), "None Selected");
  }
}

TEST_F(SettingCommandsTest, TheWindowDialogIsDrawnAsABoxAndClearedAtTheEnd) {
  CurrentConfiguration().windowLeft() = "0.375";
  CurrentConfiguration().windowRight() = "21.625";
  const int right = kColumn + 32;
  std::vector<ScreenCell> onLeft;
  std::vector<ScreenCell> onRight;
  machine.console.Then([&] { onLeft = WholeScreen(); });
  machine.console.After(10).KeyCode(kKeyEnter);
  machine.console.Then([&] { onRight = WholeScreen(); });
  machine.console.After(10).KeyCode(kKeyEscape);
  Run(EditWindowCoordinates);
  ASSERT_FALSE(onLeft.empty());
  ASSERT_FALSE(onRight.empty());

  // Round brackets matter: braces would make a string of two characters. With its two corners the
  // rule spans 33 columns, 30 to 62.
  std::string rule(31, '\xCD');
  EXPECT_EQ(RowText(onLeft, kRow, kColumn, right), "\xC9" + rule + "\xBB");
  EXPECT_EQ(RowText(onLeft, kRow + 3, kColumn, right), "\xC8" + rule + "\xBC");
  EXPECT_EQ(RowText(onLeft, kRow + 1, kColumn + 2, kColumn + 21), "Left  X Co-ordinate:");
  EXPECT_EQ(RowText(onLeft, kRow + 2, kColumn + 2, kColumn + 21), "Right X Co-ordinate:");
  EXPECT_EQ(RowText(onLeft, kRow + 2, kColumn + 23, kColumn + 28), "21.625");
  // The left field is being edited: the number field's own form and colour.
  EXPECT_EQ(RowText(onLeft, kRow + 1, kColumn + 23, kColumn + 28), "  .375");
  for (int column = kColumn; column <= right; ++column) {
    EXPECT_EQ(AttributeIn(onLeft, kRow, column), 49) << column;
    EXPECT_EQ(AttributeIn(onLeft, kRow + 3, column), 49) << column;
  }
  // One text row sampled from left to right: frame 49, gap 51, label 48, gap 51, then 23 for the
  // field being edited, while the waiting right field has 48.
  EXPECT_EQ(AttributeIn(onLeft, kRow + 1, kColumn), 49);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 1, kColumn + 1), 51);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 1, kColumn + 2), 48);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 1, kColumn + 22), 51);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 1, kColumn + 23), 23);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 2, kColumn + 23), 48);
  EXPECT_EQ(AttributeIn(onLeft, kRow + 2, kColumn + 29), 51);
  EXPECT_EQ(RowText(onLeft, 24, 1, 80), Padded(kHelpLine3, 80));
  EXPECT_EQ(RowText(onLeft, 25, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(onLeft, 17, 15, 64), Padded("Configuration File : None Selected", 50));
  EXPECT_EQ(RowText(onLeft, kRow, right + 1, right + 1), ".");

  // The left field, once left, is painted back over columns +22 to +31.
  for (int column = kColumn + 22; column <= kColumn + 31; ++column) {
    EXPECT_EQ(AttributeIn(onRight, kRow + 1, column), 48) << column;
  }
  EXPECT_EQ(AttributeIn(onRight, kRow + 2, kColumn + 23), 23);

  // Unlike a menu, the dialog does not put back what it covered: its 33 columns end up blank.
  for (int row = kRow; row <= kRow + 3; ++row) {
    EXPECT_EQ(ScreenLine(row, kColumn, right), std::string(33, ' ')) << row;
    for (int column = kColumn; column <= right; ++column) EXPECT_EQ(AttributeAt(row, column), 17);
    EXPECT_EQ(ScreenLine(row, right + 1, right + 1), ".");
  }
  EXPECT_EQ(ScreenLine(24), Padded(kHelpLine2, 80));
  EXPECT_EQ(ScreenLine(25, 1, 69), Padded(" [F1] = Help/Info.", 69));
}

}  // namespace
