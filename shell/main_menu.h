// The main menu loop: it keeps the pull-down bar, the bottom lines, the clock
// and the configuration panel going, shows the help texts behind F1 and runs
// each chosen command.
#pragma once

#include "drawings/program_state.h"
#include "ui/colour_set.h"

// Runs the menu until "Exit to Dos" is chosen; the batch print ends the
// program from inside instead (ProgramExit). The commands draw with colours,
// which is program.colours.
void MainMenuLoop(ColourSet& colours, ProgramState& program);
