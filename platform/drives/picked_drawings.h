// What Tamlin hands on beside a batch file: which host file each drawing of
// the batch was when it was picked, and the aliases fixed for the run. The
// batch runner reads it when the batch starts, checks before each drawing
// that its DOS name still names that file, and hands the file to the
// programs it starts (TAMLIN_ALIASES), so that they resolve with the same
// aliases. It lies beside the batch file as a dot-file, which no DOS name
// reaches, and belongs to the batch file's bytes as they were written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PickedDrawing {
  std::string drawing;   // as the batch's lines name it, without ".dwg": "D:\PLANS\SHEET~AU"
  std::string hostPath;  // the file it named when picked, absolute: "/home/ann/Plans/Sheet 056.dwg"
};

struct PickedDrawings {
  std::uint64_t batchHash = 0;  // BatchHash() of the batch file it belongs to
  std::vector<PickedDrawing> drawings;  // in the batch's order
  std::string pins;             // AliasPins::Text() of the run
};

// "/x/TAMLIN/.TaBatch.bat.picked" for the batch file "/x/TAMLIN/TaBatch.bat".
std::string PickedDrawingsPath(std::string_view batchHostPath);
// A fixed hash of a batch file's bytes, by which the record knows its batch.
std::uint64_t BatchHash(std::string_view bytes);

// The record as text lines, and back; nothing when it is not one (lines
// that are not known are passed over, a damaged one refuses the whole).
std::string PickedDrawingsText(const PickedDrawings& picked);
std::optional<PickedDrawings> ParsePickedDrawings(std::string_view text);

}  // namespace platform
