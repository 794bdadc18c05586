// The batch print: the drawing list becomes "TaBatch.bat" and its AutoCAD
// scripts, and the program ends with the batch file's name and Enter in the
// type-ahead so that the command prompt runs it at once.
#pragma once

#include <functional>
#include <string>

#include "drawings/drawing_list.h"
#include "drawings/program_state.h"
#include "ui/colour_set.h"

// What the batch print reads of the program's state: where the user started
// and where the program lives, which the batch file goes back to.
using BatchPrintState = StartState;

// The script pair of one configuration change and the switches of the
// configuration it loaded.
struct ConfigurationScripts {
  std::string reconfiguration;  // script names without ".scr"
  std::string plot;
  std::string widthSwitch;
  std::string densitySwitch;
};

// Called at each change of configuration along the list, with the change's
// number (from 1) and the configuration's name; it writes the pair for that
// configuration.
using ScriptPairWriter = std::function<ConfigurationScripts(int counter, const std::string& configuration)>;

// The command behind "Batch Print Selected Files". With an empty list, a
// stopped batch still to be finished in the program directory, or a printer
// that is not ready it shows why, waits for a key (left for the menu) and
// returns. Otherwise it writes the batch file and the scripts into the
// current directory, puts the start colours back, leaves the batch file's name
// and Enter in the type-ahead and ends the program (ProgramExit, status 0).
// When a configuration file cannot be read or a file cannot be written, it
// deletes what it wrote, puts the configuration back as it was, shows the
// message and returns, so the list is not lost. stoppedBatch, when given,
// tells the notice of a stopped batch there (empty: there is none).
void BatchPrint(ColourSet& colours, const DrawingList& list, const BatchPrintState& state,
                const std::function<std::string()>& stoppedBatch = {});

// The batch file's bytes for the list: per configuration change an
// "ACAD Reconfig" line, per drawing six lines, then the five closing lines.
std::string BatchFileText(const DrawingList& list, const BatchPrintState& state, const ScriptPairWriter& writePair);
