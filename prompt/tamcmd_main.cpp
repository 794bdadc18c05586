// tamcmd: the command interpreter on its own. "tamcmd FILE.BAT" runs a batch
// file by hand; "tamcmd" alone reads command lines from its input, as the DOS
// prompt would.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/host/clock.h"
#include "platform/host/cp437.h"
#include "platform/host/user_directories.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/host/help_text.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "platform/terminal/terminal_keys.h"
#include "prompt/batch_reader.h"
#include "prompt/command_interpreter.h"
#include "prompt/dos_view.h"
#include "prompt/line_input.h"
#include "prompt/run_report.h"
#include "prompt/stopped_batch.h"

namespace {

std::string Help() {
  return "Usage: tamcmd [FILE.BAT]\n"
         "       tamcmd --host-path DOSPATH\n"
         "       tamcmd --resume | --abandon\n"
         "       tamcmd --help | --version\n"
         "\n"
         "The DOS command interpreter of Tamlin's batch files.\n"
         "\n" +
         platform::HelpEntry("FILE.BAT", "run the batch file FILE.BAT (a DOS path; .BAT is added when the name "
                                         "has no extension)") +
         platform::HelpEntry("(none)", "read command lines from the terminal or standard input; EXIT or the end "
                                       "of the input ends") +
         platform::HelpEntry("--host-path DOSPATH",
                             "print the host path DOSPATH names (an alias such as C:\\PROJE~6H\\A-101~ZA.DWG "
                             "included): an existing file or directory, or where a new file goes; exit status "
                             "2 and a message when it names nothing. For wrapper scripts around real plotter "
                             "programs.") +
         platform::HelpEntry("--resume", "finish the batch of drawings that stopped in the program directory "
                                         "(Ctrl+C, a signal, kill -9, a crash): the reconfiguration in force, the "
                                         "drawings not yet printed (one cut in its middle again whole), the "
                                         "closing lines") +
         platform::HelpEntry("--abandon", "give that batch up: only its closing lines run") +
         platform::CommonOptionsHelp() +
         "\n"
         "It knows drive changes (D:), CD, DEL, DIR with \"> file\", and program lines:\n"
         "the first word is a program name looked up in TAMLIN_PATH and started\n"
         "directly, never through a shell. tamcmd FILE.BAT ends with status 0 when\n"
         "every program line of the batch ran and ended with 0, and with 1 when one\n"
         "failed or did not run, or the batch file is missing. A batch ended by Ctrl+C\n"
         "ends tamcmd with status 130; a hang-up, SIGTERM or SIGINT sent to tamcmd\n"
         "reaches the program that runs and all it started, and stops the batch\n"
         "within a second (a hang-up or SIGTERM ends tamcmd with 129 or 143); the\n"
         "programs a batch starts end with tamcmd, however it ends. A batch file in\n"
         "the program directory is refused, with status 1, while Tamlin or another\n"
         "batch works there. Every batch run ends with a summary (the program lines\n"
         "that failed, where the printer output went) and leaves a report of each\n"
         "program line in $XDG_STATE_HOME/tamlin. A batch of drawings that stopped on\n"
         "the way is named at each start of tamcmd and Tamlin in its program\n"
         "directory until --resume or --abandon has run (each ends with 1 when none\n"
         "stopped there); Tamlin starts no new batch there before.\n"
         "\n" +
         platform::SettingsHelp();
}

int RunBatch(const prompt::CommandInterpreter::Options& options, platform::DriveMap& drives, std::string file) {
  prompt::CommandInterpreter interpreter(drives, options);
  const std::size_t name = file.find_last_of("\\:");
  if (file.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos) file += ".BAT";
  interpreter.RunBatchFile(file);
  return interpreter.LastOutcome().ExitStatus();
}

std::string Today() {
  platform::RealClock clock;
  return prompt::ReportStamp(clock.Now());
}

// tamcmd --resume and --abandon: in the program directory, where the batch
// ran.
int FinishStopped(const prompt::CommandInterpreter::Options& options, platform::DriveMap& drives, bool abandon) {
  const auto stopped = prompt::StoppedBatchOfProgramDirectory(drives);
  if (!stopped) {
    std::cerr << "tamcmd: no batch stopped in " << platform::ShownText(drives.ProgramDirectory()) << "\n";
    return 1;
  }
  if (stopped->fileChanged && !abandon) {
    std::cerr << "tamcmd: " << platform::ShownText(stopped->Notice(Today())) << "\n";
    return 1;
  }
  prompt::DosView dos(drives);
  dos.SetCurrentDrive(drives.ProgramDirectory()[0]);
  dos.ChangeDirectory(drives.ProgramDirectory());
  prompt::CommandInterpreter interpreter(drives, options);
  const bool finished = interpreter.FinishStoppedBatch(*stopped, abandon);
  const int status = interpreter.LastOutcome().ExitStatus();
  return status != 0 ? status : finished ? 0 : 1;
}

bool IsExit(const std::string& line) {
  std::string word = line.substr(line.find_first_not_of(" \t") == std::string::npos ? line.size()
                                                                                   : line.find_first_not_of(" \t"));
  for (char& c : word) c = platform::DosUpper(c);
  return word == "EXIT" || word.rfind("EXIT ", 0) == 0;
}

// At a terminal the prompt reads its lines itself, as DOS did: keys typed
// before the prompt appeared show on its line, Ctrl+C gives "^C" and a new
// prompt. A hang-up or SIGTERM ends it.
void RunAtTerminal(prompt::CommandInterpreter& interpreter, platform::TerminalKeys& keys,
                   platform::InterruptCatcher& stop, const std::function<bool()>& ending) {
  prompt::LineInput input;
  for (;;) {
    interpreter.Show(interpreter.Prompt());
    auto outcome = prompt::LineInput::Outcome::Typing;
    while (outcome == prompt::LineInput::Outcome::Typing) {
      const auto key = keys.Next();
      if (!key) return;
      outcome = input.Key(*key);
      platform::WriteAll(STDOUT_FILENO, input.TakeEcho());
    }
    if (outcome == prompt::LineInput::Outcome::Ended) return;
    const std::string line = input.Line();
    input.Clear();
    if (outcome == prompt::LineInput::Outcome::Interrupted) continue;
    if (IsExit(line)) return;
    stop.Clear();
    interpreter.RunLine(line);
    interpreter.Show("\r\n");
    if (ending()) return;
  }
}

// Without a terminal the lines come from standard input and are shown as
// the prompt would have echoed them.
void RunInputLines(prompt::CommandInterpreter& interpreter, const std::function<bool()>& ending) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > prompt::kBatchLineLimit) line.resize(prompt::kBatchLineLimit);
    interpreter.Show(interpreter.Prompt() + line + "\r\n");
    if (IsExit(line)) return;
    interpreter.RunLine(line);
    interpreter.Show("\r\n");
    if (ending()) return;
  }
}

