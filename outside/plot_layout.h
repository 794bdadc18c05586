// Where a drawing goes on the plot's page, from what the scripts say and, for
// extents and limits, from the drawing's own header. The page is the plotting
// area, landscape as the paper runs: x along the feed, y across the paper.
//
//   window "W" at "1=N": the page is the window, N drawing units to the inch,
//     the window's lower-left corner at the page's lower-left corner;
//   extents "E" or limits "L", fitted: the page is the configured plotting
//     length by the paper width, the area scaled to fit it whole, keeping its
//     proportions, its lower-left corner at the page's (the plot origin 0,0).
#pragma once

#include <optional>
#include <string>

#include "outside/acad_scripts.h"
#include "outside/dxf_file.h"

namespace outside {

struct PlotLayout {
  double pageWidth = 0;      // inches along the feed
  double pageHeight = 0;     // inches across the paper
  double plottedWidth = 0;   // inches of the page, from its left, the area covers
  double plottedHeight = 0;  // inches of the page, from its bottom, the area covers
  double inchesPerUnit = 0;  // paper inches per drawing unit
  double originX = 0;        // the drawing point at the page's lower-left corner
  double originY = 0;
};

// The smallest and largest side of a page we make, in inches.
inline constexpr double kSmallestPage = 0.1;
inline constexpr double kLargestPage = 200.0;

// The layout, or nothing with the reason (naming what is wrong) in problem.
std::optional<PlotLayout> LayOutPlot(const PlotRequest& request, const PlotterSettings& plotter,
                                     const DxfDrawing& drawing, std::string& problem);

}  // namespace outside
