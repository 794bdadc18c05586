// The batch's fixed names, in the program's directory: the batch file, the
// beginning of every script's name, and the user script.
#pragma once

#include <string_view>

inline constexpr std::string_view kBatchFileName = "TaBatch.bat";
inline constexpr std::string_view kScriptPrefix = "Ta";
inline constexpr std::string_view kUserScriptName = "TaUser";  // the script file without ".scr"
