/*
 * Writes the report of a batch while it runs and keeps each line's outcome in memory for the
 * closing summary. The constructor creates the file, removes old reports and writes the head; then
 * each program line goes through Started and Ended, or through NotRun, which calls both. Finish
 * comes last: it writes the summary, closes the file and returns the same summary for the screen.
 * If the file cannot be created or a write fails, the reason is kept, later writes do nothing and
 * the summary still comes out.
 */
#include "prompt/run_report.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <utility>

#include "prompt/screen_text.h"
#include "prompt/stopped_batch.h"

namespace prompt {

namespace {

namespace fs = std::filesystem;

// "2026-03-02_16-45-07.txt", or with "_2", "_3" ... for batches that started
// in the same second.
const std::regex kReportName(R"((\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)(?:_(\d+))?\.txt)");

// A negative time counts as zero; 12340 ms gives "12.3 s".
std::string Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(std::max<std::int64_t>(ms, 0)) / 1000.0);
  return text;
}

// With right set, the blanks go in front and the text ends at the column's edge. Text longer than
// the width is kept whole and pushes the rest of the row along.
std::string Padded(std::string text, std::size_t width, bool right) {
  if (text.size() < width) text.insert(right ? 0 : text.size(), width - text.size(), ' ');
  return text;
}

// A failed program's own words stand under its line, indented.
constexpr std::size_t kReasonIndent = 6;

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What stopped a batch, as the summary names it.
std::string StoppedBy(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl+C";
    case SIGHUP:
      return "a hang-up (SIGHUP)";
    case SIGTERM:
      return "a termination signal (SIGTERM)";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace

// The brief form fills the table's narrow column, the long one the summary: status 2 reads "2" or
// "exit status 2". Signals and lines not run read the same in both.
std::string LineOutcome::Text(bool brief) const {
  switch (kind) {
    case Kind::Exited:
      return brief ? std::to_string(status) : "exit status " + std::to_string(status);
    case Kind::Signalled:
      return status == SIGINT ? "ended by Ctrl+C" : "ended by signal " + std::to_string(status);
    case Kind::NotRun:
      return message;
  }
  return {};
}

// Oldest first: the stamp runs from year to second with fixed widths, so sorting it as text sorts
// by time. A directory that cannot be opened gives an empty list.
std::vector<std::string> ReportsIn(const std::string& directory) {
  std::vector<std::pair<std::pair<std::string, long>, std::string>> found;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::smatch parts;
    // The whole name must fit the pattern, which keeps other files in the directory out of the
    // list and so out of the constructor's removal.
    if (!std::regex_match(name, parts, kReportName) || !it->is_regular_file(error)) continue;
    // Compared as a number so that "_10" comes after "_2"; a name without a suffix is the first of
    // its second and counts as 1.
    const long number = parts[2].matched ? std::stol(parts[2].str()) : 1;
    found.push_back({{parts[1].str(), number}, it->path().string()});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [key, path] : found) paths.push_back(std::move(path));
  return paths;
}

