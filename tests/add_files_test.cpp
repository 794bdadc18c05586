#include "drawings/add_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/mouse.h"
#include "tests/drives.h"
#include "tests/key_script.h"

namespace {

using Texts = std::vector<std::string>;

const std::string kBar = "\xB3";

// An entry of the list as the command appends it.
std::string Entry(const std::string& directory, std::string name, const std::string& configuration = "PLOT14") {
  name.resize(8, ' ');
  return directory + name + " " + kBar + " " + configuration;
}

// A pane row: the frame, a blank, the item cut or padded to width + 1, the frame.
std::string PaneRow(const std::string& item, int width) {
  std::string text = item.substr(0, static_cast<std::size_t>(width));
  text.resize(static_cast<std::size_t>(width) + 1, ' ');
  return "\xBA " + text + "\xBA";
}

class AddFilesTest : public ::testing::Test {
 protected:
  AddFilesTest() {
    AddFilesPaneState() = {};
    CurrentConfiguration().fileName() = "PLOT14.CFG";
    for (const char* path : {"DWG/A.DWG", "DWG/B.DWG", "DWG/OLD/C.DWG", "PLAN.DWG", "DWG/NOTES.TXT"})
      t.Write('C', path, "");
    t.Write('D', "WORK/X.DWG", "");
    program.driveList = {"C", "D"};
    program.drawingDirectories = {"C:\\", "C:\\DWG", "C:\\DWG\\OLD", "D:\\WORK"};
  }

  // Keys as ScriptKeys writes them.
  void Run(const std::string& keys, std::vector<std::function<void()>> checks = {}) {
    const std::size_t used = ScriptKeys(t.machine.console, keys, checks);
    AddFilesToList(program.colours, program);
    EXPECT_EQ(used, checks.size());
  }

  Texts Entries() const { return program.drawings.entries; }

