// A batch file's lines as the batch print lays them out: the reconfiguration
// lines ("ACAD Reconfig TaB001"), each drawing's six lines (plot, print,
// delete the plot file, list the drawing into File.dat, stamp, delete
// File.dat) and the closing lines after the last drawing. The batch runner
// checks each drawing before its lines run and can tell from this which
// drawings of a run were printed; lines of another shape are other lines,
// run as they stand. What finishing a stopped batch runs comes from here too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prompt {

// The six lines of one drawing.
inline constexpr std::size_t kDrawingLines = 6;

struct PlannedDrawing {
  std::string drawing;     // the path its lines name, without ".dwg": "C:\DWG\PART1"
  std::string plotScript;  // its "ACAD" line's script: "TaP001"
  std::size_t firstLine = 0;  // index of its "ACAD" line among the batch's lines
  std::size_t number = 0;     // 1 for the batch's first drawing
  // The "ACAD Reconfig" line in force for it, the last one before it; none
  // when no reconfiguration comes before it.
  std::optional<std::size_t> reconfiguration;
};

struct BatchPlan {
  // A drawing's Tamsel line, counted from its first: the drawing is printed
  // once that line ends with status 0.
  static constexpr std::size_t kStampLine = 4;

  enum class Role {
    Other,            // a line of no known shape, run as it stands
    Reconfiguration,  // "ACAD Reconfig NAME" before or between drawings
    Drawing,          // one of a drawing's six lines
    Closing,          // a line after the last drawing
  };
  std::vector<Role> roles;  // one per line of the batch
  std::vector<PlannedDrawing> drawings;

  // The drawing whose first line is line, if one starts there.
  const PlannedDrawing* StartingAt(std::size_t line) const;
  // The drawing a line belongs to, if any.
  const PlannedDrawing* Of(std::size_t line) const;
  // The scripts the batch's ACAD lines name (without ".scr"), each once, in
  // the order they first come.
  std::vector<std::string> scripts;

  // The lines that finish the batch after a stop, as indices of its lines:
  // the rest of drawing tailOf's lines after its Tamsel line (when given; it
  // was printed just before the stop), then each drawing not printed (by its
  // number less one), in order and whole, each after the reconfiguration in
  // force for it when that differs from the one run before it (the first
  // always), then the closing lines. Lines of no known shape are left out.
  std::vector<std::size_t> LinesToFinish(const std::vector<bool>& printed,
                                         std::optional<std::size_t> tailOf = std::nullopt) const;
  // The closing lines alone.
  std::vector<std::size_t> ClosingLines() const;
};

// Lays out the lines (as the batch reader gives them).
BatchPlan PlanBatch(const std::vector<std::string>& lines);

// The script an ACAD line names, its last word ("TaP001", "TaUser"); nothing
// for a line that is no ACAD line.
std::optional<std::string> ScriptOfLine(std::string_view line);

}  // namespace prompt
