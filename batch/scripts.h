// The AutoCAD script files: the user script made at start, and the pair written
// for each configuration change of a batch (reconfiguration and plot script).
// Every line ends in CR LF and nothing follows the last one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

struct PlotConfiguration;

// The settings of a configuration that go into a pair of scripts.
struct ScriptValues {
  std::string_view plotWidth;
  std::string_view horizontalDensity;
  std::string_view verticalDensity;
  std::string_view windowLeft;
  std::string_view windowRight;
  std::string_view unitFactor;
  std::string_view drawingArea;
};

// The plotting-area lengths the reconfiguration script gives AutoCAD for wide
// (14-inch) and narrow paper; the help text of the drawing area quotes them.
inline constexpr std::string_view kWidePlotLength = "21.275";
inline constexpr std::string_view kNarrowPlotLength = "10.275";

// The counter's digits, with 0s in front up to three characters: 1 -> "001",
// 1234 -> "1234".
std::string ScriptSequenceNumber(int counter);

// A window co-ordinate in drawing units times the unit factor, with four
// decimals and no blanks: ("0.375", "25.4") -> "9.5250".
std::string Scaled(std::string_view value, std::string_view unitFactor);

// The bytes of the two scripts of a pair.
std::string ReconfigurationScriptText(const ScriptValues& values);
std::string PlotScriptText(const ScriptValues& values);

// The user script's bytes: the single answer "0".
std::string UserScriptText();

// A configuration file that cannot be read or a script that cannot be
// written; what() is the message for the user. Nothing of a script that failed
// is left behind.
struct ScriptFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Creates "TaUser.scr" in the current directory when there is none; an
// existing one stays as it is. False when it was missing and could not be made.
bool EnsureUserScript();

// Loads the ten values of the configuration file name + ".cfg" into
// configuration, which then bears that name (its texts stay), then writes
// "TaB" + number + ".scr" in the current directory from them and returns its
// name without ".scr". A file that cannot be read changes nothing.
std::string WriteReconfigurationScript(int counter, const std::string& name, PlotConfiguration& configuration);
// Writes "TaP" + number + ".scr" from the configuration's values and returns
// its name without ".scr".
std::string WritePlotScript(int counter, const PlotConfiguration& configuration);
