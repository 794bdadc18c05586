#include "prompt/batch_plan.h"

#include "platform/host/dos_letters.h"
#include "platform/host/program_runner.h"
#include "prompt/batch_reader.h"

namespace prompt {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = platform::DosUpper(c);
  return upper;
}

// The line's words, upper-cased: DOS names are case-blind.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words = platform::SplitOnBlanks(line);
  for (std::string& word : words) word = Upper(word);
  return words;
}

bool IsReconfiguration(std::string_view line) {
  const std::vector<std::string> words = Words(line);
  return words.size() == 3 && words[0] == "ACAD" && words[1] == "RECONFIG";
}

// The drawing whose six lines start at lines[at], or nothing.
std::optional<std::string> DrawingAt(const std::vector<std::string>& lines, std::size_t at) {
  if (at + BatchPlan::kDrawingLines > lines.size()) return std::nullopt;
  const std::vector<std::string> plot = Words(lines[at]);
  if (plot.size() != 3 || plot[0] != "ACAD" || plot[1] == "RECONFIG") return std::nullopt;
  const std::string& drawing = plot[1];
  const std::vector<std::string> print = Words(lines[at + 1]);
  const std::vector<std::string> remove = Words(lines[at + 2]);
  const std::vector<std::string> list = Words(lines[at + 3]);
  const std::vector<std::string> stamp = Words(lines[at + 4]);
  const std::vector<std::string> clean = Words(lines[at + 5]);
  const bool fits = print.size() >= 2 && print[0] == "EP" && print[1] == "-F" + drawing + ".PRP" &&
                    remove == std::vector<std::string>{"DEL", drawing + ".PRP"} && list.size() >= 2 &&
                    list[0] == "DIR" && list[1] == drawing + ".DWG" && stamp == std::vector<std::string>{"TAMSEL"} &&
                    clean == std::vector<std::string>{"DEL", "FILE.DAT"};
  if (!fits) return std::nullopt;
  return platform::SplitOnBlanks(lines[at])[1];
}

}  // namespace

std::vector<std::string> BatchLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const BatchLineScan scan = ScanBatchLine(bytes, true);
    if (scan.status == BatchLineScan::Status::Line) lines.push_back(scan.text);
    if (scan.status != BatchLineScan::Status::Line || scan.last) break;
    bytes.remove_prefix(scan.consumed);
  }
  return lines;
}

std::optional<BatchPlan> PlanBatch(std::vector<std::string> lines) {
  BatchPlan plan;
  std::optional<std::size_t> reconfiguration;
  std::size_t at = 0;
  while (at < lines.size()) {
    if (SkippedBatchLine(lines[at])) {
      ++at;
    } else if (IsReconfiguration(lines[at])) {
      reconfiguration = at++;
    } else if (auto drawing = DrawingAt(lines, at); drawing && reconfiguration) {
      plan.drawings.push_back(PlannedDrawing{std::move(*drawing), at, *reconfiguration});
      at += BatchPlan::kDrawingLines;
    } else {
      break;
    }
  }
  if (plan.drawings.empty()) return std::nullopt;
  // The closing lines: what follows the last drawing, the user's
  // reconfiguration first.
  plan.closingLine = plan.drawings.back().firstLine + BatchPlan::kDrawingLines;
  std::size_t first = plan.closingLine;
  while (first < lines.size() && SkippedBatchLine(lines[first])) ++first;
  if (first == lines.size() || !IsReconfiguration(lines[first])) return std::nullopt;
  plan.lines = std::move(lines);
  return plan;
}

std::optional<std::size_t> BatchPlan::DrawingOfLine(std::size_t line) const {
  std::size_t low = 0;
  std::size_t high = drawings.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (drawings[middle].firstLine + kDrawingLines <= line) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < drawings.size() && drawings[low].firstLine <= line) return low;
  return std::nullopt;
}

bool BatchPlan::IsStampLine(std::size_t line) const {
  const auto drawing = DrawingOfLine(line);
  return drawing && line == drawings[*drawing].firstLine + kStampLine;
}

std::vector<std::size_t> BatchPlan::LinesToFinish(const std::vector<bool>& printed,
                                                  std::optional<std::size_t> tailOf) const {
  std::vector<std::size_t> run;
  if (tailOf && *tailOf < drawings.size()) {
    for (std::size_t line = drawings[*tailOf].firstLine + kStampLine + 1;
         line < drawings[*tailOf].firstLine + kDrawingLines; ++line)
      run.push_back(line);
  }
  std::optional<std::size_t> inForce;
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    if (i < printed.size() && printed[i]) continue;
    if (inForce != drawings[i].reconfiguration) {
      inForce = drawings[i].reconfiguration;
      run.push_back(*inForce);
    }
    for (std::size_t line = drawings[i].firstLine; line < drawings[i].firstLine + kDrawingLines; ++line)
      run.push_back(line);
  }
  const std::vector<std::size_t> closing = ClosingLines();
  run.insert(run.end(), closing.begin(), closing.end());
  return run;
}

std::vector<std::size_t> BatchPlan::ClosingLines() const {
  std::vector<std::size_t> run;
  for (std::size_t line = closingLine; line < lines.size(); ++line) run.push_back(line);
  return run;
}

}  // namespace prompt
