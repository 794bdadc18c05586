// Times printing a plot of 21 x 13.59 inches (a frame, a title block and
// 5 000 lines and circles, as a drawing of that size holds): EP at 180 x 180
// and at 360 x 360 (its largest raster, whose memory is measured too), the
// page printer making its PDF page of EP's bytes and a stamp, and, on the
// same PDF in the same run, CUPS's own 24-pin chain (cupsfilter: pdftopdf,
// gstoraster, rastertoepson with the Epson 24-pin driver) at 180 dpi.
// Goal: EP at 180 x 180 takes at most the time of CUPS's chain; EP's memory
// at 360 x 360 stays within a few times its raster at one bit a dot (4.6 MB).
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/process_counters.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr double kLength = 21;
constexpr double kWidth = 13.59;

// A blank page of the plot's size, for what EP takes without a plot.
void MakeBlank(const fs::path& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kLength * 72, kWidth * 72);
  cairo_t* cr = cairo_create(surface);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void MakeDrawing(const fs::path& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kLength * 72, kWidth * 72);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  cairo_rectangle(cr, 36, 36, kLength * 72 - 72, kWidth * 72 - 72);
  cairo_rectangle(cr, kLength * 72 - 36 - 5 * 72, kWidth * 72 - 36 - 1.5 * 72, 5 * 72, 1.5 * 72);
  cairo_stroke(cr);
  std::mt19937 random(19);
  std::uniform_real_distribution<double> x(72, kLength * 72 - 72), y(72, kWidth * 72 - 72), step(-36, 36);
  for (int i = 0; i < 5000; ++i) {
    const double x0 = x(random), y0 = y(random);
    if (i % 5 == 0) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x0, y0, 4 + std::abs(step(random)), 0, 6.2831853);
    } else {
      cairo_move_to(cr, x0, y0);
      cairo_line_to(cr, x0 + step(random), y0 + step(random));
    }
    // Each entity is drawn on its own, as a CAD program's plot draws them.
    cairo_stroke(cr);
  }
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  cairo_move_to(cr, kLength * 72 - 36 - 4.8 * 72, kWidth * 72 - 36 - 0.6 * 72);
  cairo_show_text(cr, "GROUND FLOOR PLAN  1:50");
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The seconds of one run of a program, its output into a file; -1 when it failed.
double Run(const std::string& program, const std::vector<std::string>& arguments,
           const std::vector<std::string>& environment, const fs::path& output) {
  platform::ProgramRun run;
  run.program = program;
  run.arguments = arguments;
  run.environment = platform::EnvironmentWith(environment);
  const platform::FileDescriptor out(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const platform::FileDescriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  run.outputFd = out.Get();
  run.errorFd = null.Get();
  std::string whyNot;
  const auto start = std::chrono::steady_clock::now();
  const auto status = platform::RunProgram(run, whyNot);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return status && *status == 0 ? seconds : -1;
}

// The median of kRuns runs; -1 when one failed.
double Median(const std::function<double()>& once) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double t = once();
    if (t < 0) return -1;
    times.push_back(t);
  }
  return Percentile(times, 0.5);
}

double Ep(const fs::path& root, const std::string& density, const fs::path& printed,
          const std::string& plot = "PLAN.PRP") {
  const std::string ep = platform::ExecutableDirectory() + "/ep";
  return Median([&] {
    fs::remove(printed);
    return Run(ep, {"-fC:\\" + plot, "-p", "-w", density},
               {"TAMLIN_DRIVE_C=" + root.string(), "TAMLIN_PROGRAM_DIR=C:\\", "TAMLIN_LPT1=" + printed.string(),
                "XDG_STATE_HOME=" + (root / "state").string()},
               root / "ep.out");
  });
}

