// tamcmd, the interpreter on its own, run as the real program.
#include <gtest/gtest.h>

#include <algorithm>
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

// A hang-up or SIGTERM while a batch runs: the program that runs ends as it
// would, the batch stops before its next line, the report and the summary are
// finished and say why, and tamcmd ends with the status of that signal.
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
    const std::string line = "signals -c kill${IFS}-" + std::string(c.name) + "${IFS}$PPID";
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
