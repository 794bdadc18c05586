/*
 * Keeps the program's single configuration in memory, shows it on the screen and moves it to and
 * from .cfg files. Slot order is the file format: the writer emits values 1 to 10, then texts 1 to
 * 5, and the readers assign lines by position alone. Both readers collect lines in a local vector
 * and copy them only once the count is right, so a failed read changes no setting.
 */
#include "config/configuration.h"

#include <vector>

#include "services/files.h"
#include "services/screen.h"

namespace {

PlotConfiguration configuration;

// Ten values plus five texts; the writer's two loops must produce this many lines, or
// ReadConfigurationFile reports TooShort.
constexpr int kFileLines = 15;
constexpr int kValueLines = 10;
constexpr std::size_t kPanelWidth = 50;

// The size of lines is the counter, so it must come in empty. Lines past count are ignored, which
// lets the ten-value load take a complete file.
ConfigurationFileResult ReadLines(std::string_view fileName, int count, std::vector<std::string>& lines) {
  DosFile file = OpenFile(fileName, FileMode::Input);
  if (!file.IsOpen()) return ConfigurationFileResult::CannotOpen;
  std::string line;
  while (static_cast<int>(lines.size()) < count && file.ReadLine(line)) lines.push_back(ConfigurationLineText(line));
  file.Close();
  return static_cast<int>(lines.size()) < count ? ConfigurationFileResult::TooShort : ConfigurationFileResult::Done;
}

}  // namespace

PlotConfiguration& CurrentConfiguration() { return configuration; }

void SetDefaultConfiguration() {
  static constexpr std::string_view kValues[] = {"13.59", "-w ", "90.00", "180.00", "-d2 ",
                                                 "0.375", "21.625", "1", "W"};
  static constexpr std::string_view kTexts[] = {kNoneSelected, "", "14  in. wide", "90  * 180", "", "Imperial"};
  auto& c = configuration;
  for (int slot = 1; slot <= 9; ++slot) c.values[slot] = std::string(kValues[slot - 1]);
  for (int slot = 0; slot <= 5; ++slot) c.texts[slot] = std::string(kTexts[slot]);
  // Must follow the loops: it reads windowLeft and windowRight, giving "Window - 0.375 / 21.625"
  // in place of the empty table entry.
  c.drawingAreaText() = WindowDrawingAreaText(c);
}

std::string WindowDrawingAreaText(const PlotConfiguration& configuration) {
  return "Window - " + configuration.windowLeft() + " / " + configuration.windowRight();
}

void ShowStatusPanel() {
  static constexpr const char* kLabels[6] = {
      "Configuration File : ", nullptr, "Paper Width        : ", "Density (H*V)      : ",
      "Drawing Area       : ", "Units              : "};
  const int row = CursorRow();
  DrawBox(16, 13, 23, 67, 1, kYellowOnBlue);
  for (int i = 0; i < 6; ++i) {
    // Slot 1 has no label: its row starts as a full 50-character rule, so the resize below cuts
    // off whatever texts[1] holds.
    std::string line = kLabels[i] ? kLabels[i] : std::string(kPanelWidth, '\xC4');
    line += configuration.texts[i];
    // A longer line (a hand-made file can bring one) is cut to the panel.
    line.resize(kPanelWidth, ' ');
    SetCursorPosition(17 + i, 15);
    PrintAtCursor(line, kYellowOnBlue);
  }
  SetCursorPosition(row, 15);
}

void ShowConfigurationLine() {
  std::string line = "Configuration = " + configuration.fileName();
  // Drops the extension, so PLOT.cfg shows as "Configuration = PLOT"; fileName must end in four
  // characters that can go.
  line.resize(line.size() - 4);
  PrintAt(line, 4, 29, kBrightCyanOnBlue);
}

std::string ConfigurationLineText(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  if (start >= line.size() || line[start] != '"') return std::string(line);
  const auto text = line.substr(start + 1);
  // Without a closing quote, find gives npos and substr takes the rest. Blanks inside the quotes
  // survive, as in "-w ".
  return std::string(text.substr(0, text.find('"')));
}

ConfigurationFileResult WriteConfigurationFile(std::string_view name) {
  const std::string target = std::string(name) + ".cfg";
  const std::string temporary = std::string(name) + ".$$$";
  std::string bytes;
  for (int slot = 1; slot <= kValueLines; ++slot) bytes += "\"" + configuration.values[slot] + "\"\r\n";
  for (int slot = 1; slot <= 5; ++slot) bytes += "\"" + configuration.texts[slot] + "\"\r\n";
  DosFile file = OpenFile(temporary, FileMode::Output);
  if (!file.IsOpen()) return ConfigurationFileResult::CannotOpen;
  const bool written = file.Write(bytes);
  // Close comes first so that it runs even after a failed write; the replacement is tried only
  // when both succeeded.
  if (!file.Close() || !written || !ReplaceFile(temporary, target)) {
    DeleteFile(temporary);
    return ConfigurationFileResult::WriteFailed;
  }
  return ConfigurationFileResult::Done;
}

ConfigurationFileResult ReadConfigurationFile(std::string_view fileName) {
  std::vector<std::string> lines;
  const auto result = ReadLines(fileName, kFileLines, lines);
  if (result != ConfigurationFileResult::Done) return result;
  for (int slot = 1; slot <= kValueLines; ++slot) configuration.values[slot] = lines[slot - 1];
  for (int slot = 1; slot <= 5; ++slot) configuration.texts[slot] = lines[kValueLines + slot - 1];
  return ConfigurationFileResult::Done;
}

ConfigurationFileResult LoadConfigurationValues(std::string_view name) {
  return LoadConfigurationValues(name, configuration);
}

ConfigurationFileResult LoadConfigurationValues(std::string_view name, PlotConfiguration& into) {
  std::vector<std::string> lines;
  const auto result = ReadLines(std::string(name) + ".cfg", kValueLines, lines);
  if (result != ConfigurationFileResult::Done) return result;
  for (int slot = 1; slot <= kValueLines; ++slot) into.values[slot] = lines[slot - 1];
  return ConfigurationFileResult::Done;
}

// drawingArea is value 9, so a file whose ninth line is "" gives true here.
bool NeedsUpdating() { return configuration.drawingArea().empty(); }
