// What keeps a running batch to what was picked when it was written. When the
// batch starts, the record of the drawings picked (picked_drawings.h) is read
// if it belongs to the batch's bytes, its aliases are fixed in the drive map
// and handed to the programs the batch starts, and the scripts the batch's
// ACAD lines name are read as they are then. Before each drawing's lines, its
// DOS name must still name the file that was picked; before each ACAD line,
// its script is put back when it has been changed under the batch.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/picked_drawings.h"
#include "prompt/batch_plan.h"

namespace platform {
class DriveMap;
}

namespace prompt {

class BatchFileReader;

class BatchGuard {
 public:
  BatchGuard(platform::DriveMap& drives, const BatchFileReader& batch, const BatchPlan& plan);

  // A record of the picked drawings belongs to this batch.
  bool Picked() const { return picked_.has_value(); }

  // Why the drawing's lines must not run, as host text: "D:\PLANS\SHEET~AU.dwg
  // is no longer the drawing picked (it was Sheet 056.dwg)"; nothing when its
  // DOS name names the file picked, or nothing is known of its pick.
  std::optional<std::string> NotPicked(const PlannedDrawing& drawing) const;

  // Before a line runs: when it is an ACAD line whose script the batch read at
  // its start and the file has changed since, its bytes are put back. Returns
  // what to say then (DOS text), else nothing; runnable turns false when the
  // script could not be put back, so the line must not run.
  std::optional<std::string> KeepScript(std::string_view line, bool& runnable);

  // NAME=value for the programs the batch starts: the record's file, for the
  // aliases fixed for the run.
  std::vector<std::string> Environment() const;

  // The batch has ended. When it has deleted its own file, as its last line
  // does, the record goes with it; a batch stopped on the way keeps its record.
  void Ended(bool batchRemoved);

 private:
  platform::DriveMap& drives_;
  std::string recordPath_;
  std::optional<platform::PickedDrawings> picked_;
  struct Script {
    std::string dosPath;  // "C:\TAMLIN\TAP001.SCR"
    std::string bytes;
  };
  std::map<std::string, Script> scripts_;  // by the DOS path an ACAD line's name gives
};

}  // namespace prompt
