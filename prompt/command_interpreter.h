// The DOS prompt, for the lines the system's batch files hold: drive changes,
// CD, DEL, DIR with "> file", and program lines started without a shell. It
// works on the same drive map (current drive and directories) as the program
// that hands over to it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/clock.h"
#include "platform/host/directory_lock.h"
#include "platform/host/printer_lock.h"
#include "platform/host/program_finder.h"
#include "platform/terminal/console.h"
#include "prompt/command_parser.h"
#include "prompt/screen_text.h"

namespace platform {
class DriveMap;
class PrinterPort;
}

namespace prompt {

class BatchFileReader;
class RunReport;
struct BatchPlan;
struct DrawingsRecord;
struct StoppedBatch;

class CommandInterpreter {
 public:
  struct Options {
    // Where programs are looked for; ProgramSearchPath() when left empty.
    std::vector<std::string> searchPath;
    // The prompt's screen: echoed lines and messages, and the output of
    // commands that are not redirected. DOS line ends become host ones here.
    int outputFd = 1;
    // Where the answer to "Are you sure (Y/N)?" is read from; none: no.
    std::FILE* input = nullptr;
    // At a terminal: one key as typed, without echo (nothing at the end of
    // the input), for DIR /P's pause, which otherwise reads a line of input.
    std::function<std::optional<platform::KeyEvent>()> key;
    // More NAME=value settings for the programs the lines start, such as the
    // printer's (PrinterPort::Environment()), over ours and the drive map's.
    std::vector<std::string> environment;
    // Asked before each line of a batch: a signal (SIGINT for Ctrl+C, SIGHUP,
    // SIGTERM) ends the batch there, 0 lets it go on (the programs answer
    // from their InterruptCatcher).
    std::function<int()> stopSignal;
    // Where every batch run leaves its report (StateDirectory()), and a
    // summary on the screen when it ends; neither when empty.
    std::string reportDirectory;
    // Where the printer's output goes (PrinterPort::Destination()), for the
    // summary.
    std::string printerDestination;
    // The printer the batch's programs print on (TAMLIN_LPT1): a batch holds
    // it while it runs (a second batch on it waits), and a page printer's
    // page left unfinished is finished at the batch's end. None: neither.
    platform::PrinterPort* printer = nullptr;
    // The clock of the reports; the host's when none is given.
    platform::Clock* clock = nullptr;
    // A batch file in the program directory runs only while this program
    // holds the directory's lock (directory_lock.h), taken under this name
    // ("tamcmd"); when another holds it, the batch is refused with the
    // holder's line. Empty: no lock is taken (the caller holds it, as Tamlin
    // does through its hand-off).
    std::string lockAs;
  };

  // How the last line or batch ended, as an exit status tells it.
  struct Outcome {
    int stoppedBy = 0;    // the signal that stopped it (SIGINT: Ctrl+C), or 0
    bool failed = false;  // a program line failed or did not run, or a batch could not run
    // 128 + the signal when stopped, else 1 when anything failed, else 0.
    int ExitStatus() const { return stoppedBy != 0 ? 128 + stoppedBy : failed ? 1 : 0; }
  };

  CommandInterpreter(platform::DriveMap& drives, Options options);
  ~CommandInterpreter();

  // Shows DOS text on the prompt's screen, as ScreenText() makes it.
  void Show(std::string_view dosText);

  // "C:\TAMLIN>": the current drive and its directory.
  std::string Prompt() const;

  // Runs a line as typed at the prompt (no echo). A line naming a batch file of
  // the current directory runs that batch to its end.
  void RunLine(std::string_view line);

  // Runs the batch file at this DOS path to its end; false, with "Batch file
  // missing" said, when there is none.
  bool RunBatchFile(std::string_view dosPath);
  // Finishes a stopped batch of drawings (tamcmd --resume), from the current
  // directory as it was: the drawings not printed, each after the
  // reconfiguration in force, then the closing lines; with abandon its
  // closing lines alone. False, with the reason said, when its batch file is
  // gone or no longer the one that ran and it was to be resumed (abandon then
  // only records that the batch is given up).
  bool FinishStoppedBatch(const StoppedBatch& stopped, bool abandon);
  // The signal that ended the last line or batch (SIGINT: Ctrl+C), or 0.
  int StoppedBy() const { return stoppedBy_; }
  Outcome LastOutcome() const { return {stoppedBy_, failed_}; }

