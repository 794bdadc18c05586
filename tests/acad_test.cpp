/*
 * Runs the acad program on reconfiguration and plot scripts and checks its status, its messages
 * and the files it leaves. Bad scripts are made from good ones, mostly by changing a single
 * answer, so that each refusal has one known cause. The runs of a test share the program folder: a
 * reconfiguration leaves ACADPLOT.INI there, a plot is refused until one has run, and the user
 * script removes the file again. Refusals end with status 2.
 */
#include <gtest/gtest.h>

#include "batch/scripts.h"
#include "tests/dxf_samples.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

const ScriptValues kWide{"13.59", "90.00", "180.00", "0.375", "21.625", "1", "W"};
// Differs from kWide in paper, unit and area, so a plot that still used the earlier settings would
// show in its page size.
const ScriptValues kMetricExtents{"7.99", "120.00", "144.00", "0", "10", "25.4", "E"};

class AcadScripts : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  void Script(const std::string& name, const std::string& bytes) { WriteHostFile(drives.program / name, bytes); }
  // The script text with one CR LF line replaced (counted from 1).
  static std::string WithLine(const std::string& script, int line, const std::string& text) {
    // Splits at CR LF only, so a lone CR stays inside its answer. The script must end with CR LF:
    // without one the last search gives npos, and start would wrap round to 1.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < script.size();) {
      const std::size_t end = script.find("\r\n", start);
      lines.push_back(script.substr(start, end - start));
      start = end + 2;
    }
    // The line must be one the script has, from 1 up. The new text may hold lone CRs, as a
    // window's answer does: "W", then a CR before each of its two corners.
    lines[static_cast<std::size_t>(line - 1)] = text;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
};

