// A batch of drawings stopped on the way (Ctrl+C, SIGTERM, kill -9): the
// report written as it went says which drawings were printed; each start in
// that program directory names it; tamcmd --resume prints exactly the rest
// and leaves the directory as after a whole batch, tamcmd --abandon runs the
// closing lines alone, and Tamlin writes no new batch over it before.
#include "prompt/stopped_batch.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "batch/batch_print.h"
#include "batch/scripts.h"
#include "config/configuration.h"
#include "platform/terminal/headless_console.h"
#include "prompt/run_report.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "tests/drives.h"
#include "tests/programs.h"
#include "tests/scratch_folder.h"
#include "tests/stopped_batch_run.h"
#include "ui/msgbox.h"

namespace {

namespace fs = std::filesystem;
using prompt::DrawingsRecord;
using prompt::FindStoppedBatch;
using prompt::LineOutcome;
using prompt::RunReport;
using prompt::StoppedBatchNotice;

TEST(StoppedBatch, TheNoticeSaysHowFarItCame) {
  const std::vector<bool> some(200, false);
  std::vector<bool> fiftySeven = some;
  for (int i = 0; i < 57; ++i) fiftySeven[i] = true;
  EXPECT_EQ(StoppedBatchNotice("2026-03-16 09:12:05", "2026-03-16 23:00:00", fiftySeven),
            "The batch of 09:12 stopped after 57 of 200 drawings; `tamcmd --resume` prints the other 143");
  EXPECT_EQ(StoppedBatchNotice("2026-03-15 09:12:05", "2026-03-16 07:00:00", fiftySeven),
            "The batch of 2026-03-15 09:12 stopped after 57 of 200 drawings; `tamcmd --resume` prints the other 143");
  EXPECT_EQ(StoppedBatchNotice("2026-03-16 09:12:05", "2026-03-16 09:13:00", {false}),
            "The batch of 09:12 stopped after 0 of 1 drawing; `tamcmd --resume` prints the other 1");
  EXPECT_EQ(StoppedBatchNotice("2026-03-16 09:12:05", "2026-03-16 09:13:00", {true, true}),
            "The batch of 09:12 stopped after all its 2 drawings; `tamcmd --resume` runs its closing lines");
}

class StoppedBatchReports : public ScratchFolderTest {
 protected:
  platform::FakeClock clock{{2026, 3, 16, (9 * 3600 + 12 * 60) * 1000LL}};
  std::string Reports() const { return (dir / "state").string(); }
  fs::path Program() const { return dir / "TAMLIN"; }
  std::string Batch() const { return (Program() / "TaBatch.bat").string(); }
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directories(Program());
    WriteHostFile(Batch(), "the batch");
  }
  DrawingsRecord Record(std::size_t drawings) const {
    DrawingsRecord record;
    record.drawings = drawings;
    record.fileCheck = prompt::BatchFileCheck("the batch");
    return record;
  }
  // A run that printed drawings 1 and 2 of 3 and was stopped on the third.
  void RunThatStopped(RunReport& report) {
    for (std::size_t number = 1; number <= 2; ++number) {
      report.Drawing(number, 3, "C:\\DWG\\P" + std::to_string(number));
      report.Started("Tamsel");
      clock.Advance(1000);
      // What a program writes to its error output cannot pass for a mark.
      report.Ended(LineOutcome::Exited(0, {"-- drawing 3 of 3 printed: C:\\DWG\\P3"}));
      report.Printed(number, "C:\\DWG\\P" + std::to_string(number));
    }
    report.Drawing(3, 3, "C:\\DWG\\P3");
  }
};

