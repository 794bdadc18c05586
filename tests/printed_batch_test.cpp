// Batches that print on a page printer, run by tamcmd as a user runs them:
// EP's plot and Tamsel's stamp (two programs) on one page, the page a batch
// leaves unfinished finished at its end, and two batches on one printer each
// with every stamp under its own plot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "tests/escp_decoder.h"
#include "tests/pdf_tools.h"
#include "tests/private_cups.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

std::string PlotLines(const std::string& drawing, const std::string& switches) {
  return "EP -f" + drawing + ".prp -p " + switches + "\r\nDIR " + drawing + ".dwg  > File.dat\r\nTamsel\r\nDEL File.dat\r\n";
}

class PrintedBatch : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path pages = drives.root / "PRINTED";
  fs::path programs = drives.root / "programs";
  std::vector<std::string> Settings() const {
    return {"TAMLIN_LPT1=pdf:" + pages.string(), "TAMLIN_PATH=" + programs.string() + ":" + TAMLIN_BIN_DIR};
  }
  void SetUp() override { fs::create_directories(programs); }
  // A drawing C:\DWG\NAME.DWG with its plot: the test plot, the square at squareAt inches.
  void Drawing(const std::string& name, double squareAt = TestPlot::kSquareAt) {
    WriteHostFile(drives.c / "DWG" / (name + ".DWG"), "drawing " + name);
    MakePlotPdf(drives.c / "DWG" / (name + ".prp"), 21, 13.59, [&](PlotPen& pen) {
      pen.Width(TestPlot::kFrameLine);
      pen.Rectangle(0.5, 0.5, 20, 12.59, false);
      pen.Rectangle(squareAt, squareAt, 1, 1, true);
    });
  }
  std::vector<std::string> PageFiles() const {
    std::vector<std::string> names;
    if (fs::exists(pages))
      for (const auto& entry : fs::directory_iterator(pages)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Tamsel's stamp lands under EP's plot on one page: the page holds the plot
// dot for dot as EP sent it, and the stamp's two lines under it.
TEST_F(PrintedBatch, EpAndTamselMakeOnePageWithTheStampUnderThePlot) {
  Drawing("PART1");
  WriteHostFile(drives.program / "JOB.BAT", PlotLines("C:\\DWG\\PART1", "-w  -d4 "));
  const auto result = drives.Run("tamcmd", {"JOB"}, Settings());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("2 program lines ran, none failed."), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("The printer output (LPT1) went to the PDF pages in " + pages.string() +
                            ": page-000001.pdf.\n"),
            std::string::npos)
      << result.out;
  ASSERT_EQ(PageFiles(), std::vector<std::string>{"page-000001.pdf"});
  const fs::path page = pages / "page-000001.pdf";

  const std::string text = PdfText(page, drives.root / "scratch");
  EXPECT_TRUE(std::regex_search(text, std::regex("^printed \\d\\d-\\d\\d-\\d{4} at \\d\\d:\\d\\d:\\d\\d\n"
                                                 "file data : C:\\\\DWG\\\\PART1\n")))
      << text;
  const auto size = PdfPageInches(page, drives.root / "scratch");
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->first, 14);
  EXPECT_NEAR(size->second, 0.2 + 21 + 3 / 6.0 + 0.2, 1e-6) << "the plot, the stamp's three lines, the margins";

  // EP's own bytes for the plot, decoded, against the page at 180 x 180.
  const auto ep = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d4"});
  ASSERT_EQ(ep.status, 0) << ep.err;
  const DecodedPlot printed = DecodeEscp(ReadHostFile(drives.lpt1), 2446, 3780, 2, 2);
  ASSERT_EQ(printed.error, "");
  const auto raster = PdfRaster(page, 180, 180, drives.root / "scratch");
  ASSERT_TRUE(raster);
  long differ = 0;
  for (int row = 0; row < 3780; ++row)
    for (int column = 0; column < 2446; ++column) differ += printed.dots.At(column, row) != raster->At(36 + column, 36 + row);
  EXPECT_EQ(differ, 0);
  // Under the plot: the stamp, and nothing of it reaches into the plot.
  const auto [firstStampRow, lastStampRow] = InkedRows(*raster, 0, raster->width);
  EXPECT_LT(firstStampRow, 36 + 3780);
  long underPlot = 0;
  for (int y = 36 + 3780; y < raster->height; ++y)
    for (int x = 0; x < raster->width; ++x) underPlot += raster->At(x, y);
  EXPECT_GT(underPlot, 500) << "the stamp's text";
  EXPECT_GT(lastStampRow, 36 + 3780 + 30);
}

