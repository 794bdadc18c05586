/*
 * Runs one plot from the script's answers to a finished file beside the drawing. PlotDrawing does
 * the cheap checks first (script, plotter settings, drawing, target path), then MakePlot reads or
 * converts the drawing, lays it out, has it drawn and puts the result in place. Each step hands
 * back a StepResult that is a success, a failure with its reason or a stop by a signal, and the
 * first one that is no success ends the chain. Every way out of PlotDrawing but success removes
 * DRAWING.prp.
 */
#include "outside/plot_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "outside/acad_scripts.h"
#include "outside/dwg_reader.h"
#include "outside/dxf_file.h"
#include "outside/librecad_renderer.h"
#include "outside/plot_layout.h"
#include "outside/plotter_state.h"
#include "outside/work_folder.h"
#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/host_file.h"
#include "platform/host/interrupt_catcher.h"
#include "prompt/dos_view.h"

namespace outside {

namespace {

// What a message repeats (the drawing, the script) is shown, never obeyed by
// the terminal.
int Fail(const std::string& message) {
  std::cerr << "ACAD: " << platform::ShownText(message) << "\n";
  return 2;
}

// The bytes as the file target in one rename: written first under a hidden
// name in the same folder, so a reader sees the old file, the whole new one,
// or none.
bool PlaceFile(const std::string& target, const std::string& bytes, std::string& why) {
  // A leftover temporary of another run makes O_EXCL fail with EEXIST, and the next attempt number
  // gives a fresh name; any other error ends the search at once. The temporary must stay in the
  // target's folder, since rename cannot cross file systems.
  const std::filesystem::path path(target);
  platform::FileDescriptor file;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temporary = (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                       std::to_string(attempt)))
                    .string();
    file = platform::FileDescriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.IsOpen() && errno != EEXIST) break;
  }
  if (!file.IsOpen()) {
    why = std::strerror(errno);
    return false;
  }
  const bool written = platform::WriteAll(file.Get(), bytes);
  // Close may change errno, so the write's own error is saved before it.
  const int writeError = errno;
  // Close comes first in the condition so that it runs even after a failed write, and its own
  // failure also keeps the bytes from being renamed into place.
  if (!file.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    why = std::strerror(written ? errno : writeError);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// The drawing's DXF text: the file itself, or for a DWG the reader's DXF.
StepResult DxfText(const std::string& drawingPath, const WorkFolder& work, const PlotOptions& options,
                   const platform::InterruptCatcher& catcher, std::string& bytes) {
  // An ASCII DXF leaves these bytes in place as the result; for a DWG they serve only to identify
  // the format, and the converted text replaces them further down.
  auto drawing = platform::ReadWholeFile(drawingPath);
  if (!drawing) return StepResult::Failed(std::string("cannot read it: ") + std::strerror(errno));
  bytes = std::move(*drawing);
  const DrawingFormat format = IdentifyDrawing(bytes);
  switch (format.kind) {
    case DrawingKind::Empty:
      return StepResult::Failed("the file is empty: it holds no drawing");
    case DrawingKind::BinaryDxf:
      return StepResult::Failed("a binary DXF drawing cannot be plotted: save it as ASCII DXF or as DWG");
    case DrawingKind::Other:
      return StepResult::Failed("the file holds neither a DXF nor a DWG drawing");
    case DrawingKind::AsciiDxf:
      return {};
    case DrawingKind::Dwg:
      break;
  }
  if (!format.dwgReadable)
    return StepResult::Failed("a DWG drawing of version " + format.dwgVersion +
                              ", which the DWG reader cannot read (it reads AutoCAD R1.2 to 2018 drawings)");
  const std::string converted = work / "drawing.dxf";
  const StepResult read = ConvertDwgToDxf(drawingPath, converted, work.Path(), options.limit, catcher);
  if (!read.Ok()) return read;
  auto dxf = platform::ReadWholeFile(converted);
  if (!dxf) return StepResult::Failed("cannot read the DWG reader's DXF " + converted);
  bytes = std::move(*dxf);
  return {};
}

StepResult MakePlot(const std::string& drawingPath, const PlotRequest& request, const PlotterSettings& plotter,
                    const std::string& plotPath, const PlotOptions& options,
                    const platform::InterruptCatcher& catcher) {
  // Declared before all else, so the folder and the intermediate files in it go at every return
  // below, a stop included.
  const WorkFolder work;
  if (!work.Made()) return StepResult::Failed(work.Why());
  std::string bytes;
  StepResult step = DxfText(drawingPath, work, options, catcher, bytes);
  if (!step.Ok()) return step;
  std::string problem;
  const auto drawing = DxfDrawing::Parse(std::move(bytes), problem);
  if (!drawing) return StepResult::Failed(problem);
  const auto layout = LayOutPlot(request, plotter, *drawing, problem);
  if (!layout) return StepResult::Failed(problem);
  // Parsing and layout do not look at the catcher, so a signal that came meanwhile is noticed
  // here, before LibreCAD is started.
  if (catcher.Signal() != 0) return StepResult::Stopped(catcher.Signal());
  std::string plot;
  step = DrawWithLibreCad(*drawing, *layout, work.Path(), options.limit, catcher, plot);
  if (!step.Ok()) return step;
  // Last look before the target is touched: up to here a stop has changed nothing beside the
  // drawing.
  if (catcher.Signal() != 0) return StepResult::Stopped(catcher.Signal());
  std::string why;
  if (!PlaceFile(plotPath, plot, why)) return StepResult::Failed("cannot write the plot file: " + why);
  return {};
}

void RemoveStalePlot(const prompt::DosView& dos, const std::string& drawing) {
  if (const auto stale = dos.ExistingFile(drawing + ".prp")) ::unlink(stale->c_str());
}

}  // namespace

