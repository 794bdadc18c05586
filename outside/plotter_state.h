// The plotter configuration ACAD keeps between runs, in its working directory
// (the program's directory, where the scripts are), as AutoCAD keeps its own
// beside it: a reconfiguration script sets it, the user script puts the
// default configuration back, which removes it.
#pragma once

#include <optional>
#include <string>

#include "outside/acad_scripts.h"

namespace outside {

inline constexpr const char* kPlotterStateFile = "ACADPLOT.INI";

// False when the file could not be written whole.
bool SavePlotterSettings(const PlotterSettings& settings);
// Nothing when no plotter is configured.
std::optional<PlotterSettings> LoadPlotterSettings();
void ForgetPlotterSettings();

}  // namespace outside
