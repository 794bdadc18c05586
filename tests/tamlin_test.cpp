// Start-up and exit of Tamlin on the headless console and real drives in a
// temporary folder: the colour set, where the program works, and the drive,
// directories and colours it gives back.
#include "shell/tamlin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/disk.h"
#include "services/keyboard.h"
#include "tests/drives.h"
#include "tests/programs.h"

namespace {

TEST(Tamlin, ProgramLocationFromItsPath) {
  struct Case {
    const char* path;
    const char* currentDrive;
    const char* drive;
    const char* directory;
  };
  const Case cases[] = {
      {"C:\\TAMLIN\\TAMLIN.EXE", "A", "C", "\\TAMLIN"},
      {"D:\\CAD\\PLOT\\TAMLIN.EXE", "C", "D", "\\CAD\\PLOT"},
      {"C:\\TAMLIN.EXE", "A", "C", ""},         // a root directory
      {"\\UTIL\\TAMLIN.EXE", "E", "E", "\\UTIL"},  // no drive: the current one
      {"TAMLIN.EXE", "E", "E", ""},              // no directory at all
      {"", "B", "B", ""},                        // the system gave no path
  };
  for (const Case& c : cases) {
    const ProgramLocation location = LocateProgram(c.path, c.currentDrive);
    EXPECT_EQ(location.drive, c.drive) << c.path;
    EXPECT_EQ(location.directory, c.directory) << c.path;
  }
}

TEST(Tamlin, MonochromeSwitchInAnyCaseAndAnywhere) {
  struct Case {
    const char* commandLine;
    int colours;  // of the console: 16 a colour display, 1 a monochrome one
    bool colourDisplay;
  };
  const Case cases[] = {
      {"", 16, true},      {"", 1, true},  // both kinds the console reports are VGA displays
      {"/B", 16, false},   {"/b", 16, false}, {"X/BY", 16, false}, {"a b /bw", 1, false},
      {"/ B", 16, true},   {"B/", 16, true},  {"-b", 16, true},
  };
  for (const Case& c : cases) {
    TestDrives t;
    t.machine.console.SetColours(c.colours);
    ProgramState program;
    program.drawings.entries = {"left over"};
    RecordStartState(c.commandLine, program);
    EXPECT_EQ(program.colourDisplay, c.colourDisplay) << c.commandLine;
    const ColourSet expected = c.colourDisplay ? ColourColours(DisplayType()) : MonochromeColours(DisplayType());
    EXPECT_EQ(program.colours.displayType, DisplayType());
    EXPECT_EQ(program.colours.frameColour, expected.frameColour) << c.commandLine;
    EXPECT_EQ(program.colours.textColour, expected.textColour) << c.commandLine;
    EXPECT_EQ(program.colours.emphasisColour, expected.emphasisColour) << c.commandLine;
    EXPECT_EQ(program.colours.highlightColour, expected.highlightColour) << c.commandLine;
    EXPECT_EQ(program.drawings.Count(), 0);
  }
}

TEST(Tamlin, RecordsWhereTheUserAndTheProgramAre) {
  TestDrives t;
  t.MakeFolder('C', "WORK");
  ChangeDirectory("C:\\WORK");
  SetColour(14, 1);
  ProgramState program;
  RecordStartState("", program);
  EXPECT_EQ(program.start.startForeground, 14);
  EXPECT_EQ(program.start.startBackground, 1);
  EXPECT_EQ(program.start.startDrive, "C");
  EXPECT_EQ(program.start.programDrive, "C");
  EXPECT_EQ(program.start.programDirectory, "\\TAMLIN");
  EXPECT_EQ(program.start.programDriveStartDirectory, "\\WORK");
  EXPECT_EQ(program.versionDate, "12 April, 1991");
  EXPECT_EQ(program.programName, "Tamlin");
}

// A run from the title to "Exit to Dos": any key, then the Quit menu (Left
// from the first menu) and its last item. check runs while the menu waits.
int RunToExit(TestDrives& t, const std::function<void()>& check) {
  bool checked = false;
  t.machine.console.After(100).Key(' ').After(2000).Then([&] {
    check();
    checked = true;
  });
  t.machine.console.KeyCode(kKeyLeft).After(100).KeyCode(kKeyEnd).After(100).KeyCode(kKeyEnter);
  ProgramState program;
  const int status = Tamlin("", program);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(t.machine.console.ScriptDone());
  return status;
}

TEST(Tamlin, ProgramInARootDirectoryLeavesThatDrivesDirectory) {
  TestDrives t;
  t.MakeFolder('C', "DWG");
  t.drives.SetProgramDirectory("C:\\");
  ChangeDirectory("C:\\DWG");
  const int status = RunToExit(t, [&] {
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(CurrentDirectory("C"), "\\DWG");
  });
  EXPECT_EQ(status, 0);
  // The user script is made in the current directory, which stayed C:\DWG.
  EXPECT_TRUE(t.Exists('C', "DWG/TaUser.scr"));
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory("C"), "\\DWG");
}

