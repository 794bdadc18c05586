/*
 * Computes the page size, the scale and the drawing point at the page's lower-left corner. A
 * window fixes the scale and the page follows from it; limits and extents fix the page and the
 * scale follows from that. Both ways refuse an area or a page that cannot be plotted and leave the
 * reason in problem, so a layout that is returned has a page within the allowed sides.
 */
#include "outside/plot_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace outside {

namespace {

// Beyond this a co-ordinate is a placeholder (AutoCAD writes 1e20 for the
// extents of an empty drawing), not a place.
constexpr double kFarthest = 1e15;

std::string Inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// Both bounds are inclusive. A side that is not a number fails both comparisons and so is refused
// as well.
bool PageFits(double width, double height, std::string& problem) {
  const auto fits = [](double side) { return side >= kSmallestPage && side <= kLargestPage; };
  if (fits(width) && fits(height)) return true;
  problem = "a plot of " + Inches(width) + " by " + Inches(height) +
            " inches cannot be made: each side of the page must be 0.1 to 200 inches";
  return false;
}

std::optional<PlotLayout> WindowLayout(const PlotRequest& request, std::string& problem) {
  if (request.unitsPerInch <= 0) {
    problem = "the scale " + request.scale + " is no scale";
    return std::nullopt;
  }
  if (request.right <= request.left || request.top <= request.bottom) {
    problem = "the window " + request.lowerLeft + " to " + request.upperRight + " holds no area";
    return std::nullopt;
  }
  PlotLayout layout;
  // A window from 0,0 to 100,50 at 10 units to the inch gives 0.1 inch per unit and a page of 10
  // by 5 inches, which the area covers whole.
  layout.inchesPerUnit = 1.0 / request.unitsPerInch;
  layout.pageWidth = (request.right - request.left) * layout.inchesPerUnit;
  layout.pageHeight = (request.top - request.bottom) * layout.inchesPerUnit;
  layout.plottedWidth = layout.pageWidth;
  layout.plottedHeight = layout.pageHeight;
  layout.originX = request.left;
  layout.originY = request.bottom;
  if (!PageFits(layout.pageWidth, layout.pageHeight, problem)) return std::nullopt;
  return layout;
}

std::optional<PlotLayout> FittedLayout(const PlotRequest& request, const PlotterSettings& plotter,
                                       const DxfDrawing& drawing, std::string& problem) {
  const bool limits = request.area == PlotRequest::Area::Limits;
  const char* what = limits ? "limits" : "extents";
  const auto low = drawing.HeaderPoint(limits ? "$LIMMIN" : "$EXTMIN");
  const auto high = drawing.HeaderPoint(limits ? "$LIMMAX" : "$EXTMAX");
  if (!low || !high) {
    problem = std::string("the drawing records no ") + what + (limits ? " ($LIMMIN, $LIMMAX)" : " ($EXTMIN, $EXTMAX)") +
              ": plot it by window" + (limits ? " or extents" : "");
    return std::nullopt;
  }
  const double width = high->x - low->x;
  const double height = high->y - low->y;
  // Tested on the corners themselves, because two placeholder corners of the same sign could still
  // give a plausible difference.
  const bool placed = std::max({std::fabs(low->x), std::fabs(low->y), std::fabs(high->x), std::fabs(high->y)}) < kFarthest;
  // One side may be zero (a level or upright line), but not both: a single point would leave no
  // side to take the scale from.
  if (!placed || width < 0 || height < 0 || (width == 0 && height == 0)) {
    problem = std::string("the drawing's ") + what + " are empty";
    return std::nullopt;
  }
  PlotLayout layout;
  // The configured length runs along the feed and so becomes the page's width; the paper's width
  // becomes its height.
  layout.pageWidth = ScriptNumberValue(plotter.length);
  layout.pageHeight = ScriptNumberValue(plotter.width);
  if (!PageFits(layout.pageWidth, layout.pageHeight, problem)) return std::nullopt;
  // A line (no height or no width) fits by its one side.
  const double byWidth = width > 0 ? layout.pageWidth / width : HUGE_VAL;
  const double byHeight = height > 0 ? layout.pageHeight / height : HUGE_VAL;
  // The smaller scale keeps both sides on the page. An area of 20 by 8 units on a page of 10 by 8
  // inches gives 0.5 and 1, so 0.5 is taken and the area covers 10 by 4 inches. The infinite scale
  // of a zero side never wins, as the other side is above zero.
  layout.inchesPerUnit = std::min(byWidth, byHeight);
  // Rounding in the division and multiplication can carry the product just past the page, so it is
  // held to the page's side.
  layout.plottedWidth = std::min(layout.pageWidth, width * layout.inchesPerUnit);
  layout.plottedHeight = std::min(layout.pageHeight, height * layout.inchesPerUnit);
  layout.originX = low->x;
  layout.originY = low->y;
  return layout;
}

}  // namespace

std::optional<PlotLayout> LayOutPlot(const PlotRequest& request, const PlotterSettings& plotter,
                                     const DxfDrawing& drawing, std::string& problem) {
  if (request.area == PlotRequest::Area::Window) return WindowLayout(request, problem);
  return FittedLayout(request, plotter, drawing, problem);
}

}  // namespace outside
