// The platform's settings with their defaults, for --help, and the check of
// their values at start: each setting's help and check come from the code
// that reads it.
#pragma once

#include <string>

namespace platform {

std::string SettingsHelp();

// The first setting that cannot be used, as "TAMLIN_ESCDELAY=abc: reason"
// (the value's control characters shown as the code page's glyphs, as
// ShownText() shows them); empty when every one can.
std::string UnusableSetting();
// Each program's main() asks this first, before it has made or changed
// anything: true when a setting cannot be used, after that line, behind the
// program's name, went to standard error; main() then ends with status 2.
bool RefuseUnusableSetting();

}  // namespace platform
