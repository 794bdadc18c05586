/*
 * Pins, line by line, the scripts of answers for reconfiguring and plotting, and the files they
 * are written to. The ScriptsTest cases pass values straight to the text functions and compare the
 * result with literal lines. The ScriptFilesTest cases set up TestDrives first and then change to
 * C:\TAMLIN, where the scripts are expected. Those that use the shared CurrentConfiguration reset
 * it with SetDefaultConfiguration before they rely on its values.
 */
#include "batch/scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configuration.h"
#include "services/disk.h"
#include "tests/drives.h"

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its CR LF too, and an empty string becomes a line of its own.
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Filled by position: the plot width comes first, the window's left edge fourth, the unit factor
// sixth and the drawing area last.
ScriptValues Defaults() { return {"13.59", "90.00", "180.00", "0.375", "21.625", "1", "W"}; }

TEST(ScriptsTest, SequenceNumbers) {
  // Three digits are the least, not the most: 1000 keeps all four.
  const std::pair<int, const char*> cases[] = {{0, "000"}, {1, "001"}, {12, "012"}, {123, "123"}, {1000, "1000"},
                                               {1234, "1234"}};
  for (const auto& [counter, text] : cases) EXPECT_EQ(ScriptSequenceNumber(counter), text) << counter;
}