TEST_F(AcadScripts, ReconfigurationKeepsThePlotterAndTheUserScriptPutsItBack) {
  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  auto result = drives.Run("acad", {"Reconfig", "TaB001"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(drives.program / "ACADPLOT.INI"));

  // File and argument differ in case, TAUSER.SCR and TaUser, and the script must still be found.
  Script("TAUSER.SCR", UserScriptText());
  result = drives.Run("acad", {"reconfig", "TaUser"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(drives.program / "ACADPLOT.INI"));
}

TEST_F(AcadScripts, ReconfigurationScriptsThatAreWrong) {
  // Cutting 3 bytes takes off the last answer with its CR LF; cutting 2 leaves the answer and
  // takes only its line end.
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
    // No good script has run in this test, so the file could only come from the script that was
    // refused.
    EXPECT_FALSE(fs::exists(drives.program / "ACADPLOT.INI")) << c.what;
  }
  const auto missing = drives.Run("acad", {"Reconfig", "TaB999"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("TaB999.scr not found"), std::string::npos) << missing.err;
}

// The plot file is a PDF beside the drawing, however the batch spells the
// drawing's name; each reconfiguration's settings hold for the plots after it.
TEST_F(AcadScripts, PlotWritesThePlotFileBesideTheDrawing) {
  // Lower case on the disk, while the batch asks for PART1: the drawing is found whatever its
  // case.
  WriteHostFile(drives.c / "DWG" / "part1.dwg", dxf_samples::TestDrawing(1));
  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  Script("TaP001.scr", PlotScriptText(kWide));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB001"}).status, 0);
  auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ACAD: plotted C:\\DWG\\PART1.dwg into C:\\DWG\\PART1.prp\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadHostFile(drives.c / "DWG" / "PART1.prp").rfind("%PDF-", 0), 0u);
  // Read now, because the second plot overwrites this same file.
  const std::string wide = ReadHostFile(drives.c / "DWG" / "PART1.prp");

  Script("TaB002.scr", ReconfigurationScriptText(kMetricExtents));
  Script("TaP002.scr", PlotScriptText(kMetricExtents));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB002"}).status, 0);
  // The message repeats the name as it was typed, but the plot goes into the same PART1.prp, as
  // its new page size shows.
  result = drives.Run("acad", {"c:\\dwg\\part1", "TaP002"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ACAD: plotted c:\\dwg\\part1.dwg into c:\\dwg\\part1.prp\n");
  const std::string narrow = ReadHostFile(drives.c / "DWG" / "PART1.prp");
  EXPECT_EQ(narrow.rfind("%PDF-", 0), 0u);
  // The narrow paper's page: 10.275 by 7.99 inches.
  EXPECT_NE(narrow.find("/MediaBox [0 0 739.800000 575.280000]"), std::string::npos);
  // The window runs from 0.375 to 21.625, which is 21.25 inches or 1530 points at 72 to the inch;
  // 13.59 inches make 978.48.
  EXPECT_NE(wide.find("/MediaBox [0 0 1530.000000 978.480000]"), std::string::npos);
}

TEST_F(AcadScripts, PlotRefusals) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", dxf_samples::TestDrawing(1));
  const std::string good = PlotScriptText(kWide);
  Script("TaP001.scr", good);
  // Has to come before the reconfiguration below, which would let this plot through.
  auto result = drives.Run("acad", {"C:\\DWG\\PART1", "TaP001"});
  EXPECT_EQ(result.status, 2) << "plotting before any reconfiguration";
  EXPECT_EQ(result.err, "ACAD: no plotter configured: run ACAD Reconfig first\n");

  Script("TaB001.scr", ReconfigurationScriptText(kWide));
  ASSERT_EQ(drives.Run("acad", {"Reconfig", "TaB001"}).status, 0);
  struct Case {
    const char* what;
    // A plot script has 13 answers. The last is one character and its CR LF, so cutting 3 bytes
    // leaves 12.
    std::string script;
    const char* drawing;
    const char* message;
  } cases[] = {
      {"a drawing that is not there", good, "C:\\DWG\\PART9", "drawing C:\\DWG\\PART9.dwg not found"},
      {"a drive that is not mapped", good, "Q:\\DWG\\PART1", "drawing Q:\\DWG\\PART1.dwg not found"},
      {"a path out of the drive", good, "C:\\..\\..\\PART1", "drawing C:\\..\\..\\PART1.dwg not found"},
      {"twelve answers", good.substr(0, good.size() - 3), "C:\\DWG\\PART1", "TaP002.scr holds 12 answers, not 13"},
      {"a window without corners", WithLine(good, 3, "W"), "C:\\DWG\\PART1", "answer 3 holds no window corners"},
      {"a corner that is no point", WithLine(good, 3, "W\r0.3750\r21.6250,13.5900"), "C:\\DWG\\PART1",
       "answer 3 holds no window corners"},
      {"an unknown area", WithLine(good, 3, "X"), "C:\\DWG\\PART1", "answer 3 is \"X\", not an area"},
      {"a window scaled to fit", WithLine(good, 10, "F"), "C:\\DWG\\PART1",
       "TaP002.scr: answer 10 is \"F\", expected \"-\""},
      {"extents at a scale", WithLine(WithLine(good, 3, "E"), 10, "1=1"), "C:\\DWG\\PART1",
       "TaP002.scr: answer 10 is \"1=1\", expected \"-\""},
      {"a fixed answer changed", WithLine(good, 7, "MIN"), "C:\\DWG\\PART1",
       "TaP002.scr: answer 7 is \"MIN\", expected \"MAX\""},
  };
  for (const Case& c : cases) {
    // A plot file of an earlier run goes too: the batch must not print it as this one.
    WriteHostFile(drives.c / "DWG" / "PART1.prp", "an earlier plot");
    // The same script name is written over for each case, so the messages can all name TaP002.scr.
    Script("TaP002.scr", c.script);
    result = drives.Run("acad", {c.drawing, "TaP002"});
    EXPECT_EQ(result.status, 2) << c.what;
    // The whole text is compared, so a second line or a further complaint would fail too.
    EXPECT_EQ(result.err, std::string("ACAD: ") + c.message + "\n") << c.what;
    // The other cases ask for a different drawing, and the plot file beside PART1 is not theirs to
    // remove.
    if (std::string(c.drawing) == "C:\\DWG\\PART1") {
      EXPECT_FALSE(fs::exists(drives.c / "DWG" / "PART1.prp")) << c.what;
    }
  }
  const auto missing = drives.Run("acad", {"C:\\DWG\\PART1", "TaP999"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "ACAD: script TaP999.scr not found\n");
}

TEST_F(AcadScripts, HelpAndUsage) {
  const auto help = drives.Run("acad", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("LibreCAD"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_ACAD_SECONDS"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_DRIVE_"), std::string::npos);
  // One argument is too few, as a run takes a drawing or Reconfig and then a script.
  EXPECT_EQ(drives.Run("acad", {"only-one"}).status, 2);
}

}  // namespace
