// The title screen: a patterned screen with a framed box naming the program,
// shown until a key is pressed and then wiped away clockwise.
#pragma once

#include "drawings/program_state.h"

// Draws the pattern and the box, waits for a key typed after it appeared,
// wipes the box away and leaves the whole screen blank blue with bright white
// as the print colour. Reads programName and versionDate.
void ShowTitleScreen(const ProgramState& program);
