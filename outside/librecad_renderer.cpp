/*
 * Has LibreCAD draw a copy of the drawing into a PDF, placed, scaled and clipped by header
 * variables and margins. The placement depends on the page Qt takes, whose sides are whole points
 * and millimetres, so DrawWithLibreCad predicts that page, lets LibreCadPageFor correct for its
 * rounding, runs the program through Render and reads the page size back from the PDF. When the
 * prediction was off, it runs once more with the page found. At the end the exact paper size is
 * written into the PDF.
 */
#include "outside/librecad_renderer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/file_descriptor.h"
#include "platform/host/host_file.h"
#include "platform/host/program_runner.h"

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
  // A side of 8.4375 inches is 607.5 points; one step makes it 607.50072, which rounds to 608
  // without doubt. Both units are tested again after each step, as a step could bring the other
  // one near a half.
  const auto nearHalf = [](double value) { return std::fabs(value - std::floor(value) - 0.5) < 1e-6; };
  while (nearHalf(inches * kMillimetresPerInch) || nearHalf(inches * 72)) inches += 1e-5;
  return inches;
}

// Whole dots at the printer resolution: 612 points give 10200, and 595 points give 9916.67,
// rounded to 9917.
double Dots(long points) { return static_cast<double>(QtRound(static_cast<double>(points) * kDotsPerInch / 72)); }

// A margin below zero, when the plotted area is a little larger than the rounded page, becomes 0.
std::string Millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value < 0 ? 0.0 : value);
  return text;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  platform::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  const bool written = file.IsOpen() && platform::WriteAll(file.Get(), bytes);
  // Close comes first so that it runs after a failed write too, and its own failure counts as a
  // failed write.
  return file.Close() && written;
}

