// The plot configuration: the settings the user works on, stored as the texts
// that go into scripts, batch lines and configuration files, its defaults, the
// status panel that shows it, and the configuration files that keep it.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct PlotConfiguration {
  // Slots 1 to 10 are what a configuration file holds; slot 0 is the name of
  // the configuration the batch print loads.
  std::array<std::string, 11> values;
  // Slots 1 to 5 are in the file too; slot 0 is the selected file's name.
  std::array<std::string, 6> texts;

  std::string& name() { return values[0]; }
  std::string& plotWidth() { return values[1]; }
  std::string& widthSwitch() { return values[2]; }
  std::string& horizontalDensity() { return values[3]; }
  std::string& verticalDensity() { return values[4]; }
  std::string& densitySwitch() { return values[5]; }
  std::string& windowLeft() { return values[6]; }
  std::string& windowRight() { return values[7]; }
  std::string& unitFactor() { return values[8]; }
  std::string& drawingArea() { return values[9]; }
  std::string& spare() { return values[10]; }

  std::string& fileName() { return texts[0]; }
  std::string& paperWidthText() { return texts[2]; }
  std::string& densityText() { return texts[3]; }
  std::string& drawingAreaText() { return texts[4]; }
  std::string& unitsText() { return texts[5]; }

  const std::string& name() const { return values[0]; }
  const std::string& plotWidth() const { return values[1]; }
  const std::string& widthSwitch() const { return values[2]; }
  const std::string& horizontalDensity() const { return values[3]; }
  const std::string& verticalDensity() const { return values[4]; }
  const std::string& densitySwitch() const { return values[5]; }
  const std::string& windowLeft() const { return values[6]; }
  const std::string& windowRight() const { return values[7]; }
  const std::string& unitFactor() const { return values[8]; }
  const std::string& drawingArea() const { return values[9]; }
  const std::string& spare() const { return values[10]; }

  const std::string& fileName() const { return texts[0]; }
  const std::string& paperWidthText() const { return texts[2]; }
  const std::string& densityText() const { return texts[3]; }
  const std::string& drawingAreaText() const { return texts[4]; }
  const std::string& unitsText() const { return texts[5]; }

  bool operator==(const PlotConfiguration&) const = default;
};

// The fileName of a configuration that is not selected: changed since it was
// saved, or never loaded from a file.
inline constexpr std::string_view kNoneSelected = "None Selected";

// The one configuration of the program.
PlotConfiguration& CurrentConfiguration();

// Every default: values 1 to 9 and texts 0 to 5 (name and spare stay).
void SetDefaultConfiguration();
// The drawing area text of a window: "Window - " left " / " right.
std::string WindowDrawingAreaText(const PlotConfiguration& configuration);
// The framed panel at rows 16 to 23, columns 13 to 67, in yellow on blue; each
// line is cut or padded to 50 characters. The cursor row is kept.
void ShowStatusPanel();
// "Configuration = " and fileName without its last four characters, at row 4,
// column 29, in bright cyan on blue.
void ShowConfigurationLine();

// The results of the configuration file operations.
enum class ConfigurationFileResult {
  Done,
  CannotOpen,   // missing, unreadable, or cannot be created
  TooShort,     // fewer lines than the operation reads; nothing was applied
  WriteFailed,  // the new file could not be written in full; the old one is intact
};

// Writes name + ".cfg" in the current directory: values 1 to 10, then texts 1
// to 5, each a quoted line ending in CR LF. It goes to a temporary file that
// then replaces the old one, so a failed write leaves the old file as it was.
ConfigurationFileResult WriteConfigurationFile(std::string_view name);
// Reads the 15 lines of the file into values 1 to 10 and texts 1 to 5, all or
// nothing; values 0 and texts 0 stay.
ConfigurationFileResult ReadConfigurationFile(std::string_view fileName);
// Reads lines 1 to 10 of name + ".cfg" into values 1 to 10 of the current
// configuration, or of into; texts stay, and nothing changes unless all ten
// were read.
ConfigurationFileResult LoadConfigurationValues(std::string_view name);
ConfigurationFileResult LoadConfigurationValues(std::string_view name, PlotConfiguration& into);
// True when drawingArea is empty: a file saved without a drawing area.
bool NeedsUpdating();

// One line of a configuration file (without its line end) as a text: for a
// line that begins with a double quote (after blanks), what follows it up to
// the next double quote or the end of the line; any other line whole.
std::string ConfigurationLineText(std::string_view line);
