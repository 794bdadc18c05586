// The program-wide record of Tamlin: where the user started, where the program
// lives, the colours it draws with, the drives and directories the start-up
// scan found and the drawings picked for the batch. The shell fills it once at
// start and hands it to the commands that read or change it. It lives beside
// the drawing list because most of it is the list and what the scan found, and
// the drawing commands below the shell must see it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drawings/drawing_list.h"
#include "ui/colour_set.h"
#include "tamlin_version.h"

// Where the user started and where the program lives, found once at start: the
// program goes back to it when it ends, and the batch file it writes does.
struct StartState {
  // The screen colours found at start, put back at exit.
  int startForeground = 7;
  int startBackground = 0;

  std::string startDrive;                  // letter current at start: "C"
  std::string programDrive;                // letter of the program's own directory
  std::string programDirectory;            // "\TAMLIN"; empty in a root directory
  std::string programDriveStartDirectory;  // current directory of programDrive at start: "\WORK", "\"
};

struct ProgramState {
  // The drawings of the batch; their count is the list's Count().
  DrawingList drawings;

  ColourSet colours;
  bool colourDisplay = true;  // the colour set is in use, not the monochrome one

  std::string versionDate = kTamlinVersionDate;  // the build keeps it
  std::string programName = "Tamlin";

  StartState start;

  std::string drawingSpec = "*.dwg";
  // One entry per element, no unused first slot.
  std::vector<std::string> driveList;           // "C", "D": the drives that hold drawing directories
  std::vector<std::string> drawingDirectories;  // "C:\DWG", "D:\": the directories that hold drawings
  // What the terminal says after Tamlin ends about what the scan passed over
  // and where its report is; empty when it passed over nothing.
  std::string scanNote;

  // Set by main(): the notice of a batch of drawings that stopped in the
  // program directory and is neither finished nor given up yet (empty when
  // there is none). No new batch is written over it.
  std::function<std::string()> stoppedBatch;
};