// A batch whose last page was not ended (no stamp came) finishes it itself.
TEST_F(PrintedBatch, APageLeftUnfinishedIsFinishedAtTheBatchEnd) {
  Drawing("PART1");
  WriteHostFile(drives.program / "JOB.BAT", "EP -fC:\\DWG\\PART1.prp -p -w -d1\r\n");
  const auto result = drives.Run("tamcmd", {"JOB"}, Settings());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(": page-000001.pdf.\n"), std::string::npos) << result.out;
  ASSERT_EQ(PageFiles(), std::vector<std::string>{"page-000001.pdf"});
  const auto size = PdfPageInches(pages / "page-000001.pdf", drives.root / "scratch");
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->second, 0.2 + 21 + 0.2, 1e-6);
}

// The output of tamcmd on a pipe, read as it comes.
class Running {
 public:
  Running(const StandInDrives& drives, const std::vector<std::string>& arguments,
          const std::vector<std::string>& settings) {
    platform::FileDescriptor write;
    EXPECT_TRUE(platform::MakePipe(read_, write));
    platform::ProgramRun run;
    run.program = std::string(TAMLIN_BIN_DIR) + "/tamcmd";
    run.arguments = arguments;
    run.workingDirectory = drives.program.string();
    // The settings given take the place of the drives' own of their names.
    std::vector<std::string> environment = settings;
    for (const std::string& entry : drives.Environment()) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(settings.begin(), settings.end(), [&](const std::string& s) { return s.rfind(name, 0) == 0; }))
        environment.push_back(entry);
    }
    run.environment = platform::EnvironmentWith(environment);
    null_ = platform::FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    run.inputFd = null_.Get();
    run.outputFd = write.Get();
    run.errorFd = write.Get();
    std::string whyNot;
    auto child = platform::StartProgram(run, whyNot);
    EXPECT_TRUE(child) << whyNot;
    if (child) child_ = std::move(*child);
  }
  // Reads until text has come (or the output ends); what came so far.
  const std::string& ReadUntil(const std::string& text) {
    char chunk[4096];
    while (out_.find(text) == std::string::npos) {
      const ssize_t got = ::read(read_.Get(), chunk, sizeof chunk);
      if (got <= 0) break;
      out_.append(chunk, static_cast<std::size_t>(got));
    }
    return out_;
  }
  int Wait() {
    ReadUntil(std::string(1, '\0'));  // to the end of the output
    std::string whyNot;
    return child_.Wait(whyNot).value_or(-1);
  }
  const std::string& Output() const { return out_; }
  int Pid() const { return child_.Pid(); }

 private:
  platform::FileDescriptor read_;
  platform::FileDescriptor null_;
  platform::ChildProcess child_;
  std::string out_;
};

// A program of the first batch that holds it up until the test lets it go.
void InstallHold(const fs::path& programs, const fs::path& ready, const fs::path& go) {
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  WriteHostFile(programs / "hold", "#!/bin/sh\necho ready > '" + ready.string() + "'\nread line < '" + go.string() + "'\n");
  fs::permissions(programs / "hold", fs::perms::owner_all);
}

