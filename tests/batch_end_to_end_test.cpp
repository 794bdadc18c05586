// The whole road of a batch: the batch print writes the batch file and its
// scripts and hands off; the command interpreter runs it with the stand-ins for
// AutoCAD and EP and with Tamsel, all as real programs.
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>

#include "batch/batch_print.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "platform/command_interpreter.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "tests/drives.h"
#include "ui/msgbox.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

void SetTime(const fs::path& path, int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

void SaveConfiguration(const char* name, const char* plotWidth, const char* widthSwitch, const char* densitySwitch) {
  SetDefaultConfiguration();
  PlotConfiguration& c = CurrentConfiguration();
  c.plotWidth() = plotWidth;
  c.widthSwitch() = widthSwitch;
  c.densitySwitch() = densitySwitch;
  ASSERT_EQ(WriteConfigurationFile(name), ConfigurationFileResult::Done);
}

std::string PlotRecord(const std::string& drawing, const std::string& width) {
  return "AutoCAD stand-in plot record\r\n"
         "drawing: " + drawing + ".dwg\r\n"
         "area: window\r\n"
         "window: 0.3750,0.0 to 21.6250," + width + "00\r\n"
         "scale: 1=1\r\n"
         "paper width: " + width + "\r\n"
         "density: 90.00 x 180.00\r\n";
}

TEST(BatchEndToEnd, ThreeDrawingsUnderTwoConfigurations) {
  TestDrives t;
  ColourSet colours = ColourColours(7);
  t.Write('C', "DWG/PART1.DWG", std::string(12345, 'p'));
  t.Write('C', "DWG/part2.dwg", std::string(678, 'q'));
  t.Write('D', "X/Plan.dwg", std::string(90, 'r'));
  SetTime(t.Host('C', "DWG/PART1.DWG"), 1991, 1, 15, 10, 30);
  SetTime(t.Host('C', "DWG/part2.dwg"), 2026, 12, 20, 0, 5);
  SetTime(t.Host('D', "X/Plan.dwg"), 1999, 12, 31, 23, 59);
  t.MakeFolder('D', "PLOT");
  t.MakeFolder('D', "WORK");

  // Tamlin started from C: with D:\WORK current on D:, and made its own D:\PLOT current.
  ChangeDirectory("D:\\WORK");
  ChangeDrive("D");
  ChangeDirectory("D:\\PLOT");
  EnsureUserScript();
  SaveConfiguration("WIDE", "13.59", "-w ", "-d2 ");
  SaveConfiguration("NARROW", "7.99", " ", "-d5 ");
  const std::set<std::string> programFiles = Names(t.Host('D', "PLOT"));
  SetDefaultConfiguration();

  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG");
  AppendDrawing(list, "D:\\X\\", "PLAN.DWG", "NARROW.CFG");
  BatchPrintState state;
  state.startDrive = "C";
  state.programDrive = "D";
  state.programDirectory = "\\PLOT";
  state.programDriveStartDirectory = "\\WORK";
  bool ended = false;
  try {
    BatchPrint(colours, list, state);
  } catch (const ProgramExit& exit) {
    ended = exit.status == 0;
  }
  ASSERT_TRUE(ended);
  const std::string keys = TypeAheadText();
  ASSERT_EQ(keys, "TaBatch\r");

  // The hand-off, with the real programs from the build.
  const fs::path screenPath = t.Root() / "screen.txt";
  const int screen = ::open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(screen, 0);
  platform::CommandInterpreter::Options options;
  options.searchPath = {TAMLIN_BIN_DIR};
  options.outputFd = screen;
  options.environment = t.printer.Environment();
  platform::RunTypedLines(t.drives, keys, options);
  ::close(screen);
  const std::string shown = TestDrives::ReadHost(screenPath);
  EXPECT_EQ(shown.find("Bad command"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\nD:\\PLOT>TaBatch\n"), std::string::npos) << shown;

  // Per drawing: EP's header and copy of the plot, then the stamp.
  const std::regex stampTime("printed \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d\r\n");
  const std::string printed = std::regex_replace(t.Printed(), stampTime, "printed DATE at TIME\r\n");
  const auto stamp = [](const std::string& fileData) {
    return "\r\nprinted DATE at TIME\r\nfile data : " + fileData + "\f";
  };
  EXPECT_EQ(printed,
            "EP plot file C:\\DWG\\PART1.prp, 14-inch paper, density 2\r\n" +
                PlotRecord("C:\\DWG\\PART1", "13.59") +
                stamp("C:\\DWG\\PART1    DWG    12345   1-15-91  10:30a") +
                "EP plot file C:\\DWG\\PART2.prp, 14-inch paper, density 2\r\n" +
                PlotRecord("C:\\DWG\\PART2", "13.59") +
                stamp("C:\\DWG\\PART2    DWG      678  12-20-26  12:05a") +
                "EP plot file D:\\X\\PLAN.prp, 8.5-inch paper, density 5\r\n" +
                PlotRecord("D:\\X\\PLAN", "7.99") +
                stamp("D:\\X\\PLAN     DWG       90  12-31-99  11:59p"));

  // Nothing of the batch is left; the drawings and configurations are.
  EXPECT_EQ(Names(t.Host('C', "DWG")), (std::set<std::string>{"PART1.DWG", "part2.dwg"}));
  EXPECT_EQ(Names(t.Host('D', "X")), (std::set<std::string>{"Plan.dwg"}));
  std::set<std::string> expectedProgramFiles;
  for (const std::string& name : programFiles)
    if (name.size() < 4 || name.substr(name.size() - 4) != ".scr") expectedProgramFiles.insert(name);
  EXPECT_EQ(Names(t.Host('D', "PLOT")), expectedProgramFiles);
  EXPECT_EQ(expectedProgramFiles, (std::set<std::string>{"WIDE.cfg", "NARROW.cfg"}));
  // The start drive and the program drive's start directory are back.
  EXPECT_EQ(t.drives.CurrentDrive(), 'C');
  EXPECT_EQ(t.drives.CurrentDirectory('D'), "\\WORK");
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\");
  MsgBox("", 0, colours);
}

}  // namespace
