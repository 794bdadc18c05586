// A batch of drawings that stopped before its end (Ctrl+C, a signal, kill -9,
// a crash, a power cut), as the reports tell it: which drawings it printed,
// and what finishing it takes. The lines a report holds for this are made
// here too, so that what is written and what is read back agree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prompt/run_report.h"

namespace platform {
class DriveMap;
}

namespace prompt {

// "2345 bytes, checksum 0123456789abcdef": tells whether a batch file is still
// the one a report was made of.
std::string BatchFileCheck(std::string_view bytes);

// The head lines a report of a batch of drawings holds, and the line it
// writes when drawing number (from 1) is printed (name as the screen shows
// it), beside the line RunReport::Drawing() writes when a drawing's lines
// start.
std::string DrawingsHead(const DrawingsRecord& record);
std::string PrintedRow(std::size_t number, std::size_t drawings, std::string_view shownName);

// "The batch of 09:12 stopped after 57 of 200 drawings; `tamcmd --resume`
// prints the other 143": started and now are report stamps
// ("2026-03-16 09:12:00"); the date shows too when it is not today's.
std::string StoppedBatchNotice(std::string_view started, std::string_view now, const std::vector<bool>& printed);

struct StoppedBatch {
  std::string report;     // the report of the run that stopped
  std::string batchPath;  // the batch file, on the host
  std::string fileCheck;  // BatchFileCheck() of the batch file when it ran
  std::string batchOf;    // when the batch's first run started
  std::vector<bool> printed;
  // The last drawing printed, when nothing was started after its Tamsel
  // line: the lines after that may not have run.
  std::optional<std::size_t> tailOf;
  // The batch file is no longer the one that ran (it cannot be resumed).
  bool fileChanged = false;

  std::size_t PrintedCount() const;
  // The notice the programs give at start ("The batch of 09:12 stopped ...").
  std::string Notice(std::string_view now) const;
};

// The stopped batch of the program directory programDirectory (a host
// directory): the newest report in reportDirectory of a batch of drawings
// whose batch file lies there, when that batch neither ended nor runs now and
// its batch file is still there. A batch file removed by hand forgets it.
std::optional<StoppedBatch> FindStoppedBatch(const std::string& reportDirectory, const std::string& programDirectory);

// The stopped batch of the drives' program directory, found among the reports
// of the state directory, where tamcmd and Tamlin keep them.
std::optional<StoppedBatch> StoppedBatchOfProgramDirectory(platform::DriveMap& drives);

}  // namespace prompt
