// Finding and starting the programs a batch line names: looked up by name in a
// list of host directories, started with posix_spawn (never through a shell),
// and waited for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A program name the prompt accepts: a DOS file name without extension (1 to 8
// characters that DOS allows in names). Paths, dots, wildcards and blanks are
// refused, so a line can only name a program inside the search directories.
bool ValidProgramName(std::string_view name);

// The directory of the running executable.
std::string ExecutableDirectory();

// The directories searched for programs: TAMLIN_PATH (":"-separated) when set,
// else the directory of the running executable followed by the host PATH.
std::vector<std::string> ProgramSearchPath();

// The host path of the executable regular file, in the first directory that has
// one, whose name matches name without regard to case. With several in one
// directory, the one spelled exactly as name wins, else the byte-wise smallest.
// Always an absolute path, a relative directory taken from our working directory.
std::optional<std::string> FindProgram(std::string_view name, const std::vector<std::string>& directories);

struct ProgramRun {
  std::string program;                 // host path of the executable
  std::vector<std::string> arguments;  // argv[1] onwards
  std::string workingDirectory;        // empty: ours
  std::vector<std::string> environment;  // NAME=value, the whole environment
  int inputFd = -1;                    // when >= 0, the child's standard input
  int outputFd = -1;                   // when >= 0, the child's standard output
  int errorFd = -1;                    // when >= 0, the child's standard error
};

// Starts the program and waits for it. The exit status (128 + the signal for a
// program a signal ended), or nothing when it could not be started, with the
// reason in whyNot. endedBySignal, when given, receives the signal that ended
// it, or 0.
std::optional<int> RunProgram(const ProgramRun& run, std::string& whyNot, int* endedBySignal = nullptr);

// Our own environment with these NAME=value entries put in place of any of the
// same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

}  // namespace platform
