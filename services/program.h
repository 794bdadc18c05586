// Ending the program from anywhere: the programs' main() catches ProgramExit,
// puts the terminal back and, for Tamlin, hands what is left in the type-ahead
// to the command prompt.
#pragma once

#include <cstring>
#include <optional>
#include <string>

struct ProgramExit {
  int status = 0;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramExit{status}; }

// The command line as DOS hands it to a program: the arguments after the
// program's name, joined by blanks. None when one of them is --help, which
// asks for the usage instead.
inline std::optional<std::string> CommandLineOf(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return std::nullopt;
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  return commandLine;
}
