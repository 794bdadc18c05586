/*
 * Carries one run of the program from start to end. The user's drive, directory and colours go
 * into ProgramState before anything changes them, and the title screen, the drive scan and the
 * main menu then work on that same state. The user script is checked before the menu opens. A
 * failed check and a normal return from the menu both end in the same restoring step.
 */
#include "shell/tamlin.h"

#include <algorithm>

#include "batch/batch_names.h"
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
#include "tamlin_version.h"

namespace {

constexpr int kMessageRow = 10;
constexpr int kNoteWidth = 50;

// The way out after the main menu: back to the drive and, on the program's
// drive, the directory the user had, in the colours found at start.
void RestoreStartState(const StartState& start) {
  ChangeDrive(start.startDrive);
  // DOS keeps a current directory for each drive, so the path names its drive: the program's drive
  // gets its directory back even when the user started on another one.
  ChangeDirectory(start.programDrive + ":" + start.programDriveStartDirectory);
  SetColour(start.startForeground, start.startBackground);
  ClearScreen();
  SetCursorVisible(true);
}

void ShowStartFailure(const std::string& text, const ColourSet& colours) {
  ShowHelpLine(HelpLine::Continue);
  ShowKeyLine(KeyLine::Empty);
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
  // Cutting at the last backslash drops the file name: "C:\TAMLIN\TAMLIN.EXE" becomes "C:\TAMLIN",
  // which gives drive "C" and directory "\TAMLIN". "C:\TAMLIN.EXE" becomes "C:", where no
  // backslash is left to find, so the directory stays empty.
  if (lastBackslash != std::string::npos) p.resize(lastBackslash);
  ProgramLocation location;
  location.drive = p.substr(0, 1);
  const std::size_t firstBackslash = p.find('\\');
  if (firstBackslash != std::string::npos) location.directory = p.substr(firstBackslash);
  return location;
}

void RecordStartState(std::string_view commandLine, ProgramState& program) {
  program.drawings.entries.clear();
  program.drawings.hostFiles.clear();
  int mousePresent = 0;
  InitMouse(mousePresent);
  const int displayType = DisplayType();
  program.colourDisplay = ColourDisplay(displayType, commandLine);
  program.colours = ColoursFor(displayType, program.colourDisplay);
  program.versionDate = kTamlinVersionDate;
  program.programName = "Tamlin";
  StartState& start = program.start;
  // Must be read before the title screen sets colours of its own, or the exit would restore those
  // instead.
  GetColor(start.startForeground, start.startBackground);
  start.startDrive = std::string(1, static_cast<char>(CurrentDrive()));
  const ProgramLocation location = LocateProgram(ProgramPathName(), start.startDrive);
  start.programDrive = location.drive;
  start.programDirectory = location.directory;
  // Read while the user's directory is still current there; Tamlin later changes this drive to the
  // program's directory.
  start.programDriveStartDirectory = CurrentDirectory(start.programDrive);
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
  // Kept in program, which the caller owns, so that main can print it once the terminal is closed,
  // even after an exception.
  program.scanNote = WriteScanReport(scanned);

  const StartState& start = program.start;
  ChangeDrive(start.programDrive);
  ChangeDirectory(start.programDrive + ":" + start.programDirectory);
  if (!EnsureUserScript()) {
    ShowStartFailure("The user script " + std::string(kUserScriptName) + ".scr cannot be written in " +
                         start.programDrive + ":" + (start.programDirectory.empty() ? "\\" : start.programDirectory),
                     program.colours);
    RestoreStartState(start);
    return 1;
  }
  SetDefaultConfiguration();
  // A ProgramExit thrown by the batch print passes straight through here, so the restoring below
  // is skipped on that way out.
  MainMenuLoop(program.colours, program);
  RestoreStartState(start);
  return 0;
}
