// Tamlin from start to end: the start-up that records where the user and the
// program are, the title screen, the drive scan, the main menu, and the way
// back to where the user started.
#pragma once

#include <string>
#include <string_view>

#include "drawings/program_state.h"

// The program's drive and directory from its full path name: the drive letter,
// and the directory without drive and without a trailing backslash ("\TAMLIN";
// empty for a program in a root directory). A path without a drive is taken
// on currentDrive; an empty one gives currentDrive and no directory.
struct ProgramLocation {
  std::string drive;
  std::string directory;
};
ProgramLocation LocateProgram(std::string_view programPathName, std::string_view currentDrive);

// Start-up up to the title screen: the list emptied, the mouse reset, the
// display probed and the colour set chosen ("/B" in the command line, either
// case, chooses the monochrome set), the screen colours, the start drive, the
// program's location and its drive's current directory recorded.
void RecordStartState(std::string_view commandLine, ProgramState& program);

// The whole run. Returns after "Exit to Dos" with the start drive, the program
// drive's start directory and the start colours back, the screen cleared and
// the cursor shown, and 0; the batch print ends the program from inside
// (ProgramExit). Returns 1, the same way, when the program's own directory
// cannot take the user script, since no batch could be written there.
int Tamlin(std::string_view commandLine, ProgramState& program);
