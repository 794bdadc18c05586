// The scripts the batch gives ACAD, read and checked answer by answer: the
// reconfiguration script (22 answers, four of them the plotter's settings),
// the user script (the single answer 0) and the plot script (13 answers, the
// area with a window's corners and the scale among them). A script that is not
// what the batch writes is refused with the reason, so a plot never rests on
// an answer we did not understand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace outside {

// The plotter's settings of a reconfiguration script (answers 7 to 10), as
// written: paper width in inches, densities in dots per inch, the length of
// the plotting area in inches.
struct PlotterSettings {
  std::string width;
  std::string horizontal;
  std::string length;
  std::string vertical;
};

// What a plot script asks for.
struct PlotRequest {
  enum class Area { Window, Extents, Limits };
  Area area = Area::Extents;
  bool areaGiven = true;  // false: an empty area answer, plotted as extents
  // A window's corners in drawing units, as written and as numbers.
  std::string lowerLeft;
  std::string upperRight;
  double left = 0, bottom = 0, right = 0, top = 0;
  // "1=1", "1=25.4" for a window; "F" (fit) otherwise.
  std::string scale;
  double unitsPerInch = 1;  // drawing units per plotted inch of a window
};

// A number as the scripts write them: digits with at most one point, blanks
// around allowed, no sign.
bool IsScriptNumber(std::string_view text);
// Its value; 0 for a text that is not one.
double ScriptNumberValue(std::string_view text);

// The outcome of reading a reconfiguration or user script NAME.scr from the
// working directory: empty problem when it is good.
struct Reconfiguration {
  std::string problem;  // the message after "ACAD: ", as the batch's log shows it
  bool userScript = false;
  PlotterSettings settings;
};
Reconfiguration ReadReconfigurationScript(const std::string& name);

// The plot script NAME.scr of the working directory; on a problem, nothing
// and the message in problem.
std::optional<PlotRequest> ReadPlotScript(const std::string& name, std::string& problem);

}  // namespace outside
