// Running batch files: the program directory's lock, the batch read whole at
// its start and laid out by its plan, each drawing checked against the file
// picked before its lines run, and the report of the run.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/drives/drive_map.h"
#include "platform/host/cp437.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/page_spool.h"
#include "platform/host/printer_port.h"
#include "prompt/batch_guard.h"
#include "prompt/batch_plan.h"
#include "prompt/batch_reader.h"
#include "prompt/command_interpreter.h"
#include "prompt/command_parser.h"
#include "prompt/run_report.h"
#include "prompt/stopped_batch.h"

namespace prompt {

namespace fs = std::filesystem;
using platform::WriteAll;

bool CommandInterpreter::LockFor(const std::string& batchHostPath) {
  if (options_.lockAs.empty() || lock_.Held()) return true;
  const auto program = drives_.ProgramHostDirectory();
  if (!program) return true;
  std::error_code error;
  const fs::path batchDirectory = fs::weakly_canonical(fs::path(batchHostPath).parent_path(), error);
  if (error || batchDirectory != fs::weakly_canonical(*program, error) || error) return true;
  platform::DirectoryLock::Outcome outcome;
  std::optional<platform::LockHolder> holder;
  std::string whyNot;
  lock_ = platform::DirectoryLock::Take(*program, options_.lockAs, *options_.clock, outcome, holder, whyNot);
  if (outcome != platform::DirectoryLock::Outcome::Held) return true;  // a lock that cannot be made guards nothing
  Say(platform::InUseMessage(drives_.ProgramDirectory(), holder, options_.clock->Now()));
  return false;
}

void CommandInterpreter::RunBatchFromHost(const std::string& hostPath, const std::vector<std::size_t>* only,
                                          const DrawingsRecord* drawings) {
  // Before anything is touched: one batch at a time in the program directory.
  if (!LockFor(hostPath)) {
    failed_ = true;
    return;
  }
  // The batch as its file was when it started, whatever is written there
  // later. Its report records its drawings, so that a stop can be finished.
  BatchFileReader first(hostPath);
  const std::vector<std::string> firstLines = first.Rest();
  DrawingsRecord record;
  if (drawings != nullptr) {
    record = *drawings;
    // The lines to run are those of the file that was checked.
    if (BatchFileCheck(first.Bytes()) != record.fileCheck) {
      Say(platform::Cp437FromUtf8(hostPath) + " has changed: nothing of it runs.");
      failed_ = true;
      lock_.Release();
      return;
    }
  } else if (const BatchPlan plan = PlanBatch(firstLines); !plan.drawings.empty()) {
    record.drawings = plan.drawings.size();
    record.fileCheck = BatchFileCheck(first.Bytes());
  }
  if (!options_.reportDirectory.empty())
    report_ = std::make_unique<RunReport>(options_.reportDirectory, hostPath, *options_.clock,
                                          record.drawings > 0 ? &record : nullptr);
  std::string lastLine;  // the line that ran last, where a Ctrl+C stops the batch
  std::optional<platform::PrinterLock> hold;
  const bool printing = HoldPrinter(hold);
  std::string current = printing ? hostPath : std::string();
  bool firstFile = true;
  while (!current.empty() && stoppedBy_ == 0) {
    // A batch chained to in the program directory needs its lock as well.
    if (!LockFor(current)) {
      failed_ = true;
      break;
    }
    if (firstFile) {
      current = RunBatchLines(first, firstLines, lastLine, record.drawings > 0, only);
    } else {
      // The batch file it goes on with holds no drawings of this record.
      BatchFileReader reader(current);
      const std::vector<std::string> lines = reader.Rest();
      current = RunBatchLines(reader, lines, lastLine, false, nullptr);
    }
    firstFile = false;
  }
  // The printer is finished with only by the batch that holds it.
  const auto [printed, printerProblem] =
      printing ? FinishPrinter() : std::pair<std::string, std::string>{options_.printerDestination, ""};
  hold.reset();
  if (!printerProblem.empty()) failed_ = true;
  if (report_) {
    const std::optional<std::string> stoppedAt = stoppedBy_ != 0 ? std::optional<std::string>(lastLine) : std::nullopt;
    WriteAll(options_.outputFd, report_->Finish(stoppedAt, printed, stoppedBy_, printerProblem));
    report_.reset();
  } else if (!printerProblem.empty()) {
    Say(printerProblem);
  }
  lock_.Release();
}

bool CommandInterpreter::HoldPrinter(std::optional<platform::PrinterLock>& hold) {
  if (!options_.printer) return true;
  const platform::LocalTime now = options_.clock->Now();
  char started[48];
  const long seconds = static_cast<long>(now.msOfDay / 1000);
  std::snprintf(started, sizeof started, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  std::string whyNot;
  hold = platform::PrinterLock::Take(
      platform::PrinterStateDirectory(), options_.printer->LockKey(), started,
      [this](const std::string& holder) { Say("waiting for the printer, used by the batch started at " + holder); },
      [this] { return options_.stopSignal && options_.stopSignal() != 0; }, whyNot);
  if (!hold && whyNot.empty()) {
    stoppedBy_ = options_.stopSignal ? options_.stopSignal() : SIGINT;
    if (stoppedBy_ == SIGINT) SayCtrlC(platform::InterruptTyped());
    return false;
  }
  // A printer that cannot be held is still printed on.
  if (!hold) Say("The printer is not held for this batch: " + whyNot);
  if (const std::string left = options_.printer->BeginBatch(); !left.empty()) Say(left);
  return true;
}

std::pair<std::string, std::string> CommandInterpreter::FinishPrinter() {
  if (!options_.printer || !options_.printer->IsPagePrinter()) return {options_.printerDestination, ""};
  const platform::PrinterPort::BatchEnd end = options_.printer->EndBatch();
  std::string pages;
  for (const std::string& page : end.pages) pages += (pages.empty() ? ": " : ", ") + page;
  const std::string problem =
      end.problem.empty() ? ""
                          : "The last page did not go out (" + end.problem + "); the next batch tries it again first.";
  return {options_.printer->Destination() + (pages.empty() ? " (no page was finished)" : pages), problem};
}

std::string CommandInterpreter::RunBatchLines(const BatchFileReader& reader, const std::vector<std::string>& lines,
                                              std::string& lastLine, bool tracked, const std::vector<std::size_t>* only) {
  const BatchPlan plan = PlanBatch(lines);
  BatchGuard guard(drives_, reader, plan);
  batchEnvironment_ = guard.Environment();
  // Nothing the batch starts may wait for a key (Tamsel tells by this).
  batchEnvironment_.push_back("TAMLIN_BATCH=" + reader.HostPath());
  std::vector<std::size_t> order;
  if (only != nullptr) {
    order = *only;
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) order.push_back(i);
  }
  std::string next;
  chainTo_ = only != nullptr ? nullptr : &next;
  bool removedItself = false;
  for (std::size_t at = 0; at < order.size(); ++at) {
    const std::size_t i = order[at];
    if (i >= lines.size()) continue;
    if (const int signal = options_.stopSignal ? options_.stopSignal() : 0) {
      stoppedBy_ = signal;
      if (signal == SIGINT) SayCtrlC(platform::InterruptTyped());
      break;
    }
    if (SkippedBatchLine(lines[i])) continue;
    if (const PlannedDrawing* drawing = plan.StartingAt(i)) {
      if (const auto why = guard.NotPicked(*drawing)) {
        if (report_) report_->Drawing(drawing->number, plan.drawings.size(), drawing->drawing, *why);
        PassOver(lines, i, kDrawingLines, *why);
        while (at + 1 < order.size() && plan.Of(order[at + 1]) == drawing) ++at;
        continue;
      }
      if (report_) report_->Drawing(drawing->number, plan.drawings.size(), drawing->drawing);
    }
    std::string_view text = lines[i];
    const bool quiet = !text.empty() && text.front() == '@';
    if (quiet) text.remove_prefix(1);
    if (!quiet) Write(options_.outputFd, "\r\n" + Prompt() + std::string(text) + "\r\n");
    lastLine = std::string(text);
    bool runnable = true;
    if (const auto note = guard.KeepScript(text, runnable)) {
      Say(*note);
      if (!runnable) {
        failed_ = true;
        if (report_) report_->NotRun(text, LineOutcome::NotRun(ScreenText(*note)));
        continue;
      }
    }
    lastStatus_.reset();
    Execute(text);
    // A drawing is printed once its stamp is.
    if (const PlannedDrawing* drawing = plan.Of(i); tracked && drawing && report_ && lastStatus_ == 0 &&
                                                    i == drawing->firstLine + BatchPlan::kStampLine)
      report_->Printed(drawing->number, drawing->drawing);
    // A batch that deletes its own file ends there, as under DOS; one written
    // over by someone else runs on.
    if (ParseCommand(text).kind == Command::Kind::Delete && reader.Removed()) removedItself = true;
    if (removedItself || !next.empty() || stoppedBy_ != 0) break;
  }
  chainTo_ = nullptr;
  batchEnvironment_.clear();
  guard.Ended(reader.Removed());
  return next;
}

void CommandInterpreter::PassOver(const std::vector<std::string>& lines, std::size_t first, std::size_t count,
                                  const std::string& why) {
  WriteAll(options_.outputFd, "\n" + why + "\n");
  for (std::size_t i = first; i < first + count && i < lines.size(); ++i) {
    const Command command = ParseCommand(lines[i]);
    if (command.kind != Command::Kind::Program) continue;
    failed_ = true;
    if (report_) report_->NotRun(lines[i], LineOutcome::NotRun("not run: " + why));
  }
}

bool CommandInterpreter::FinishStoppedBatch(const StoppedBatch& stopped, bool abandon) {
  stoppedBy_ = 0;
  failed_ = false;
  BatchFileReader reader(stopped.batchPath);
  const bool same = reader.Found() && BatchFileCheck(reader.Bytes()) == stopped.fileCheck;
  const BatchPlan plan = PlanBatch(reader.Rest());
  DrawingsRecord record;
  record.drawings = same ? plan.drawings.size() : stopped.printed.size();
  record.fileCheck = stopped.fileCheck;
  record.resumes = stopped.report;
  record.batchOf = stopped.batchOf;
  // Given up, its drawings count as done: a later stop leaves nothing of
  // them to print.
  record.printedBefore = abandon ? std::vector<bool>(record.drawings, true) : stopped.printed;
  if (!same || plan.drawings.empty()) {
    Say(platform::Cp437FromUtf8(stopped.batchPath) + " is no longer the batch file that stopped.");
    failed_ = true;
    if (!abandon) return false;
    // Its closing lines are not known any more: it is only given up.
    if (!options_.reportDirectory.empty()) {
      RunReport report(options_.reportDirectory, stopped.batchPath, *options_.clock, &record);
      WriteAll(options_.outputFd, report.Finish(std::nullopt, options_.printerDestination));
    }
    return true;
  }
  const std::vector<std::size_t> lines = abandon ? plan.ClosingLines() : plan.LinesToFinish(stopped.printed, stopped.tailOf);
  RunBatchFromHost(stopped.batchPath, &lines, &record);
  return true;
}

}  // namespace prompt
