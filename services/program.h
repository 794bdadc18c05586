// Ending the program from anywhere: the programs' main() catches ProgramExit,
// puts the terminal back and, for Tamlin, hands what is left in the type-ahead
// to the command prompt.
#pragma once

struct ProgramExit {
  int status = 0;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramExit{status}; }