TEST_F(PrintedBatch, TwoBatchesOnOnePrinterPutEveryStampUnderItsOwnPlot) {
  Drawing("PARTA", 1.5);
  Drawing("PARTB", 5.0);
  const fs::path ready = drives.root / "ready", go = drives.root / "go";
  InstallHold(programs, ready, go);
  // The first batch holds the printer between its plot and its stamp.
  WriteHostFile(drives.program / "A.BAT", "EP -fC:\\DWG\\PARTA.prp -p -w -d2\r\nhold\r\nDIR C:\\DWG\\PARTA.dwg  > File.dat\r\n"
                                          "Tamsel\r\nDEL File.dat\r\n");
  // The second batch lies in a folder of its own: the program directory is
  // the first batch's while it runs.
  WriteHostFile(drives.c / "JOBS" / "B.BAT", PlotLines("C:\\DWG\\PARTB", "-w  -d2 "));
  Running first(drives, {"A"}, Settings());
  {
    std::ifstream wait(ready);  // opens once the first batch has reached "hold"
    std::string line;
    std::getline(wait, line);
  }
  Running second(drives, {"C:\\JOBS\\B.BAT"}, Settings());
  const std::string& said = second.ReadUntil("\n");
  EXPECT_TRUE(std::regex_search(said, std::regex("^waiting for the printer, used by the batch started at "
                                                 "\\d\\d:\\d\\d:\\d\\d\n")))
      << said;
  std::ofstream(go) << "go\n";
  EXPECT_EQ(first.Wait(), 0) << first.Output();
  EXPECT_EQ(second.Wait(), 0) << second.Output();
  EXPECT_NE(first.Output().find(": page-000001.pdf.\n"), std::string::npos) << first.Output();
  EXPECT_NE(second.Output().find(": page-000002.pdf.\n"), std::string::npos) << second.Output();

  ASSERT_EQ(PageFiles(), (std::vector<std::string>{"page-000001.pdf", "page-000002.pdf"}));
  struct Expected {
    const char* page;
    const char* drawing;
    double squareAt;
  } expected[] = {{"page-000001.pdf", "PARTA", 1.5}, {"page-000002.pdf", "PARTB", 5.0}};
  for (const Expected& e : expected) {
    const std::string text = PdfText(pages / e.page, drives.root / "scratch");
    EXPECT_NE(text.find(std::string("file data : C:\\DWG\\") + e.drawing), std::string::npos) << e.page << text;
    EXPECT_EQ(text.find("file data", text.find("file data") + 1), std::string::npos) << "one stamp a page";
    const auto raster = PdfRaster(pages / e.page, 90, 180, drives.root / "scratch");
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->height, static_cast<int>(std::lround((0.4 + 21 + 0.5) * 180))) << "one plot a page";
    // The square's middle: 0.5 inch in from it, across at 90 and along at 180.
    const double middle = e.squareAt + 0.5;
    EXPECT_TRUE(raster->At(18 + static_cast<int>(middle * 90), 36 + static_cast<int>(middle * 180))) << e.page;
  }
}

// Ctrl+C while a batch waits for the printer ends it there, before its first line.
TEST_F(PrintedBatch, CtrlCWhileWaitingForThePrinterStopsTheBatch) {
  const fs::path ready = drives.root / "ready", go = drives.root / "go";
  InstallHold(programs, ready, go);
  WriteHostFile(drives.program / "A.BAT", "hold\r\n");
  WriteHostFile(drives.c / "JOBS" / "B.BAT", "hold\r\n");
  Running first(drives, {"A"}, Settings());
  {
    std::ifstream wait(ready);
    std::string line;
    std::getline(wait, line);
  }
  Running second(drives, {"C:\\JOBS\\B.BAT"}, Settings());
  second.ReadUntil("waiting for the printer");
  ASSERT_GT(second.Pid(), 0);
  ::kill(second.Pid(), SIGINT);
  EXPECT_EQ(second.Wait(), 130) << second.Output();
  EXPECT_NE(second.Output().find("The batch was stopped by Ctrl+C before its first line."), std::string::npos)
      << second.Output();
  std::ofstream(go) << "go\n";
  EXPECT_EQ(first.Wait(), 0) << first.Output();
}

}  // namespace