  TestDrives t;
  ProgramState program;
};

TEST_F(AddFilesTest, ThePanesStandAtTheirColumnsInTheirColours) {
  Run("@>@!", {[] {
                 EXPECT_EQ(ScreenLine(2, 24, 56), "A D D   F I L E S   T O   L I S T");
                 EXPECT_EQ(AttributeAt(2, 24), 30);
                 EXPECT_EQ(ScreenLine(4, 29, 50), "Configuration = PLOT14");
                 EXPECT_EQ(ScreenLine(6, 5, 10), "\xC9\xCD\xCD\xCD\xCD\xBB");
                 EXPECT_EQ(ScreenLine(7, 5, 10), PaneRow("C", 2));
                 EXPECT_EQ(ScreenLine(8, 5, 10), PaneRow("D", 2));
                 // The longest directory, DWG\OLD, makes the pane 7 wide at column 28.
                 EXPECT_EQ(ScreenLine(7, 28, 38), PaneRow("..", 7));
                 EXPECT_EQ(ScreenLine(9, 28, 38), PaneRow("DWG\\OLD", 7));
                 EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow(" PLAN.DWG    " + kBar + "   ", 16));
                 // The active drive pane in the normal bar, the others red or no bar.
                 EXPECT_EQ(AttributeAt(7, 6), 31);
                 EXPECT_EQ(AttributeAt(8, 7), 48);
                 EXPECT_EQ(AttributeAt(7, 29), 52);
                 EXPECT_EQ(AttributeAt(7, 56), 48);
                 EXPECT_EQ(AttributeAt(6, 55), 49);
               },
               [] {
                 EXPECT_EQ(AttributeAt(7, 6), 52);
                 EXPECT_EQ(AttributeAt(7, 29), 31);
               }});
  // At the end the colours are back and the screen is the menu's.
  EXPECT_EQ(program.colours.highlightColour, 31);
  EXPECT_EQ(program.colours.frameColour, 49);
  EXPECT_EQ(program.colours.textColour, 48);
  EXPECT_EQ(ScreenLine(7), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(7, 30), 31);
  EXPECT_EQ(ScreenLine(24, 1, 30), "  Use [Arrow] keys to navigate");
  EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(AddFilesTest, MonochromeShowsOnlyTheActiveBar) {
  program.colourDisplay = false;
  program.colours = MonochromeColours(6);
  Run(">>@!", {[] {
        EXPECT_EQ(AttributeAt(7, 6), 112);   // the drive pane
        EXPECT_EQ(AttributeAt(7, 29), 112);  // the directory pane
        EXPECT_EQ(AttributeAt(7, 56), 15);   // the file pane, active
        EXPECT_EQ(AttributeAt(6, 55), 112);
      }});
  EXPECT_EQ(program.colours.highlightColour, 15);
  EXPECT_EQ(program.colours.frameColour, 112);
}

TEST_F(AddFilesTest, RightAndLeftWrapAroundThePanes) {
  // Right from the file pane comes to the drive pane, Left from the drive pane
  // to the file pane.
  Run(">>>@<@!", {[] {
                    EXPECT_EQ(AddFilesPaneState().activePane, 1);
                    EXPECT_EQ(AttributeAt(7, 6), 31);
                  },
                  [] {
                    EXPECT_EQ(AddFilesPaneState().activePane, 3);
                    EXPECT_EQ(AttributeAt(7, 56), 31);
                  }});
}

TEST_F(AddFilesTest, MarkedFilesAreAppendedInGroupsInListOrder) {
  struct Case {
    const char* name;
    const char* keys;
    Texts entries;
  };
  const Case cases[] = {
      {"two groups from two directories", ">v>v#^#<v>#!",
       {Entry("C:\\DWG\\", "A"), Entry("C:\\DWG\\", "B"), Entry("C:\\DWG\\OLD\\", "C")}},
      {"the same file twice", ">v>#<>#!", {Entry("C:\\DWG\\", "A"), Entry("C:\\DWG\\", "A")}},
      {"a drawing in the root", ">>#!", {Entry("C:\\", "PLAN")}},
      {"Enter twice unmarks", ">v>##v#>!", {Entry("C:\\DWG\\", "B")}},
      {"another drive", "v>>#!", {Entry("D:\\WORK\\", "X")}},
      {"Escape in a menu pane adds nothing", ">v!", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddFilesPaneState() = {};
    program.drawings.entries.clear();
    Run(c.keys);
    EXPECT_EQ(Entries(), c.entries);
  }
}

TEST_F(AddFilesTest, ADoubleClickInTheFilePaneMarksTheDrawingUnderIt) {
  int present = 0;
  InitMouse(present);
  auto& console = t.machine.console;
  for (int click = 0; click < 2; ++click) console.After(15).Mouse(8, 60, 1).After(10).Mouse(8, 60, 0);
  console.After(15).KeyCode(kKeyEscape);
  AddFilesPaneState() = {3, 0, 2, 0};  // the file pane of C:\DWG
  AddFilesToList(program.colours, program);
  EXPECT_EQ(Entries(), (Texts{Entry("C:\\DWG\\", "B")}));
}

TEST_F(AddFilesTest, APaneRedrawnForAnotherDriveOrDirectoryLeavesNothingOfTheOld) {
  // The highlight can move without a key (the mouse) or in a draw's look at
  // the keyboard (keys typed at once); a pane then drawn for the new item must
  // not stand over what is left of the larger old one.
  int present = 0;
  InitMouse(present);
  using Console = platform::HeadlessConsole;
  struct Case {
    const char* name;
    AddFilesPanes start;
    std::function<void(Console&)> input;
    int row, left, right;  // blank once the new pane is drawn
  };
  auto click = [](int row, int column) {
    return [=](Console& c) { c.After(15).Mouse(row, column, 1).After(10).Mouse(row, column, 0); };
  };
  const Case cases[] = {
      // C's directory pane (.., DWG, DWG\OLD) reaches row 10, D's (WORK) row 8.
      {"a drive clicked, then Right", {1, 0, 0, 0},
       [&](Console& c) {
         click(8, 7)(c);
         c.After(15).KeyCode(kKeyRight);
       },
       10, 28, 40},
      // C:\DWG's file pane (A, B) reaches row 9, that of C:\ (PLAN) row 8.
      {"a directory clicked, then Right", {2, 0, 2, 0},
       [&](Console& c) {
         click(7, 30)(c);
         c.After(15).KeyCode(kKeyRight);
       },
       9, 55, 76},
      {"Right and Down typed at once in the file pane", {3, 0, 0, 0},
       [](Console& c) { c.After(15).KeyCode(kKeyRight).KeyCode(kKeyDown); }, 10, 28, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddFilesPaneState() = c.start;
    auto& console = t.machine.console;
    c.input(console);
    console.After(15).Then([&] {
      EXPECT_EQ(ScreenLine(c.row, c.left, c.right), std::string(c.right - c.left + 1, ' '));
    });
    console.After(5).KeyCode(kKeyEscape);
    AddFilesToList(program.colours, program);
    EXPECT_TRUE(console.ScriptDone());
  }
}

TEST_F(AddFilesTest, TheTotalOnRowTwentyFiveCountsTheList) {
  program.drawings.entries = {Entry("C:\\", "KEEP")};
  Run("@>v>#<@!", {[] { EXPECT_EQ(ScreenLine(25, 26, 48), "Total Files in List = 1"); },
                   [] {
                     EXPECT_EQ(ScreenLine(25, 26, 53), "Total Files in List = 2     ");
                     EXPECT_EQ(AttributeAt(25, 26), 116);
                   }});
  EXPECT_EQ(Entries(), (Texts{Entry("C:\\", "KEEP"), Entry("C:\\DWG\\", "A")}));
}

TEST_F(AddFilesTest, TheDirectoryPaneFollowsTheDriveAndTheFilePaneTheDirectory) {
  Run(">v@<v@!", {[] {
                    EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow(" A.DWG       " + kBar + "   ", 16));
                    EXPECT_EQ(ScreenLine(8, 55, 74), PaneRow(" B.DWG       " + kBar + "   ", 16));
                  },
                  [] {
                    // Drive D: its one directory in a pane 4 wide at column 29,
                    // what stood of the wider pane of C: cleared.
                    EXPECT_EQ(ScreenLine(7, 29, 36), PaneRow("WORK", 4));
                    EXPECT_EQ(ScreenLine(10, 28, 40), std::string(13, ' '));
                    EXPECT_EQ(AttributeAt(10, 28), 25);
                    EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow(" X.DWG       " + kBar + "   ", 16));
                    EXPECT_EQ(ScreenLine(9, 55, 74), std::string(20, ' '));
                  }});
}

TEST_F(AddFilesTest, PanesAndHighlightsAreKeptFromOneCallToTheNext) {
  Run(">v!");
  Run("@v!", {[] {
        EXPECT_EQ(AttributeAt(8, 29), 31);  // DWG, in the active directory pane
        EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow(" A.DWG       " + kBar + "   ", 16));
      }});
  EXPECT_EQ(AddFilesPaneState().activePane, 2);
  EXPECT_EQ(AddFilesPaneState().directoryChoice, 3);
  Run("<v!");
  Run("@!", {[] { EXPECT_EQ(AttributeAt(8, 6), 31); }});  // D, in the drive pane
}