int PlotDrawing(const std::string& drawing, const std::string& scriptName, const PlotOptions& options) {
  auto drives = platform::DriveMap::FromEnvironment();
  prompt::DosView dos(drives);
  // Removes the old plot before reporting, so each failure from here on keeps the rule that no
  // plot file outlasts a failed run.
  const auto failed = [&](const std::string& message) {
    RemoveStalePlot(dos, drawing);
    return Fail(message);
  };
  std::string problem;
  const auto request = ReadPlotScript(scriptName, problem);
  if (!request) return failed(problem);
  const auto plotter = LoadPlotterSettings();
  if (!plotter) return failed("no plotter configured: run ACAD Reconfig first");
  const std::string name = drawing + ".dwg";
  const auto drawingPath = dos.ExistingFile(name);
  if (!drawingPath) return failed("drawing " + name + " not found");
  std::string why;
  const auto plotPath = dos.HostPathOf(drawing + ".prp", why);
  if (!plotPath) return failed("cannot write " + drawing + ".prp: " + why);

  StepResult result;
  {
    // The catcher lives only for this block, so it is gone before the signal's default action is
    // restored and raised below.
    const platform::InterruptCatcher catcher;
    result = MakePlot(*drawingPath, *request, *plotter, *plotPath, options, catcher);
    // A signal can still arrive after the last check in MakePlot, with the plot already in place;
    // it counts as a stop, and the new file is removed below.
    if (result.Ok() && catcher.Signal() != 0) result = StepResult::Stopped(catcher.Signal());
  }
  if (result.stopSignal != 0) {
    RemoveStalePlot(dos, drawing);
    std::cerr << "ACAD: " << platform::ShownText(name) << ": plot stopped" << std::endl;
    // Ending by the signal itself lets the caller see an interrupted program and not a plain exit
    // status. Raising it runs no destructors, so the cleanup has to be finished by now.
    std::signal(result.stopSignal, SIG_DFL);
    std::raise(result.stopSignal);
    // Reached only when the raised signal does not end the process; it gives the shell's usual
    // status for it, 130 for SIGINT (2).
    return 128 + result.stopSignal;
  }
  if (!result.Ok()) return failed(name + ": " + result.problem);
  std::cout << "ACAD: plotted " << platform::ShownText(name) << " into " << platform::ShownText(drawing) << ".prp\n";
  return 0;
}

}  // namespace outside
