// Tamsel, the stamp printer the batch file runs after each plot: it reads the
// directory listing of the drawing just plotted from FILE.DAT and prints the
// date and time of printing and the drawing's entry under the plot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colour_set.h"

// The colour set unless the display is a monochrome kind or the command line
// holds "/B" (either case).
ColourSet StampColours(int displayType, std::string_view commandLine);

// "HH:MM:SS" of the time of day, the seconds rounded up from half a second
// (the carry runs into minutes and hours, never past 23:59:59).
std::string StampTimeText(double secondsSinceMidnight);

// The directory line's path (from its 16th character) and a backslash, then
// the entry line.
std::string StampFileData(std::string_view directoryLine, std::string_view entryLine);

// The bytes for the printer: an empty line, "printed DATE at TIME", then
// "file data : " and the data, and a form feed; a line that reaches 100
// characters goes on on the next printer line.
std::string StampBytes(std::string_view date, std::string_view time, std::string_view fileData);

// The note of a stamp the printer did not take whole: how much went out of
// its two lines ("PRINTER time-out - the stamp was cut off after 1 of 2
// lines."), from the stamp's bytes and how many of them the printer took.
std::string StampFailureText(std::string_view bytes, std::uint64_t taken, bool timedOut);

// What the program's main() knows of its surroundings.
struct TamselHost {
  // False without a terminal: messages then go to report instead of a box.
  bool screen = true;
  // Started by a batch (TAMLIN_BATCH in the environment): nothing may wait
  // for a key there, since the batch is often left alone overnight. Each
  // message goes to report as one line and the run fails.
  bool inBatch = false;
  // Waits for the key that ends the message and leaves it for the shell; by
  // default the key stays in the type-ahead.
  std::function<void()> waitForKeyLeftForShell;
  std::function<void(std::string_view)> report;
};

// One run: the stamp of the drawing in FILE.DAT printed on LPT1, or, with no
// FILE.DAT, the message that Tamsel is run by the batch file. Gives the exit
// status: 0, or 1 when FILE.DAT holds fewer than five lines (nothing is
// printed), the printer did not take the whole stamp, or FILE.DAT is missing
// in a batch.
int Tamsel(std::string_view commandLine, const TamselHost& host);
