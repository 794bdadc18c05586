// The options every program takes, as people expect of a program on Linux:
// --help (and -h where it cannot mean anything else), --version, and one line
// with status 2 for an option the program does not know. Each main() asks
// this first, before the settings are checked, so that the help and the
// version are always there to be had.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An option a program reads itself, beside the common ones.
struct ProgramOption {
  std::string_view name;    // "--host-path"
  bool takesValue = false;  // the next argument is its value, never an option
};

struct CommonOptions {
  std::string_view program;  // as the program's messages name it: "tamcmd"
  std::string (*help)();     // the whole --help text
  std::vector<ProgramOption> own = {};
  // "-h" is --help; false where the program's own arguments give it a meaning.
  bool shortHelp = true;
  // An argument beginning with a single "-" that is none of the common
  // options is one of the program's own switches, which it checks itself
  // (ep's -f, -p, -w, -d).
  bool singleDashSwitches = false;
};

// Takes the common options in the order they come: --help puts the help text
// on standard output and --version the version line, each ending the program
// with status 0 (1 when standard output cannot take it); an option the
// program does not know ends it with one line on standard error and status 2.
// None when the program runs with its arguments. "-" alone is no option.
std::optional<int> TakeCommonOptions(int argc, char** argv, const CommonOptions& options);

// The version line, "tamcmd 1.0.0 (12 April, 1991)": the version and the date
// Tamlin's title screen shows.
std::string VersionLine(std::string_view program);

// The entries of the common options in a program's --help list ("-h" with
// --help as CommonOptions::shortHelp says).
std::string CommonOptionsHelp(bool shortHelp = true);

}  // namespace platform
