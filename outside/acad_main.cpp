// ACAD for the batches of Tamlin: what the batch file relies on AutoCAD to do.
// "acad Reconfig NAME" checks the answers of NAME.scr and keeps the plotter
// settings it configures; "acad DRAWING SCRIPT" checks the plot script's
// answers and plots DRAWING.dwg (DXF, or DWG through LibreDWG) with LibreCAD
// into the plot file DRAWING.prp beside it, a one-page PDF.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "outside/acad_scripts.h"
#include "outside/plot_job.h"
#include "outside/plotter_state.h"
#include "platform/drives/dos_names.h"
#include "platform/host/cp437.h"
#include "platform/host/help_text.h"
#include "platform/host/program_runner.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"

namespace {

constexpr const char* kLimitSetting = "TAMLIN_ACAD_SECONDS";

// The drawing and script names and the answers a message repeats come from
// the batch line and the scripts: shown, never obeyed by the terminal.
int Fail(const std::string& message) {
  std::cerr << "ACAD: " << platform::ShownText(message) << "\n";
  return 2;
}

int Reconfigure(const std::string& name) {
  const outside::Reconfiguration script = outside::ReadReconfigurationScript(name);
  if (!script.problem.empty()) return Fail(script.problem);
  if (script.userScript) {
    // The user's script: leave the configuration menu, back to the configuration without our plotter.
    outside::ForgetPlotterSettings();
    std::cout << "ACAD: configuration restored\n";
    return 0;
  }
  if (!outside::SavePlotterSettings(script.settings))
    return Fail(std::string("cannot write ") + outside::kPlotterStateFile);
  std::cout << "ACAD: plotter configured, paper width " << platform::ShownText(script.settings.width) << ", density "
            << platform::ShownText(script.settings.horizontal) << " x " << platform::ShownText(script.settings.vertical)
            << "\n";
  return 0;
}

// The time limit of each helper program: TAMLIN_ACAD_SECONDS, 1 to 3600;
// nothing (after the message) when it is set to anything else.
bool TimeLimit(outside::PlotOptions& options) {
  const char* value = std::getenv(kLimitSetting);
  if (value == nullptr || *value == '\0') return true;
  const std::string text(value);
  const bool digits = text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const int seconds = digits ? std::atoi(value) : 0;
  if (seconds < 1 || seconds > 3600) {
    std::cerr << "acad: " << kLimitSetting << "=" << platform::ShownText(text.substr(0, 40))
              << ": not a whole number of seconds from 1 to 3600\n";
    return false;
  }
  options.limit = std::chrono::seconds(seconds);
  return true;
}

std::string Help() {
  return "Usage: acad Reconfig NAME\n"
         "       acad DRAWING SCRIPT\n"
         "       acad --help | --version\n"
         "\n"
         "The CAD program that the batch files of Tamlin run: it plots each drawing into\n"
         "a PDF with LibreCAD.\n"
         "\n" +
         platform::HelpEntry("Reconfig NAME", "check the answers of NAME.scr (working directory) and keep the "
                                              "plotter settings it configures; the user script (the single "
                                              "answer 0) puts the default configuration back") +
         platform::HelpEntry("DRAWING SCRIPT", "check the plot script SCRIPT.scr and plot DRAWING.dwg into the "
                                               "plot file DRAWING.prp beside it (DOS paths)") +
         platform::CommonOptionsHelp() +
         "\n"
         "DRAWING.dwg may hold a DWG drawing (read with LibreDWG under Node.js) or DXF\n"
         "text. The plot is a one-page PDF: the window at 1:1, or the extents or limits\n"
         "fitted to the plotting area, the page as long as the plot and as high as the\n"
         "paper is wide. A plot that fails leaves no plot file; acad then exits with\n"
         "status 2 and one line naming the drawing and the reason, as it does when a\n"
         "script is not what the batch writes.\n"
         "\n" +
         platform::SettingsHelp() +
         platform::HelpEntry(kLimitSetting, "seconds each of the DWG reader and LibreCAD may take for one "
                                            "drawing, 1 to 3600 (default 120)");
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = platform::TakeCommonOptions(argc, argv, {.program = "acad", .help = Help})) return *status;
  platform::TakeFileSizeLimitAsFullDisk();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 2) {
    std::cerr << "acad: takes two arguments, Reconfig NAME or DRAWING SCRIPT (acad --help says more)\n";
    return 2;
  }
  if (platform::RefuseUnusableSetting()) return 2;
  outside::PlotOptions options;
  if (!TimeLimit(options)) return 2;
  std::string first = args[0];
  for (char& c : first) c = platform::DosUpper(c);
  if (first == "RECONFIG") return Reconfigure(args[1]);
  return outside::PlotDrawing(args[0], args[1], options);
}