// tamcmd --host-path DOSPATH.
int PrintHostPath(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "tamcmd: --host-path takes one DOS path (tamcmd --help says more)\n";
    return 2;
  }
  auto drives = platform::DriveMap::FromEnvironment();
  std::string whyNot;
  const auto host = prompt::DosView(drives).HostPathOf(argv[2], whyNot);
  if (!host) {
    std::cerr << "tamcmd: " << platform::ShownText(std::string(argv[2]) + ": " + whyNot) << "\n";
    return 2;
  }
  std::cout << *host << "\n";
  return 0;
}

// Nothing after --resume or --abandon, one batch file at most; else the
// line that says so.
bool ArgumentsFit(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if ((first == "--resume" || first == "--abandon") && argc != 2) {
    std::cerr << "tamcmd: " << first << " takes nothing after it (tamcmd --help says more)\n";
    return false;
  }
  if (argc > 2) {
    std::cerr << "tamcmd: one batch file at most, and " << argc - 1 << " arguments were given:";
    for (int i = 1; i < argc; ++i) std::cerr << ' ' << platform::ShownText(argv[i]);
    std::cerr << " (tamcmd --help says more)\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommonOptions common{
      .program = "tamcmd", .help = Help, .own = {{"--host-path", true}, {"--resume"}, {"--abandon"}}};
  if (const auto status = platform::TakeCommonOptions(argc, argv, common)) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  const std::string first = argc > 1 ? argv[1] : "";
  if (platform::RefuseUnusableSetting()) return 2;
  if (first == "--host-path") return PrintHostPath(argc, argv);
  const bool resume = first == "--resume";
  const bool abandon = first == "--abandon";
  if (!ArgumentsFit(argc, argv)) return 2;
  auto drives = platform::DriveMap::FromEnvironment();
  prompt::CommandInterpreter::Options options;
  options.input = stdin;
  options.reportDirectory = platform::StateDirectory();
  // A batch of the program directory runs only while no Tamlin or other
  // batch works there.
  options.lockAs = "tamcmd";
  // The programs get the printer as it is named here: a relative file is the
  // same file for them wherever they work.
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  options.environment = printer.Environment();
  options.printerDestination = printer.Destination();
  // A batch holds the printer while it runs.
  options.printer = &printer;
  // A Ctrl+C while the batch's own commands run (not a program's), a hang-up
  // or SIGTERM ends the batch before its next line, with its report
  // finished; the last two end tamcmd then, as the signal would have.
  platform::InterruptCatcher stop;
  options.stopSignal = [&stop] { return stop.Signal(); };
  const std::function<bool()> ending = [&stop] { return stop.Signal() == SIGHUP || stop.Signal() == SIGTERM; };
  // At a terminal DIR /P's pause takes one key, as the prompt's lines do.
  std::optional<platform::TerminalKeys> keys = platform::TerminalKeys::OfStandardInput();
  if (keys) {
    keys->StopWhen(ending);
    options.key = [&keys] { return keys->Next(); };
  }
  if (resume || abandon) return FinishStopped(options, drives, abandon);
  // Until it is finished or given up, each start says so.
  if (const auto stopped = prompt::StoppedBatchOfProgramDirectory(drives))
    platform::WriteAll(STDOUT_FILENO, platform::ShownText(stopped->Notice(Today())) + ".\n");
  if (argc == 2) return RunBatch(options, drives, first);

  prompt::CommandInterpreter interpreter(drives, options);
  if (keys) {
    RunAtTerminal(interpreter, *keys, stop, ending);
    interpreter.Show("\r\n");
  } else {
    RunInputLines(interpreter, ending);
  }
  return ending() ? prompt::ExitStatusOfStop(stop.Signal()) : 0;
}
