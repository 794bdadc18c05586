// The report of what the start-up scan could not offer (drives left out,
// folders it could not search, names no DOS name can carry), which Tamlin
// leaves in its state directory, and the line the terminal shows about it
// once Tamlin has ended.
#pragma once

#include <string>
#include <string_view>

#include "drawings/drive_scan.h"

// The name of the report in the report directory: the newest scan's alone is
// kept.
inline constexpr std::string_view kScanReportName = "scan.txt";

// The report as host text, dated scannedAt ("01-02-2026 06:20:00").
std::string ScanReportText(const ScanReport& report, std::string_view scannedAt);

// What the scan passed over in a few words: "1 drive that takes no new file,
// 2 folders that may not be read and 1 name DOS cannot show"; empty when it
// passed over nothing.
std::string ScanSummary(const ScanReport& report);

// Writes the report and gives the line for the terminal: empty when the scan
// passed over nothing, else the summary and where the report is (or why it
// could not be written).
std::string WriteScanReport(const ScanReport& report);
