#include "outside/librecad_renderer.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/program_runner.h"

namespace outside {

namespace {

constexpr double kDotsPerInch = 1200;  // LibreCAD's printer resolution
constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerMillimetre = 72 / 25.4;
// LibreCAD takes a smaller scale as none (1:1).
constexpr double kSmallestScale = 1e-6;
// Its origin is a whole number of dots in an int.
constexpr double kFarthestDots = 2e9;

// Qt's rounding: halves away from zero.
long QtRound(double value) { return static_cast<long>(value >= 0 ? value + 0.5 : value - 0.5); }

// A side whose millimetres or points end in a half could round either way;
// a hundred-thousandth of an inch more decides it.
double Unambiguous(double inches) {
  const auto nearHalf = [](double value) { return std::fabs(value - std::floor(value) - 0.5) < 1e-6; };
  while (nearHalf(inches * kMillimetresPerInch) || nearHalf(inches * 72)) inches += 1e-5;
  return inches;
}

struct PageDots {
  double width = 0;   // the page in dots, as Qt makes it from whole points
  double height = 0;
  double widthMm = 0;  // its whole millimetres
  double heightMm = 0;
};

PageDots Dots(double pageWidth, double pageHeight) {
  const auto side = [](double inches, double& dots, double& wholeMm) {
    const double mm = inches * kMillimetresPerInch;
    const long points = QtRound(mm * kPointsPerMillimetre);
    dots = static_cast<double>(QtRound(points * kDotsPerInch / 72));
    wholeMm = static_cast<double>(QtRound(mm));
  };
  PageDots page;
  side(pageWidth, page.width, page.widthMm);
  side(pageHeight, page.height, page.heightMm);
  return page;
}

std::string Millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value < 0 ? 0.0 : value);
  return text;
}

bool PdfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char start[5] = {};
  in.read(start, sizeof start);
  return in && std::string(start, sizeof start) == "%PDF-";
}

}  // namespace

double LibreCadDotsPerMillimetre(double pageWidth, double pageHeight) {
  const PageDots page = Dots(pageWidth, pageHeight);
  return (page.width / page.widthMm + page.height / page.heightMm) / 2;
}

std::optional<LibreCadPage> LibreCadPageFor(const PlotLayout& layout, std::string& problem) {
  const double width = Unambiguous(layout.pageWidth);
  const double height = Unambiguous(layout.pageHeight);
  const double dotsPerMm = LibreCadDotsPerMillimetre(width, height);
  LibreCadPage page;
  page.scaleCorrection = kDotsPerInch / (dotsPerMm * kMillimetresPerInch);
  const double scale = layout.inchesPerUnit * page.scaleCorrection;
  const double baseX = -layout.originX * scale;
  const double baseY = -layout.originY * scale;
  if (scale < kSmallestScale) {
    problem = "its area is too large for LibreCAD to scale down to the page";
    return std::nullopt;
  }
  const double dotsPerInch = dotsPerMm * kMillimetresPerInch;
  if (std::fabs(baseX * dotsPerInch) > kFarthestDots || std::fabs(baseY * dotsPerInch) > kFarthestDots) {
    problem = "its area lies too far from the drawing's origin for LibreCAD";
    return std::nullopt;
  }
  page.header = {
      {"$INSUNITS", {{70, "1"}}},
      {"$PLIMMIN", {{10, DxfNumber(0)}, {20, DxfNumber(0)}}},
      {"$PLIMMAX", {{10, DxfNumber(width)}, {20, DxfNumber(height)}}},
      {"$PINSBASE", {{10, DxfNumber(baseX)}, {20, DxfNumber(baseY)}, {30, DxfNumber(0)}}},
      {"$PSVPSCALE", {{40, DxfNumber(scale)}}},
  };
  // The clip: the page less what lies right of and above the area plotted,
  // in LibreCAD's millimetres (its dots over its dots per millimetre).
  const PageDots dots = Dots(width, height);
  const double right = (dots.width - layout.plottedWidth * kDotsPerInch) / (dots.width / dots.widthMm);
  const double top = (dots.height - layout.plottedHeight * kDotsPerInch) / (dots.height / dots.heightMm);
  page.margins = "0," + Millimetres(top) + "," + Millimetres(right) + ",0";
  return page;
}

StepResult RenderWithLibreCad(const std::string& dxfPath, const LibreCadPage& page, const std::string& workFolder,
                              std::chrono::seconds limit, const platform::InterruptCatcher& catcher,
                              std::string& pdfPath) {
  const auto librecad = platform::FindHostProgram("librecad");
  if (!librecad)
    return StepResult::Failed("LibreCAD, which draws the plots, is not installed (no librecad on PATH): "
                              "install the librecad package");
  const std::string output = workFolder + "/pdf";
  const std::string runtime = workFolder + "/run";
  std::error_code error;
  std::filesystem::create_directories(output, error);
  if (!error) std::filesystem::create_directories(runtime, error);
  if (error || ::chmod(runtime.c_str(), 0700) != 0)
    return StepResult::Failed("cannot make the folders of the work folder " + workFolder);
  HelperRun run;
  run.program = *librecad;
  run.arguments = {"dxf2pdf", "-m", "-z", "1x1", "-f", page.margins, "-t", output, dxfPath};
  // Headless, and its settings in a home of its own, never the user's.
  run.environment = {"QT_QPA_PLATFORM=offscreen", "HOME=" + workFolder,
                     "XDG_CONFIG_HOME=" + workFolder + "/config", "XDG_CACHE_HOME=" + workFolder + "/cache",
                     "XDG_DATA_HOME=" + workFolder + "/data", "XDG_RUNTIME_DIR=" + runtime};
  run.workingDirectory = workFolder;
  run.logPath = workFolder + "/librecad.log";
  run.limit = limit;
  const HelperOutcome outcome = RunHelper(run, catcher);
  switch (outcome.kind) {
    case HelperOutcome::Kind::NotStarted:
      return StepResult::Failed("LibreCAD could not be started: " + outcome.reason);
    case HelperOutcome::Kind::Stopped:
      return StepResult::Stopped(outcome.signal);
    case HelperOutcome::Kind::TimedOut:
      return StepResult::Failed("LibreCAD ran past its time limit of " + std::to_string(limit.count()) +
                                " s and was stopped (the drawing may be damaged)");
    case HelperOutcome::Kind::Exited:
      break;
  }
  if (outcome.signal != 0)
    return StepResult::Failed("LibreCAD failed (ended by signal " + std::to_string(outcome.signal) + ")");
  if (outcome.status != 0)
    return StepResult::Failed("LibreCAD failed (exit status " + std::to_string(outcome.status) + ")");
  pdfPath = output + "/" + std::filesystem::path(dxfPath).stem().string() + ".pdf";
  if (!std::filesystem::exists(pdfPath, error)) return StepResult::Failed("LibreCAD made no plot of it");
  if (!PdfFile(pdfPath)) return StepResult::Failed("LibreCAD's plot is not a PDF");
  return {};
}

}  // namespace outside
