// Test support: what the batch print's tests share: configuration files saved
// with the values the batch takes from them, and the example's start: the
// program in D:\PLOT, started from C: while D:'s directory was \WORK.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "batch/batch_print.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "services/disk.h"
#include "tests/drives.h"

// name + ".cfg" in the current directory: the defaults but for these values.
inline void SaveConfiguration(const char* name, const char* plotWidth, const char* widthSwitch,
                              const char* densitySwitch) {
  SetDefaultConfiguration();
  PlotConfiguration& c = CurrentConfiguration();
  c.plotWidth() = plotWidth;
  c.widthSwitch() = widthSwitch;
  c.densitySwitch() = densitySwitch;
  ASSERT_EQ(WriteConfigurationFile(name), ConfigurationFileResult::Done);
}

inline BatchPrintState ExampleState() {
  BatchPrintState state;
  state.startDrive = "C";
  state.programDrive = "D";
  state.programDirectory = "\\PLOT";
  state.programDriveStartDirectory = "\\WORK";
  return state;
}

// The example's start on the test drives: D:\PLOT and D:\WORK made, the
// program started from C: while D:'s directory was \WORK, D:\PLOT made its
// own, with the user script there.
inline void StartAsTheExample(TestDrives& t) {
  t.MakeFolder('D', "PLOT");
  t.MakeFolder('D', "WORK");
  ChangeDirectory("D:\\WORK");
  ChangeDrive("D");
  ChangeDirectory("D:\\PLOT");
  EnsureUserScript();
}

// What the printer took, each stamp's time of printing as DATE and TIME.
inline std::string WithoutStampTimes(const std::string& printed) {
  static const std::regex stampTime("printed \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d\r\n");
  return std::regex_replace(printed, stampTime, "printed DATE at TIME\r\n");
}
