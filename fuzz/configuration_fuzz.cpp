// The configuration file reader on any file: reading is all or nothing, what it
// read shows in the status panel and goes into both scripts as it stands, and a
// configuration written back and read again has the same values.
#include <string>

#include "batch/scripts.h"
#include "config/configuration.h"
#include "fuzz/fuzz_support.h"
#include "services/disk.h"
#include "tests/drives.h"

namespace {

constexpr std::size_t kPanelText = 29;  // the panel's width less its label

// A double quote ends a value in the file, and a line keeps at most 32767
// bytes, its quotes included: other values come back whole.
bool FileCanHold(const std::string& text) { return text.find('"') == std::string::npos && text.size() <= 32766; }

void CheckStatusPanel(const PlotConfiguration& c) {
  ShowStatusPanel();
  for (int slot = 2; slot <= 5; ++slot) {
    std::string shown = c.texts[slot].substr(0, kPanelText);
    shown.resize(kPanelText, ' ');
    FUZZ_CHECK(ScreenLine(17 + slot, 36, 64) == shown);
    // However long the text, the frame to its right stays.
    FUZZ_CHECK(ScreenLine(17 + slot, 65, 67) == ScreenLine(17, 65, 67));
  }
}

void CheckScripts(const TestDrives& t, const PlotConfiguration& c) {
  const ScriptValues values{c.plotWidth(),   c.horizontalDensity(), c.verticalDensity(), c.windowLeft(),
                            c.windowRight(), c.unitFactor(),        c.drawingArea()};
  FUZZ_CHECK(WriteReconfigurationScript(1, c.name(), CurrentConfiguration()) == "TaB001");
  const std::string reconfiguration = t.Read('C', "TAMLIN/TaB001.scr");
  FUZZ_CHECK(reconfiguration == ReconfigurationScriptText(values));
  const auto lines = fuzz::TextLines(reconfiguration);
  FUZZ_CHECK(lines.size() == 22);
  FUZZ_CHECK(lines[6] == c.plotWidth() && lines[7] == c.horizontalDensity() && lines[9] == c.verticalDensity());
  FUZZ_CHECK(WritePlotScript(1, c) == "TaP001");
  FUZZ_CHECK(t.Read('C', "TAMLIN/TaP001.scr") == PlotScriptText(values));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  TestDrives t;
  ChangeDirectory("C:\\TAMLIN");
  PlotConfiguration& c = CurrentConfiguration();
  c = PlotConfiguration{};
  SetDefaultConfiguration();
  c.name() = "FUZZ";
  t.Write('C', "TAMLIN/FUZZ.CFG", bytes);
  const PlotConfiguration before = c;

  const auto result = ReadConfigurationFile("FUZZ.cfg");
  const auto lines = fuzz::TextLines(bytes);
  if (lines.size() < 15) {
    FUZZ_CHECK(result == ConfigurationFileResult::TooShort);
    FUZZ_CHECK(c == before);
    return 0;
  }
  FUZZ_CHECK(result == ConfigurationFileResult::Done);
  FUZZ_CHECK(c.values[0] == before.values[0] && c.texts[0] == before.texts[0]);
  for (int slot = 1; slot <= 10; ++slot) FUZZ_CHECK(c.values[slot] == ConfigurationLineText(lines[slot - 1]));
  for (int slot = 1; slot <= 5; ++slot) FUZZ_CHECK(c.texts[slot] == ConfigurationLineText(lines[9 + slot]));

  CheckStatusPanel(c);
  CheckScripts(t, c);

  const PlotConfiguration read = c;
  FUZZ_CHECK(WriteConfigurationFile("BACK") == ConfigurationFileResult::Done);
  SetDefaultConfiguration();
  FUZZ_CHECK(ReadConfigurationFile("BACK.cfg") == ConfigurationFileResult::Done);
  for (int slot = 1; slot <= 10; ++slot)
    if (FileCanHold(read.values[slot])) FUZZ_CHECK(c.values[slot] == read.values[slot]);
  for (int slot = 1; slot <= 5; ++slot)
    if (FileCanHold(read.texts[slot])) FUZZ_CHECK(c.texts[slot] == read.texts[slot]);
  return 0;
}
