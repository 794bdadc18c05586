/*
 * Builds the main menu once per test and compares its three grids with literal copies. The first
 * test covers the item texts and the status numbers, which hold the position of an item's hot
 * letter above an eight-bit low part; the second covers the help texts. Both address a cell as
 * row, then menu, with row 0 holding the menu's title. Both also walk the 9 by 4 grid, so text in
 * an unexpected cell fails as well.
 */
#include "shell/menu_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

TEST(MenuTables, TextsAndHotLetters) {
  const MainMenuTables t = BuildMainMenu();
  // The sizes are asserted because the loops below index up to row 8 and menu 3; a failed ASSERT
  // leaves the test before such an access.
  ASSERT_EQ(t.texts.Rows(), 9);
  ASSERT_EQ(t.texts.Menus(), 4);
  struct Item {
    int row;
    int menu;
    const char* text;
    char hotLetter;
  };
  const Item items[] = {
      {0, 0, "Configuration", 'C'},   {1, 0, "Select Configuration", 'C'}, {2, 0, "-", '-'},
      {3, 0, "Paper Width", 'P'},     {4, 0, "Density", 'D'},              {5, 0, "Drawing Area", 'A'},
      {6, 0, "Unit of Measure", 'U'}, {7, 0, "-", '-'},                    {8, 0, "Save As User Configuration", 'S'},
      {0, 1, "Files", 'F'},           {1, 1, "Select Files", 'F'},         {2, 1, "Edit Selection", 'E'},
      {0, 2, "Print", 'P'},           {1, 2, "Batch Print Selected Files", 'B'},
      {0, 3, "Quit", 'Q'},            {1, 3, "Don't Quit", 'D'},           {2, 3, "Exit to Dos", 'E'},
  };
  // The 17 listed cells are remembered so that the closing loop can demand an empty text in the
  // other 19 of the 36. A new menu item therefore needs an entry in the table above.
  std::set<std::pair<int, int>> listed;
  for (const Item& item : items) {
    listed.insert({item.row, item.menu});
    const std::string& text = t.texts.At(item.row, item.menu);
    EXPECT_EQ(text, item.text);
    const int state = t.status.At(item.row, item.menu);
    EXPECT_EQ(state & 0xFF, 0) << text << ": every item can be chosen, no title is moved";
    // The high part indexes the text from zero; at() throws if it lies past the end, which also
    // fails the test.
    EXPECT_EQ(text.at(static_cast<std::size_t>(state >> 8)), item.hotLetter) << text;
  }
  // In "Select Configuration" the C stands at index 7, so the status is 7 * 256 = 1792. The A of
  // "Drawing Area" is at index 8, which gives 2048.
  EXPECT_EQ(t.status.At(1, 0), 1792);
  EXPECT_EQ(t.status.At(5, 0), 2048);
  EXPECT_EQ(t.status.At(1, 1), 1792);
  // Each menu ends at its first empty text.
  for (int menu = 0; menu < 4; ++menu) {
    for (int row = 0; row < 9; ++row) {
      if (!listed.count({row, menu})) {
        EXPECT_EQ(t.texts.At(row, menu), "") << row << "," << menu;
      }
    }
  }
}

TEST(MenuTables, HelpTextsOfThreeItems) {
  const MainMenuTables t = BuildMainMenu();
  EXPECT_EQ(t.help.At(1, 0),
            "SELECT an existing configuration file, or create another and SAVE for future use. A configuration "
            "file must be SELECTED before any files can be added to the print list.");
  EXPECT_EQ(t.help.At(5, 0),
            " Choose  WINDOW, EXTENTS or LIMITS. The WINDOW option offers 1:1 scale only. The width of the window "
            "is set by the paper width and the window is positioned at y=0. Only the x co-ordinate is currently "
            "selectable. Values of 0.375 and 21.625 will enable the window area and the date stamp to fit within "
            "two sheets of wide paper. If EXTENTS or LIMITS is chosen  the drawing will be fitted within the width "
            "of the chosen paper size. The length of the plotting area is currently limited to 10.275 for narrow "
            "paper and 21.275 for wide paper");
  EXPECT_EQ(t.help.At(1, 2),
            "The BATCH PRINT option will run a batch file containing all the selected *.dwg files. The batch file "
            "assumes that both AutoCad(TM) and the EP(c) driver are accessible via the path statement. This batch "
            "program contains lines of the form  'ACAD filename scriptname' . It is therefore essential that "
            "AutoCad is called directly with the program name 'ACAD' and not via a batch program or by a program "
            "with another name AutoCad is a registered trademark of Autodesk, Inc. The EP printer driver is "
            "copyright Autodesk, Inc.");
  // Help is optional: the remaining 33 cells, titles and separators among them, must give an empty
  // string.
  const std::set<std::pair<int, int>> withHelp = {{1, 0}, {5, 0}, {1, 2}};
  for (int menu = 0; menu < 4; ++menu) {
    for (int row = 0; row < 9; ++row) {
      if (!withHelp.count({row, menu})) {
        EXPECT_EQ(t.help.At(row, menu), "") << row << "," << menu;
      }
    }
  }
}

}  // namespace
