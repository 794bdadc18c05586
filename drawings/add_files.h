// Adding drawings to the list: three panes side by side, the drives and the
// directories the start-up scan found and the drawings of the highlighted
// directory, where marked drawings are appended to the list with the selected
// configuration.
#pragma once

#include "drawings/program_state.h"
#include "ui/colour_set.h"

// Where the command was left, kept from one call to the next for the whole run:
// the active pane (1 drives, 2 directories, 3 files) and the highlighted item
// of each pane (0 is taken as 1).
struct AddFilesPanes {
  int activePane = 1;
  int driveChoice = 0;
  int directoryChoice = 0;
  int fileChoice = 0;
};
AddFilesPanes& AddFilesPaneState();

// The command behind "Select Files". Right and Left move between the panes
// (wrapping around), Enter marks drawings in the file pane, and leaving the file
// pane appends the marked ones in the order of the pane. Escape ends it. When
// the scan found nothing or no configuration is selected it says so and ends
// after a key, which stays for the menu. colours is changed for the panes and
// put back at the end.
void AddFilesToList(ColourSet& colours, ProgramState& program);
