// The pick list: a vertical menu on which Enter (or a double click) toggles a
// check mark, up to a limit, until Escape, Right or Left ends it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colour_set.h"

// How Right and Left come back in key: the character "0" and the scan code.
inline constexpr std::string_view kPickListRight = "0M";
inline constexpr std::string_view kPickListLeft = "0K";

// row, column: the menu's top-left frame corner.
// key: how the list was left: character 27 (Escape or the right button), "0M"
//   (Right) or "0K" (Left).
// items: elements 1, 2, ... up to the first empty one. Each is prepared for
//   its mark in the last column: an item ending in three blanks gets "\xB3" in
//   its second-to-last column, any other loses its trailing blanks and gets two
//   blanks. The prepared texts stay in the array, without marks.
// picked: elements 1 to its upper bound (the most items that can be marked).
//   On entry the items already marked, in ascending order; on return the
//   marked items in ascending order, the places after them 0.
// pickedCount: the number of marked items on return.
// highlighted: when given, called after every step of the menu with the
//   highlighted item, so that the caller can tell more of it elsewhere.
// The menu stays on the screen; the caller redraws.
void PickList(int row, int column, std::string& key, std::vector<std::string>& items, std::vector<int>& picked,
              int& pickedCount, const ColourSet& colours, const std::function<void(int)>& highlighted = {});
