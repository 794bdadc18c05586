/*
 * Finds a batch that stopped on its way by going through the reports newest first, judging each by
 * its head and reading the chosen one whole. ReadFacts() turns report text into facts, and
 * FindStoppedBatch() adds whether the batch file's bytes still give the recorded check.
 * DrawingsHead() and PrintedRow() make lines that ReadFacts() parses, so wording and order must
 * change on both sides together. Drawings count from 1 in the text and from 0 in the vectors.
 */
#include "prompt/stopped_batch.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/drives/drive_map.h"
#include "platform/drives/picked_drawings.h"
#include "platform/host/host_file.h"
#include "platform/host/user_directories.h"
#include "prompt/dos_view.h"

namespace prompt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDrawings = "Drawings: ";
constexpr std::string_view kBatchFile = "Batch file: ";
constexpr std::string_view kResumes = "Resumes: ";
constexpr std::string_view kBatchOf = "Batch of: ";
constexpr std::string_view kPrintedBefore = "Printed before: ";
// This prefix and the three after it are only matched here, so their spelling must be that of the
// reports, padding spaces included.
constexpr std::string_view kBatch = "Batch:   ";
constexpr std::string_view kStarted = "Started: ";
constexpr std::string_view kEnded = "Ended:   ";
constexpr std::string_view kStoppedBy = "The batch was stopped by ";
constexpr std::string_view kDrawingRow = "-- drawing ";
// A report's head; what is past it is read only for the report chosen.
constexpr std::size_t kHeadBytes = 4096;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "1-57,60": drawing numbers from 1.
std::string Ranges(const std::vector<bool>& printed) {
  std::string text;
  for (std::size_t i = 0; i < printed.size(); ++i) {
    if (!printed[i]) continue;
    // A run goes from i to last, and the outer loop goes on after it: flags 1, 1, 0, 1 give
    // "1-2,4".
    std::size_t last = i;
    while (last + 1 < printed.size() && printed[last + 1]) ++last;
    if (!text.empty()) text += ',';
    text += std::to_string(i + 1);
    if (last > i) text += "-" + std::to_string(last + 1);
    i = last;
  }
  return text;
}

// The inverse of Ranges(). It only sets flags, so printed must have its size already; numbers past
// it are dropped: "3-9" on five flags marks 3, 4 and 5.
void MarkRanges(std::string_view text, std::vector<bool>& printed) {
  static const std::regex range(R"((\d+)(?:-(\d+))?)");
  const std::string ranges(text);
  for (std::sregex_iterator it(ranges.begin(), ranges.end(), range), end; it != end; ++it) {
    const std::size_t first = std::stoul((*it)[1].str());
    const std::size_t last = (*it)[2].matched ? std::stoul((*it)[2].str()) : first;
    for (std::size_t n = first; n <= last && n >= 1 && n <= printed.size(); ++n) printed[n - 1] = true;
  }
}

// The views point into text, which must outlive them. A last line without a line feed counts too,
// as a report cut short may end in one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// What a report says of its batch, read back.
struct ReportFacts {
  std::string batchPath;
  std::string started;
  std::size_t drawings = 0;
  std::string fileCheck;
  std::string batchOf;
  std::vector<bool> printed;
  // Counted from 0, unlike the rows: "-- drawing 58 of 200 printed: " gives 57.
  std::optional<std::size_t> tailOf;
  bool ended = false;
  bool stopped = false;
};

// One pass with three stages: the head up to the table's heading, the table, and what follows the
// Ended line. Head prefixes count only in the head, so a table line that starts like one changes
// nothing.
ReportFacts ReadFacts(std::string_view text) {
  static const std::regex printedRow(R"(-- drawing (\d+) of \d+ printed: .*)");
  ReportFacts facts;
  bool inTable = false;
  for (const std::string_view line : Lines(text)) {
    if (facts.ended) {
      if (StartsWith(line, kStoppedBy)) facts.stopped = true;
      continue;
    }
    if (StartsWith(line, kEnded)) {
      facts.ended = true;
    } else if (!inTable) {
      if (StartsWith(line, kBatch)) facts.batchPath = line.substr(kBatch.size());
      if (StartsWith(line, kStarted)) facts.started = line.substr(kStarted.size());
      if (StartsWith(line, kDrawings)) {
        facts.drawings = std::strtoul(std::string(line.substr(kDrawings.size())).c_str(), nullptr, 10);
        // Sizes the flags for the lines below, so the Drawings line must come before Printed
        // before, as DrawingsHead() writes them.
        facts.printed.assign(facts.drawings, false);
      }
      if (StartsWith(line, kBatchFile)) facts.fileCheck = line.substr(kBatchFile.size());
      if (StartsWith(line, kBatchOf)) facts.batchOf = line.substr(kBatchOf.size());
      if (StartsWith(line, kPrintedBefore)) MarkRanges(line.substr(kPrintedBefore.size()), facts.printed);
      if (StartsWith(line, "Started  ")) inTable = true;  // the table's heading
    } else if (StartsWith(line, kDrawingRow)) {
      std::match_results<std::string_view::const_iterator> parts;
      // A drawing row without "printed:" gives 0, which is no drawing's number, and so ends the
      // tail.
      const std::size_t n =
          std::regex_match(line.begin(), line.end(), parts, printedRow) ? std::stoul(parts[1].str()) : 0;
      if (n >= 1 && n <= facts.printed.size()) {
        facts.printed[n - 1] = true;
        facts.tailOf = n - 1;
      } else {
        facts.tailOf.reset();  // the next drawing started
      }
    } else if (!line.empty() && line.front() >= '0' && line.front() <= '9') {
      facts.tailOf.reset();  // a program line ran after the last drawing printed
    }
  }
  // A report without a Batch of line is taken as the first run's, so its own start dates the
  // batch.
  if (facts.batchOf.empty()) facts.batchOf = facts.started;
  return facts;
}

