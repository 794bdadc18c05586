// One "ACAD DRAWING SCRIPT" of a batch: the plot script's answers checked, the
// drawing read as it is kept (DXF as it stands, DWG converted to DXF first),
// a copy of it given the page, scale and place the scripts ask for, drawn by
// LibreCAD into a PDF, and that PDF put beside the drawing as DRAWING.prp in
// one rename, so the plot file is there whole or not at all. A failed plot
// leaves no plot file, not even one of an earlier run, so the batch's EP line
// cannot print a stale plot as this one.
#pragma once

#include <chrono>
#include <string>

namespace outside {

struct PlotOptions {
  std::chrono::seconds limit{120};  // for each of the DWG reader and LibreCAD
};

// The exit status: 0 plotted, 2 failed (the reason on standard error as
// "ACAD: ..." naming the drawing). Ctrl+C, a hang-up or SIGTERM stops the
// plot, removes what it made and ends the program by that signal.
int PlotDrawing(const std::string& drawing, const std::string& scriptName, const PlotOptions& options);

}  // namespace outside
