/*
 * Turns the setting texts of a plot configuration into the bytes of AutoCAD scripts and writes
 * them as files in the current directory. For a pair, the configuration is loaded first, viewed as
 * ScriptValues, built into one string and written in a single step. The plot script has no load of
 * its own, so it must follow the reconfiguration script of the same counter. A failure in a pair
 * is thrown as ScriptFileError, while the user script reports its own by returning false.
 */
#include "batch/scripts.h"

#include <cctype>
#include <cstdlib>

#include "batch/batch_names.h"
#include "config/configuration.h"
#include "services/disk.h"
#include "services/files.h"
#include "services/strings.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The value of a setting text: leading blanks, an optional sign, digits with
// one point; the first other character ends it; 0 when no number begins it.
double SettingValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool point = false;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
  }
  // strtod sees only a sign, digits and one point, so "1.5E3" gives 1.5, and a lone "-" or "."
  // gives 0.
  return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

void AddLine(std::string& script, std::string_view line) {
  script.append(line);
  script.append(kLineEnd);
}

}  // namespace

std::string ScriptSequenceNumber(int counter) {
  // Widened before negating, since the lowest int has no positive int; the sign is dropped, so -7
  // gives "007".
  std::string digits = std::to_string(counter < 0 ? -static_cast<long>(counter) : counter);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::string Scaled(std::string_view value, std::string_view unitFactor) {
  const double scaled = SettingValue(value) * SettingValue(unitFactor);
  return std::string(TrimBoth(FormatNumber(NumberText(scaled), "###.####")));
}

std::string ReconfigurationScriptText(const ScriptValues& v) {
  std::string area;
  if (v.drawingArea == "W") {
    area = v.windowRight;
  } else {
    // Compared as text: "13.6" takes the wide length, "8.0" or an empty width the narrow one.
    area = v.plotWidth.substr(0, 2) == "13" ? kWidePlotLength : kNarrowPlotLength;
  }
  std::string script;
  // The answers count by position: one line more or less shifts all later ones. An empty line is a
  // bare Enter.
  for (std::string_view line : {std::string_view("5"), std::string_view(""), std::string_view("6"),
                                std::string_view("Y"), std::string_view("2"), std::string_view("N")}) {
    AddLine(script, line);
  }
  AddLine(script, v.plotWidth);
  AddLine(script, v.horizontalDensity);
  AddLine(script, area);
  AddLine(script, v.verticalDensity);
  for (std::string_view line : {"0", "N", "N", "I", "0,0", "MAX", "Y", "N", "1=1", "0", "Y", "0"}) {
    AddLine(script, line);
  }
  return script;
}

std::string PlotScriptText(const ScriptValues& v) {
  std::string area(v.drawingArea);
  if (v.drawingArea == "W") {
    // One string holds three answers parted by CR: left "0.375", right "10", width "8" and factor
    // "25.4" give W, then 9.5250,0.0, then 254.0000,203.2000.
    area = "W\r" + Scaled(v.windowLeft, v.unitFactor) + ",0.0\r" + Scaled(v.windowRight, v.unitFactor) + "," +
           Scaled(v.plotWidth, v.unitFactor);
  }
  // Only the first character is tested, because a window's area now carries its corners too.
  const std::string scale = area.substr(0, 1) == "W" ? "1=" + std::string(v.unitFactor) : std::string("F");
  std::string script;
  AddLine(script, "4");
  AddLine(script, "");
  AddLine(script, area);
  for (std::string_view line : {"Y", "I", "0,0", "MAX", "Y", "N"}) AddLine(script, line);
  AddLine(script, scale);
  AddLine(script, "");
  AddLine(script, "");
  AddLine(script, "0");
  return script;
}

std::string UserScriptText() { return "0\r\n"; }

namespace {

// The fields are views into the configuration's texts, so use them before it changes. They are
// filled by position and share one type, so a swapped pair would still compile.
ScriptValues ValuesOf(const PlotConfiguration& c) {
  return {c.plotWidth(), c.horizontalDensity(), c.verticalDensity(), c.windowLeft(),
          c.windowRight(), c.unitFactor(),       c.drawingArea()};
}

// Creates (or replaces) the file with these bytes; nothing of it stays when
// that fails.
bool WriteWholeFile(const std::string& fileName, std::string_view bytes) {
  DosFile file = OpenFile(fileName, FileMode::Output);
  if (!file.IsOpen()) return false;
  const bool written = file.Write(bytes);
  // Close comes first in the test so that it runs even after a failed write, and before the
  // delete.
  if (file.Close() && written) return true;
  DeleteFile(fileName);
  return false;
}

std::string WriteScript(char kind, int counter, std::string_view bytes) {
  const std::string name = std::string(kScriptPrefix) + kind + ScriptSequenceNumber(counter);
  const std::string fileName = name + ".scr";
  // The caller learns the name only on success, so a failed script must already be gone here.
  if (!WriteWholeFile(fileName, bytes)) throw ScriptFileError("SCRIPT file " + fileName + " cannot be written");
  return name;
}

}  // namespace

bool EnsureUserScript() {
  const std::string fileName = std::string(kUserScriptName) + ".scr";
  if (FileExists(fileName)) return true;
  return WriteWholeFile(fileName, UserScriptText());
}

std::string WriteReconfigurationScript(int counter, const std::string& name, PlotConfiguration& configuration) {
  if (LoadConfigurationValues(name, configuration) != ConfigurationFileResult::Done) {
    throw ScriptFileError("CONFIGURATION file " + name + ".cfg cannot be read");
  }
  // Set only after a successful load. If the script then fails, the new values stay, and
  // BatchPrint restores the old ones.
  configuration.name() = name;
  return WriteScript('B', counter, ReconfigurationScriptText(ValuesOf(configuration)));
}

std::string WritePlotScript(int counter, const PlotConfiguration& configuration) {
  return WriteScript('P', counter, PlotScriptText(ValuesOf(configuration)));
}