// The whole file, or its first most bytes.
std::optional<std::string> ReadAll(const std::string& path, std::optional<std::size_t> most = std::nullopt) {
  platform::HostFile file = platform::HostFile::OpenForReading(path);
  if (!file.IsRegularFile()) return std::nullopt;
  if (!most) return file.ReadAll();
  std::string text(*most, '\0');
  std::size_t got = 0;
  while (got < *most) {
    const std::ptrdiff_t n = file.Read(text.data() + got, *most - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

bool SameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // Compares the directories themselves, so a symbolic link or another spelling matches. Only when
  // that check fails do the normalised spellings decide.
  if (fs::equivalent(a, b, error)) return true;
  return !error ? false : a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::string BatchFileCheck(std::string_view bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%zu bytes, checksum %016" PRIx64, bytes.size(), platform::BatchHash(bytes));
  return text;
}

std::string DrawingsHead(const DrawingsRecord& record) {
  std::string head = std::string(kDrawings) + std::to_string(record.drawings) + "\n" + std::string(kBatchFile) +
                     record.fileCheck + "\n";
  if (!record.resumes.empty()) head += std::string(kResumes) + record.resumes + "\n";
  if (!record.batchOf.empty()) head += std::string(kBatchOf) + record.batchOf + "\n";
  if (const std::string before = Ranges(record.printedBefore); !before.empty())
    head += std::string(kPrintedBefore) + before + "\n";
  return head;
}

std::string PrintedRow(std::size_t number, std::size_t drawings, std::string_view shownName) {
  return std::string(kDrawingRow) + std::to_string(number) + " of " + std::to_string(drawings) +
         " printed: " + std::string(shownName) + "\n";
}

std::string StoppedBatchNotice(std::string_view started, std::string_view now, const std::vector<bool>& printed) {
  std::size_t done = 0;
  for (const bool p : printed) done += p;
  // "2026-03-16 09:12:00": the time alone on the day it started.
  const bool today = started.substr(0, 10) == now.substr(0, 10);
  // started must be a full stamp: "2026-03-16 09:12:00" gives "09:12" on the same day and
  // "2026-03-16 09:12" on another.
  const std::string when(today ? started.substr(11, 5) : started.substr(0, 16));
  const std::size_t all = printed.size();
  const std::string of = std::to_string(all) + (all == 1 ? " drawing" : " drawings");
  if (done == all)
    return "The batch of " + when + " stopped after all its " + of + "; `tamcmd --resume` runs its closing lines";
  return "The batch of " + when + " stopped after " + std::to_string(done) + " of " + of +
         "; `tamcmd --resume` prints the other " + std::to_string(all - done);
}

std::size_t StoppedBatch::PrintedCount() const {
  std::size_t done = 0;
  for (const bool p : printed) done += p;
  return done;
}

std::string StoppedBatch::Notice(std::string_view now) const {
  const std::string notice = StoppedBatchNotice(batchOf, now, printed);
  if (!fileChanged) return notice;
  // Cuts the offer to resume, which both wordings put after their semicolon, and keeps how far the
  // batch came.
  return notice.substr(0, notice.find(';')) + ", and its batch file " + batchPath +
         " has changed since; `tamcmd --abandon` forgets it";
}

std::optional<StoppedBatch> FindStoppedBatch(const std::string& reportDirectory, const std::string& programDirectory) {
  const std::vector<std::string> reports = ReportsIn(reportDirectory);
  for (auto report = reports.rbegin(); report != reports.rend(); ++report) {
    // The head is enough to choose a report, so long as its Batch and Drawings lines lie within
    // kHeadBytes.
    const auto head = ReadAll(*report, kHeadBytes);
    if (!head) continue;
    ReportFacts facts = ReadFacts(*head);
    // A report without a Drawings line leaves the count 0, and the search goes on to an older one.
    if (facts.drawings == 0 || facts.batchPath.empty() ||
        !SameDirectory(fs::path(facts.batchPath).parent_path(), programDirectory))
      continue;
    // The newest batch of drawings of the directory decides.
    // A report whose batch still runs is locked by it.
    if (platform::HostFile::LockedElsewhere(*report)) return std::nullopt;
    // Read after the lock test, and whole this time, as the printed rows can lie far past the
    // head.
    const auto whole = ReadAll(*report);
    if (!whole) return std::nullopt;
    facts = ReadFacts(*whole);
    // Killed outright, a batch leaves no Ended line; stopped by a signal, it leaves one with the
    // stop line after it. Both go on from here.
    if (facts.ended && !facts.stopped) return std::nullopt;
    const auto batch = ReadAll(facts.batchPath);
    if (!batch) return std::nullopt;
    StoppedBatch stopped;
    stopped.report = *report;
    stopped.batchPath = facts.batchPath;
    stopped.fileCheck = facts.fileCheck;
    stopped.batchOf = facts.batchOf;
    stopped.printed = std::move(facts.printed);
    stopped.tailOf = facts.tailOf;
    stopped.fileChanged = BatchFileCheck(*batch) != facts.fileCheck;
    return stopped;
  }
  return std::nullopt;
}

std::optional<StoppedBatch> StoppedBatchOfProgramDirectory(platform::DriveMap& drives) {
  std::string whyNot;
  const auto directory = DosView(drives).HostPathOf(drives.ProgramDirectory(), whyNot);
  // The reason is dropped: a program directory without a host path just has no stopped batch to
  // tell of.
  if (!directory) return std::nullopt;
  return FindStoppedBatch(platform::StateDirectory(), *directory);
}

}  // namespace prompt
