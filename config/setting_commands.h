// The Configuration menu's commands that change a setting: paper width,
// printer density, drawing area (with the window co-ordinate dialog) and unit
// of measure. Each offers its choices in a vertical menu whose top-left corner
// is at (row, column), stores the values of the item that is highlighted when
// the menu is left, with Enter or with Esc alike, and leaves the configuration
// "None Selected", so that it must be saved and selected again before drawings
// are added under it.
#pragma once

#include "ui/colour_set.h"

void ChoosePaperWidth(int& row, int& column, ColourSet& colours);
void ChooseDensity(int& row, int& column, ColourSet& colours);
// The window item goes on to EditWindowCoordinates.
void ChooseDrawingArea(int& row, int& column, ColourSet& colours);
// The dialog of the left and right X co-ordinates of the plot window, in a box
// of rows row to row + 3, columns column to column + 32; colours is not used.
void EditWindowCoordinates(int& row, int& column, ColourSet& colours);
void ChooseUnits(int& row, int& column, ColourSet& colours);
