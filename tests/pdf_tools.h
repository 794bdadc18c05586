// Test support for plots and pages: plot PDFs drawn here with cairo as the
// plot engine lays them out (a landscape page, the drawing's x to the right
// and y up, in inches), and what Poppler's own tools make of a PDF: its text
// (pdftotext), its page size (pdfinfo) and its dots at a density (pdftoppm).
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs.h"

// Draws with cairo in a page's inches, y up from its lower edge.
class PlotPen {
 public:
  PlotPen(cairo_t* cr, double heightInches) : cr_(cr), height_(heightInches) {}
  // A frame or a filled square: lower-left corner, width and height.
  void Rectangle(double x, double y, double width, double height, bool filled) {
    cairo_rectangle(cr_, x * 72, (height_ - y - height) * 72, width * 72, height * 72);
    filled ? cairo_fill(cr_) : cairo_stroke(cr_);
  }
  void Line(double x1, double y1, double x2, double y2) {
    cairo_move_to(cr_, x1 * 72, (height_ - y1) * 72);
    cairo_line_to(cr_, x2 * 72, (height_ - y2) * 72);
    cairo_stroke(cr_);
  }
  // Lines this wide, in inches.
  void Width(double inches) { cairo_set_line_width(cr_, inches * 72); }

 private:
  cairo_t* cr_;
  double height_;
};

// A one-page PDF of length x width inches (across the page, then up it).
inline void MakePlotPdf(const std::filesystem::path& path, double length, double width,
                        const std::function<void(PlotPen&)>& draw) {
  std::filesystem::create_directories(path.parent_path());
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), length * 72, width * 72);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  PlotPen pen(cr, width);
  pen.Width(0.01);
  draw(pen);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The test plot: a frame 0.5 inch inside the page, lines 0.02 inch wide, and
// a filled 1-inch square with its lower-left corner 1 inch in from the frame's.
struct TestPlot {
  double length = 21;
  double width = 13.59;
  static constexpr double kFrameInset = 0.5;
  static constexpr double kFrameLine = 0.02;
  static constexpr double kSquareAt = 1.5;
  static constexpr double kSquare = 1.0;
};

inline void MakeTestPlot(const std::filesystem::path& path, const TestPlot& plot) {
  MakePlotPdf(path, plot.length, plot.width, [&](PlotPen& pen) {
    pen.Width(TestPlot::kFrameLine);
    pen.Rectangle(TestPlot::kFrameInset, TestPlot::kFrameInset, plot.length - 2 * TestPlot::kFrameInset,
                  plot.width - 2 * TestPlot::kFrameInset, false);
    pen.Rectangle(TestPlot::kSquareAt, TestPlot::kSquareAt, TestPlot::kSquare, TestPlot::kSquare, true);
  });
}

// The output and status of a host tool (looked up on PATH).
inline ProgramResult RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                             const std::filesystem::path& scratch) {
  const auto program = platform::FindHostProgram(tool);
  if (!program) return ProgramResult{-1, "", tool + " is not installed"};
  std::filesystem::create_directories(scratch);
  const auto outPath = scratch / (tool + ".out");
  const auto errPath = scratch / (tool + ".err");
  const platform::FileDescriptor out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const platform::FileDescriptor err(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  platform::ProgramRun run;
  run.program = *program;
  run.arguments = arguments;
  run.environment = platform::EnvironmentWith({});
  run.outputFd = out.Get();
  run.errorFd = err.Get();
  std::string whyNot;
  const auto status = platform::RunProgram(run, whyNot);
  return ProgramResult{status.value_or(-1), ReadHostFile(outPath), status ? ReadHostFile(errPath) : whyNot};
}

inline std::string PdfText(const std::filesystem::path& pdf, const std::filesystem::path& scratch) {
  return RunTool("pdftotext", {pdf.string(), "-"}, scratch).out;
}

// "Page size: W x H pts" of the first page, in inches.
inline std::optional<std::pair<double, double>> PdfPageInches(const std::filesystem::path& pdf,
                                                              const std::filesystem::path& scratch) {
  const std::string info = RunTool("pdfinfo", {pdf.string()}, scratch).out;
  const std::size_t at = info.find("Page size:");
  double w = 0, h = 0;
  if (at == std::string::npos || std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h) != 2)
    return std::nullopt;
  return std::make_pair(w / 72, h / 72);
}

// Dots, one byte each (1 = ink), row by row from the top.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && dots[y * width + x]; }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) dots[y * width + x] = 1;
  }
  long Inked() const {
    long n = 0;
    for (auto d : dots) n += d;
    return n;
  }
};

// A portable bitmap (P4) as pdftoppm -mono writes it.
inline std::optional<Raster> ReadPbm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  Raster raster;
  in >> magic >> raster.width >> raster.height;
  if (magic != "P4" || raster.width <= 0 || raster.height <= 0) return std::nullopt;
  in.get();
  const int rowBytes = (raster.width + 7) / 8;
  std::string row(static_cast<std::size_t>(rowBytes), '\0');
  raster.dots.assign(static_cast<std::size_t>(raster.width) * raster.height, 0);
  for (int y = 0; y < raster.height && in.read(row.data(), rowBytes); ++y)
    for (int x = 0; x < raster.width; ++x)
      raster.dots[static_cast<std::size_t>(y) * raster.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
  return raster;
}

// The first page at xdpi across and ydpi down, without smoothing and with
// thin lines a dot wide, as EP rasterises.
inline std::optional<Raster> PdfRaster(const std::filesystem::path& pdf, int xdpi, int ydpi,
                                       const std::filesystem::path& scratch) {
  const auto out = scratch / "raster";
  const auto result = RunTool("pdftoppm",
                              {"-mono", "-aa", "no", "-aaVector", "no", "-thinlinemode", "solid", "-rx",
                               std::to_string(xdpi), "-ry", std::to_string(ydpi), "-singlefile", pdf.string(),
                               out.string()},
                              scratch);
  if (result.status != 0) return std::nullopt;
  return ReadPbm(ReadHostFile(out.string() + ".pbm"));
}
