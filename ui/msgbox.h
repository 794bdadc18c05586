// The message box: a short text word-wrapped in a double frame with a shadow,
// centred across the screen from the cursor's row down. The rows it covers are
// saved, and a call with an empty text puts them back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/colour_set.h"

// Text not empty: draws the box (the cursor's row is its top row; the cursor is
// left on the bottom frame line at the left frame). Text empty: takes a shown
// box away; with no box shown it does nothing. Only one box is shown at a time.
void MsgBox(std::string_view text, int width, const ColourSet& colours);

// The lines a box of this width shows for the text: leading blanks of each line
// dropped, breaks at the last blank that fits, a word longer than the width cut
// at the width. At least one line.
std::vector<std::string> WrapMessage(std::string_view text, int width);
