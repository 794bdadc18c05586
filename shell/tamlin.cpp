#include "shell/tamlin.h"

#include <algorithm>

#include "batch/scripts.h"
#include "config/configuration.h"
#include "drawings/drive_scan.h"
#include "drawings/scan_report.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/mouse.h"
#include "services/screen.h"
#include "shell/main_menu.h"
#include "shell/title_screen.h"
#include "ui/getcolor.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"

namespace {

constexpr int kMessageRow = 10;
constexpr int kNoteWidth = 50;

// The way out after the main menu: back to the drive and, on the program's
// drive, the directory the user had, in the colours found at start.
void RestoreStartState(const ProgramState& program) {
  ChangeDrive(program.startDrive);
  ChangeDirectory(program.programDrive + ":" + program.programDriveStartDirectory);
  SetColour(program.startForeground, program.startBackground);
  ClearScreen();
  SetCursorVisible(true);
}

void ShowStartFailure(const std::string& text, const ColourSet& colours) {
  ShowHelpLine(6);
  ShowKeyLine(3);
  SetCursorPosition(kMessageRow, 1);
  MsgBox(text, std::min(static_cast<int>(text.size()), kNoteWidth), colours);
  WaitKey();
  MsgBox("", 1, colours);
}

}  // namespace

ProgramLocation LocateProgram(std::string_view programPathName, std::string_view currentDrive) {
  std::string p(programPathName);
  if (p.find(':') == std::string::npos) p = std::string(currentDrive.substr(0, 1)) + ":" + p;
  const std::size_t lastBackslash = p.rfind('\\');
  if (lastBackslash != std::string::npos) p.resize(lastBackslash);
  ProgramLocation location;
  location.drive = p.substr(0, 1);
  const std::size_t firstBackslash = p.find('\\');
  if (firstBackslash != std::string::npos) location.directory = p.substr(firstBackslash);
  return location;
}

void RecordStartState(std::string_view commandLine, ProgramState& program) {
  program.drawings.entries.clear();
  int mousePresent = 0;
  InitMouse(mousePresent);
  const int displayType = DisplayType();
  program.colourDisplay = ColourDisplay(displayType, commandLine);
  program.colours = ColoursFor(displayType, program.colourDisplay);
  program.versionDate = "12 April, 1991";
  program.programName = "Tamlin";
  GetColor(program.startForeground, program.startBackground);
  program.startDrive = std::string(1, static_cast<char>(CurrentDrive()));
  const ProgramLocation location = LocateProgram(ProgramPathName(), program.startDrive);
  program.programDrive = location.drive;
  program.programDirectory = location.directory;
  program.programDriveStartDirectory = CurrentDirectory(program.programDrive);
}

int Tamlin(std::string_view commandLine, ProgramState& program) {
  RecordStartState(commandLine, program);
  SetCursorVisible(false);
  ShowTitleScreen(program);

  program.drawingSpec = "*.dwg";
  program.driveList.clear();
  program.drawingDirectories.clear();
  ScanReport scanned;
  ScanDrawingDirectories(program.drawingSpec, program.driveList, program.drawingDirectories, program.colours,
                         &scanned);
  program.scanNote = WriteScanReport(scanned);

  program.batchFileName = "TaBatch.bat";
  program.filePrefix = "Ta";
  ChangeDrive(program.programDrive);
  ChangeDirectory(program.programDrive + ":" + program.programDirectory);
  if (!EnsureUserScript()) {
    ShowStartFailure("The user script TaUser.scr cannot be written in " + program.programDrive + ":" +
                         (program.programDirectory.empty() ? "\\" : program.programDirectory),
                     program.colours);
    RestoreStartState(program);
    return 1;
  }
  SetDefaultConfiguration();
  MainMenuLoop(program.colours, program);
  RestoreStartState(program);
  return 0;
}
