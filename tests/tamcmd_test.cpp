// tamcmd, the interpreter on its own, run as the real program.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <csignal>
#include <iostream>
#include <regex>
#include <sstream>

#include "platform/drives/alias_pins.h"
#include "platform/drives/picked_drawings.h"
#include "prompt/run_report.h"
#include "tests/birth_order.h"
#include "tests/file_size_limit.h"
#include "tests/pdf_tools.h"
#include "tests/pdf_tools.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

class Tamcmd : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path programs = drives.root / "programs";
  void SetUp() override {
    fs::create_directories(programs);
    fs::copy_file("/bin/echo", programs / "probe");
    fs::permissions(programs / "probe", fs::perms::owner_all);
  }
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return drives.Run("tamcmd", arguments, {"TAMLIN_PATH=" + programs.string()}, input);
  }
};

TEST_F(Tamcmd, RunsABatchFileByHand) {
  WriteHostFile(drives.program / "JOB.BAT", "probe one\r\nCD \\DWG\r\nprobe two\r\n");
  const auto result = Run({"job"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto reports = prompt::ReportsIn(drives.reports.string());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(result.out, "\nC:\\TAMLIN>probe one\none\n\nC:\\TAMLIN>CD \\DWG\n\nC:\\DWG>probe two\ntwo\n"
                        "\n2 program lines ran, none failed.\n"
                        "The printer output (LPT1) went to the file " + drives.lpt1.string() + ".\n"
                        "The report of this run: " + reports[0] + "\n");

  const auto byPath = Run({"C:\\TAMLIN\\JOB.BAT"});
  EXPECT_EQ(byPath.status, 0);
  const auto missing = Run({"NOJOB"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Batch file missing: C:\\TAMLIN\\NOJOB.BAT\n");
  EXPECT_EQ(Run({"\\DWG\\none"}).out, "Batch file missing: C:\\DWG\\NONE.BAT\n");
  EXPECT_EQ(Run({"\\NODIR\\X.BAT"}).out, "Batch file missing: \\NODIR\\X.BAT\n");
}

TEST_F(Tamcmd, ReadsLinesFromItsInput) {
  const auto result = Run({}, "probe hello\nCD \\DWG\r\nNOSUCH\nexit\nprobe never\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "C:\\TAMLIN>probe hello\nhello\n\n"
            "C:\\TAMLIN>CD \\DWG\n\n"
            "C:\\DWG>NOSUCH\nBad command or file name\n\n"
            "C:\\DWG>exit\n");
}

// A batch whose one program exits non-zero and whose other line names no
// program: both in the summary and in the report; 51 runs leave 50 reports.
TEST_F(Tamcmd, EachBatchRunIsReported) {
  fs::copy_file("/bin/false", programs / "fails");
  fs::permissions(programs / "fails", fs::perms::owner_all);
  WriteHostFile(drives.program / "JOB.BAT", "probe one\r\nfails -x\r\nNOPLOT C:\\DWG\\PART1\r\nprobe two\r\n");
  const auto result = Run({"JOB.BAT"});
  EXPECT_EQ(result.status, 1) << "a line failed: " << result.err;
  const auto reports = prompt::ReportsIn(drives.reports.string());
  ASSERT_EQ(reports.size(), 1u);
  const std::string summary =
      "4 program lines ran, 2 failed:\n"
      "  fails -x   (exit status 1)\n"
      "  NOPLOT C:\\DWG\\PART1   (Bad command or file name)\n"
      "The printer output (LPT1) went to the file " + drives.lpt1.string() + ".\n";
  EXPECT_NE(result.out.find("\ntwo\n\n" + summary + "The report of this run: " + reports[0] + "\n"), std::string::npos)
      << result.out;
  const std::string report = ReadHostFile(reports[0]);
  EXPECT_NE(report.find("Batch:   " + (drives.program / "JOB.BAT").string() + "\n"), std::string::npos) << report;
  // Each line: its start (19 characters), how long it took (9), the result
  // (26) and the line, between blanks.
  const std::regex started(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  +\d+\.\d s  .*)");
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string text; std::getline(in, text);) {
    if (!std::regex_match(text, started)) continue;
    std::string result = text.substr(32, 26);
    result.erase(result.find_last_not_of(' ') + 1);
    lines.push_back(result + " | " + text.substr(58));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"0 | probe one", "1 | fails -x",
                                             "Bad command or file name | NOPLOT C:\\DWG\\PART1", "0 | probe two"}))
      << report;
  EXPECT_NE(report.find(summary), std::string::npos) << report;

  WriteHostFile(drives.program / "QUICK.BAT", "probe\r\n");
  for (int run = 1; run < 51; ++run) ASSERT_EQ(Run({"QUICK"}).status, 0);
  const auto kept = prompt::ReportsIn(drives.reports.string());
  EXPECT_EQ(kept.size(), 50u);
  EXPECT_EQ(std::find(kept.begin(), kept.end(), reports[0]), kept.end()) << "the oldest went";
}

TEST_F(Tamcmd, Help) {
  const auto help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: tamcmd [FILE.BAT]"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_PATH"), std::string::npos);
  const auto wrong = Run({"a", "b", "c"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "tamcmd: one batch file at most, and 3 arguments were given: a b c (tamcmd --help says more)\n");
}

