// A batch file as Tamlin writes it, taken apart: the reconfiguration lines,
// the six lines of each drawing and the closing lines after the last drawing.
// What is known of a batch's drawings (how many, which a line belongs to, and
// what is left to run after a stop) comes from here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace prompt {

// The lines of a batch file's bytes, one for each line the prompt reads, in
// the same order and cut the same way (skipped lines included).
std::vector<std::string> BatchLines(std::string_view bytes);

struct PlannedDrawing {
  std::string drawing;        // its path without ".dwg", as its ACAD line names it
  std::size_t firstLine = 0;  // its "ACAD drawing script" line; the other five follow
  std::size_t reconfiguration = 0;  // the "ACAD Reconfig" line in force for it
};

struct BatchPlan {
  // A drawing's lines: ACAD, EP, DEL .prp, DIR > File.dat, Tamsel, DEL File.dat.
  static constexpr std::size_t kDrawingLines = 6;
  static constexpr std::size_t kStampLine = 4;  // Tamsel, counted from the ACAD line

  std::vector<std::string> lines;
  std::vector<PlannedDrawing> drawings;  // in the batch's order
  std::size_t closingLine = 0;           // the first closing line; they run to the end

  // The drawing whose six lines hold this line; nothing for the others.
  std::optional<std::size_t> DrawingOfLine(std::size_t line) const;
  // True for a drawing's Tamsel line: the drawing is printed once it ends
  // with status 0.
  bool IsStampLine(std::size_t line) const;

  // The lines that finish the batch, as indices of lines: the rest of the
  // lines of drawing tailOf after its Tamsel line (when given), then each
  // drawing not printed, in order, whole, each after its reconfiguration
  // line when that differs from the one run before it (the first always),
  // then the closing lines.
  std::vector<std::size_t> LinesToFinish(const std::vector<bool>& printed,
                                         std::optional<std::size_t> tailOf = std::nullopt) const;
  // The closing lines alone.
  std::vector<std::size_t> ClosingLines() const;
};

// The plan of these lines, or nothing when they are not laid out so: a
// reconfiguration line before the first drawing, each drawing's six lines in
// order and naming one drawing, only reconfiguration lines between drawings,
// and at least one closing line after the last (blank lines and labels may
// stand anywhere outside a drawing's lines).
std::optional<BatchPlan> PlanBatch(std::vector<std::string> lines);

}  // namespace prompt
