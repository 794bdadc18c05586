// The demo drives of `make run`: the layout script makes configurations that
// the program reads as saved ones, and drawings where the scan finds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "config/configuration.h"
#include "platform/drives/drive_map.h"
#include "services/disk.h"
#include "tests/headless.h"
#include "tests/programs.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Lays the demo drives out afresh for each test, in a folder named after the process so that
// parallel runs stay apart. The map shows its C and D subfolders as DOS drives, with C current. As
// members are destroyed in reverse order, machine goes before drives, whose address it was given.
class DemoLayout : public ::testing::Test {
 protected:
  DemoLayout() : root(fs::path(::testing::TempDir()) / ("demo_" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    Layout();
    drives.MapDrive('C', (root / "C").string());
    drives.MapDrive('D', (root / "D").string());
    drives.SetCurrentDrive('C');
    machine.emplace(platform::Platform{nullptr, nullptr, &drives, nullptr});
  }
  ~DemoLayout() override {
    AttachPlatform(platform::Platform{});
    fs::remove_all(root);
  }
  // Kept as a void function because ASSERT_EQ returns from the function it stands in, which a
  // constructor does not allow. Both paths are quoted for the shell.
  void Layout() {
    const std::string command =
        "sh " + ShellQuote(std::string(TAMLIN_SOURCE_DIR) + "/tools/demo.sh") + " layout " + ShellQuote(root.string()) + " " +
        ShellQuote(TAMLIN_BIN_DIR);
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  fs::path root;
  platform::DriveMap drives;
  std::optional<HeadlessMachine> machine;
};

TEST_F(DemoLayout, TwoSavedConfigurationsAWideAndANarrowOne) {
  ChangeDirectory("C:\\TAMLIN");
  SetDefaultConfiguration();
  // This is a copy, so reading WIDE.CFG next cannot alter what the result is compared with.
  const PlotConfiguration defaults = CurrentConfiguration();
  ASSERT_EQ(ReadConfigurationFile("WIDE.CFG"), ConfigurationFileResult::Done);
  EXPECT_EQ(CurrentConfiguration(), defaults) << "WIDE is the default configuration saved";
  EXPECT_FALSE(NeedsUpdating());

  ASSERT_EQ(ReadConfigurationFile("NARROW.CFG"), ConfigurationFileResult::Done);
  const PlotConfiguration& narrow = CurrentConfiguration();
  EXPECT_EQ(narrow.plotWidth(), "7.99");
  EXPECT_EQ(narrow.widthSwitch(), " ");
  EXPECT_EQ(narrow.horizontalDensity(), "180.00");
  EXPECT_EQ(narrow.verticalDensity(), "180.00");
  EXPECT_EQ(narrow.densitySwitch(), "-d4 ");
  EXPECT_EQ(narrow.windowRight(), "10.625");
  EXPECT_EQ(narrow.drawingArea(), "E");
  EXPECT_EQ(narrow.paperWidthText(), "8.5 in. wide");
  EXPECT_EQ(narrow.densityText(), "180 * 180");
  EXPECT_EQ(narrow.drawingAreaText(), "Extents - Fit to paper Width");
  EXPECT_EQ(narrow.unitsText(), "Imperial");
  EXPECT_EQ(CountFiles("C:\\TAMLIN\\*.CFG"), 2);
}

TEST_F(DemoLayout, DrawingsInSeveralDirectoriesTheRootAndADirectoryWithout) {
  EXPECT_EQ(CountFiles("D:\\*.DWG"), 1);
  EXPECT_EQ(CountFiles("D:\\PLANS\\*.DWG"), 3);
  EXPECT_EQ(CountFiles("D:\\PARTS\\*.DWG"), 1);
  // PARTS above counts one drawing although OLD holds another, so a count does not go down into
  // subdirectories.
  EXPECT_EQ(CountFiles("D:\\PARTS\\OLD\\*.DWG"), 1);
  EXPECT_EQ(CountFiles("D:\\NOTES\\*.*"), 1);
  // The *.* count before this proves that NOTES exists and has a file, so zero here means no
  // drawings.
  EXPECT_EQ(CountFiles("D:\\NOTES\\*.DWG"), 0);
}

TEST_F(DemoLayout, LayingOutAgainKeepsWhatIsThere) {
  const fs::path wide = root / "C" / "TAMLIN" / "WIDE.cfg";
  WriteHostFile(wide, "changed by the user");
  // One file is changed and one removed: the second run must leave the first alone and put the
  // second back.
  fs::remove(root / "D" / "SITE.DWG");
  Layout();
  EXPECT_EQ(ReadHostFile(wide), "changed by the user");
  EXPECT_TRUE(fs::exists(root / "D" / "SITE.DWG"));
}

}  // namespace
