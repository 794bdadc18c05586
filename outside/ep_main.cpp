// A stand-in for the EP printer driver, for the tests and the demo: it checks
// the switches the batch file gives it and copies the plot file to LPT1 under a
// header line naming the file and the paper and density it was asked for.
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "platform/drives/drive_map.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/host/help_text.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "prompt/dos_view.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "EP: " << message << "\n";
  return 2;
}

std::string Help() {
  return "Usage: ep -fFILE -p [-w] -dN\n"
         "       ep --help | --version\n"
         "\n"
         "A stand-in for the EP printer driver that the batch files of Tamlin can run.\n"
         "\n" +
         platform::HelpEntry("-fFILE", "the plot file FILE (a DOS path), printed on LPT1") +
         platform::HelpEntry("-p", "print it") +
         platform::HelpEntry("-w", "14-inch paper (8.5-inch without it)") +
         platform::HelpEntry("-d1 .. -d6", "the printer density") +
         platform::HelpEntry("-h, --help", "this help") +
         platform::HelpEntry("--version", "the version and its date") +
         "\n"
         "It sends a header line naming the file, the paper and the density, then the\n"
         "plot file's bytes unchanged. It exits with status 2 and a message when a\n"
         "switch is missing or wrong, the file is not there, or the printer cannot take\n"
         "it.\n"
         "\n" +
         platform::SettingsHelp();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommonOptions common{.program = "ep", .help = Help, .singleDashSwitches = true};
  if (const auto status = platform::TakeCommonOptions(argc, argv, common)) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The batch file's line "EP -fFILE -p WIDTH DENSITY" arrives split on blanks,
  // so an 8.5-inch paper's blank width switch is simply absent.
  std::string file;
  bool print = false;
  bool wide = false;
  std::string density;
  for (const std::string& arg : args) {
    const std::string lower = Lower(arg);
    if (lower.rfind("-f", 0) == 0 && file.empty() && arg.size() > 2) {
      file = arg.substr(2);
    } else if (lower == "-p" && !print) {
      print = true;
    } else if (lower == "-w" && !wide) {
      wide = true;
    } else if (lower.size() == 3 && lower.rfind("-d", 0) == 0 && lower[2] >= '1' && lower[2] <= '6' &&
               density.empty()) {
      density = lower.substr(2);
    } else {
      return Fail("unknown or repeated switch \"" + arg + "\"");
    }
  }
  if (file.empty()) return Fail("no plot file (-fFILE)");
  if (!print) return Fail("no -p switch");
  if (density.empty()) return Fail("no density switch (-d1 to -d6)");

  if (platform::RefuseUnusableSetting()) return 2;
  auto drives = platform::DriveMap::FromEnvironment();
  const auto plot = prompt::DosView(drives).ReadFile(file);
  if (!plot) return Fail("plot file " + file + " not found");
  const std::string header = "EP plot file " + file + ", " + (wide ? "14" : "8.5") + "-inch paper, density " +
                             density + "\r\n";
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  const bool written = printer.Write(header + *plot);
  if (!printer.Close() || !written) return Fail("printer: cannot write to " + printer.Setting());
  std::cout << "EP: printed " << file << "\n";
  return 0;
}