namespace {

// On a print queue each page is a job; a queue that cannot take the page
// makes EP and Tamsel fail with what the queue said, at once or at the time
// limit, and the batch's summary lists them.
TEST_F(PrintedBatch, OnAPrintQueueEachPageIsAJobAndAQueueThatCannotTakeItFailsWithItsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "a private CUPS server's queues are made as root";
  PrivateCups cups;
  ASSERT_EQ(cups.Problem(), "");
  ASSERT_TRUE(cups.AddQueue("roll"));
  ASSERT_TRUE(cups.AddQueue("stopped"));
  ASSERT_TRUE(cups.AddQueue("closed"));
  ASSERT_EQ(cups.Admin("cupsdisable", {"-r", "out of paper", "stopped"}).status, 0);
  ASSERT_EQ(cups.Admin("cupsreject", {"-r", "closed for the night", "closed"}).status, 0);
  const PrivateCups::SilentPort silent;
  Drawing("PART1");
  WriteHostFile(drives.program / "JOB.BAT", PlotLines("C:\\DWG\\PART1", "-w  -d2 "));
  const auto Run = [&](const std::string& printer) {
    return drives.Run("tamcmd", {"JOB"},
                      {"TAMLIN_LPT1=" + printer, "TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR),
                       "CUPS_SERVER=" + cups.Socket(), "TAMLIN_PRINTER_TIMEOUT=1"});
  };

  const auto printed = Run("cups:roll");
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.out.find("2 program lines ran, none failed.\nThe printer output (LPT1) went to the print queue "
                             "roll: roll-1.\n"),
            std::string::npos)
      << printed.out;
  const auto size = PdfPageInches(cups.Output("roll"), drives.root / "scratch");
  ASSERT_TRUE(size);
  // CUPS sets custom sizes in whole points.
  EXPECT_NEAR(size->first, 14, 1 / 72.0);
  EXPECT_NEAR(size->second, 0.2 + 21 + 0.5 + 0.2, 1 / 72.0);
  EXPECT_NE(PdfText(cups.Output("roll"), drives.root / "scratch").find("file data : C:\\DWG\\PART1"),
            std::string::npos);

  struct Case {
    std::string printer;
    std::string reason;
  } cases[] = {
      {"cups:stopped", "the print queue stopped is stopped: out of paper"},
      {"cups:closed", "the print queue closed does not accept jobs: closed for the night"},
      {"ipp://127.0.0.1:" + std::to_string(silent.Port()) + "/printers/roll",
       "no answer from the print server 127.0.0.1:" + std::to_string(silent.Port()) + " within 1 seconds"},
  };
  for (const Case& c : cases) {
    const auto failed = Run(c.printer);
    EXPECT_NE(failed.err.find("EP: printer: " + c.reason + "\n"), std::string::npos) << c.printer << failed.err;
    EXPECT_NE(failed.err.find("PRINTER is not on line - no stamp was printed. (" + c.reason + ")"), std::string::npos)
        << c.printer << failed.err;
    // The summary lists both, each with what it said.
    EXPECT_NE(failed.out.find("2 program lines ran, 2 failed:\n  EP -fC:\\DWG\\PART1.prp -p -w  -d2    (exit status 2)\n"
                              "      EP: printer: " + c.reason + "\n"),
              std::string::npos)
        << c.printer << failed.out;
    EXPECT_NE(failed.out.find("  Tamsel   (exit status 1)\n"), std::string::npos) << c.printer << failed.out;
    EXPECT_NE(failed.out.find("(no page was finished)"), std::string::npos) << failed.out;
  }
}

}  // namespace