TEST_F(AddFilesTest, LongDirectoryItemsAreCutAndStillListTheirFiles) {
  const std::string wide = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCD";  // 31 characters
  // A directory so deep that its file specification passes 64 characters.
  const std::string deep = "LONG0001/LONG0002/LONG0003/LONG0004/LONG0005/LONG0006/LONG0007";
  t.Write('C', wide + "/W.DWG", "");
  t.Write('C', deep + "/DEEP.DWG", "");
  auto dos = [](std::string path) {
    for (auto& c : path) c = c == '/' ? '\\' : c;
    return path;
  };
  program.drawingDirectories = {"C:\\" + dos(wide), "C:\\" + dos(deep)};
  ChangeDirectory("C:\\TAMLIN");
  Run("@>>#!", {[&] {
        EXPECT_EQ(ScreenLine(7, 16, 49), PaneRow(dos(wide), 30));
        EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow(" W.DWG       " + kBar + "   ", 16));
      }});
  Run("<v>#!");
  EXPECT_EQ(Entries(), (Texts{Entry("C:\\" + dos(wide) + "\\", "W"), Entry("C:\\" + dos(deep) + "\\", "DEEP")}));
  EXPECT_EQ(CurrentDirectory("C"), "\\TAMLIN");
}

// Plain DOS names have no long names; but two directories that the pane's
// cut to 30 characters shows alike are told apart on row 22, where the
// highlighted one shows whole. Others leave the row as it was.
TEST_F(AddFilesTest, RowTwentyTwoTellsApartDirectoriesTheCutShowsAlike) {
  const std::string one = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEF1";  // 34 characters
  const std::string two = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEF2";
  for (const std::string& directory : {one, two}) {
    std::string host = directory;
    for (auto& c : host) c = c == '\\' ? '/' : c;
    t.Write('C', host + "/A.DWG", "");
  }
  program.drawingDirectories = {"C:\\", "C:\\" + one, "C:\\" + two, "C:\\DWG", "C:\\DWG\\OLD"};
  const auto row22 = [](const std::string& text) {
    return [text] {
      EXPECT_EQ(ScreenLine(22), std::string(23, ' ') + text + std::string(23, ' '));
      EXPECT_EQ(AttributeAt(22, 24), 31);
    };
  };
  Run(">@v@v@v@!", {[&] {
                      EXPECT_EQ(ScreenLine(7, 16, 49), PaneRow("..", 30));
                      EXPECT_EQ(ScreenLine(8, 16, 49), PaneRow(one, 30));
                      EXPECT_EQ(ScreenLine(9, 16, 49), PaneRow(two, 30));
                      EXPECT_EQ(ScreenLine(22), std::string(80, ' '));
                    },
                    row22(one), row22(two), [] { EXPECT_EQ(ScreenLine(22), std::string(80, ' ')); }});
}

