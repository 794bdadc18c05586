// Tamlin: the interactive program. It runs on the terminal; when the batch
// print ends it, the same process becomes the DOS prompt for the line left in
// the type-ahead, so the batch runs on the normal screen, and then the host
// shell is back.
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "drawings/program_state.h"
#include "platform/host/clock.h"
#include "platform/host/cp437.h"
#include "platform/host/directory_lock.h"
#include "platform/drives/drive_map.h"
#include "platform/host/user_directories.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/host/help_text.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_keys.h"
#include "prompt/command_interpreter.h"
#include "prompt/run_report.h"
#include "prompt/stopped_batch.h"
#include "services/host_names.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/program.h"
#include "shell/tamlin.h"

namespace {

std::string Help() {
  return "Usage: tamlin [/B]\n"
         "       tamlin --help | --version\n"
         "\n"
         "Batch plotting of AutoCAD drawings: keep plot configurations, pick drawings\n"
         "from the directories found on drives C: to G:, and print them all in one\n"
         "batch. It runs on this terminal, which must be 80 x 25 or larger; the batch\n"
         "runs when Tamlin ends (tamcmd(1)).\n"
         "\n" +
         platform::HelpEntry("/B", "monochrome colours (/b too, anywhere on the command line)") +
         platform::CommonOptionsHelp() + "\n" + platform::SettingsHelp();
}

// One Tamlin and its batch at a time in a program directory: its lock, taken
// before anything there is made or changed. False, with the holder named,
// when another program holds it; true without a lock when the directory is
// not there yet or cannot take a lock file (then nothing can be written
// there either).
bool LockProgramDirectory(const platform::DriveMap& drives, platform::Clock& clock, platform::DirectoryLock& lock) {
  const auto directory = drives.ProgramHostDirectory();
  if (!directory) return true;
  platform::DirectoryLock::Outcome outcome;
  std::optional<platform::LockHolder> holder;
  std::string whyNot;
  lock = platform::DirectoryLock::Take(*directory, "Tamlin", clock, outcome, holder, whyNot);
  if (outcome != platform::DirectoryLock::Outcome::Held) return true;
  std::cerr << "tamlin: " << platform::InUseMessage(drives.ProgramDirectory(), holder, clock.Now()) << '\n';
  return false;
}

// The notice of the batch of drawings that stopped in the program directory
// and is not finished yet; empty when there is none.
std::string StoppedBatchNotice(platform::DriveMap& drives) {
  const auto stopped = prompt::StoppedBatchOfProgramDirectory(drives);
  platform::RealClock clock;
  return stopped ? stopped->Notice(prompt::ReportStamp(clock.Now())) : std::string();
}

// The prompt that DOS would show after the batch print ended Tamlin with
// status: it runs the typed line, the batch, and ends with the summary of
// the run and where its report is.
int HandOff(platform::DriveMap& drives, platform::PrinterPort& printer, const std::string& typeAhead, int status) {
  prompt::CommandInterpreter::Options options;
  options.environment = printer.Environment();
  options.reportDirectory = platform::StateDirectory();
  options.printerDestination = printer.Destination();
  // The batch holds the printer while it runs.
  options.printer = &printer;
  // A Ctrl+C between the batch's programs, a hang-up or SIGTERM stops it
  // before its next line, with its report finished.
  platform::InterruptCatcher stop;
  options.stopSignal = [&stop] { return stop.Signal(); };
  // DIR /P's pause takes one key from the terminal, as at tamcmd's prompt.
  std::optional<platform::TerminalKeys> keys = platform::TerminalKeys::OfStandardInput();
  if (keys) options.key = [&keys] { return keys->Next(); };
  // A batch stopped on the way, or one with a line that failed or did not
  // run, is no success, whatever the program said.
  const prompt::CommandInterpreter::Outcome outcome = prompt::RunTypedLines(drives, typeAhead, options);
  if (outcome.stoppedBy != 0 || outcome.failed) return outcome.ExitStatus();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::TakeCommonOptions(argc, argv, {.program = "tamlin", .help = Help})) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  const std::string commandLine = CommandLineOf(argc, argv);
  if (platform::RefuseUnusableSetting()) return 2;

  platform::DriveMap drives = platform::DriveMap::FromEnvironment("TAMLIN.EXE");
  platform::RealClock clock;
  // Held until the batch of the hand-off has ended, when the process ends.
  platform::DirectoryLock lock;
  if (!LockProgramDirectory(drives, clock, lock)) return 1;
  // Said before the screen is taken, so it stands there after it too.
  if (const std::string stopped = StoppedBatchNotice(drives); !stopped.empty())
    std::cerr << "tamlin: " << platform::ShownText(stopped) << ".\n";
  // Without a terminal nothing is made.
  std::string whyNot;
  std::unique_ptr<platform::TerminalConsole> terminal = platform::TerminalConsole::Open(whyNot);
  if (!terminal) {
    std::cerr << "tamlin: " << whyNot << '\n';
    return 1;
  }
  // Tamlin works in its directory: the one program that makes it.
  if (!drives.MakeProgramDirectory()) {
    terminal->Close();
    std::cerr << "tamlin: TAMLIN_PROGRAM_DIR=" << drives.ProgramDirectory() << ": cannot be made\n";
    return 2;
  }
  if (!lock.Held() && !LockProgramDirectory(drives, clock, lock)) {
    terminal->Close();
    return 1;
  }
  // An alias once shown stays with its file until the batch has ended, so a
  // drawing picked is the drawing plotted.
  drives.FixAliases();
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  AttachPlatform(platform::Platform{terminal.get(), &clock, &drives, &printer});
  // The scan's report lies beside the run reports.
  SetReportDirectory(platform::StateDirectory());

  ProgramState program;
  program.stoppedBatch = [&drives] { return platform::Cp437FromUtf8(StoppedBatchNotice(drives)); };
  int status = 0;
  bool handOff = false;
  try {
    status = Tamlin(commandLine, program);
  } catch (const ProgramExit& exit) {
    status = exit.status;
    handOff = true;
  } catch (const std::exception& failure) {
    // Put the terminal back before saying what went wrong.
    terminal->Close();
    std::cerr << "tamlin: " << platform::ShownText(failure.what()) << '\n';
    if (!program.scanNote.empty()) std::cout << program.scanNote << std::endl;
    return 1;
  }
  PresentScreen();
  const std::string typeAhead = TypeAheadText();
  AttachPlatform(platform::Platform{});
  terminal->Close();
  if (!program.scanNote.empty()) std::cout << program.scanNote << std::endl;
  if (!handOff) return status;
  return HandOff(drives, printer, typeAhead, status);
}
