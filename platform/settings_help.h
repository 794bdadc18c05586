// The platform's settings with their defaults, for --help: each setting's
// help comes from the code that reads it.
#pragma once

#include <string>

namespace platform {

std::string SettingsHelp();

}  // namespace platform