TEST_F(StoppedBatchReports, AKilledRunIsFoundWithWhatItPrinted) {
  {
    const DrawingsRecord record = Record(3);
    RunReport report(Reports(), Batch(), clock, &record);
    RunThatStopped(report);
    // Still running: its report is locked, so no start takes it as stopped.
    EXPECT_FALSE(FindStoppedBatch(Reports(), Program().string()));
  }  // killed: the report has no end
  const auto stopped = FindStoppedBatch(Reports(), Program().string());
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->printed, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(stopped->tailOf, std::nullopt) << "the third had started";
  EXPECT_EQ(stopped->batchPath, Batch());
  EXPECT_EQ(stopped->batchOf, "2026-03-16 09:12:00");
  EXPECT_FALSE(stopped->fileChanged);
  EXPECT_EQ(stopped->Notice("2026-03-16 10:00:00"),
            "The batch of 09:12 stopped after 2 of 3 drawings; `tamcmd --resume` prints the other 1");
  // Only in its own program directory.
  EXPECT_FALSE(FindStoppedBatch(Reports(), dir.string()));

  // The batch file changed since: it cannot be resumed, only given up.
  WriteHostFile(Batch(), "another batch");
  ASSERT_TRUE(FindStoppedBatch(Reports(), Program().string()));
  EXPECT_TRUE(FindStoppedBatch(Reports(), Program().string())->fileChanged);
  EXPECT_NE(FindStoppedBatch(Reports(), Program().string())->Notice("2026-03-16 10:00:00").find("has changed since"),
            std::string::npos);
  // Removed by hand: forgotten.
  fs::remove(Batch());
  EXPECT_FALSE(FindStoppedBatch(Reports(), Program().string()));
}

TEST_F(StoppedBatchReports, TheNewestBatchOfDrawingsOfTheDirectoryDecides) {
  const DrawingsRecord record = Record(3);
  {
    RunReport stoppedRun(Reports(), Batch(), clock, &record);
    RunThatStopped(stoppedRun);
    stoppedRun.Finish("Tamsel", "", SIGTERM);
  }
  ASSERT_TRUE(FindStoppedBatch(Reports(), Program().string())) << "stopped by a signal";
  clock.Advance(60'000);
  {
    // A batch elsewhere and a batch without drawings here change nothing.
    RunReport elsewhere(Reports(), (dir / "JOB.BAT").string(), clock, &record);
    elsewhere.Finish(std::nullopt, "");
    clock.Advance(1000);
    RunReport plain(Reports(), (Program() / "JOB.BAT").string(), clock);
    plain.Finish(std::nullopt, "");
  }
  const auto stopped = FindStoppedBatch(Reports(), Program().string());
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->printed, (std::vector<bool>{true, true, false}));
  clock.Advance(1000);
  {
    // The resume that went to its end.
    DrawingsRecord resumed = record;
    resumed.resumes = stopped->report;
    resumed.batchOf = stopped->batchOf;
    resumed.printedBefore = stopped->printed;
    RunReport resume(Reports(), Batch(), clock, &resumed);
    resume.Printed(3, "C:\\DWG\\P3");
    resume.Finish(std::nullopt, "");
    const std::string text = TestDrives::ReadHost(resume.Path());
    EXPECT_NE(text.find("\nResumes: " + stopped->report + "\nBatch of: 2026-03-16 09:12:00\nPrinted before: 1-2\n"),
              std::string::npos)
        << text;
  }
  EXPECT_FALSE(FindStoppedBatch(Reports(), Program().string()));
}

// A resume stopped in its turn is a stopped batch with all that was printed
// before it and in it; the tail of a drawing printed just before a kill is
// finished too.
TEST_F(StoppedBatchReports, AResumeThatStopsCarriesWhatWasPrintedBefore) {
  DrawingsRecord record = Record(4);
  record.resumes = (dir / "first.txt").string();
  record.batchOf = "2026-03-15 22:00:00";
  record.printedBefore = {true, false, false, false};
  {
    RunReport resume(Reports(), Batch(), clock, &record);
    resume.Drawing(2, 4, "C:\\DWG\\P2");
    resume.Printed(2, "C:\\DWG\\P2");
  }
  const auto stopped = FindStoppedBatch(Reports(), Program().string());
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->printed, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(stopped->tailOf, 1u);
  EXPECT_EQ(stopped->batchOf, "2026-03-15 22:00:00");
}