 private:
  void Execute(std::string_view line);
  // Runs a batch file to its end, or, finishing a stopped one, the lines
  // that finish it (drawings is the report's record of its drawings then).
  void RunBatchFromHost(const std::string& hostPath, const std::vector<std::size_t>* only = nullptr,
                        const DrawingsRecord* drawings = nullptr);
  // Runs the lines of one batch file (only those, when given); the file it
  // chains to, if any. tracked: its drawings are the report's.
  std::string RunBatchLines(const BatchFileReader& reader, const std::vector<std::string>& lines,
                            std::string& lastLine, bool tracked, const std::vector<std::size_t>* only);
  // A drawing whose lines do not run: the reason on the screen and for each
  // of its program lines in the report.
  void PassOver(const std::vector<std::string>& lines, std::size_t first, std::size_t count, const std::string& why);
  // Takes the program directory's lock for a batch file there (lockAs);
  // false, with the holder's line said, when another program holds it.
  bool LockFor(const std::string& batchHostPath);
  // The printer taken for the batch (waiting while another batch holds it);
  // false when a signal stopped the wait.
  bool HoldPrinter(std::optional<platform::PrinterLock>& hold);
  // The summary's words for where the printer's output went, and why its
  // last page did not go out, if it did not.
  std::pair<std::string, std::string> FinishPrinter();
  void Say(std::string_view dosText);
  // "^C" and a line end, as DOS told of a Ctrl+C; the line end alone when
  // the Ctrl+C was typed at the terminal we show on, which has shown it.
  void SayCtrlC(bool typed);
  void Write(int fd, std::string_view dosText);
  void ChangeDrive(const Command& command, int out);
  void ChangeDirectory(const Command& command, int out);
  void Delete(const Command& command, int out);
  void Directory(const Command& command, int out);
  void Program(const Command& command, std::string_view line, int out);
  // Says why a command could not start; a program line goes into the report
  // with that reason.
  void NotRun(const Command& command, std::string_view line, const std::string& message);
  bool Confirm(int out);
  // DIR /P's pause; false when Ctrl+C ends the listing there.
  bool Pause(int out);
  // A line from the input, without its end; empty when there is none.
  std::string ReadAnswerLine();

  platform::DriveMap& drives_;
  Options options_;
  platform::ProgramFinder finder_;
  platform::RealClock hostClock_;
  // The report of the batch that runs now, if reports are kept.
  std::unique_ptr<RunReport> report_;
  // Set while a batch runs: a batch line naming another batch file continues
  // with that file, as DOS does.
  std::string* chainTo_ = nullptr;
  // The signal that ended the line or the batch (SIGINT: Ctrl+C, also one
  // that ended a program), or 0.
  int stoppedBy_ = 0;
  // Set when a program line failed or did not run since the last line typed.
  bool failed_ = false;
  // The program directory's lock while a batch there runs.
  platform::DirectoryLock lock_;
  // What the running batch hands its programs (its fixed aliases).
  std::vector<std::string> batchEnvironment_;
  // While a command's output goes to LPT1 (> PRN): the printer.
  platform::PrinterPort* printer_ = nullptr;
  // The first failed write into the command's redirection (errno), or 0.
  int writeError_ = 0;
  // The exit status of the last program line that ran to its end.
  std::optional<int> lastStatus_;
};

// The lines typed ahead, each ended by Enter (CR); keys without a character
// are left out, a backspace takes back the character before it, and what
// stands after the last Enter was never entered.
std::vector<std::string> TypedLines(std::string_view typeAhead);

// The hand-off: after the program has ended with keys in the type-ahead
// (TypeAheadText()), run each typed line as the prompt would (echoed after the
// prompt) on the program's own drive map, then return. Give the terminal back
// first: the programs the batch starts (Tamsel) take it over themselves. The
// printer's setting (PrinterPort::Environment()) belongs in options.environment.
// How the lines ended: stopped by a signal (SIGINT for Ctrl+C), or with a
// program line of a batch that failed or did not run.
CommandInterpreter::Outcome RunTypedLines(platform::DriveMap& drives, std::string_view typeAhead,
                                          CommandInterpreter::Options options = {});

// The exit status of a program whose batch a signal stopped, as a shell
// reports a program that the signal ended: 130 for Ctrl+C.
inline constexpr int ExitStatusOfStop(int signal) { return 128 + signal; }

}  // namespace prompt
