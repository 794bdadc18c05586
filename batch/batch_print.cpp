#include "batch/batch_print.h"

#include "services/strings.h"

namespace {

void AddLine(std::string& text, std::string_view line) {
  text.append(line);
  text.append("\r\n");
}

}  // namespace

std::string BatchFileText(const DrawingList& list, const BatchPrintState& state, const ScriptPairWriter& writePair) {
  std::string text;
  text.reserve(static_cast<std::size_t>(list.Count()) * 160 + 200);
  int configurationChangeCount = 0;
  std::string previous;
  ConfigurationScripts scripts;
  std::string line;
  for (const std::string& entry : list.entries) {
    const EntryParts parts = SplitEntry(entry);
    if (configurationChangeCount == 0 || parts.configuration != previous) {
      previous = parts.configuration;
      ++configurationChangeCount;
      scripts = writePair(configurationChangeCount, parts.configuration);
      AddLine(text, "ACAD Reconfig " + scripts.reconfiguration);
    }
    const std::string& drawing = parts.drawing;
    line.assign("ACAD ").append(drawing).append(" ").append(scripts.plot);
    AddLine(text, line);
    line.assign("EP -f").append(drawing).append(".prp -p ").append(scripts.widthSwitch).append(" ");
    line.append(scripts.densitySwitch);
    AddLine(text, line);
    line.assign("DEL ").append(drawing).append(".prp");
    AddLine(text, line);
    line.assign("DIR ").append(drawing).append(".dwg  > File.dat");
    AddLine(text, line);
    AddLine(text, "Tamsel");
    AddLine(text, "DEL File.dat");
  }
  AddLine(text, "ACAD Reconfig TaUser");
  AddLine(text, "DEL " + state.filePrefix + "*.scr");
  AddLine(text, state.startDrive + ":");
  AddLine(text, "CD " + state.programDrive + ":" + state.programDriveStartDirectory);
  AddLine(text, "DEL " + state.programDrive + ":" + state.programDirectory + "\\" + state.batchFileName);
  return text;
}