// The page printer in this process: EP's bytes and a stamp into a PDF page.
double PagePrinter(const fs::path& root, const fs::path& printed) {
  std::ifstream in(printed, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string page =
      bytes.str() + "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\PLANS\\GROUND   DWG   158213   1-15-91  10:30a\f";
  return Median([&] {
    const auto start = std::chrono::steady_clock::now();
    platform::PrinterPort printer("pdf:" + (root / "pages").string(), (root / "spool").string());
    const bool printedPage = printer.Write(page) && printer.Close();
    return printedPage ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
  });
}

// CUPS's own chain at 180 dpi, with the Epson 24-pin driver that ppdc makes
// from CUPS's sample drivers.
double CupsChain(const fs::path& root, const fs::path& plot, std::uintmax_t& bytes) {
  const auto ppdc = platform::FindHostProgram("ppdc");
  const auto cupsfilter = platform::FindHostProgram("cupsfilter");
  if (!ppdc || !cupsfilter) return -1;
  if (Run(*ppdc, {"-d", (root / "ppd").string(), "/usr/share/cups/drv/sample.drv"}, {}, root / "ppdc.out") < 0)
    return -1;
  const fs::path out = root / "cups.prn";
  const double seconds = Median([&] {
    return Run(*cupsfilter,
               {"-e", "-p", (root / "ppd" / "epson24.ppd").string(), "-m", "printer/foo", "-o", "Resolution=180dpi",
                "-o", "PageSize=Custom.14x21in", plot.string()},
               {}, out);
  });
  std::error_code error;
  bytes = fs::file_size(out, error);
  return seconds;
}

std::uintmax_t Size(const fs::path& path) {
  std::error_code error;
  return fs::file_size(path, error);
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tamlin-print-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path plot = root / "PLAN.PRP";
  MakeDrawing(plot);

  MakeBlank(root / "BLANK.PRP");

  // The largest child so far: EP at 360 x 360 of a blank page (its
  // libraries, the program), then of the plot.
  const fs::path d4 = root / "d4.prn", d6 = root / "d6.prn";
  rusage blank{}, children{};
  Ep(root, "-d6", d6, "BLANK.PRP");
  getrusage(RUSAGE_CHILDREN, &blank);
  const double ep4 = Ep(root, "-d4", d4);
  const double ep6 = Ep(root, "-d6", d6);
  getrusage(RUSAGE_CHILDREN, &children);
  const double page4 = PagePrinter(root, d4);
  const double page6 = PagePrinter(root, d6);
  std::uintmax_t cupsBytes = 0;
  const double cups = CupsChain(root, plot, cupsBytes);

  std::printf("printing a plot of 21 x 13.59 inches (%ju bytes of PDF, 5 000 entities), median of %d runs:\n",
              Size(plot), kRuns);
  std::printf("  EP -d4 (180 x 180):             %.3f s a page, %ju bytes to the printer\n", ep4, Size(d4));
  std::printf("  EP -d6 (360 x 360):             %.3f s a page, %ju bytes to the printer\n", ep6, Size(d6));
  std::printf("  page printer, EP -d4 + stamp:   %.3f s a page\n", page4);
  std::printf("  page printer, EP -d6 + stamp:   %.3f s a page\n", page6);
  if (cups >= 0) {
    std::printf("  CUPS's 24-pin chain at 180 dpi: %.3f s a page, %ju bytes to the printer\n", cups, cupsBytes);
    std::printf("  goal EP -d4 <= CUPS's chain: %s\n", ep4 >= 0 && ep4 <= cups ? "met" : "NOT met");
  } else {
    std::printf("  CUPS's 24-pin chain: not measured (cupsfilter and ppdc are in cups and cups-ppdc)\n");
  }
  const double plotMb = (children.ru_maxrss - blank.ru_maxrss) / 1024.0;
  std::printf("  EP's memory at 360 x 360: %.1f MB at most, %.1f MB of it for the plot (a blank page takes %.1f MB);\n"
              "    the plot's raster is 4.6 MB at one bit a dot, goal: the plot's share under 3 times that (%s)\n",
              children.ru_maxrss / 1024.0, plotMb, blank.ru_maxrss / 1024.0, plotMb < 3 * 4.6 ? "met" : "NOT met");
  std::error_code error;
  fs::remove_all(root, error);
  return ep4 >= 0 && ep6 >= 0 && page4 >= 0 && page6 >= 0 ? 0 : 1;
}
