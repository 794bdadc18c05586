/*
 * Checks the batch run report both as the file it leaves on disk and as the text handed back for
 * the screen. Each test builds a report on the fixture's fake clock, feeds it lines through
 * Started and Ended (or NotRun for a line that never began), and closes it with Finish, whose
 * result is compared with what Read gets back from the file. Start times, durations and file names
 * all come from that clock, so the expected texts are exact to the tenth of a second. The later
 * tests turn to the folder: how reports made within one second are named, which are kept, and what
 * happens when the folder cannot be made.
 */
#include "prompt/run_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using prompt::LineOutcome;
using prompt::RunReport;

// A file that cannot be opened reads as an empty string, so a missing report shows up as a failed
// comparison and not as an error here.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RunReportTest : public ScratchFolderTest {
 protected:
  // 16 March 2026, 23:59:58: the batch runs past midnight.
  platform::FakeClock clock{{2026, 3, 16, (23 * 3600 + 59 * 60 + 58) * 1000LL}};
  std::string Reports() const { return (dir / "state" / "tamlin").string(); }
};

TEST_F(RunReportTest, EveryProgramLineWithItsStartDurationAndOutcomeThenTheSummary) {
  RunReport report(Reports(), "/home/u/TaBatch.bat", clock);
  EXPECT_EQ(report.Path(), Reports() + "/2026-03-16_23-59-58.txt");
  const struct {
    const char* line;
    std::int64_t ms;
    LineOutcome outcome;
  } lines[] = {
      {"ACAD Reconfig TaB001", 1200, LineOutcome::Exited(0)},
      {"ACAD C:\\PROJE~6H\\A-101~ZA TaP001", 72'050, LineOutcome::Exited(0)},
      {"EP -fC:\\PROJE~6H\\A-101~ZA.prp -p -w  -d2 ", 300, LineOutcome::Exited(3)},
      {"Tamsel", 100, LineOutcome::Signalled(15)},
  };
  // The clock moves between Started and Ended, so each duration is exactly ms. The starts add up:
  // 23:59:58 plus 1.2 s gives 23:59:59, and 72.05 s more gives 00:01:11 on the next day.
  for (const auto& l : lines) {
    report.Started(l.line);
    clock.Advance(l.ms);
    report.Ended(l.outcome);
  }
  // Lines that could not be run have no Started before them, yet they count: four run and three
  // not run make 7, and the exit status 3, the signal and these three make 5 failed.
  report.NotRun("PLOTX C:\\DWG\\PART1", LineOutcome::NotRun("Bad command or file name"));
  report.NotRun("EP -fX.prp > Q:OUT", LineOutcome::NotRun("File creation error"));
  report.NotRun("EP -fX.prp > PRN", LineOutcome::NotRun("Write fault error writing device PRN"));
  clock.Advance(650);
  // No stopping line means the batch reached its end; the second argument names where the printer
  // output went, and an empty one leaves that sentence out.
  const std::string screen = report.Finish(std::nullopt, "the file /home/u/LPT1.PRN");
  const std::string summary =
      "7 program lines ran, 5 failed:\n"
      "  EP -fC:\\PROJE~6H\\A-101~ZA.prp -p -w  -d2    (exit status 3)\n"
      "  Tamsel   (ended by signal 15)\n"
      "  PLOTX C:\\DWG\\PART1   (Bad command or file name)\n"
      "  EP -fX.prp > Q:OUT   (File creation error)\n"
      "  EP -fX.prp > PRN   (Write fault error writing device PRN)\n"
      "The printer output (LPT1) went to the file /home/u/LPT1.PRN.\n";

  // The result column is 24 characters wide, just enough for "Bad command or file name". The
  // longer write fault text is not cut but pushes its line to the right. The total is 1200 + 72050
  // + 300 + 100 + 650 ms = 74.3 s.
  EXPECT_EQ(Read(report.Path()),
            "Tamlin batch run report\n"
            "Batch:   /home/u/TaBatch.bat\n"
            "Started: 2026-03-16 23:59:58\n"
            "\n"
            "Started                   Took  Result                    Line\n"
            "2026-03-16 23:59:58      1.2 s  0                         ACAD Reconfig TaB001\n"
            "2026-03-16 23:59:59     72.0 s  0                         ACAD C:\\PROJE~6H\\A-101~ZA TaP001\n"
            "2026-03-17 00:01:11      0.3 s  3                         EP -fC:\\PROJE~6H\\A-101~ZA.prp -p -w  -d2 \n"
            "2026-03-17 00:01:11      0.1 s  ended by signal 15        Tamsel\n"
            "2026-03-17 00:01:11      0.0 s  Bad command or file name  PLOTX C:\\DWG\\PART1\n"
            "2026-03-17 00:01:11      0.0 s  File creation error       EP -fX.prp > Q:OUT\n"
            "2026-03-17 00:01:11      0.0 s  Write fault error writing device PRN  EP -fX.prp > PRN\n"
            "\n"
            "Ended:   2026-03-17 00:01:12, after 74.3 s\n" + summary);
  // The screen gets the same summary after an empty line, plus the report's path, which the file
  // itself does not hold.
  EXPECT_EQ(screen, "\n" + summary + "The report of this run: " + Reports() + "/2026-03-16_23-59-58.txt\n");
}

// Written as the batch goes: a batch killed half way leaves what it did.
TEST_F(RunReportTest, EachLineIsInTheFileAsSoonAsItHasEnded) {
  RunReport report(Reports(), "/b.bat", clock);
  report.Started("probe 1");
  report.Ended(LineOutcome::Exited(0));
  report.Started("probe 2");
  const std::string soFar = Read(report.Path());
  EXPECT_NE(soFar.find("  0                         probe 1\n"), std::string::npos) << soFar;
  // A line still running is not in the file yet: its row is written by Ended, when duration and
  // outcome are known.
  EXPECT_EQ(soFar.find("probe 2"), std::string::npos) << soFar;
}

TEST_F(RunReportTest, StoppedByCtrlC) {
  RunReport report(Reports(), "/b.bat", clock);
  report.Started("probe 1");
  report.Ended(LineOutcome::Exited(0));
  report.Started("ACAD C:\\DWG\\PART1 TaP001");
  clock.Advance(5000);
  // Signal 2 is worded as Ctrl+C, where other signals are given by number, as 15 is in the first
  // test.
  report.Ended(LineOutcome::Signalled(2));
  const std::string screen = report.Finish("ACAD C:\\DWG\\PART1 TaP001", "");
  const std::string summary =
      "The batch was stopped by Ctrl+C at: ACAD C:\\DWG\\PART1 TaP001\n"
      "2 program lines ran, 1 failed:\n"
      "  ACAD C:\\DWG\\PART1 TaP001   (ended by Ctrl+C)\n";
  EXPECT_EQ(screen, "\n" + summary + "The report of this run: " + report.Path() + "\n");
  const std::string file = Read(report.Path());
  EXPECT_NE(file.find("      5.0 s  ended by Ctrl+C           ACAD C:\\DWG\\PART1 TaP001\n"), std::string::npos) << file;
  EXPECT_NE(file.find(", after 5.0 s\n" + summary), std::string::npos) << file;
}

TEST_F(RunReportTest, StoppedBeforeTheFirstLine) {
  RunReport report(Reports(), "/b.bat", clock);
  // An empty stopping line differs from nullopt: the batch was stopped, but no line had begun.
  // Searching backwards from position 0 makes this a test of the beginning only.
  EXPECT_EQ(report.Finish("", "").rfind("\nThe batch was stopped by Ctrl+C before its first line.\n0 program lines", 0),
            0u);
}

// A hang-up or SIGTERM stops a batch as Ctrl+C does, and the summary names it.
TEST_F(RunReportTest, StoppedByAHangUpOrATermination) {
  struct Case {
    int signal;
    std::string by;
  } cases[] = {
      {SIGHUP, "a hang-up (SIGHUP)"},
      {SIGTERM, "a termination signal (SIGTERM)"},
      {SIGUSR1, "signal " + std::to_string(SIGUSR1)},
  };
  for (const Case& c : cases) {
    RunReport report(Reports(), "/b.bat", clock);
    report.Started("probe 1");
    report.Ended(LineOutcome::Exited(0));
    // Being stopped is not counted as a failure: the one line exited with 0, so none failed.
    const std::string summary = "The batch was stopped by " + c.by +
                                " at: probe 1\n1 program line ran, none failed.\n";
    EXPECT_EQ(report.Finish("probe 1", "", c.signal), "\n" + summary + "The report of this run: " + report.Path() + "\n");
    EXPECT_NE(Read(report.Path()).find(summary), std::string::npos) << c.by;
    clock.Advance(1000);  // the next report in a file of its own
  }
}

TEST_F(RunReportTest, SummariesCountInWords) {
  struct Case {
    std::vector<LineOutcome> outcomes;
    const char* counts;
  } cases[] = {
      {{}, "0 program lines ran, none failed.\n"},
      {{LineOutcome::Exited(0)}, "1 program line ran, none failed.\n"},
      {{LineOutcome::Exited(0), LineOutcome::Exited(0)}, "2 program lines ran, none failed.\n"},
      {{LineOutcome::Exited(1)}, "1 program line ran, 1 failed:\n"},
  };
  for (const auto& c : cases) {
    RunReport report(Reports(), "/b.bat", clock);
    for (const auto& outcome : c.outcomes) {
      report.Started("probe");
      report.Ended(outcome);
    }
    const std::string screen = report.Finish(std::nullopt, "");
    // Only the count line is compared, as a failing case goes on with its list; the extra 1 is for
    // the leading newline.
    EXPECT_EQ(screen.substr(0, 1 + std::string(c.counts).size()), "\n" + std::string(c.counts)) << screen;
    clock.Advance(1000);
  }
}

// Lines of a damaged batch: code page 437 characters, control characters
// included, as the glyphs the prompt's screen shows for them, in the file and
// on the terminal alike.
TEST_F(RunReportTest, LinesAreShownAsTheCodePageShowsThem) {
  RunReport report(Reports(), "/b.bat", clock);
  // The literal is split because b and e are hex digits and would be read into the \x9A escape. In
  // code page 437, 9A is U with diaeresis and 1B a left arrow, expected below in UTF-8. A raw
  // escape followed by [2J would clear the terminal.
  report.Started("PLOT \x9A" "ber\x1B[2J");
  report.Ended(LineOutcome::Exited(1));
  const std::string screen = report.Finish(std::nullopt, "");
  EXPECT_NE(screen.find("  PLOT \xC3\x9C" "ber\xE2\x86\x90[2J   (exit status 1)\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x1B'), std::string::npos);
  const std::string file = Read(report.Path());
  EXPECT_NE(file.find("PLOT \xC3\x9C" "ber\xE2\x86\x90[2J\n"), std::string::npos) << file;
  EXPECT_EQ(file.find('\x1B'), std::string::npos);
}

// 51 runs, some in one second: the newest 50 stay, in the order they ran;
// files of other names in the folder are left alone.
TEST_F(RunReportTest, TheNewestFiftyReportsAreKept) {
  fs::create_directories(Reports());
  std::ofstream(fs::path(Reports()) / "notes.txt") << "mine";
  std::vector<std::string> made;
  for (int run = 0; run < 51; ++run) {
    RunReport report(Reports(), "/b.bat", clock);
    made.push_back(report.Path());
    report.Finish(std::nullopt, "");
    if (run % 12 == 11) clock.Advance(1000);  // twelve a second
  }
  // The first report of a second has no suffix and the next gets _2. The order must follow the
  // number, since by plain text _10 would come before _2.
  EXPECT_EQ(made[1], Reports() + "/2026-03-16_23-59-58_2.txt");
  EXPECT_EQ(made[11], Reports() + "/2026-03-16_23-59-58_12.txt");
  EXPECT_EQ(made[12], Reports() + "/2026-03-16_23-59-59.txt");
  EXPECT_EQ(prompt::ReportsIn(Reports()), std::vector<std::string>(made.begin() + 1, made.end()));
  EXPECT_FALSE(fs::exists(made[0]));
  EXPECT_EQ(Read(fs::path(Reports()) / "notes.txt"), "mine");
}

// A clock set back names the new report before the others: it stays all the
// same, and the oldest of the others goes.
TEST_F(RunReportTest, ANewReportNamedFirstIsKeptToo) {
  std::vector<std::string> made;
  for (int run = 0; run < 50; ++run) {
    clock.Advance(1000);
    // The report is dropped without Finish, but its file stays, having been created on
    // construction.
    made.push_back(RunReport(Reports(), "/b.bat", clock).Path());
  }
  clock.Set({2026, 3, 1, 0});
  const RunReport early(Reports(), "/b.bat", clock);
  EXPECT_TRUE(fs::exists(early.Path()));
  const auto kept = prompt::ReportsIn(Reports());
  ASSERT_EQ(kept.size(), 50u);
  EXPECT_EQ(kept.front(), early.Path());
  EXPECT_FALSE(fs::exists(made.front()));
}

TEST_F(RunReportTest, WithoutAPlaceForTheFileTheSummaryStillComes) {
  // A plain file in the place of the parent folder keeps the report folder from being created.
  std::ofstream(dir / "state") << "a file where the folder should be";
  RunReport report(Reports(), "/b.bat", clock);
  EXPECT_EQ(report.Path(), "");
  report.Started("probe");
  report.Ended(LineOutcome::Exited(0));
  const std::string screen = report.Finish(std::nullopt, "");
  // Only the beginning is compared, because the system's reason follows the last colon.
  EXPECT_EQ(screen.rfind("\n1 program line ran, none failed.\nNo report of this run could be written: " + Reports() + ": ", 0),
            0u)
      << screen;
}

}  // namespace
