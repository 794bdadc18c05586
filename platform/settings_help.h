// The platform's settings with their defaults, for --help, and the check of
// their values at start: each setting's help and check come from the code
// that reads it.
#pragma once

#include <string>

namespace platform {

std::string SettingsHelp();

// The first setting that cannot be used, as "TAMLIN_ESCDELAY=abc: reason"
// (the value's control characters shown as "?"); empty when every one can.
std::string UnusableSetting();
// Ends the program with status 2 and that line, after the program's name, on
// standard error when there is one; the settings are read before anything is
// made or changed, so nothing is.
void ExitOnUnusableSetting();

}  // namespace platform