TEST(Tamlin, StartedFromAnotherDriveWorksInTheProgramsDirectoryAndGoesBack) {
  TestDrives t;
  t.MakeFolder('C', "DWG");
  t.MakeFolder('D', "WORK");
  ChangeDirectory("C:\\DWG");
  ChangeDirectory("D:\\WORK");
  ChangeDrive("D");
  SetColour(14, 1);
  ClearScreen();
  const int status = RunToExit(t, [&] {
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(CurrentDirectory("C"), "\\TAMLIN");
    EXPECT_EQ(CurrentDirectory("D"), "\\WORK");
    EXPECT_EQ(t.Read('C', "TAMLIN/TaUser.scr"), "0\r\n");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(CurrentDirectory("C"), "\\DWG");
  EXPECT_EQ(CurrentDirectory("D"), "\\WORK");
  // The screen is cleared in the colours found at start, the cursor shown.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(ReadScreenCell(row, column), 0x1E20) << row << "," << column;
  EXPECT_EQ(PrintForeground(), 14);
  EXPECT_EQ(PrintBackground(), 1);
  EXPECT_TRUE(CursorVisible());
}

TEST(Tamlin, AnExistingUserScriptStaysAsItIs) {
  TestDrives t;
  t.Write('C', "TAMLIN/TAUSER.SCR", "mine\r\n");
  EXPECT_EQ(RunToExit(t, [] {}), 0);
  EXPECT_EQ(t.Read('C', "TAMLIN/TAUSER.SCR"), "mine\r\n");
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaUser.scr"));
}

TEST(Tamlin, AProgramDirectoryThatCannotTakeTheUserScriptIsReported) {
  TestDrives t;
  t.MakeFolder('C', "TAMLIN/TaUser.scr");  // a directory where the file should go
  t.MakeFolder('C', "DWG");
  ChangeDirectory("C:\\DWG");
  bool shown = false;
  t.machine.console.After(100).Key(' ').After(2000).Then([&] {
    const std::string box = ScreenLine(11) + ScreenLine(12) + ScreenLine(13);
    EXPECT_NE(box.find("The user script TaUser.scr cannot be"), std::string::npos) << box;
    EXPECT_NE(box.find("C:\\TAMLIN"), std::string::npos) << box;
    EXPECT_EQ(ScreenLine(24).substr(0, 24), " Press [Esc] to continue");
    shown = true;
  });
  t.machine.console.Key(kKeyEscape);
  ProgramState program;
  EXPECT_EQ(Tamlin("", program), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(CurrentDirectory("C"), "\\DWG");
  EXPECT_TRUE(CursorVisible());
}

// The real program without a terminal: it says so and ends before it has
// made its program directory.
TEST(Tamlin, WithoutATerminalItEndsBeforeMakingItsDirectory) {
  TestDrives t;
  const auto result = RunBinary("tamlin", {}, t.Root(),
                                {"TAMLIN_DRIVE_C=" + t.Host('C').string(), "TAMLIN_PROGRAM_DIR=C:\\NEWDIR",
                                 "TAMLIN_LPT1=" + (t.Root() / "LPT1.PRN").string()},
                                t.Root() / "scratch");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "tamlin: standard input is not a terminal\n");
  EXPECT_FALSE(std::filesystem::exists(t.Host('C', "NEWDIR")));
}

}  // namespace
