// Tamsel: the stamp printer that each plot of a batch ends with. It reads
// FILE.DAT in the current DOS directory and prints the stamp on LPT1; started
// by hand it says what it is for.
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/host/clock.h"
#include "platform/terminal/console.h"
#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "platform/host/help_text.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/terminal/terminal_console.h"
#include "services/machine.h"
#include "services/program.h"
#include "stamp/tamsel.h"

namespace {

// The console when there is no terminal (a batch run from a script or a timer):
// the page goes nowhere and no key ever comes.
class NoScreenConsole final : public platform::Console {
 public:
  void Present(const platform::Page&) override {}
  bool Wait(std::int64_t timeoutMs, int) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }
  std::optional<platform::InputEvent> NextEvent(int) override { return std::nullopt; }
  void Beep() override {}
  unsigned LockKeys() override { return 0; }
  int Colours() override { return 16; }
  bool MousePresent() override { return false; }
};

std::string Help() {
  return "Usage: tamsel [/B]\n"
         "       tamsel --help | --version\n"
         "\n"
         "Prints the stamp of the drawing listed in FILE.DAT (the current DOS directory)\n"
         "on LPT1: the date and time of printing and the drawing's directory entry. The\n"
         "batch file that Tamlin writes runs it after each plot; started without\n"
         "FILE.DAT it says so in a box and waits for a key.\n"
         "\n" +
         platform::HelpEntry("/B", "monochrome colours (/b too, anywhere on the command line)") +
         platform::CommonOptionsHelp() + "\n" + platform::SettingsHelp();
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::TakeCommonOptions(argc, argv, {.program = "tamsel", .help = Help})) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  const std::string commandLine = CommandLineOf(argc, argv);
  if (platform::RefuseUnusableSetting()) return 2;

  platform::DriveMap drives = platform::DriveMap::FromEnvironment("TAMSEL.EXE");
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  platform::RealClock clock;
  std::string whyNot;
  std::unique_ptr<platform::TerminalConsole> terminal = platform::TerminalConsole::Open(whyNot);
  NoScreenConsole noScreen;
  platform::Console* console = terminal ? static_cast<platform::Console*>(terminal.get()) : &noScreen;
  AttachPlatform(platform::Platform{console, &clock, &drives, &printer});

  TamselHost host;
  host.screen = terminal != nullptr;
  const char* batch = std::getenv("TAMLIN_BATCH");
  host.inBatch = batch != nullptr && *batch != '\0';
  if (terminal) {
    host.waitForKeyLeftForShell = [&terminal] {
      PresentScreen();
      terminal->WaitForInputWithoutReading();
      terminal->KeepPendingInput();
    };
  }
  host.report = [](std::string_view text) { std::cerr << "tamsel: " << platform::ShownText(text) << '\n'; };

  int status = 0;
  try {
    status = Tamsel(commandLine, host);
    PresentScreen();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const std::exception& failure) {
    // Put the terminal back before saying what went wrong.
    if (terminal) terminal->Close();
    std::cerr << "tamsel: " << platform::ShownText(failure.what()) << '\n';
    return 1;
  }
  if (terminal) terminal->Close();
  return status;
}
