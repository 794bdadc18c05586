/*
 * Runs the ep program on temporary drives with a small plot file and checks its exit status, its
 * messages and what reaches the printer. Each run passes switches and, where a test needs it,
 * environment settings that choose the printer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

class EpStandIn : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  const std::string plot = "AutoCAD stand-in plot record\r\ndrawing: C:\\DWG\\PART1.dwg\r\n";
  // The file name is in small letters while the switches spell it otherwise, so EP has to find it
  // whatever the case.
  void SetUp() override { WriteHostFile(drives.c / "DWG" / "part1.prp", plot); }
};

TEST_F(EpStandIn, CopiesThePlotFileToTheFirstPrinterUnderAHeader) {
  // The batch line "EP -fC:\DWG\PART1.prp -p -w  -d2 " split on blanks, then the 8.5-inch form.
  auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d2"});
  ASSERT_EQ(result.status, 0) << result.err;
  result = drives.Run("ep", {"-fc:\\dwg\\part1.PRP", "-p", "-d6"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The second run adds to the printer file after the first. Its header repeats the path as typed,
  // and the paper is 14-inch with -w and 8.5-inch without.
  EXPECT_EQ(ReadHostFile(drives.lpt1), "EP plot file C:\\DWG\\PART1.prp, 14-inch paper, density 2\r\n" + plot +
                                           "EP plot file c:\\dwg\\part1.PRP, 8.5-inch paper, density 6\r\n" + plot);
  EXPECT_TRUE(fs::exists(drives.c / "DWG" / "part1.prp")) << "the batch deletes the plot file, not EP";
}

TEST_F(EpStandIn, SwitchesThatAreWrong) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"nothing", {}},
      {"no file", {"-p", "-w", "-d2"}},
      {"an empty file switch", {"-f", "-p", "-d2"}},
      {"no -p", {"-fC:\\DWG\\PART1.prp", "-w", "-d2"}},
      {"no density", {"-fC:\\DWG\\PART1.prp", "-p", "-w"}},
      {"density 7", {"-fC:\\DWG\\PART1.prp", "-p", "-d7"}},
      {"density 0", {"-fC:\\DWG\\PART1.prp", "-p", "-d0"}},
      {"two densities", {"-fC:\\DWG\\PART1.prp", "-p", "-d1", "-d2"}},
      {"an unknown switch", {"-fC:\\DWG\\PART1.prp", "-p", "-d2", "-x"}},
      {"a plot file that is not there", {"-fC:\\DWG\\PART2.prp", "-p", "-d2"}},
      {"a drive that is not mapped", {"-fQ:\\PART1.prp", "-p", "-d2"}},
  };
  for (const Case& c : cases) {
    const auto result = drives.Run("ep", c.arguments);
    // Wrong switches and a plot file that cannot be found end alike, with status 2 and a message
    // that begins "EP: ".
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find("EP: "), std::string::npos) << c.what;
  }
  // The printer file may be missing or empty; either way no case got as far as printing.
  EXPECT_FALSE(fs::exists(drives.lpt1) && !ReadHostFile(drives.lpt1).empty()) << "nothing printed";
}

// A printer that cannot take the plot is a failure EP reports, never a hang
// and never a success.
TEST_F(EpStandIn, APrinterThatDoesNotTakeThePlotFails) {
  // Nobody reads this pipe, and a plain open for writing would wait for a reader for ever.
  const fs::path fifo = drives.root / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The other two are commands: head leaves after 10 bytes, fewer than the header has, and true
  // reads nothing, so a plot handed to them is not taken whole.
  for (const std::string& printer : {fifo.string(), std::string("|head -c 10"), std::string("|true")}) {
    const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d2"}, {"TAMLIN_LPT1=" + printer});
    EXPECT_EQ(result.status, 2) << printer;
    EXPECT_NE(result.err.find("EP: printer"), std::string::npos) << printer << ": " << result.err;
  }
}

// With drive C: set elsewhere the data directory is not made at start, and
// the default printer file makes it when it prints.
TEST_F(EpStandIn, TheDefaultPrinterFileWithDriveCElsewhere) {
  const fs::path data = drives.root / "data";
  const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d2"},
                                 {"TAMLIN_LPT1=", "XDG_DATA_HOME=" + data.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  // Searched for rather than compared, since the header comes before the plot.
  EXPECT_NE(ReadHostFile(data / "tamlin" / "LPT1.PRN").find(plot), std::string::npos);
}

TEST_F(EpStandIn, Help) {
  const auto help = drives.Run("ep", {"--help"});
  // Help is asked for, so it succeeds and goes to the normal output, not to the error output.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("stand-in"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_LPT1"), std::string::npos);
}

}  // namespace
