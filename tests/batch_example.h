// Test support: what the batch print's tests share: configuration files saved
// with the values the batch takes from them, and the example's start: the
// program in D:\PLOT, started from C: while D:'s directory was \WORK.
#pragma once

#include <gtest/gtest.h>

#include "batch/batch_print.h"
#include "config/configuration.h"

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