// The answer to DEL's question is the whole line: nothing of it runs after.
TEST_F(Tamcmd, TheAnswerToDeleteIsAWholeLine) {
  WriteHostFile(drives.program / "A.TXT", "a");
  const auto result = Run({}, "DEL *.*\nn" + std::string(200, ' ') + "probe RAN\nprobe next\n");
  EXPECT_EQ(result.out.find("RAN"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\nnext\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(drives.program / "A.TXT"));
}

// A batch that Ctrl+C ended is not a batch that ran: tamcmd says so in its status.
TEST_F(Tamcmd, ABatchEndedByCtrlCEndsItNonZero) {
  // A host shell here is only the test's way to have a program end by SIGINT.
  fs::copy_file("/bin/sh", programs / "selfint");
  fs::permissions(programs / "selfint", fs::perms::owner_all);
  WriteHostFile(drives.program / "STOP.BAT", "probe 1\r\nselfint -c kill${IFS}-INT${IFS}$$\r\nprobe never\r\n");
  const auto result = Run({"STOP"});
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out.find("never"), std::string::npos);
  EXPECT_NE(result.out.find("^C\n"), std::string::npos) << result.out;
}

// A hang-up or SIGTERM while a batch runs: the program that runs gets it too
// (this one ignores it and ends as it would), the batch stops before its next
// line, the report and the summary are finished and say why, and tamcmd ends
// with the status of that signal.
TEST_F(Tamcmd, AHangUpOrTerminationFinishesTheReportAndEndsWithItsStatus) {
  // A host shell here is only the test's way to have the signal come while a
  // program line runs.
  fs::copy_file("/bin/sh", programs / "signals");
  fs::permissions(programs / "signals", fs::perms::owner_all);
  struct Case {
    const char* name;
    int signal;
    const char* by;
  } cases[] = {
      {"HUP", SIGHUP, "a hang-up (SIGHUP)"},
      {"TERM", SIGTERM, "a termination signal (SIGTERM)"},
  };
  for (const Case& c : cases) {
    fs::remove_all(drives.reports);
    const std::string line = "signals -c trap${IFS}''${IFS}HUP${IFS}TERM;kill${IFS}-" + std::string(c.name) + "${IFS}$PPID";
    WriteHostFile(drives.program / "JOB.BAT", "probe 1\r\n" + line + "\r\nprobe never\r\n");
    const auto result = Run({"JOB"});
    EXPECT_EQ(result.status, 128 + c.signal) << c.name << result.err;
    const std::string summary = "The batch was stopped by " + std::string(c.by) + " at: " + line +
                                "\n2 program lines ran, none failed.\n";
    EXPECT_NE(result.out.find("\n1\n\nC:\\TAMLIN>" + line + "\n\n" + summary), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("never"), std::string::npos) << result.out;
    const auto reports = prompt::ReportsIn(drives.reports.string());
    ASSERT_EQ(reports.size(), 1u) << c.name;
    const std::string report = ReadHostFile(reports[0]);
    EXPECT_NE(report.find("\nEnded:   "), std::string::npos) << report;
    EXPECT_NE(report.find(summary), std::string::npos) << report;
  }
}