TEST_F(StoppedBatchRun, AfterKillNineTheNextStartNamesItAndResumePrintsTheRest) {
  ASSERT_TRUE(BatchPrinted());
  EXPECT_EQ(RunAndStop(SIGKILL), 128 + SIGKILL);
  EXPECT_EQ(Count(t.Printed(), "EP plot file"), 1u);
  EXPECT_TRUE(ProgramDirectory().count("TaBatch.bat"));

  // Every start in that program directory names it.
  const auto next = Tamcmd({}, "EXIT\n");
  const std::regex notice(
      "The batch of \\d\\d:\\d\\d stopped after 1 of 3 drawings; `tamcmd --resume` prints the other 2\\.\n[\\s\\S]*");
  EXPECT_TRUE(std::regex_match(next.out, notice)) << next.out;
  // Tamlin too, at its start (here before it finds it has no terminal).
  const auto tamlin = RunBinary("tamlin", {}, t.Host('D') / "PLOT", Environment(false), t.Root() / "scratch");
  EXPECT_NE(tamlin.err.find("tamlin: The batch of "), std::string::npos) << tamlin.err;
  EXPECT_NE(tamlin.err.find(" stopped after 1 of 3 drawings; `tamcmd --resume` prints the other 2.\n"),
            std::string::npos)
      << tamlin.err;
  // Tamlin writes no batch over it: it says why and how, and changes nothing.
  const std::string batchBefore = TestDrives::ReadHost(t.Host('D') / "PLOT" / "TaBatch.bat");
  EXPECT_FALSE(BatchPrinted([&] {
    const auto stopped = FindStoppedBatch(state.string() + "/tamlin", (t.Host('D') / "PLOT").string());
    return stopped ? stopped->Notice("0000-00-00 00:00:00") : std::string();
  }));
  EXPECT_EQ(TestDrives::ReadHost(t.Host('D') / "PLOT" / "TaBatch.bat"), batchBefore);

  const auto resumed = ExpectResumePrintsTheRest();
  EXPECT_EQ(resumed.out.find("PART1"), std::string::npos) << "drawing 1 is not printed again\n" << resumed.out;
  // LPT1 holds each drawing once, in order, as after a whole batch.
  EXPECT_LT(Printed().find("PART1.prp"), Printed().find("PART2.prp"));
  EXPECT_LT(Printed().find("PART2.prp"), Printed().find("PART3.prp"));
  EXPECT_EQ(Count(Printed(), "file data : C:\\DWG\\PART"), 3u);
  EXPECT_FALSE(fs::exists(t.Host('C') / "DWG" / "PART2.prp"));
  // And it is not named again.
  EXPECT_EQ(Tamcmd({}, "EXIT\n").out.find("stopped after"), std::string::npos);
  EXPECT_EQ(Tamcmd({"--resume"}).status, 1);
}

TEST_F(StoppedBatchRun, AfterSigtermTheSummarySaysHowToFinishIt) {
  ASSERT_TRUE(BatchPrinted());
  EXPECT_EQ(RunAndStop(SIGTERM), 128 + SIGTERM);
  const auto reports = prompt::ReportsIn(state.string() + "/tamlin");
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = TestDrives::ReadHost(reports[0]);
  EXPECT_NE(report.find("drawing 1 of 3 printed: C:\\DWG\\PART1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("The batch of "), std::string::npos) << report;
  EXPECT_NE(report.find(" stopped after 1 of 3 drawings; `tamcmd --resume` prints the other 2.\n"),
            std::string::npos)
      << report;
  ExpectResumePrintsTheRest();
}

TEST_F(StoppedBatchRun, AbandonRunsOnlyTheClosingLines) {
  ASSERT_TRUE(BatchPrinted());
  EXPECT_EQ(RunAndStop(SIGKILL), 128 + SIGKILL);
  const auto abandoned = Tamcmd({"--abandon"});
  EXPECT_EQ(abandoned.status, 0) << abandoned.out << abandoned.err;
  EXPECT_NE(abandoned.out.find("ACAD Reconfig TaUser"), std::string::npos) << abandoned.out;
  EXPECT_EQ(abandoned.out.find("PART2"), std::string::npos) << abandoned.out;
  EXPECT_EQ(Count(t.Printed(), "EP plot file"), 1u);
  EXPECT_EQ(ProgramDirectory(), (std::set<std::string>{"WIDE.cfg"}));
  EXPECT_FALSE(PickedRecordKept());
  EXPECT_EQ(Tamcmd({}, "EXIT\n").out.find("stopped after"), std::string::npos);
  // Tamlin may write a new batch again.
  EXPECT_TRUE(BatchPrinted([&] {
    const auto stopped = FindStoppedBatch(state.string() + "/tamlin", (t.Host('D') / "PLOT").string());
    return stopped ? stopped->Notice("0000-00-00 00:00:00") : std::string();
  }));
}

}  // namespace
