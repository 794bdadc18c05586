#include <gtest/gtest.h>

#include "batch/scripts.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

// Filled by position. The plot records below show the paper width first, then the two densities
// and the window's left and right x; the last letter is the area, W for window and E for extents.
const ScriptValues kWide{"13.59", "90.00", "180.00", "0.375", "21.625", "1", "W"};
const ScriptValues kMetricExtents{"7.99", "120.00", "144.00", "0", "10", "25.4", "E"};

class AcadStandIn : public ::testing::Test {
 protected:
  // Named after the running test. GoogleTest builds a new fixture for each test, so each one sets
  // up its own drives and scripts.
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  void Script(const std::string& name, const std::string& bytes) { WriteHostFile(drives.program / name, bytes); }
  // The script text with one CR LF line replaced (counted from 1).
  static std::string WithLine(const std::string& script, int line, const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < script.size();) {
      const std::size_t end = script.find("\r\n", start);
      lines.push_back(script.substr(start, end - start));
      start = end + 2;
    }
    lines[static_cast<std::size_t>(line - 1)] = text;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
};

TEST_F(AcadStandIn, ReconfigurationKeepsThePlotterAndTheUserScriptPutsItBack) {
  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  auto result = drives.Run("acad", {"Reconfig", "TaB001"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(drives.program / "ACADPLOT.INI"));

  // Written in capitals but asked for as TaUser below, so this also checks that script names are
  // found in either case.
  Script("TAUSER.SCR", UserScriptText());
  result = drives.Run("acad", {"reconfig", "TaUser"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(drives.program / "ACADPLOT.INI"));
}

TEST_F(AcadStandIn, ReconfigurationScriptsThatAreWrong) {
  // Each case spoils this script in one place or replaces it. Cutting three bytes removes the last
  // one-character answer with its CR LF, while cutting two leaves the answer and removes only its
  // line end.
  const std::string good = ReconfigurationScriptText(kWide);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"one answer short", good.substr(0, good.size() - 3)},
      {"one answer more", good + "0\r\n"},
      {"no line end at the end", good.substr(0, good.size() - 2)},
      {"a fixed answer changed", WithLine(good, 19, "1=2")},
      {"an empty answer filled", WithLine(good, 2, "5")},
      {"the paper width not a number", WithLine(good, 7, "wide")},
      {"the density not a number", WithLine(good, 10, "")},
      {"the user script with more", "0\r\n0\r\n"},
      {"LF line ends", "0\n"},
  };
  for (const Case& c : cases) {
    Script("TaB002.scr", c.bytes);
    const auto result = drives.Run("acad", {"Reconfig", "TaB002"});
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find("ACAD: "), std::string::npos) << c.what;
    // A refused script must not leave a plotter configured, or a later plot would run with
    // settings that were never accepted.
    EXPECT_FALSE(fs::exists(drives.program / "ACADPLOT.INI")) << c.what;
  }
  // The name is given without an extension, and the message shows that .scr was added.
  const auto missing = drives.Run("acad", {"Reconfig", "TaB999"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("TaB999.scr not found"), std::string::npos) << missing.err;
}

TEST_F(AcadStandIn, PlotWritesTheRecordBesideTheDrawing) {
  // Lower case on the disk, capitals in the command: the drawing must be found all the same, with
  // .dwg added to the name.
  WriteHostFile(drives.c / "DWG" / "part1.dwg", "drawing");
  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  Script("TaP001.scr", PlotScriptText(kWide));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB001"}).status, 0);
  const auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Traced from kWide: 0.375 and 21.625 become the window's x values with four decimals, and the
  // paper width 13.59 is also the upper corner's y.
  EXPECT_EQ(ReadHostFile(drives.c / "DWG" / "PART1.prp"),
            "AutoCAD stand-in plot record\r\n"
            "drawing: C:\\DWG\\PART1.dwg\r\n"
            "area: window\r\n"
            "window: 0.3750,0.0 to 21.6250,13.5900\r\n"
            "scale: 1=1\r\n"
            "paper width: 13.59\r\n"
            "density: 90.00 x 180.00\r\n");

  Script("TaB002.scr", ReconfigurationScriptText(kMetricExtents));
  Script("TaP002.scr", PlotScriptText(kMetricExtents));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB002"}).status, 0);
  // The same drawing typed in lower case. Its record replaces the first one under PART1.prp, and
  // the drawing line repeats the name as typed.
  ASSERT_EQ(drives.Run("acad", {"c:\\dwg\\part1", "TaP002"}).status, 0);
  // Extents have no window line and are scaled to fit, so the 0 and 10 of kMetricExtents appear
  // nowhere.
  EXPECT_EQ(ReadHostFile(drives.c / "DWG" / "PART1.prp"),
            "AutoCAD stand-in plot record\r\n"
            "drawing: c:\\dwg\\part1.dwg\r\n"
            "area: extents\r\n"
            "scale: fit\r\n"
            "paper width: 7.99\r\n"
            "density: 120.00 x 144.00\r\n");
}

TEST_F(AcadStandIn, PlotRefusals) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", "drawing");
  const std::string good = PlotScriptText(kWide);
  Script("TaP001.scr", good);
  // Script and drawing are both good here, so the missing configuration is the one reason left for
  // the refusal.
  auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"});
  EXPECT_EQ(result.status, 2) << "plotting before any reconfiguration";
  EXPECT_NE(result.err.find("no plotter configured"), std::string::npos) << result.err;

  // From here a plotter is configured, so each refusal below comes from the case itself.
  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB001"}).status, 0);
  struct Case {
    const char* what;
    std::string script;
    const char* drawing;
  } cases[] = {
      {"a drawing that is not there", good, "C:\\DWG\\PART9"},
      {"a drive that is not mapped", good, "Q:\\DWG\\PART1"},
      {"a path out of the drive", good, "C:\\..\\..\\PART1"},
      {"twelve answers", good.substr(0, good.size() - 3), "C:\\DWG\\PART1"},
      {"a window without corners", WithLine(good, 3, "W"), "C:\\DWG\\PART1"},
      {"a corner that is no point", WithLine(good, 3, "W\r0.3750\r21.6250,13.5900"), "C:\\DWG\\PART1"},
      {"an unknown area", WithLine(good, 3, "X"), "C:\\DWG\\PART1"},
      {"a window scaled to fit", WithLine(good, 10, "F"), "C:\\DWG\\PART1"},
      {"extents at a scale", WithLine(WithLine(good, 3, "E"), 10, "1=1"), "C:\\DWG\\PART1"},
      {"a fixed answer changed", WithLine(good, 7, "MIN"), "C:\\DWG\\PART1"},
  };
  for (const Case& c : cases) {
    Script("TaP002.scr", c.script);
    result = drives.Run("acad", {c.drawing, "TaP002"});
    EXPECT_EQ(result.status, 2) << c.what;
    // No plot succeeds in this test, so a record here could only come from a run that should have
    // been refused.
    EXPECT_FALSE(fs::exists(drives.c / "DWG" / "PART1.prp")) << c.what;
  }
}

TEST_F(AcadStandIn, HelpAndUsage) {
  const auto help = drives.Run("acad", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("stand-in"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_DRIVE_"), std::string::npos);
  // A single argument other than --help is refused with 2, the same status as a bad script.
  EXPECT_EQ(drives.Run("acad", {"only-one"}).status, 2);
}

}  // namespace