// A relative printer file names the file beside where tamcmd started, for the
// programs a batch starts in other directories too; the summary names that
// file.
TEST_F(Tamcmd, ARelativePrinterFileIsTheSameFileForEveryProgram) {
  MakeTestPlot(drives.c / "DWG" / "P.PRP", TestPlot{10.25, 7.99});
  WriteHostFile(drives.program / "JOB.BAT", "CD \\DWG\r\nEP -fP.PRP -p -d2\r\n");
  const auto result = drives.Run("tamcmd", {"JOB"}, {"TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR), "TAMLIN_LPT1=rel.prn"});
  EXPECT_EQ(result.status, 0) << result.err;
  const fs::path printed = drives.program / "rel.prn";
  EXPECT_NE(result.out.find("The printer output (LPT1) went to the file " + printed.string() + ".\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(ReadHostFile(printed).substr(0, 5), "\x1BP\x1BQ\x55") << "EP's plot, on the 8.5-inch carriage";
  EXPECT_FALSE(fs::exists(drives.c / "DWG" / "rel.prn"));
}

// A file-size limit set in the user's shell is a full disk to our programs:
// the line that writes past it says so, the batch goes on and ends with its
// summary. The printer's file is at the limit already, so EP cannot print.
TEST_F(Tamcmd, AFileSizeLimitIsAFullDiskAndTheBatchGoesOn) {
  constexpr rlim_t kLimit = 1024;
  for (int i = 0; i < 40; ++i) WriteHostFile(drives.c / "DWG" / ("F" + std::to_string(i) + ".DWG"), "x");
  WriteHostFile(drives.lpt1, std::string(kLimit, 'p'));
  MakeTestPlot(drives.c / "DWG" / "F1.PRP", TestPlot{10.25, 7.99});
  WriteHostFile(drives.program / "JOB.BAT", "DIR C:\\DWG > BIG.TXT\r\nEP -fC:\\DWG\\F1.PRP -p -d2\r\nprobe next\r\n");
  const std::vector<std::string> path = {"TAMLIN_PATH=" + programs.string() + ":" + TAMLIN_BIN_DIR};
  ProgramResult result;
  {
    const FileSizeLimit limit(kLimit, FileSizeLimit::Signal::Default);
    result = drives.Run("tamcmd", {"JOB"}, path);
  }
  EXPECT_EQ(result.status, 1) << "EP failed: " << result.out << result.err;
  EXPECT_NE(result.out.find("C:\\TAMLIN>DIR C:\\DWG > BIG.TXT\nInsufficient disk space\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(fs::file_size(drives.program / "BIG.TXT"), kLimit);
  EXPECT_NE(result.out.find("\nnext\n\n2 program lines ran, 1 failed:\n  EP -fC:\\DWG\\F1.PRP -p -d2   (exit status 2)\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("The report of this run: "), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "EP: printer: cannot write to " + drives.lpt1.string() + "\n");
}

// "Projects 2026" shows as PROJ2026, "A-101 Floor Plan.dwg" as A-101~ZA.DWG.
TEST_F(Tamcmd, HostPathTurnsADosPathBackIntoTheHostPath) {
  WriteHostFile(drives.c / "Projects 2026" / "A-101 Floor Plan.dwg", "drawing");
  struct Case {
    const char* dos;
    fs::path host;  // empty: names nothing
    const char* why;
  };
  const Case cases[] = {
      {"C:\\PROJ2026\\A-101~ZA.DWG", drives.c / "Projects 2026" / "A-101 Floor Plan.dwg", ""},
      {"c:/proj2026/a-101~za.dwg", drives.c / "Projects 2026" / "A-101 Floor Plan.dwg", ""},
      {"C:\\PROJ2026", drives.c / "Projects 2026", ""},
      {"C:\\", drives.c, ""},
      // Where a new file goes: the plot file beside the drawing.
      {"C:\\PROJ2026\\A-101~ZA.prp", drives.c / "Projects 2026" / "A-101~ZA.prp", ""},
      // Relative to the current directory the environment gives.
      {"NEW.TXT", drives.program / "NEW.TXT", ""},
      {"..\\DWG", drives.c / "DWG", ""},
      {"C:\\NOSUCH\\X.DWG", "", "no such file or directory on drive C:"},
      {"C:\\PROJ2026\\A-101~ZA.DWG\\X", "", "no such file or directory on drive C:"},
      {"C:\\A.B.C", "", "no such file or directory on drive C:"},
      {"Q:\\X.DWG", "", "drive Q: is not mapped"},
      {"C:\\DWG\\NUL", "", "NUL is a DOS device"},
  };
  for (const auto& c : cases) {
    const auto result = Run({"--host-path", c.dos});
    if (c.host.empty()) {
      EXPECT_EQ(result.status, 2) << c.dos;
      EXPECT_EQ(result.out, "") << c.dos;
      EXPECT_EQ(result.err, "tamcmd: " + std::string(c.dos) + ": " + c.why + "\n") << c.dos;
    } else {
      EXPECT_EQ(result.status, 0) << c.dos << ": " << result.err;
      EXPECT_EQ(result.out, c.host.string() + "\n") << c.dos;
    }
  }
  EXPECT_EQ(Run({"--host-path"}).status, 2);
  EXPECT_EQ(Run({"--host-path", "C:\\", "D:\\"}).status, 2);
}

// The batch's own process finds the drawing picked at start-up under its
// alias after a colleague saved "A-101 Floor Plan (copy 223).dwg" beside it,
// which sorts first and wants the same alias (its next form is A-10~JHR.DWG).
TEST_F(Tamcmd, HostPathLeavesAnAliasWithTheOlderFile) {
  const fs::path folder = drives.c / "Projects 2026";
  const bool births =
      WriteInBirthOrder({folder / "A-101 Floor Plan.dwg", folder / "A-101 Floor Plan (copy 223).dwg"});
  const auto picked = Run({"--host-path", "C:\\PROJ2026\\A-101~ZA.DWG"});
  const auto added = Run({"--host-path", "C:\\PROJ2026\\A-10~JHR.DWG"});
  if (births) {
    EXPECT_EQ(picked.out, (folder / "A-101 Floor Plan.dwg").string() + "\n") << picked.err;
    EXPECT_EQ(added.out, (folder / "A-101 Floor Plan (copy 223).dwg").string() + "\n") << added.err;
  } else {
    std::cout << "[  NOTE    ] the test folder's file system keeps no birth times: byte order alone settles "
                 "the collision, and that is what is checked\n";
    EXPECT_EQ(picked.out, (folder / "A-101 Floor Plan (copy 223).dwg").string() + "\n") << picked.err;
    EXPECT_EQ(added.out, (folder / "A-10~JHR.DWG").string() + "\n") << "where a new file goes";
  }
}

// A wrapper script in place of a plotter program: started by a batch line with
// DOS paths, it asks tamcmd where they are on the host.
TEST_F(Tamcmd, AWrapperScriptFindsTheDrawingOfABatchLine) {
  WriteHostFile(drives.c / "Projects 2026" / "A-101 Floor Plan.dwg", "drawing bytes");
  WriteHostFile(programs / "plot",
                "#!/bin/sh\n"
                "drawing=$(\"$TAMCMD\" --host-path \"$1.dwg\") || exit 2\n"
                "plot=$(\"$TAMCMD\" --host-path \"$1.prp\") || exit 2\n"
                "cat \"$drawing\" > \"$plot\"\n");
  fs::permissions(programs / "plot", fs::perms::owner_all);
  WriteHostFile(drives.program / "JOB.BAT",
                "CD C:\\PROJ2026\r\nplot C:\\PROJ2026\\A-101~ZA\r\nplot A-101~ZA\r\nplot C:\\NOSUCH\\X\r\n");
  const std::string tamcmd = std::string(TAMLIN_BIN_DIR) + "/tamcmd";
  const auto result = drives.Run("tamcmd", {"JOB"}, {"TAMLIN_PATH=" + programs.string(), "TAMCMD=" + tamcmd});
  EXPECT_EQ(result.status, 1) << "its last line failed: " << result.err;
  EXPECT_EQ(ReadHostFile(drives.c / "Projects 2026" / "A-101~ZA.prp"), "drawing bytes");
  EXPECT_EQ(result.err, "tamcmd: C:\\NOSUCH\\X.dwg: no such file or directory on drive C:\n");
}

// Printers that stop taking bytes, each with its buffer full already: a FIFO
// whose reader stopped reading, a command that never reads, a terminal nobody
// reads. EP, DIR > PRN and Tamsel give up after the time-out with a printer
// time-out, and the batch goes on to its end.
// A small plot for EP: a line across a 2 by 1 inch page.
void SmallPlot(const fs::path& path) {
  MakePlotPdf(path, 2, 1, [](PlotPen& pen) { pen.Rectangle(0.25, 0.25, 1.5, 0.5, true); });
}

TEST_F(Tamcmd, PrintersThatTakeNothingTimeOutAndTheBatchGoesOn) {
  SmallPlot(drives.c / "DWG" / "P.PRP");
  WriteHostFile(drives.c / "DWG" / "P.DWG", "drawing");
  WriteHostFile(drives.program / "JOB.BAT",
                "EP -fC:\\DWG\\P.PRP -p -d2\r\nDIR C:\\DWG > PRN\r\nDIR C:\\DWG\\P.DWG > File.dat\r\nTamsel\r\n"
                "probe at the end\r\n");
  const fs::path fifo = drives.root / "stopped.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const platform::FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  const platform::FileDescriptor terminal(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(terminal.IsOpen());
  ASSERT_EQ(::grantpt(terminal.Get()), 0);
  ASSERT_EQ(::unlockpt(terminal.Get()), 0);
  const std::string pty = ::ptsname(terminal.Get());
  // Fills what the printer buffers, and keeps it full: a terminal takes
  // more a moment after it said it was full.
  const auto fill = [](const std::string& path) {
    platform::FileDescriptor writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const std::string chunk(4096, 'f');
    for (int refused = 0; refused < 5;) {
      if (::write(writer.Get(), chunk.data(), chunk.size()) > 0) {
        refused = 0;
      } else {
        ++refused;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return writer;
  };
  const platform::FileDescriptor fifoFull = fill(fifo.string());
  const platform::FileDescriptor ptyFull = fill(pty);
  for (const std::string& printer : {fifo.string(), std::string("|sleep 3600"), pty}) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = drives.Run("tamcmd", {"JOB"},
                                   {"TAMLIN_PATH=" + programs.string() + ":" + TAMLIN_BIN_DIR,
                                    "TAMLIN_PRINTER_TIMEOUT=2", "TAMLIN_LPT1=" + printer});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(result.status, 1) << printer << result.err << "EP and Tamsel failed";
    EXPECT_GE(took, 4.0) << printer;
    EXPECT_LT(took, 30.0) << printer;
    EXPECT_NE(result.err.find("EP: printer time-out: "), std::string::npos) << printer << result.err;
    EXPECT_NE(result.err.find(" took no byte for 2 s\n"), std::string::npos) << printer << result.err;
    EXPECT_NE(result.err.find("tamsel: PRINTER time-out - no stamp was printed.\n"), std::string::npos)
        << printer << result.err;
    EXPECT_NE(result.out.find("C:\\TAMLIN>DIR C:\\DWG > PRN\nWrite fault error writing device PRN\n"),
              std::string::npos)
        << printer << result.out;
    EXPECT_NE(result.out.find("\nat the end\n"), std::string::npos) << printer << result.out;
  }
}

// SIGTERM to tamcmd while EP waits on a printer that takes nothing: EP gets it
// too, and the batch stops within a second with the status of the signal.
TEST_F(Tamcmd, SigtermWhileEpWaitsOnThePrinterStopsItAtOnce) {
  SmallPlot(drives.c / "DWG" / "P.PRP");
  WriteHostFile(drives.program / "JOB.BAT", "EP -fC:\\DWG\\P.PRP -p -d2\r\nprobe never\r\n");
  const fs::path fifo = drives.root / "stopped.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const platform::FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  platform::FileDescriptor full(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  const std::string chunk(4096, 'f');
  while (::write(full.Get(), chunk.data(), chunk.size()) > 0) {
  }
  std::vector<std::string> environment = drives.Environment();
  for (std::string& entry : environment)
    if (entry.rfind("TAMLIN_LPT1=", 0) == 0) entry = "TAMLIN_LPT1=" + fifo.string();
  environment.push_back("TAMLIN_PATH=" + programs.string() + ":" + TAMLIN_BIN_DIR);
  platform::ProgramRun run;
  run.program = std::string(TAMLIN_BIN_DIR) + "/tamcmd";
  run.arguments = {"JOB"};
  run.workingDirectory = drives.program.string();
  run.environment = platform::EnvironmentWith(environment);
  const platform::HostFile quiet = platform::HostFile::Discard();
  run.outputFd = quiet.Descriptor();
  run.errorFd = quiet.Descriptor();
  std::string whyNot;
  auto tamcmd = platform::StartProgram(run, whyNot);
  ASSERT_TRUE(tamcmd) << whyNot;
  // EP has opened the printer once the FIFO has a second writer.
  for (int i = 0; i < 500; ++i) {
    bool epWrites = false;
    for (const auto& proc : fs::directory_iterator("/proc")) {
      std::error_code error;
      for (const auto& fd : fs::directory_iterator(proc.path() / "fd", error)) {
        std::error_code ignored;
        const std::string pid = proc.path().filename();
        const bool process = pid.find_first_not_of("0123456789") == std::string::npos;  // not "self"
        if (process && pid != std::to_string(getpid()) && pid != std::to_string(tamcmd->Pid()) &&
            fs::read_symlink(fd.path(), ignored) == fifo)
          epWrites = true;
      }
    }
    if (epWrites) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(::kill(tamcmd->Pid(), SIGTERM), 0);
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_EQ(tamcmd->Wait(whyNot), 128 + SIGTERM);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count(), 1.0);
  const auto reports = prompt::ReportsIn(drives.reports.string());
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadHostFile(reports[0]);
  EXPECT_NE(report.find("ended by signal 15"), std::string::npos) << report;
  EXPECT_EQ(report.find("never"), std::string::npos) << report;
}

// With TAMLIN_PATH unset a batch line finds only the programs beside ours: a
// line "RM X" or "CAT X" runs no host program on host paths.
TEST_F(Tamcmd, WithoutTheSettingOnlyOurOwnProgramsRun) {
  WriteHostFile(drives.program / "X", "kept");
  WriteHostFile(drives.program / "JOB.BAT", "RM X\r\nCAT X\r\nTamsel /?\r\n");
  const auto result = drives.Run("tamcmd", {"JOB"}, {"TAMLIN_PATH="});
  EXPECT_EQ(result.status, 1) << result.err << "the lines failed";
  EXPECT_NE(result.out.find("C:\\TAMLIN>RM X\nBad command or file name\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("C:\\TAMLIN>CAT X\nBad command or file name\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("kept"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("C:\\TAMLIN>Tamsel /?\nBad command"), std::string::npos) << "ours are found";
  EXPECT_EQ(ReadHostFile(drives.program / "X"), "kept");
  // The host PATH is searched where the setting names it; what is not there
  // is passed over with a warning.
  WriteHostFile(drives.program / "NAMED.BAT", "CAT X\r\n");
  const auto named = drives.Run("tamcmd", {"NAMED"}, {"TAMLIN_PATH=/no/such/dir:/usr/bin:/bin"});
  EXPECT_NE(named.out.find("C:\\TAMLIN>CAT X\nkept"), std::string::npos) << named.out;
  EXPECT_NE(named.err.find("tamcmd: TAMLIN_PATH: /no/such/dir is not a directory, passed over\n"), std::string::npos)
      << named.err;
}

// No control byte of a name, an argument or a setting that a message
// repeats reaches the terminal: each shows as the code page's glyph, as the
// prompt shows them (ESC as a left arrow, BEL as a dot).
TEST_F(Tamcmd, MessagesShowControlBytesAsGlyphs) {
  const std::string esc = "\x1B[2J\x1B]0;pwned\x07";
  const std::string shown = "\xE2\x86\x90[2J\xE2\x86\x90]0;pwned\xE2\x80\xA2";
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"acad", {"C:\\DWG\\" + esc, "TaP001"}},
      {"acad", {"C:\\DWG\\P", "TaP" + esc}},
      {"acad", {"Reconfig", esc}},
      {"ep", {"-fC:\\" + esc + ".prp", "-p", "-d2"}},
      {"ep", {"-fC:\\P.prp", "-p", "-d2", "-x" + esc}},
      {"tamcmd", {"--host-path", "C:\\" + esc}},
      {"tamcmd", {"a" + esc, "b"}},
  };
  // The stand-in for AutoCAD names the drawing once its script and plotter
  // settings are in order.
  WriteHostFile(drives.program / "TaP001.scr", "4\r\n\r\nE\r\nY\r\nI\r\n0,0\r\nMAX\r\nY\r\nN\r\nF\r\n\r\n\r\n0\r\n");
  WriteHostFile(drives.program / "ACADPLOT.INI", "width=13.59\n");
  // The same through a batch's lines, where the prompt's echo shows them too.
  WriteHostFile(drives.program / "JOB.BAT",
                "ACAD C:\\DWG\\" + esc + " TaP001\r\nEP -fC:\\" + esc + ".prp -p -d2\r\nEP -fX -p -d2 /" + esc + "\r\n");
  const auto clean = [&](const ProgramResult& result, const std::string& what) {
    for (const std::string* text : {&result.out, &result.err})
      for (const char c : *text)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << what << ": " << *text;
    EXPECT_NE((result.out + result.err).find(shown), std::string::npos) << what << ": " << result.out << result.err;
  };
  for (const Case& c : cases) clean(drives.Run(c.program, c.arguments, {"TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR)}), c.program);
  clean(drives.Run("tamcmd", {"JOB"}, {"TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR)}), "the batch");

  // A drawing of a batch that is no longer the file picked: the message
  // names the host file that was, whose name may hold any byte but "/".
  const std::string lines = "ACAD C:\\DWG\\P TaP001\r\nEP -fC:\\DWG\\P.prp -p -w  -d2 \r\nDEL C:\\DWG\\P.prp\r\n"
                            "DIR C:\\DWG\\P.dwg  > File.dat\r\nTamsel\r\nDEL File.dat\r\n";
  WriteHostFile(drives.program / "PICKED.BAT", lines);
  const platform::PickedDrawings record{
      platform::BatchHash(lines), {{"C:\\DWG\\P", platform::PinKey((drives.c / "DWG" / ("P" + esc + ".dwg")).string())}}, ""};
  WriteHostFile(drives.program / ".PICKED.BAT.picked", platform::PickedDrawingsText(record));
  const auto notPicked = drives.Run("tamcmd", {"PICKED"}, {"TAMLIN_PATH=" + std::string(TAMLIN_BIN_DIR)});
  clean(notPicked, "a drawing no longer the one picked");
  EXPECT_NE(notPicked.out.find("C:\\DWG\\P.dwg is no longer the drawing picked (it was P" + shown + ".dwg)"),
            std::string::npos)
      << notPicked.out;

  // The last lines a failed program wrote to its error output, which the
  // report repeats as the reason (the program's own output is its own).
  WriteHostFile(programs / "fails", "#!/bin/sh\nprintf '%s\\n' 'cannot plot " + esc + "' >&2\nexit 1\n");
  fs::permissions(programs / "fails", fs::perms::owner_all);
  WriteHostFile(drives.program / "ERRORS.BAT", "fails\r\n");
  EXPECT_EQ(Run({"ERRORS"}).status, 1);
  const auto reports = prompt::ReportsIn(drives.reports.string());
  ASSERT_FALSE(reports.empty());
  const std::string report = ReadHostFile(reports.back());
  for (const char c : report) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << report;
  EXPECT_NE(report.find("cannot plot " + shown + "\n"), std::string::npos) << report;
}

// A batch that Tamlin wrote hands its programs the aliases fixed when the
// drawings were picked: a wrapper script asking tamcmd where A-101~ZA.DWG is
// finds the file picked, whatever the usual rule would give it now (here the
// newer file of the two, which sorts first or was made first).
TEST_F(Tamcmd, TheBatchsProgramsResolveWithTheAliasesOfThePick) {
  const fs::path folder = drives.c / "Projects 2026";
  WriteInBirthOrder({folder / "A-101 Floor Plan (copy 223).dwg", folder / "A-101 Floor Plan.dwg"});
  WriteHostFile(folder / "A-101 Floor Plan (copy 223).dwg", "another drawing");
  WriteHostFile(folder / "A-101 Floor Plan.dwg", "the drawing picked");
  const auto unpinned = Run({"--host-path", "C:\\PROJ2026\\A-101~ZA.DWG"});
  ASSERT_EQ(unpinned.out, (folder / "A-101 Floor Plan (copy 223).dwg").string() + "\n") << "the usual rule";

  WriteHostFile(programs / "plot",
                "#!/bin/sh\n"
                "drawing=$(\"$TAMCMD\" --host-path \"$1.dwg\") || exit 2\n"
                "cat \"$drawing\"; echo\n");
  fs::permissions(programs / "plot", fs::perms::owner_all);
  const std::string batch = "plot C:\\PROJ2026\\A-101~ZA\r\n";
  WriteHostFile(drives.program / "TaBatch.bat", batch);
  platform::PickedDrawings record;
  record.batchHash = platform::BatchHash(batch);
  record.pins = "pin " + platform::EscapeField(platform::PinKey(folder.string())) +
                " A-101~ZA.DWG A-101%20Floor%20Plan.dwg\n";
  WriteHostFile(drives.program / ".TaBatch.bat.picked", platform::PickedDrawingsText(record));
  const std::string tamcmd = std::string(TAMLIN_BIN_DIR) + "/tamcmd";
  const auto result = drives.Run("tamcmd", {"TaBatch"}, {"TAMLIN_PATH=" + programs.string(), "TAMCMD=" + tamcmd});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find("\nthe drawing picked\n"), std::string::npos) << result.out;
  EXPECT_TRUE(fs::exists(drives.program / ".TaBatch.bat.picked")) << "kept while its batch is there";
}

}  // namespace
