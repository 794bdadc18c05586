// Times ACAD's plots: a generated DXF drawing of 5,000 and one of 20,000
// entities, and the DWG fixture, each plotted by its extents on wide paper.
// For each: the whole "acad DRAWING SCRIPT" as the batch runs it, and its
// steps on their own (reading and checking the DXF, the DWG reader, LibreCAD
// with the page written into its copy). Goal: a drawing of about 5,000
// entities converted and plotted in well under a second.
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/scripts.h"
#include "outside/acad_scripts.h"
#include "outside/dwg_reader.h"
#include "outside/dxf_file.h"
#include "outside/librecad_renderer.h"
#include "outside/plot_layout.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_runner.h"
#include "tests/dxf_samples.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
const ScriptValues kExtents{"13.59", "90.00", "180.00", "0.375", "21.625", "1", "E"};

// The median of runs of the work, in seconds; nothing when one failed.
double Median(const std::function<bool()>& work, bool& ok) {
  std::vector<double> times;
  for (int i = 0; i < kRuns && ok; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ok = work();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times.empty() ? 0 : times[times.size() / 2];
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Drawing {
  std::string name;  // of C:\DWG\NAME.DWG
  std::string what;
  bool dwg;
};

struct Steps {
  double read = 0;     // reading and checking the DXF
  double convert = 0;  // the DWG reader
  double render = 0;   // LibreCAD, the copy with its page written first
};

// The steps of one plot on their own, as ACAD takes them, by the extents on
// wide paper; the work folder is removed after.
Steps MeasureSteps(const fs::path& file, bool dwg, const fs::path& work, const platform::InterruptCatcher& catcher,
                   bool& ok) {
  const outside::PlotterSettings plotter{"13.59", "90.00", "21.275", "180.00"};
  outside::PlotRequest request;
  request.scale = "F";
  const auto limit = std::chrono::seconds(120);
  Steps steps;
  fs::create_directories(work);
  std::string dxfPath = file.string();
  if (dwg) {
    dxfPath = (work / "drawing.dxf").string();
    steps.convert = Median(
        [&] { return outside::ConvertDwgToDxf(file.string(), dxfPath, work.string(), limit, catcher).Ok(); }, ok);
  }
  std::optional<outside::DxfDrawing> drawing;
  steps.read = Median(
      [&] {
        std::string problem;
        drawing = outside::DxfDrawing::Parse(Read(dxfPath), problem);
        return drawing.has_value();
      },
      ok);
  std::string problem;
  const auto layout = drawing ? outside::LayOutPlot(request, plotter, *drawing, problem) : std::nullopt;
  ok = ok && layout.has_value();
  std::string pdf;
  if (layout)
    steps.render = Median(
        [&] { return outside::DrawWithLibreCad(*drawing, *layout, work.string(), limit, catcher, pdf).Ok(); }, ok);
  fs::remove_all(work);
  return steps;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tamlin-plot-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "C" / "TAMLIN");
  fs::create_directories(root / "C" / "DWG");
  int entities5 = 0;
  int entities20 = 0;
  Write(root / "C" / "DWG" / "E5000.DWG", dxf_samples::ManyEntities(5000, &entities5));
  Write(root / "C" / "DWG" / "E20000.DWG", dxf_samples::ManyEntities(20000, &entities20));
  fs::copy_file(fs::path(TAMLIN_SOURCE_DIR) / "tests" / "fixtures" / "triangle-2018.dwg",
                root / "C" / "DWG" / "TRIANGLE.DWG");
  Write(root / "C" / "TAMLIN" / "TaB001.scr", ReconfigurationScriptText(kExtents));
  Write(root / "C" / "TAMLIN" / "TaP001.scr", PlotScriptText(kExtents));
  const std::vector<Drawing> drawings = {
      {"E5000", "DXF, " + std::to_string(entities5) + " entities", false},
      {"E20000", "DXF, " + std::to_string(entities20) + " entities", false},
      {"TRIANGLE", "DWG AutoCAD 2018, 4 entities", true},
  };

  platform::ProgramRun acad;
  acad.program = std::string(TAMLIN_BIN_DIR) + "/acad";
  acad.workingDirectory = (root / "C" / "TAMLIN").string();
  acad.environment = platform::EnvironmentWith({"TAMLIN_DRIVE_C=" + (root / "C").string(),
                                                "TAMLIN_PROGRAM_DIR=C:\\TAMLIN"});
  const platform::FileDescriptor quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  acad.outputFd = quiet.Get();
  std::string whyNot;
  acad.arguments = {"Reconfig", "TaB001"};
  bool ok = platform::RunProgram(acad, whyNot) == std::optional<int>(0);

  const platform::InterruptCatcher catcher;
  const fs::path work = root / "work";

  std::printf("plot of each drawing by its extents on 14-inch paper, median of %d runs (goal: about 5,000 entities "
              "converted and plotted in well under 1 s)\n",
              kRuns);
  std::printf("  %-8s %-30s %9s %9s %9s %9s %9s\n", "drawing", "", "bytes", "acad", "read DXF", "DWG->DXF",
              "LibreCAD");
  for (const Drawing& d : drawings) {
    const fs::path file = root / "C" / "DWG" / (d.name + ".DWG");
    acad.arguments = {"C:\\DWG\\" + d.name, "TaP001"};
    const double whole = Median([&] { return platform::RunProgram(acad, whyNot) == std::optional<int>(0); }, ok);

    const Steps steps = MeasureSteps(file, d.dwg, work, catcher, ok);
    char convert[16] = "        -";  // a DXF drawing needs no conversion
    if (d.dwg) std::snprintf(convert, sizeof convert, "%7.3f s", steps.convert);
    std::printf("  %-8s %-30s %9llu %7.3f s %7.3f s %s %7.3f s\n", d.name.c_str(), d.what.c_str(),
                static_cast<unsigned long long>(fs::file_size(file)), whole, steps.read, convert, steps.render);
  }
  if (!ok) std::printf("  a plot failed: %s\n", whyNot.c_str());
  std::error_code error;
  fs::remove_all(root, error);
  return ok ? 0 : 1;
}
