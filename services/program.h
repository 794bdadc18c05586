// Ending the program from anywhere: the programs' main() catches ProgramExit,
// puts the terminal back and, for Tamlin, hands what is left in the type-ahead
// to the command prompt.
#pragma once

#include <string>

struct ProgramExit {
  int status = 0;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramExit{status}; }

// The command line as DOS hands it to a program: the arguments after the
// program's name, joined by blanks.
inline std::string CommandLineOf(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argv[i];
  }
  return commandLine;
}
