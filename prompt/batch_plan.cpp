/*
 * Recognises the lines of a batch by their words, case-blind, and works out from them which lines
 * to run. PlanBatch walks forward once: DrawingAt claims six lines at a time, IsReconfiguration a
 * single one, and each drawing takes along the index of the last reconfiguration seen. The queries
 * then deal in line indices alone, so these hold only for the very lines that were planned. Of
 * searches by halves and needs the drawings sorted by firstLine, which the forward walk gives.
 */
#include "prompt/batch_plan.h"

#include <algorithm>

#include "platform/host/dos_letters.h"
#include "platform/host/program_runner.h"

namespace prompt {

namespace {

// DOS names and commands are case-blind.
bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (platform::DosUpper(a[i]) != platform::DosUpper(b[i])) return false;
  return true;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Same(text.substr(0, prefix.size()), prefix);
}

bool Words(std::string_view line, std::initializer_list<std::string_view> expected) {
  const std::vector<std::string> words = platform::SplitOnBlanks(line);
  if (words.size() != expected.size()) return false;
  std::size_t i = 0;
  for (const std::string_view word : expected)
    if (!Same(words[i++], word)) return false;
  return true;
}

bool IsReconfiguration(std::string_view line) {
  const std::vector<std::string> words = platform::SplitOnBlanks(line);
  return words.size() == 3 && Same(words[0], "ACAD") && Same(words[1], "Reconfig");
}

// The drawing whose six lines start at line i, if they do.
std::optional<PlannedDrawing> DrawingAt(const std::vector<std::string>& lines, std::size_t i) {
  // Keeps every lines[i + n] below in range when fewer than six lines are left.
  if (i + kDrawingLines > lines.size()) return std::nullopt;
  const std::vector<std::string> plot = platform::SplitOnBlanks(lines[i]);
  // "ACAD Reconfig TaB001" has three words as well, so the second word has to tell it from a plot
  // line.
  if (plot.size() != 3 || !Same(plot[0], "ACAD") || Same(plot[1], "Reconfig")) return std::nullopt;
  const std::string& drawing = plot[1];
  const std::string_view print = lines[i + 1];
  const std::string printStart = "EP -f" + drawing + ".prp";
  // More words may follow the file name, but only after a blank: for PART1, "EP -fPART1.prp -x"
  // fits and "EP -fPART1.prpx" does not.
  if (!StartsWith(print, printStart) || (print.size() > printStart.size() && print[printStart.size()] != ' '))
    return std::nullopt;
  if (!Words(lines[i + 2], {"DEL", drawing + ".prp"})) return std::nullopt;
  if (!Words(lines[i + 3], {"DIR", drawing + ".dwg", ">", "File.dat"})) return std::nullopt;
  if (!Words(lines[i + 4], {"Tamsel"}) || !Words(lines[i + 5], {"DEL", "File.dat"})) return std::nullopt;
  // The number 0 and the empty reconfiguration are filled in by PlanBatch.
  return PlannedDrawing{drawing, plot[2], i, 0, std::nullopt};
}

}  // namespace

std::optional<std::string> ScriptOfLine(std::string_view line) {
  const std::vector<std::string> words = platform::SplitOnBlanks(line);
  // A reconfiguration line passes too, so "ACAD Reconfig TaB001" gives "TaB001" and its script is
  // listed with the plot scripts.
  if (words.size() != 3 || !Same(words[0], "ACAD")) return std::nullopt;
  return words[2];
}

const PlannedDrawing* BatchPlan::StartingAt(std::size_t line) const {
  const PlannedDrawing* drawing = Of(line);
  return drawing && drawing->firstLine == line ? drawing : nullptr;
}

const PlannedDrawing* BatchPlan::Of(std::size_t line) const {
  const auto after = std::upper_bound(drawings.begin(), drawings.end(), line,
                                      [](std::size_t l, const PlannedDrawing& d) { return l < d.firstLine; });
  if (after == drawings.begin()) return nullptr;
  const PlannedDrawing& drawing = *(after - 1);
  return line < drawing.firstLine + kDrawingLines ? &drawing : nullptr;
}

BatchPlan PlanBatch(const std::vector<std::string>& lines) {
  BatchPlan plan;
  plan.roles.assign(lines.size(), BatchPlan::Role::Other);
  std::optional<std::size_t> inForce;
  for (std::size_t i = 0; i < lines.size();) {
    if (auto drawing = DrawingAt(lines, i)) {
      drawing->number = plan.drawings.size() + 1;
      drawing->reconfiguration = inForce;
      std::fill_n(plan.roles.begin() + static_cast<std::ptrdiff_t>(i), kDrawingLines, BatchPlan::Role::Drawing);
      plan.drawings.push_back(std::move(*drawing));
      i += kDrawingLines;
      continue;
    }
    if (IsReconfiguration(lines[i])) {
      plan.roles[i] = BatchPlan::Role::Reconfiguration;
      inForce = i;
    }
    ++i;
  }
  // What follows the last drawing closes the batch.
  const std::size_t closingFrom = plan.drawings.empty() ? lines.size() : plan.drawings.back().firstLine + kDrawingLines;
  // This replaces roles set in the walk: a reconfiguration after the last drawing becomes a
  // closing line. Without drawings the loop does not run.
  for (std::size_t i = closingFrom; i < lines.size(); ++i) plan.roles[i] = BatchPlan::Role::Closing;
  for (const std::string& line : lines) {
    const auto script = ScriptOfLine(line);
    if (script && std::none_of(plan.scripts.begin(), plan.scripts.end(), [&](const std::string& s) { return Same(s, *script); }))
      plan.scripts.push_back(*script);
  }
  return plan;
}

std::vector<std::size_t> BatchPlan::LinesToFinish(const std::vector<bool>& printed,
                                                  std::optional<std::size_t> tailOf) const {
  std::vector<std::size_t> run;
  if (tailOf && *tailOf < drawings.size()) {
    const std::size_t first = drawings[*tailOf].firstLine;
    for (std::size_t line = first + kStampLine + 1; line < first + kDrawingLines; ++line) run.push_back(line);
  }
  std::optional<std::size_t> ran;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    // A printed list shorter than the drawings counts the rest as not printed.
    if (i < printed.size() && printed[i]) continue;
    const PlannedDrawing& drawing = drawings[i];
    if (drawing.reconfiguration && (!ran || *ran != *drawing.reconfiguration)) run.push_back(*drawing.reconfiguration);
    ran = drawing.reconfiguration;
    for (std::size_t line = drawing.firstLine; line < drawing.firstLine + kDrawingLines; ++line) run.push_back(line);
  }
  const std::vector<std::size_t> closing = ClosingLines();
  run.insert(run.end(), closing.begin(), closing.end());
  return run;
}

std::vector<std::size_t> BatchPlan::ClosingLines() const {
  std::vector<std::size_t> run;
  for (std::size_t line = 0; line < roles.size(); ++line)
    if (roles[line] == Role::Closing) run.push_back(line);
  return run;
}

}  // namespace prompt
