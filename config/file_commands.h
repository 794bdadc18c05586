// The Configuration menu's commands that use configuration files: saving the
// current configuration under a name the user types, and selecting one of the
// files of the current directory, which loads it and makes it the
// configuration that drawings are added under.
#pragma once

#include "ui/colour_set.h"

// The name dialog in a box of rows row to row + 3, columns column to
// column + 43. Only a plain name (no drive, no path, no device) is taken; an
// existing file is replaced only when the user answers Y. A file that cannot
// be written is reported and the old one stays as it was. Saving does not
// select the configuration.
void SaveConfigurationAs(int& row, int& column);
// The list of the *.cfg files in byte order, at (row, column); the highlighted
// file is loaded whether the list was left with Enter or with Esc. A file that
// cannot be read, is incomplete or needs updating is reported, and then no
// configuration is selected; an unreadable one changes no setting.
void SelectConfiguration(int& row, int& column, ColourSet& colours);
