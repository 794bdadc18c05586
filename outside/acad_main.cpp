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
#include "platform/dos_names.h"
#include "platform/program_runner.h"
#include "platform/settings_help.h"

namespace {

constexpr const char* kLimitSetting = "TAMLIN_ACAD_SECONDS";

int Fail(const std::string& message) {
  std::cerr << "ACAD: " << message << "\n";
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
  std::cout << "ACAD: plotter configured, paper width " << script.settings.width << ", density "
            << script.settings.horizontal << " x " << script.settings.vertical << "\n";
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
    std::string shown = text.substr(0, 40);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    std::cerr << "acad: " << kLimitSetting << "=" << shown << ": not a whole number of seconds from 1 to 3600\n";
    return false;
  }
  options.limit = std::chrono::seconds(seconds);
  return true;
}

void Usage() {
  std::cout << "acad: the CAD program that the batch files of Tamlin run.\n"
               "\n"
               "  acad Reconfig NAME     check the answers of NAME.scr (working directory) and keep\n"
               "                         the plotter settings it configures; the user script (the\n"
               "                         single answer 0) puts the default configuration back\n"
               "  acad DRAWING SCRIPT    check the plot script SCRIPT.scr and plot DRAWING.dwg (DOS\n"
               "                         paths) into the plot file DRAWING.prp beside it\n"
               "\n"
               "DRAWING.dwg may hold a DWG drawing (read with LibreDWG under Node.js) or DXF\n"
               "text. The plot is a one-page PDF drawn by LibreCAD: the window at 1:1, or the\n"
               "extents or limits fitted to the plotting area, the page as long as the plot\n"
               "and as high as the paper is wide. A plot that fails leaves no plot file; acad\n"
               "then exits with status 2 and one line naming the drawing and the reason, as\n"
               "it does when a script is not what the batch writes.\n"
               "\n"
               "  " << kLimitSetting << "    seconds each of the DWG reader and LibreCAD may take\n"
               "                         for one drawing, 1 to 3600 (default 120)\n"
               "\n"
            << platform::SettingsHelp();
}

}  // namespace

int main(int argc, char** argv) {
  platform::TakeFileSizeLimitAsFullDisk();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    Usage();
    return 0;
  }
  if (args.size() != 2) {
    Usage();
    return 2;
  }
  // Reconfig writes its state without the drive map, where the other
  // programs have their settings checked: so the check comes first here.
  platform::ExitOnUnusableSetting();
  outside::PlotOptions options;
  if (!TimeLimit(options)) return 2;
  std::string first = args[0];
  for (char& c : first) c = platform::DosUpper(c);
  if (first == "RECONFIG") return Reconfigure(args[1]);
  return outside::PlotDrawing(args[0], args[1], options);
}
