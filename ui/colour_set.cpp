/*
 * Looks for the switch in an upper-case copy first, so it overrules even a listed colour display.
 */
#include "ui/colour_set.h"

#include <string>

#include "services/strings.h"

bool ColourDisplay(int displayType, std::string_view commandLine) {
  std::string upper(commandLine);
  UpperCaseInPlace(upper);
  if (upper.find("/B") != std::string::npos) return false;
  for (const int kind : {3, 5, 6, 7, 8, 9, 11})
    if (displayType == kind) return true;
  return false;
}
