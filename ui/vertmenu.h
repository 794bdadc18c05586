// The vertical menu: a list of items in a double-line frame whose top-left
// corner is at the cursor, with a highlight bar that the keyboard and the mouse
// move. A list longer than the room down to the bottom limit scrolls inside the
// frame, and its right frame line becomes a scroll bar with arrows and a thumb.
//
// One menu is active at a time: the state kept between polling calls belongs
// to the last menu drawn.
#pragma once

#include <string>
#include <vector>

#include "ui/colour_set.h"

// Actions of VertMenu.
inline constexpr int kVertMenuModal = 0;    // run until Enter or Escape
inline constexpr int kVertMenuOpen = 1;     // draw, then one step
inline constexpr int kVertMenuRewrite = 2;  // rewrite the shown texts, then one step
inline constexpr int kVertMenuStep = 3;
inline constexpr int kVertMenuDone = 4;  // Enter or Escape; passed back in, it opens

// items: elements 1 to n are shown, n being the highest index holding a
//   non-empty text; a "-" item becomes a separator line of width characters
//   196 (in the caller's array) that the bar passes over.
// choice: the item highlighted first (0 or more than n means 1); on return the
//   highlighted item (0 only for a list without items).
// width: the width of the item text field.
// bottomLimit: the lowest row the bottom frame line may take; 0 or more than
//   the screen's row count - 1 means that row (24); the value used is written
//   back.
// key: the key of the step, one character or character 0 and a scan code;
//   letters come back in upper case; empty when nothing was pressed.
// action: 0 runs the menu until Enter or Escape, puts back the screen under
//   it and returns. 1 draws the menu and takes one look at the keyboard and
//   the mouse; 2 rewrites the shown item texts and looks once; 3 looks once; 4
//   is taken as 1. A polling call sets action to 4 when Enter (or a double
//   click) or Escape (or the right button) ended the menu, else to 3; the menu
//   stays on the screen.
// colours: frameColour, textColour and highlightColour are used.
void VertMenu(std::vector<std::string>& items, int& choice, int width, int& bottomLimit, std::string& key,
              int& action, const ColourSet& colours);
