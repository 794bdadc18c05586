// The record of one batch run, which DOS never gave: every program line with
// its start, its duration and how it ended, written to a report file as the
// batch goes (so a batch that is stopped or killed leaves what it did), then a
// summary at the end of the file and on the prompt's screen. The reports lie in
// one folder, named by the time their batch started; the newest 50 are kept.
// For a batch of drawings the report also says, as each is printed, which it
// was, so that a batch stopped on the way can be finished later
// (stopped_batch.h reads it back); the file is locked while its batch runs.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/clock.h"
#include "platform/host/host_file.h"

namespace prompt {

inline constexpr std::size_t kKeptReports = 50;

// How a program line ended.
struct LineOutcome {
  enum class Kind {
    Exited,     // status holds the exit status
    Signalled,  // status holds the signal that ended it
    NotRun,     // it never started; message says why, as the prompt said it
  };
  Kind kind = Kind::Exited;
  int status = 0;
  std::string message;
  // The last lines the program wrote to its standard error (host text): the
  // reason it gives when it fails.
  std::vector<std::string> errorLines;

  static LineOutcome Exited(int status, std::vector<std::string> errorLines = {}) {
    return {Kind::Exited, status, {}, std::move(errorLines)};
  }
  static LineOutcome Signalled(int signal, std::vector<std::string> errorLines = {}) {
    return {Kind::Signalled, signal, {}, std::move(errorLines)};
  }
  // "Bad command or file name", "File creation error", ...
  static LineOutcome NotRun(std::string message) { return {Kind::NotRun, 0, std::move(message), {}}; }

  bool Failed() const { return kind != Kind::Exited || status != 0; }
  // "0" (brief) or "exit status 0", "ended by Ctrl+C", "ended by signal 15",
  // or the message.
  std::string Text(bool brief) const;
};

// What a report records of a batch of drawings, in its head.
struct DrawingsRecord {
  std::size_t drawings = 0;
  std::string fileCheck;  // BatchFileCheck() of the batch file's bytes
  // A run that finishes a stopped batch: that batch's report, the time its
  // first run started ("2026-03-16 09:12:00") and the drawings printed
  // before (by their number less one).
  std::string resumes;
  std::string batchOf;
  std::vector<bool> printedBefore;
};

class RunReport {
 public:
  // A report of the batch at batchPath (a host path) that starts now:
  // a new file in directory (made when missing), of which the newest
  // kKeptReports stay. When no file can be made the report is still kept in
  // memory for the summary, which then says why there is no file. drawings,
  // when given, is written into the report's head.
  RunReport(const std::string& directory, std::string batchPath, platform::Clock& clock,
            const DrawingsRecord* drawings = nullptr);

  // A program line starts now; and how it ended.
  void Started(std::string_view line);
  void Ended(LineOutcome outcome);
  // A program line that never started (its program was not found, its output
  // could not be made).
  void NotRun(std::string_view line, LineOutcome outcome);
  // The lines of the batch's drawing number (of count) start now, or were
  // passed over for the reason given (host text), as the screen said; a
  // drawing's own lines follow in the report.
  void Drawing(std::size_t number, std::size_t count, std::string_view drawing, std::string_view passedOver = {});
  // Drawing number (from 1) of a batch of drawings is printed: its Tamsel
  // line ended with 0. Written to the disk before this returns.
  void Printed(std::size_t number, std::string_view drawing);
  // True when a program line failed or did not run.
  bool AnyFailed() const;

  // Ends the report: its summary in the file, and the summary for the
  // screen as host text (UTF-8, host line ends). stoppedAt: the line the batch
  // was stopped at, if it was (empty: before its first line), by the signal
  // stoppedBy (SIGINT: Ctrl+C, SIGHUP, SIGTERM); printerDestination: where the
  // printer's output went (host text), when that is known.
  // printerProblem, when there is one, is said after it. A stopped batch of
  // drawings says how far it came and how to finish it.
  std::string Finish(const std::optional<std::string>& stoppedAt, std::string_view printerDestination,
                     int stoppedBy = SIGINT, std::string_view printerProblem = {});

  // The report file; empty when none could be made.
  const std::string& Path() const { return path_; }

 private:
  struct Line {
    std::string text;
    LineOutcome outcome;
  };
  void Write(const std::string& hostText);
  std::string Stamp(const platform::LocalTime& time) const;

  platform::Clock& clock_;
  std::string batchPath_;
  std::string path_;
  std::string whyNoFile_;
  platform::HostFile file_;
  std::int64_t startedMs_ = 0;
  platform::LocalTime started_;
  // The line that runs now: its text, start and the start on the steady clock.
  std::string running_;
  platform::LocalTime runningSince_;
  std::int64_t runningSinceMs_ = 0;
  std::vector<Line> lines_;
  std::optional<DrawingsRecord> drawings_;
  std::vector<bool> printed_;  // before this run or in it
};

// "2026-03-16 09:12:00": how reports name a time.
std::string ReportStamp(const platform::LocalTime& time);

// The reports in directory, oldest first: the files named as RunReport names
// them; other files there are never touched.
std::vector<std::string> ReportsIn(const std::string& directory);

}  // namespace prompt
