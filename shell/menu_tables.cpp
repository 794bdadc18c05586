/*
 * Fills the tables of the main menu bar cell by cell and returns them by value, so nothing is kept
 * here between calls. The three tables share one scheme: the column is the menu, row 0 its title
 * and the rows below its items. A cell that is not set here stays as the table's constructor made
 * it. An item that moves to another row must therefore take its hot letter and its help text
 * along.
 */
#include "shell/menu_tables.h"

#include "batch/scripts.h"

namespace {

constexpr int kMenuRows = 9;  // the title and up to eight items
constexpr int kMenus = 4;
// The hot letter's position (from 0) in the high byte of an item's state.
constexpr std::int16_t HotLetterAt(int position) { return static_cast<std::int16_t>(position << 8); }

}  // namespace

MainMenuTables BuildMainMenu() {
  MainMenuTables t{MenuTexts(kMenuRows, kMenus), MenuStatus(kMenuRows, kMenus),
                   MenuTable<std::string>(kMenuRows, kMenus)};
  // The loop below reads kMenuRows entries, so this list must hold nine: the title, six named
  // items and two "-" rows.
  const char* const configuration[] = {"Configuration", "Select Configuration", "-", "Paper Width", "Density",
                                       "Drawing Area", "Unit of Measure", "-", "Save As User Configuration"};
  for (int row = 0; row < kMenuRows; ++row) t.texts.At(row, kConfigurationMenu) = configuration[row];
  t.texts.At(0, kFilesMenu) = "Files";
  t.texts.At(1, kFilesMenu) = "Select Files";
  t.texts.At(2, kFilesMenu) = "Edit Selection";
  t.texts.At(0, kPrintMenu) = "Print";
  t.texts.At(1, kPrintMenu) = "Batch Print Selected Files";
  t.texts.At(0, kQuitMenu) = "Quit";
  t.texts.At(1, kQuitMenu) = "Don't Quit";
  t.texts.At(2, kQuitMenu) = "Exit to Dos";

  // Positions run through the whole text, spaces included: "Select " takes 0 to 6, so the C is at
  // 7 and the stored state is 7 << 8 = 1792. Rewording an item means counting again.
  t.status.At(1, kConfigurationMenu) = HotLetterAt(7);  // C of Configuration
  t.status.At(5, kConfigurationMenu) = HotLetterAt(8);  // A of Area
  t.status.At(1, kFilesMenu) = HotLetterAt(7);          // F of Files

  t.help.At(1, kConfigurationMenu) =
      std::string("SELECT an existing configuration file, or create another and SAVE for future use. ") +
      "A configuration file must be SELECTED before any files can be added to the print list.";
  // The two plot lengths are joined in from constants, so the help follows when either changes.
  // The first piece must be a std::string, because + cannot join two literals.
  t.help.At(5, kConfigurationMenu) =
      std::string(" Choose  WINDOW, EXTENTS or LIMITS. The WINDOW option offers 1:1") +
      " scale only. The width of the window is set by the paper" +
      " width and the window is positioned at y=0. Only the x co-ordinate" +
      " is currently selectable. Values of 0.375 and 21.625" +
      " will enable the window area and the date stamp to fit within two sheets of wide paper." +
      " If EXTENTS or LIMITS is chosen  the drawing will be fitted within the width of the" +
      " chosen paper size. The length of the plotting area is currently limited to " +
      std::string(kNarrowPlotLength) + " for" + " narrow paper and " + std::string(kWidePlotLength) +
      " for wide paper";
  t.help.At(1, kPrintMenu) =
      std::string("The BATCH PRINT option will run a batch file containing all the") +
      " selected *.dwg files. The batch file assumes that" +
      " both AutoCad(TM) and the EP(c) driver are accessible via the path statement." +
      " This batch program contains lines of the form  'ACAD filename scriptname' . It is therefore" +
      " essential that AutoCad is called directly with the program name 'ACAD' and not" +
      " via a batch program or by a program with another name" +
      " AutoCad is a registered trademark of Autodesk, Inc." + " The EP printer driver is copyright Autodesk, Inc.";
  return t;
}