TEST(ScriptsTest, ScaledWorkedValues) {
  struct Case {
    const char* value;
    const char* factor;
    const char* scaled;
  };
  // Results have four decimals. Leading spaces are skipped, reading stops at the first character
  // that is no part of a number, and text without a number counts as 0.
  const Case cases[] = {
      {"0.375", "1", "0.3750"},      {"21.625", "1", "21.6250"},     {"13.59", "1", "13.5900"},
      {"0.375", "25.4", "9.5250"},   {"21.625", "25.4", "549.2750"}, {"13.59", "25.4", "345.1860"},
      {"0", "1", "0.0000"},          {"  7.99", "1", "7.9900"},      {"0.00005", "1", "0.0001"},
      {"12.5abc", "1", "12.5000"},   {"x", "1", "0.0000"},           {"-1.5", "1", "-1.5000"},
      // Too wide for the picture: the overflow text goes through unchanged.
      {"1000", "1", "%00.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scaled(c.value, c.factor), c.scaled) << c.value << " x " << c.factor;
}

TEST(ScriptsTest, ReconfigurationScriptOfTheDefaults) {
  EXPECT_EQ(ReconfigurationScriptText(Defaults()),
            Lines({"5", "", "6", "Y", "2", "N", "13.59", "90.00", "21.625", "180.00", "0", "N", "N", "I", "0,0", "MAX",
                   "Y", "N", "1=1", "0", "Y", "0"}));
}

TEST(ScriptsTest, ReconfigurationAreaLengthFollowsThePaperUnlessWindowed) {
  struct Case {
    const char* plotWidth;
    const char* area;
    const char* line9;
  };
  // Area W keeps the 21.625 of the values. The other areas take a length that goes with the plot
  // width: 21.275 for 13.59 and 10.275 for 7.99.
  const Case cases[] = {{"13.59", "E", "21.275"}, {"13.59", "L", "21.275"}, {"7.99", "E", "10.275"},
                        {"7.99", "", "10.275"},   {"13.59", "", "21.275"},  {"7.99", "W", "21.625"}};
  for (const auto& c : cases) {
    ScriptValues v = Defaults();
    v.plotWidth = c.plotWidth;
    v.drawingArea = c.area;
    std::vector<std::string> lines = {"5", "", "6", "Y", "2", "N", c.plotWidth, "90.00", c.line9, "180.00", "0", "N", "N",
                                      "I", "0,0", "MAX", "Y", "N", "1=1", "0", "Y", "0"};
    EXPECT_EQ(ReconfigurationScriptText(v), Lines(lines)) << c.plotWidth << " " << c.area;
  }
}

TEST(ScriptsTest, PlotScriptWindowLineHoldsTwoCarriageReturns) {
  const std::string text = PlotScriptText(Defaults());
  // The window answer is a single element: bare carriage returns separate W and the two corners,
  // and CR LF comes only at its end. The second corner is the window's right edge and the plot
  // width.
  EXPECT_EQ(text, Lines({"4", "", "W\r0.3750,0.0\r21.6250,13.5900", "Y", "I", "0,0", "MAX", "Y", "N", "1=1", "", "",
                         "0"}));
  EXPECT_EQ(text.substr(text.size() - 3), "0\r\n");
}

TEST(ScriptsTest, PlotScriptInMetricAndWithOtherAreas) {
  ScriptValues metric = Defaults();
  metric.unitFactor = "25.4";
  metric.windowLeft = "0";
  // Both corners are multiplied by the factor, 21.625 x 25.4 = 549.275 and 13.59 x 25.4 = 345.186,
  // and the scale line carries it as 1=25.4.
  EXPECT_EQ(PlotScriptText(metric), Lines({"4", "", "W\r0.0000,0.0\r549.2750,345.1860", "Y", "I", "0,0", "MAX", "Y",
                                           "N", "1=25.4", "", "", "0"}));
  for (const char* area : {"E", "L", ""}) {
    ScriptValues v = Defaults();
    v.drawingArea = area;
    // Without a window the area stands alone, with no corners, and the scale line is F.
    EXPECT_EQ(PlotScriptText(v), Lines({"4", "", area, "Y", "I", "0,0", "MAX", "Y", "N", "F", "", "", "0"})) << area;
  }
}

TEST(ScriptFilesTest, TheUserScriptIsMadeOnlyWhenMissing) {
  TestDrives t;
  ChangeDirectory("C:\\TAMLIN");
  ASSERT_TRUE(EnsureUserScript());
  EXPECT_EQ(t.Read('C', "TAMLIN/TaUser.scr"), std::string("0\r\n"));
  t.Write('C', "TAMLIN/TaUser.scr", "custom");
  ASSERT_TRUE(EnsureUserScript());
  EXPECT_EQ(t.Read('C', "TAMLIN/TaUser.scr"), "custom");
}

TEST(ScriptFilesTest, APairLoadsTheNamedConfigurationAndCarriesOneNumber) {
  TestDrives t;
  ChangeDirectory("C:\\TAMLIN");
  SetDefaultConfiguration();
  PlotConfiguration& c = CurrentConfiguration();
  c.plotWidth() = "7.99";
  c.drawingArea() = "E";
  ASSERT_EQ(WriteConfigurationFile("NARROW"), ConfigurationFileResult::Done);
  // Puts the defaults back after saving, so that the 7.99 found later can only have come from the
  // file.
  SetDefaultConfiguration();
  c.unitsText() = "shown before";
  c.name() = "NARROW";

  // Must come before the plot script: this call loads NARROW into c, and WritePlotScript uses c as
  // it finds it.
  EXPECT_EQ(WriteReconfigurationScript(1000, "NARROW", c), "TaB1000");
  EXPECT_EQ(WritePlotScript(1000, c), "TaP1000");
  EXPECT_EQ(c.plotWidth(), "7.99");
  EXPECT_EQ(c.unitsText(), "shown before");  // the file's texts are not read
  ScriptValues narrow = Defaults();
  narrow.plotWidth = "7.99";
  narrow.drawingArea = "E";
  EXPECT_EQ(t.Read('C', "TAMLIN/TaB1000.scr"), ReconfigurationScriptText(narrow));
  EXPECT_EQ(t.Read('C', "TAMLIN/TaP1000.scr"), PlotScriptText(narrow));
  // The length for the narrow paper shows that the loaded values, not the defaults, went into the
  // script.
  EXPECT_NE(t.Read('C', "TAMLIN/TaB1000.scr").find("\r\n10.275\r\n"), std::string::npos);

  // An existing script of the same name is replaced.
  t.Write('C', "TAMLIN/TaP001.scr", "old");
  EXPECT_EQ(WritePlotScript(1, c), "TaP001");
  EXPECT_EQ(t.Read('C', "TAMLIN/TaP001.scr"), PlotScriptText(narrow));
}

TEST(ScriptFilesTest, AConfigurationThatCannotBeReadWritesNoScript) {
  TestDrives t;
  ChangeDirectory("C:\\TAMLIN");
  SetDefaultConfiguration();
  EXPECT_THROW(WriteReconfigurationScript(1, "GONE", CurrentConfiguration()), ScriptFileError);
  t.Write('C', "TAMLIN/SHORT.cfg", "\"13.59\"\r\n\"-w \"\r\n");
  try {
    WriteReconfigurationScript(2, "SHORT", CurrentConfiguration());
    // Reached only when nothing was thrown, as the handler below takes the expected error.
    ADD_FAILURE() << "a configuration of two lines was taken";
  } catch (const ScriptFileError& e) {
    EXPECT_EQ(std::string(e.what()), "CONFIGURATION file SHORT.cfg cannot be read");
  }
  // The configuration is read before the script is created, so a failed read leaves no file
  // behind.
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaB001.scr"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TaB002.scr"));
  EXPECT_EQ(CurrentConfiguration().plotWidth(), "13.59");
}

TEST(ScriptsTest, UserScriptIsOneAnswer) { EXPECT_EQ(UserScriptText(), std::string("0\r\n")); }

}  // namespace