TEST_F(AddFilesTest, ADirectoryWithoutDrawingsShowsOneEmptyRow) {
  program.drawingDirectories = {"C:\\DWG", "C:\\GONE"};
  Run(">v>@#<^>#!", {[] {
        EXPECT_EQ(ScreenLine(7, 55, 74), PaneRow("", 16));
        EXPECT_EQ(ScreenLine(8, 55, 74).substr(0, 1), "\xC8");
      }});
  EXPECT_EQ(Entries(), (Texts{Entry("C:\\DWG\\", "A")}));
}

TEST_F(AddFilesTest, MessagesEndTheCommandAndLeaveTheKey) {
  struct Case {
    const char* text;
    bool noDirectories;
    const char* configuration;
  };
  const Case cases[] = {
      {" NO *.dwg FILES were found", true, "PLOT14.CFG"},
      {"A CONFIGURATION  must first be SELECTED", false, "None.cfg"},
      {" NO *.dwg FILES were found", true, "None.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    program.drawingDirectories = c.noDirectories ? Texts{} : Texts{"C:\\DWG"};
    CurrentConfiguration().fileName() = c.configuration;
    program.drawings.entries = {Entry("C:\\", "KEEP")};
    const std::string text = c.text;
    const int left = 40 - (static_cast<int>(text.size()) + 4) / 2;
    Run("@x", {[&] {
          // The box drops a leading blank; its width is the text's length.
          const std::string shown = text[0] == ' ' ? text.substr(1) + " " : text;
          EXPECT_EQ(ScreenLine(11, left + 2, left + 1 + static_cast<int>(text.size())), shown);
          EXPECT_EQ(ScreenLine(24, 1, 24), " Press [Esc] to continue");
          EXPECT_EQ(ScreenLine(25), std::string(80, ' '));
        }});
    EXPECT_EQ(InKeyNoWait(), "x");
    EXPECT_EQ(Entries(), (Texts{Entry("C:\\", "KEEP")}));
    EXPECT_EQ(ScreenLine(11), std::string(80, ' '));
    EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
  }
}

}  // namespace
