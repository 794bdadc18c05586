// Finding and starting host programs: the one way the system starts one. The
// programs a batch line names are looked up by name in a list of host
// directories; the printer's command is looked up as a shell would. Each is
// started directly, never through a shell, with the usual signal handling
// whatever ours is, and ends when we do, however we end: a program line's
// whole process group through the group guard, a program we only start
// (the printer's command) by PR_SET_PDEATHSIG.
#pragma once

#include <chrono>
#include <functional>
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
// The programs' own read-only data (share/tamlin beside their bin directory),
// found from the running executable, in the build tree as where the programs
// were installed: "/usr/bin/acad" finds "/usr/share/tamlin".
std::string InstalledDataDirectory();

// The directories searched for programs: those of TAMLIN_PATH (":"-separated)
// when set, else the directory of the running executable alone; the host PATH
// only where TAMLIN_PATH names its directories. An entry that is not there
// (a PATH copied into the setting often holds some) is passed over with a
// warning on standard error.
std::vector<std::string> ProgramSearchPath();
// Its help line for --help.
std::string ProgramSearchPathHelp();
// Why a TAMLIN_PATH value cannot be used (an entry that is there but is no
// directory); empty when it can. Missing entries are passed over.
std::string ProgramSearchPathProblem(std::string_view value);

// The host path of the executable regular file, in the first directory that has
// one, whose name matches name without regard to case. With several in one
// directory, the one spelled exactly as name wins, else the byte-wise smallest.
// Always an absolute path, a relative directory taken from our working directory.
std::optional<std::string> FindProgram(std::string_view name, const std::vector<std::string>& directories);

// A command's program as a shell would find it: a name with a slash as it
// stands, any other in the directories of PATH (an empty one is ours).
std::optional<std::string> FindHostProgram(std::string_view command);

// Words of text separated by blanks (space or tab): how a command line is
// split into a program and its arguments.
std::vector<std::string> SplitOnBlanks(std::string_view text);

struct ProgramRun {
  std::string program;                 // host path of the executable
  std::vector<std::string> arguments;  // argv[1] onwards
  std::string workingDirectory;        // empty: ours
  std::vector<std::string> environment;  // NAME=value, the whole environment
  int inputFd = -1;                    // when >= 0, the child's standard input
  int outputFd = -1;                   // when >= 0, the child's standard output
  int errorFd = -1;                    // when >= 0, the child's standard error
  // When given, RunProgram passes the child's standard error on (to errorFd,
  // else ours) through a pipe and keeps here the last lines it wrote, the
  // reason a failed program gives (ErrorTail).
  std::vector<std::string>* errorTail = nullptr;
  // When given, RunProgram sets it when a Ctrl+C typed at the terminal ended
  // the program: a SIGINT that reached its group without us while it had the
  // terminal, or one the terminal's driver sent us that we passed on.
  bool* interruptTyped = nullptr;
  // The program leads a process group of its own, which a signal for it
  // reaches whole (a wrapper script and the plotter it started).
  bool ownProcessGroup = false;
};

// The last lines a program wrote to its standard error: at most kLines, each
// cut at kWidth bytes, blank lines left out, a tab as a blank and every other
// control byte shown as ShownText() shows it.
class ErrorTail {
 public:
  static constexpr std::size_t kLines = 3;
  static constexpr std::size_t kWidth = 200;
  void Feed(std::string_view bytes);
  // The lines, the one not ended by a line end included.
  std::vector<std::string> Lines() const;

 private:
  void Keep(std::string line, std::vector<std::string>& into) const;
  std::vector<std::string> lines_;
  std::string partial_;
};

struct OutputRelay;

// A started program, waited for before its owner goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Running() const { return pid_ > 0; }
  // The process id while it runs (for a signal to it alone), else -1.
  int Pid() const { return pid_; }
  // Waits for the end: the exit status (128 + the signal for a program a
  // signal ended), or nothing, with the reason in whyNot, when it cannot be
  // waited for. endedBySignal, when given, receives the signal that ended it,
  // or 0.
  std::optional<int> Wait(std::string& whyNot, int* endedBySignal = nullptr);
  // As Wait, for at most limit: a program still running then is killed
  // (SIGKILL) and waited for, and timedOut is set. The wait sleeps in the
  // kernel on the process's descriptor (Linux 5.3 and later). giveUp, when
  // given, is asked each time a signal of ours wakes the wait; when it says
  // yes the program is killed at once (timedOut stays false).
  std::optional<int> WaitAtMost(std::chrono::milliseconds limit, bool& timedOut, std::string& whyNot,
                                int* endedBySignal = nullptr, const std::function<bool()>& giveUp = nullptr);
  // As Wait, but waiting at most ms and leaving it be: nothing, with whyNot
  // left empty, while the program still runs then.
  std::optional<int> WaitUpTo(int ms, std::string& whyNot, int* endedBySignal = nullptr);
  // Ends it: SIGTERM (to its group when it leads one), SIGKILL when it has
  // not ended graceMs later; waited for.
  void End(int graceMs);

 private:
  friend std::optional<ChildProcess> StartProgram(const ProgramRun& run, std::string& whyNot);
  friend struct ProgramStart;
  friend std::optional<int> RunProgram(const ProgramRun&, std::string&, int*, const OutputRelay*);
  ChildProcess(int pid, bool leader) : pid_(pid), leader_(leader) {}
  void Send(int signal) const;
  int pid_ = -1;
  bool leader_ = false;  // it leads a process group of its own
};

// Starts the program without waiting for it; nothing, with the reason in
// whyNot, when it could not be started. It is killed when we die.
std::optional<ChildProcess> StartProgram(const ProgramRun& run, std::string& whyNot);

// A program's standard output that we pass on ourselves as it comes (to the
// printer, which gives up when it takes nothing for a while): the program
// writes into a pipe, and take gets each piece (in place of outputFd).
struct OutputRelay {
  std::function<void(std::string_view)> take;
};

// How long a program asked to stop may take before it is killed.
inline constexpr int kStopGraceMs = 500;

// Starts the program and waits for it, as the prompt runs a line. It leads a
// process group of its own that has the terminal while it runs (when we have
// it) and that the group guard ends if we die meanwhile, so a Ctrl+C or
// Ctrl+\ from the terminal is the program's to handle,
// not ours; a stop our InterruptCatcher notes meanwhile (SIGINT, SIGHUP,
// SIGTERM sent to us) is passed on to that group, and the group is killed
// when it has not ended kStopGraceMs later. A program stopped by the
// terminal (Ctrl+Z) stops us too, and goes on when we do. The exit status,
// or nothing as for StartProgram.
std::optional<int> RunProgram(const ProgramRun& run, std::string& whyNot, int* endedBySignal = nullptr,
                              const OutputRelay* relay = nullptr);

// For our own programs, from the start of main: a file-size limit (ulimit -f)
// makes a write past it fail with EFBIG, told as a full disk is, instead of
// ending the program at once by SIGXFSZ. The programs we start get the usual
// action back.
void TakeFileSizeLimitAsFullDisk();

// Our own environment with these NAME=value entries put in place of any of the
// same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides);

}  // namespace platform