RunReport::RunReport(const std::string& directory, std::string batchPath, platform::Clock& clock,
                     const DrawingsRecord* drawings)
    : clock_(clock), batchPath_(std::move(batchPath)), startedMs_(clock.MonotonicMs()) {
  if (drawings != nullptr) {
    drawings_ = *drawings;
    // Starts from the drawings already marked as printed before this run, then gets one mark per
    // drawing so that Printed can index it by number.
    printed_ = drawings->printedBefore;
    printed_.resize(drawings->drawings, false);
  }
  const platform::LocalTime now = clock_.Now();
  started_ = now;
  std::error_code error;
  fs::create_directories(directory, error);
  std::string stamp = Stamp(now);
  // Turns "2026-03-02 16:45:07" into "2026-03-02_16-45-07", the form kReportName recognises; both
  // must change together.
  std::replace(stamp.begin(), stamp.end(), ' ', '_');
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  // Only a name already taken leads to the next number. Any other error ends the loop, since a
  // different suffix would not cure it.
  for (int number = 1; number < 1000 && !file_.IsOpen(); ++number) {
    const std::string name = stamp + (number > 1 ? "_" + std::to_string(number) : "") + ".txt";
    const std::string path = (fs::path(directory) / name).string();
    file_ = platform::HostFile::CreateNew(path);
    if (file_.IsOpen()) {
      path_ = path;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (!file_.IsOpen()) {
    whyNoFile_ = directory + ": " + std::strerror(errno);
    return;
  }
  // Held while the batch runs: a report that is not locked and has no end is
  // that of a batch that was killed.
  file_.Lock();
  // The oldest go, never this one, even when a clock set back names it first.
  std::vector<std::string> others = ReportsIn(directory);
  // The paths can be compared as text because both are built from the same directory string.
  others.erase(std::remove(others.begin(), others.end(), path_), others.end());
  // This report counts as one of those kept. If kKeptReports were 3, with 5 others the loop would
  // remove indexes 0, 1 and 2, leaving 2 and this one. Adding on both sides avoids an unsigned
  // subtraction that would wrap when there are few reports.
  for (std::size_t i = 0; i + kKeptReports < others.size() + 1; ++i) fs::remove(others[i], error);
  std::string head = "Tamlin batch run report\nBatch:   " + batchPath_ + "\nStarted: " + Stamp(now) + "\n";
  if (drawings_) head += DrawingsHead(*drawings_);
  // The stamp's 19 characters and two blanks make 21; Ended lays out its rows to the same widths,
  // so a change here needs one there.
  Write(head + "\n" + Padded("Started", 21, false) + Padded("Took", 9, true) + "  " + Padded("Result", 26, false) +
        "Line\n");
}

std::string RunReport::Stamp(const platform::LocalTime& time) const { return ReportStamp(time); }

// Splits the milliseconds since midnight: 60307000 is 60307 seconds, which gives 16:45:07.
std::string ReportStamp(const platform::LocalTime& time) {
  const std::int64_t seconds = time.msOfDay / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

void RunReport::Write(const std::string& hostText) {
  if (!file_.IsOpen()) return;
  if (!file_.Write(hostText)) {
    // The reason is taken before closing, which could change errno.
    whyNoFile_ = path_ + ": " + std::strerror(errno);
    file_.Close();
  }
}

// Writes nothing yet; the row appears when the line ends. The wall clock gives the time shown, the
// monotonic one the duration, so setting the clock meanwhile does not distort it.
void RunReport::Started(std::string_view line) {
  running_ = std::string(line);
  runningSince_ = clock_.Now();
  runningSinceMs_ = clock_.MonotonicMs();
}

void RunReport::Ended(LineOutcome outcome) {
  std::string reasons;
  for (const std::string& line : outcome.errorLines) reasons += std::string(kReasonIndent, ' ') + line + "\n";
  // The two blanks added to the result keep it apart from the line even when a long message
  // overruns its column.
  Write(Stamp(runningSince_) + "  " + Padded(Seconds(clock_.MonotonicMs() - runningSinceMs_), 9, true) + "  " +
        Padded(outcome.Text(true) + "  ", 26, false) + ScreenText(running_) + "\n" + reasons);
  // The text is moved out only after the row has used it.
  lines_.push_back(Line{std::move(running_), outcome});
  running_.clear();
}

void RunReport::NotRun(std::string_view line, LineOutcome outcome) {
  Started(line);
  Ended(outcome);
}

// Goes to the file alone: a drawing passed over adds nothing to the program lines or failures that
// Finish counts.
void RunReport::Drawing(std::size_t number, std::size_t count, std::string_view drawing, std::string_view passedOver) {
  std::string text = "-- drawing " + std::to_string(number) + " of " + std::to_string(count) + ": " +
                     ScreenText(drawing);
  if (!passedOver.empty()) text += ": not run: " + std::string(passedOver);
  Write(text + "\n");
}

void RunReport::Printed(std::size_t number, std::string_view drawing) {
  // Drawings are numbered from 1; zero must be turned away before the subtraction below.
  if (!drawings_ || number == 0 || number > printed_.size()) return;
  // Marked before writing, so the notice in Finish counts the drawing even when the file is gone.
  printed_[number - 1] = true;
  Write(PrintedRow(number, drawings_->drawings, ScreenText(drawing)));
  // A power cut must not lose that the drawing is done.
  file_.Sync();
}

bool RunReport::AnyFailed() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.outcome.Failed(); });
}

std::string RunReport::Finish(const std::optional<std::string>& stoppedAt, std::string_view printerDestination,
                              int stoppedBy, std::string_view printerProblem) {
  std::size_t failed = 0;
  for (const Line& line : lines_) failed += line.outcome.Failed();
  const std::string counts = Count(lines_.size(), "program line", "program lines") + " ran, " +
                             (failed == 0 ? std::string("none failed.\n") : std::to_string(failed) + " failed:\n");
  const std::string printer =
      printerDestination.empty() ? "" : "The printer output (LPT1) went to " + std::string(printerDestination) + ".\n";
  // The batch's lines as the prompt's screen shows them, in the file too.
  std::string summary;
  // No value means the batch ran to its end; an empty text means it was stopped before any line
  // began.
  if (stoppedAt)
    summary = "The batch was stopped by " + StoppedBy(stoppedBy) +
              (stoppedAt->empty() ? " before its first line.\n" : " at: " + ScreenText(*stoppedAt) + "\n");
  summary += counts;
  for (const Line& line : lines_) {
    if (!line.outcome.Failed()) continue;
    summary += "  " + ScreenText(line.text) + "   (" + line.outcome.Text(false) + ")\n";
    for (const std::string& reason : line.outcome.errorLines) summary += std::string(kReasonIndent, ' ') + reason + "\n";
  }
  summary += printer;
  if (!printerProblem.empty()) summary += std::string(printerProblem) + "\n";
  if (stoppedAt && drawings_) {
    // A start time carried in the drawings record takes precedence over this run's own.
    const std::string started = drawings_->batchOf.empty() ? Stamp(started_) : drawings_->batchOf;
    summary += StoppedBatchNotice(started, Stamp(clock_.Now()), printed_) + ".\n";
  }

  // Written before the closing text is put together, so a failure of this last write still shows
  // up there as the reason.
  Write("\nEnded:   " + Stamp(clock_.Now()) + ", after " + Seconds(clock_.MonotonicMs() - startedMs_) + "\n" + summary);
  file_.Close();
  return "\n" + summary +
         (whyNoFile_.empty() ? "The report of this run: " + path_ + "\n"
                             : "No report of this run could be written: " + whyNoFile_ + "\n");
}

}  // namespace prompt