// One run of "librecad dxf2pdf" on the copy; the PDF's path in pdfPath.
StepResult Render(const std::string& librecad, const std::string& copy, const LibreCadPage& page,
                  const std::string& workFolder, std::chrono::seconds limit,
                  const platform::InterruptCatcher& catcher, std::string& pdfPath) {
  const std::string output = workFolder + "/pdf";
  const std::string runtime = workFolder + "/run";
  std::error_code error;
  // Without this a PDF left by an earlier run, even the first of the two for this plot, could pass
  // for the new one.
  std::filesystem::remove_all(output, error);
  std::filesystem::create_directories(output, error);
  if (!error) std::filesystem::create_directories(runtime, error);
  // Qt wants a runtime folder that only its user can enter, and create_directories leaves the mode
  // of an existing folder as it is.
  if (error || ::chmod(runtime.c_str(), 0700) != 0)
    return StepResult::Failed("cannot make the folders of the work folder " + workFolder);
  HelperRun run;
  run.program = librecad;
  run.arguments = {"dxf2pdf", "-m", "-z", "1x1", "-f", page.margins, "-t", output, copy};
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
  // A program ended by a signal also has the kind Exited, with 128 + signal as its status, so the
  // signal is tested first to be named as one.
  if (outcome.signal != 0)
    return StepResult::Failed("LibreCAD failed (ended by signal " + std::to_string(outcome.signal) + ")");
  if (outcome.status != 0)
    return StepResult::Failed("LibreCAD failed (exit status " + std::to_string(outcome.status) + ")");
  // The PDF takes its name from the copy: plot.dxf becomes pdf/plot.pdf. An exit status of 0 alone
  // is not taken as proof that it was made.
  pdfPath = output + "/" + std::filesystem::path(copy).stem().string() + ".pdf";
  if (!std::filesystem::exists(pdfPath, error)) return StepResult::Failed("LibreCAD made no plot of it");
  return {};
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

// The mean of both axes, which differ because the millimetres are rounded: 8.5 x 11 inches is
// 10200 dots over 216 mm (47.2222) and 13200 over 279 (47.3118), so 47.2670. Neither side in
// millimetres may be 0.
double QtPage::DotsPerMillimetre() const {
  return (Dots(widthPoints) / static_cast<double>(widthMm) + Dots(heightPoints) / static_cast<double>(heightMm)) / 2;
}

QtPage QtPageOfPaper(double widthInches, double heightInches) {
  QtPage page;
  page.widthPoints = QtRound(widthInches * kMillimetresPerInch * kPointsPerMillimetre);
  page.heightPoints = QtRound(heightInches * kMillimetresPerInch * kPointsPerMillimetre);
  page.widthMm = QtRound(widthInches * kMillimetresPerInch);
  page.heightMm = QtRound(heightInches * kMillimetresPerInch);
  return page;
}

// For a page read back from a PDF: only its points are known, and the millimetres are derived from
// them, so 612 points (215.9 mm) give 216.
QtPage QtPageOfPoints(long widthPoints, long heightPoints) {
  QtPage page;
  page.widthPoints = widthPoints;
  page.heightPoints = heightPoints;
  page.widthMm = QtRound(static_cast<double>(widthPoints) / kPointsPerMillimetre);
  page.heightMm = QtRound(static_cast<double>(heightPoints) / kPointsPerMillimetre);
  return page;
}

std::optional<LibreCadPage> LibreCadPageFor(const PlotLayout& layout, const QtPage& qt, std::string& problem) {
  const double width = Unambiguous(layout.pageWidth);
  const double height = Unambiguous(layout.pageHeight);
  const double dotsPerMm = qt.DotsPerMillimetre();
  // The true dots per millimetre over those of the rounded page. For 8.5 x 11 inches it is 47.2441
  // / 47.2670, about 0.9995, and multiplying the scale by it cancels the error in LibreCAD's size.
  const double correction = kDotsPerInch / (dotsPerMm * kMillimetresPerInch);
  const double scale = layout.inchesPerUnit * correction;
  // Moves the origin of the plotted area to the page's lower left corner: an originX of 10 units
  // at a scale of 0.5 gives a base of -5 inches.
  const double baseX = -layout.originX * scale;
  const double baseY = -layout.originY * scale;
  if (scale < kSmallestScale) {
    problem = "its area is too large for LibreCAD to scale down to the page";
    return std::nullopt;
  }
  const double dotsPerUnit = dotsPerMm * kMillimetresPerInch;
  if (std::fabs(baseX * dotsPerUnit) > kFarthestDots || std::fabs(baseY * dotsPerUnit) > kFarthestDots) {
    problem = "its area lies too far from the drawing's origin for LibreCAD";
    return std::nullopt;
  }
  LibreCadPage page;
  // $INSUNITS 1 means inches, the unit of the page limits and the base here. The limits use the
  // nudged sides, the same ones DrawWithLibreCad predicts the page from.
  page.header = {
      {"$INSUNITS", {{70, "1"}}},
      {"$PLIMMIN", {{10, DxfNumber(0)}, {20, DxfNumber(0)}}},
      {"$PLIMMAX", {{10, DxfNumber(width)}, {20, DxfNumber(height)}}},
      {"$PINSBASE", {{10, DxfNumber(baseX)}, {20, DxfNumber(baseY)}, {30, DxfNumber(0)}}},
      {"$PSVPSCALE", {{40, DxfNumber(scale)}}},
  };
  // The clip: the page less what lies right of and above the area plotted,
  // in LibreCAD's millimetres (its dots over its dots per millimetre).
  const double dotsWide = Dots(qt.widthPoints);
  const double dotsHigh = Dots(qt.heightPoints);
  // Each axis uses its own dots per millimetre here, not the mean. With 8 inches plotted on an
  // 8.5-inch page, 10200 - 9600 leaves 600 dots, and over 47.2222 that is 12.7059 mm.
  const double right = (dotsWide - layout.plottedWidth * kDotsPerInch) / (dotsWide / static_cast<double>(qt.widthMm));
  const double top = (dotsHigh - layout.plottedHeight * kDotsPerInch) / (dotsHigh / static_cast<double>(qt.heightMm));
  // The order is left, top, right, bottom; left and bottom are 0 because the plot starts in that
  // corner.
  page.margins = "0," + Millimetres(top) + "," + Millimetres(right) + ",0";
  return page;
}

StepResult DrawWithLibreCad(const DxfDrawing& drawing, const PlotLayout& layout, const std::string& workFolder,
                            std::chrono::seconds limit, const platform::InterruptCatcher& catcher, std::string& pdf) {
  const auto librecad = platform::FindHostProgram("librecad");
  if (!librecad)
    return StepResult::Failed("LibreCAD, which draws the plots, is not installed (no librecad on PATH): "
                              "install the librecad package");
  const std::string copy = workFolder + "/plot.dxf";
  QtPage qt = QtPageOfPaper(Unambiguous(layout.pageWidth), Unambiguous(layout.pageHeight));
  // A second run when Qt took a standard size for the page: on that page.
  for (int run = 0; run < 2; ++run) {
    std::string problem;
    const auto page = LibreCadPageFor(layout, qt, problem);
    if (!page) return StepResult::Failed(problem);
    // Written anew for each run, since scale and base follow from the page in qt.
    if (!WriteBytes(copy, drawing.WithHeaderVariables(page->header)))
      return StepResult::Failed("cannot write its copy for LibreCAD in " + workFolder + ": " + std::strerror(errno));
    std::string pdfPath;
    const StepResult step = Render(*librecad, copy, *page, workFolder, limit, catcher, pdfPath);
    if (!step.Ok()) return step;
    auto read = platform::ReadWholeFile(pdfPath);
    if (!read) return StepResult::Failed("cannot read LibreCAD's plot " + pdfPath);
    // The caller's pdf is filled before the checks below, so its content counts only when the
    // result is Ok.
    pdf = std::move(*read);
    double width = 0;
    double height = 0;
    if (pdf.rfind("%PDF-", 0) != 0 || !PdfPageSize(pdf, width, height))
      return StepResult::Failed("LibreCAD's plot is not a PDF with a page");
    const QtPage drawn = QtPageOfPoints(QtRound(width), QtRound(height));
    // The prediction held, so the scale and margins fit the page drawn. Otherwise the page found
    // becomes the next prediction, and a second mismatch ends in the failure after the loop.
    if (drawn.widthPoints == qt.widthPoints && drawn.heightPoints == qt.heightPoints) {
      // Qt's page has whole points, the paper need not: 8.27 inches are 595.44 points, drawn on a
      // page of 595.
      SetPdfPageSize(pdf, layout.pageWidth * 72, layout.pageHeight * 72);
      return {};
    }
    qt = drawn;
  }
  return StepResult::Failed("LibreCAD's page changed its size from one run to the next");
}

// Reads the first /MediaBox only, and its bracket must open within 16 bytes of the name. The size
// is the difference of the corners: [10 10 622 802] gives 612 x 792. On false, width and height
// may already have been changed.
bool PdfPageSize(const std::string& pdf, double& width, double& height) {
  const std::size_t box = pdf.find("/MediaBox");
  if (box == std::string::npos) return false;
  const std::size_t open = pdf.find('[', box);
  if (open == std::string::npos || open > box + 16) return false;
  double left = 0;
  double bottom = 0;
  if (std::sscanf(pdf.c_str() + open + 1, " %lf %lf %lf %lf", &left, &bottom, &width, &height) != 4) return false;
  width -= left;
  height -= bottom;
  return width > 0 && height > 0;
}

// Overwrites each /MediaBox in place without changing the file's length, because a PDF's
// cross-reference table holds byte offsets. A box that cannot be rewritten is left as it was and
// makes the result false, while the others are still done.
bool SetPdfPageSize(std::string& pdf, double width, double height) {
  bool all = true;
  for (std::size_t box = pdf.find("/MediaBox"); box != std::string::npos; box = pdf.find("/MediaBox", box + 1)) {
    const std::size_t open = pdf.find('[', box);
    const std::size_t close = open == std::string::npos ? open : pdf.find(']', open);
    if (close == std::string::npos || open > box + 16 || close > open + 64) {
      all = false;
      continue;
    }
    const std::size_t room = close - open - 1;
    // "0 0 W H", the numbers as precise as the room allows.
    std::string text;
    // For 595.44 x 841.68 in the room of "0 0 595 842", 11 characters, one decimal still needs 15,
    // so the loop goes down to none and writes "0 0 595 842".
    for (int decimals = 6; decimals >= 0 && text.empty(); --decimals) {
      const std::string candidate = "0 0 " + Fixed(width, decimals) + " " + Fixed(height, decimals);
      if (candidate.size() <= room) text = candidate;
    }
    if (text.empty()) {
      all = false;
      continue;
    }
    // Blanks fill the rest of the room, so that the closing bracket and all after it stay where
    // they are.
    text.resize(room, ' ');
    pdf.replace(open + 1, room, text);
  }
  return all;
}

}  // namespace outside
