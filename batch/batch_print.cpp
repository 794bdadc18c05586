#include "batch/batch_print.h"

#include <algorithm>
#include <vector>

#include "batch/batch_names.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "services/files.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/picked.h"
#include "services/program.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"

namespace {

constexpr std::string_view kTitle = "B A T C H   P R I N T   F R O M   L I S T";
constexpr int kMessageRow = 10;
// Wider messages (a long path) wrap.
constexpr int kWidestMessage = 64;

// Shows the message until a key is pressed (the key stays for the menu), then
// puts the menu's bottom lines back and clears the work area.
void ShowMessageAndLeave(std::string_view message, const ColourSet& colours) {
  const int width = std::min(StringLength(message), kWidestMessage);
  SetCursorPosition(kMessageRow, CursorColumn());
  MsgBox(message, width, colours);
  WaitForKeyPress();
  MsgBox("", width, colours);
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
  ClearScreenArea(1, 1, 23, kScreenColumns, kWorkAreaAttribute);
}

// The files one batch print made, so that a failure can take them away again.
struct WrittenFiles {
  std::vector<std::string> names;
  void RemoveAll() {
    for (const std::string& name : names) DeleteFile(name);
    names.clear();
  }
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

// The programs the batch's lines start: each must be found where the batch
// will look, or the batch could plot nothing. The message, or an empty text.
std::string MissingProgram() {
  for (const char* program : {"ACAD", "EP", "Tamsel"}) {
    if (ProgramOnSearchPath(program)) continue;
    std::string name = program;
    UpperCaseInPlace(name);
    return name + " cannot be found on the program search path";
  }
  return {};
}

// Each drawing of the list must still be the file that was picked: the host
// files of all, or the message naming the first that is not.
std::string CheckPickedFiles(const DrawingList& list, std::vector<PickedFile>& picks) {
  picks.clear();
  for (int i = 1; i <= list.Count(); ++i) {
    const std::string drawing = SplitEntry(list.Entry(i)).drawing;
    const std::string dosPath = drawing + ".dwg";
    const std::string now = HostFileOf(dosPath);
    std::string picked = list.HostFile(i);
    if (picked.empty()) picked = now;  // not known: the file it names now
    if (picked.empty()) return dosPath + " no longer exists";
    if (now != picked) {
      const std::string name = HostFileName(picked);
      const std::string dosName = dosPath.substr(dosPath.rfind('\\') + 1);
      const std::string was = SameName(name, dosName) ? "" : " (it was " + name + ")";
      return dosPath + (HostFileExists(picked) ? " is no longer the drawing picked" : " no longer exists") + was;
    }
    picks.push_back({drawing, picked});
  }
  return {};
}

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
  AddLine(text, "ACAD Reconfig " + std::string(kUserScriptName));
  AddLine(text, "DEL " + std::string(kScriptPrefix) + "*.scr");
  AddLine(text, state.startDrive + ":");
  AddLine(text, "CD " + state.programDrive + ":" + state.programDriveStartDirectory);
  AddLine(text, "DEL " + state.programDrive + ":" + state.programDirectory + "\\" + std::string(kBatchFileName));
  return text;
}

void BatchPrint(ColourSet& colours, const DrawingList& list, const BatchPrintState& state,
                const std::function<std::string()>& stoppedBatch) {
  ShowHelpLine(HelpLine::Continue);
  ShowKeyLine(KeyLine::Empty);
  SetCursorPosition(2, 20);
  PrintAtCursor(kTitle, kTitleAttribute);

  if (list.Count() == 0) {
    ShowMessageAndLeave("FILES must first be SELECTED", colours);
    return;
  }
  // Its batch file and scripts are what finishing it needs.
  if (const std::string stopped = stoppedBatch ? stoppedBatch() : ""; !stopped.empty()) {
    ShowMessageAndLeave(stopped + ", or `tamcmd --abandon` gives it up: no new batch before.", colours);
    return;
  }
  if (!PrinterReady(1)) {
    ShowMessageAndLeave("PRINTER is not on line", colours);
    return;
  }
  // Before anything is written: the batch's programs, and the drawings.
  if (const std::string missing = MissingProgram(); !missing.empty()) {
    ShowMessageAndLeave(missing, colours);
    return;
  }
  std::vector<PickedFile> picks;
  if (const std::string gone = CheckPickedFiles(list, picks); !gone.empty()) {
    ShowMessageAndLeave(gone, colours);
    return;
  }

  ShowHelpLine(HelpLine::Blank);
  PlotConfiguration& configuration = CurrentConfiguration();
  const PlotConfiguration before = configuration;
  WrittenFiles written;
  const std::string batchFileName(kBatchFileName);
  try {
    DosFile batch = OpenFile(batchFileName, FileMode::Output);
    if (!batch.IsOpen()) throw ScriptFileError("BATCH file " + batchFileName + " cannot be written");
    written.names.push_back(batchFileName);
    // Each pair loads its configuration into the current one, which is left
    // as the last one loaded.
    const std::string text = BatchFileText(list, state, [&](int counter, const std::string& name) {
      ConfigurationScripts scripts;
      scripts.reconfiguration = WriteReconfigurationScript(counter, name, configuration);
      written.names.push_back(scripts.reconfiguration + ".scr");
      scripts.plot = WritePlotScript(counter, configuration);
      written.names.push_back(scripts.plot + ".scr");
      scripts.widthSwitch = configuration.widthSwitch();
      scripts.densitySwitch = configuration.densitySwitch();
      return scripts;
    });
    const bool complete = batch.Write(text);
    if (!batch.Close() || !complete) {
      throw ScriptFileError("BATCH file " + batchFileName + " cannot be written");
    }
    // Which file each drawing is, for the batch to plot that file or none.
    if (!WritePickedFiles(batchFileName, text, picks))
      throw ScriptFileError("BATCH file " + batchFileName + " cannot be written");
  } catch (const ScriptFileError& failure) {
    RemovePickedFiles(batchFileName);
    written.RemoveAll();
    configuration = before;
    // The help line was blanked for the writing; a box that waits says how to go on.
    ShowHelpLine(HelpLine::Continue);
    ShowMessageAndLeave(failure.what(), colours);
    return;
  }

  SetColour(state.startForeground, state.startBackground);
  ClearScreen();
  StuffKeyboard(std::string(LeftPart(kBatchFileName, StringLength(kBatchFileName) - 4)) + KeyTextOf(kKeyEnter));
  EndProgram(0);
}
