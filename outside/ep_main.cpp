// EP, the printer driver the batch runs after each plot: it prints the plot
// file (a PDF of one page) on LPT1 as the 24-pin printer of the
// configuration prints it, at the density of its switch, on the carriage of
// its paper, and leaves the paper right under the plot for the stamp.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "outside/escp_plot_writer.h"
#include "outside/plot_raster.h"
#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "platform/host/help_text.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "platform/program_options.h"
#include "platform/settings_help.h"
#include "prompt/dos_view.h"

namespace {

// Strips of at most this many dots are rasterised at a time.
constexpr long kStripDots = 16L << 20;
// Strips are a whole number of bands at either height, and of 32-dot words.
constexpr int kStripStep = 96;
// A plot may be wider than the carriage by less than half its finest dot.
constexpr double kWidthTolerance = 0.5 / 360;

// The file names and switches a message repeats come from the batch line:
// shown, never obeyed by the terminal.
int Fail(const std::string& message) {
  std::cerr << "EP: " << platform::ShownText(message) << "\n";
  return 2;
}

std::string Help() {
  return "Usage: ep -fFILE -p [-w] -dN\n"
         "       ep --help | --version\n"
         "\n"
         "The printer driver that the batch files of Tamlin run after each plot: it\n"
         "prints the plot file on LPT1 as a 24-pin printer prints it.\n"
         "\n" +
         platform::HelpEntry("-fFILE", "the plot file FILE (a DOS path; a PDF of one page), printed on LPT1") +
         platform::HelpEntry("-p", "print it") +
         platform::HelpEntry("-w", "the 14-inch carriage, 13.59 inches printed (the 8.5-inch one, 7.99 inches, "
                                   "without it)") +
         platform::HelpEntry("-d1 .. -d6", "the density: 60, 90, 120, 180 or 360 dots an inch across at 180 "
                                           "along the paper, or 360 x 360") +
         platform::CommonOptionsHelp() +
         "\n"
         "The plot's x runs along the paper. Nothing follows it but the feed to its end,\n"
         "so the stamp comes right under it. It exits with status 2 and a message when a\n"
         "switch is missing or wrong, the file is not there or not a plot, the plot is\n"
         "wider than the carriage (nothing is printed then), or the printer did not take\n"
         "all of it.\n"
         "\n" +
         platform::SettingsHelp();
}

std::string Inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Prints the plot; the reason when the printer did not take it all.
int Print(const outside::PlotRaster& plot, const std::string& file, const outside::Density& density,
          const outside::Carriage& carriage) {
  const int across = std::min(plot.DotsAcross(density.acrossDpi),
                              static_cast<int>(std::floor(carriage.printableInches * density.acrossDpi + 0.5)));
  const int along = plot.DotsAlong(density.alongDpi);
  const long rows = std::max(1, plot.DotsAcross(density.acrossDpi));
  const int stripDots = static_cast<int>(std::max<long>(kStripStep, kStripDots / rows / kStripStep * kStripStep));
  platform::PrinterPort printer = platform::PrinterPort::FromEnvironment();
  outside::EscpPlotWriter writer(density, across, carriage,
                                 [&printer](std::string_view bytes) { return printer.Write(bytes); });
  bool sent = writer.Start();
  std::string whyNot;
  for (int first = 0; sent && first < along; first += stripDots) {
    const auto strip = plot.Render(first, stripDots, density.alongDpi, density.acrossDpi, whyNot);
    if (!strip) {
      printer.Close();
      return Fail("plot file " + file + " cannot be printed: " + whyNot);
    }
    sent = writer.Strip(*strip, along);
  }
  sent = sent && writer.Finish(along);
  const bool closed = printer.Close();
  // A printer time-out names itself.
  if (!sent || !closed) return Fail(printer.TimedOut() ? printer.Problem() : "printer: " + printer.Problem());
  return 0;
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
  auto bytes = prompt::DosView(drives).ReadFile(file);
  if (!bytes) return Fail("plot file " + file + " not found");
  std::string whyNot;
  const auto plot = outside::PlotRaster::Open(std::move(*bytes), whyNot);
  if (!plot) return Fail("plot file " + file + " cannot be printed: " + whyNot);
  const outside::Carriage carriage = outside::CarriageOf(wide);
  // A plot is printed whole or not at all: never cut at the carriage's end.
  if (plot->WidthInches() > carriage.printableInches + kWidthTolerance)
    return Fail("the plot " + file + " is " + Inches(plot->WidthInches()) + " inches wide, and the " +
                (wide ? "14" : "8.5") + "-inch carriage prints " + Inches(carriage.printableInches) +
                ": nothing was printed");
  const int status = Print(*plot, file, *outside::DensityOfSwitch(density[0] - '0'), carriage);
  if (status == 0) std::cout << "EP: printed " << platform::ShownText(file) << "\n";
  return status;
}
