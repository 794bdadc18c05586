/*
 * Turns the start-up scan's record into two texts: a full report for a file and a short phrase for
 * the terminal. WriteScanReport drives both, storing the full text through WriteReport and then
 * building the terminal line from ScanSummary and the path that came back. Both texts read the
 * same counts from the ScanReport and change nothing in it, so they agree as long as a new kind of
 * finding is added to both.
 */
#include "drawings/scan_report.h"

#include <vector>

#include "services/host_names.h"
#include "services/timer.h"

namespace {

std::string Counted(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A heading with its count, and the paths named, one a line.
void Section(std::string& text, std::string_view heading, long count, const std::vector<std::string>& paths) {
  // A kind with no findings gets no heading at all.
  if (count == 0) return;
  text += "\n" + std::string(heading) + ": " + std::to_string(count) + "\n";
  for (const auto& path : paths) text += "  " + path + "\n";
  // The count may exceed the paths kept: 12 found with 10 named ends in "(and 2 more)". The cast
  // keeps the subtraction signed, so a surplus of paths gives a negative number and no line, not a
  // huge one.
  const long unnamed = count - static_cast<long>(paths.size());
  if (unnamed > 0) text += "  (and " + std::to_string(unnamed) + " more)\n";
}

}  // namespace

std::string ScanReportText(const ScanReport& report, std::string_view scannedAt) {
  std::string text = "Tamlin start-up scan, " + std::string(scannedAt) + "\n";
  if (report.Empty()) return text + "\nEvery drive and folder was searched; nothing was passed over.\n";
  text +=
      "\nWhat the scan passed over is not offered in Select Files, nor anything in or below\n"
      "the folders named.\n";
  if (!report.drivesLeftOut.empty()) {
    text += "\nDrives left out, as no new file can be made in them: " + std::to_string(report.drivesLeftOut.size()) +
            "\n(drawing drives must be writable: the plot files are written beside the drawings,\n"
            "and the scan tries each drive with the test file LIKE-WOW.MAN)\n";
    for (const auto& drive : report.drivesLeftOut)
      text += "  " + drive.directory + (drive.hostPath.empty() ? "" : "  " + drive.hostPath) + "\n";
  }
  const PassedOverPaths& passed = report.passedOver;
  Section(text, "Folders that may not be read", passed.unreadable, passed.unreadablePaths);
  Section(text, "Folders whose DOS path would pass 64 characters", passed.tooDeep, passed.tooDeepPaths);
  Section(text, "Folders and drawings whose names no DOS name can carry", passed.unnamed, passed.unnamedPaths);
  return text;
}

std::string ScanSummary(const ScanReport& report) {
  std::vector<std::string> parts;
  const auto drives = static_cast<long>(report.drivesLeftOut.size());
  const PassedOverPaths& passed = report.passedOver;
  if (drives > 0) parts.push_back(Counted(drives, "drive that takes no new file", "drives that take no new file"));
  if (passed.unreadable > 0)
    parts.push_back(Counted(passed.unreadable, "folder that may not be read", "folders that may not be read"));
  if (passed.tooDeep > 0)
    parts.push_back(Counted(passed.tooDeep, "folder past 64 characters", "folders past 64 characters"));
  if (passed.unnamed > 0) parts.push_back(Counted(passed.unnamed, "name DOS cannot show", "names DOS cannot show"));
  std::string summary;
  // The first part is tested before the last, so a single part gets no joiner. Two give "a and b",
  // three give "a, b and c", none an empty string.
  for (std::size_t i = 0; i < parts.size(); ++i)
    summary += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return summary;
}

std::string WriteScanReport(const ScanReport& report) {
  std::string whyNot;
  // Written before the test for an empty report, so a scan that passed over nothing still leaves
  // its report. In that case a failed write goes unmentioned; otherwise an empty path marks the
  // failure and whyNot gives the reason.
  const std::string path = WriteReport(kScanReportName, ScanReportText(report, DateText() + " " + TimeText()), &whyNot);
  if (report.Empty()) return {};
  return "tamlin: the drive scan passed over " + ScanSummary(report) +
         (path.empty() ? " (no report: " + whyNot + ")" : "; see " + path);
}
