// tamcmd at a real terminal under tmux, as a user types at it: the line shows
// as it is typed, Ctrl+C gives "^C" and a new prompt, and the key that ended a
// program (Tamsel's box) shows on the next prompt's line, where it is. Ctrl+C
// while a batch's program runs stops the batch there, and the summary and the
// report say so. Lines typed while a program runs stay lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host_file.h"
#include "platform/host/program_runner.h"
#include "prompt/run_report.h"
#include "tests/programs.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class PromptPane : private DriveFolder, public TmuxSession {
 public:
  PromptPane() : TmuxSession(Command(dir), "tamcmd") {}

 private:
  static std::string Command(const std::string& dir) {
    return "cd " + ShellQuote(dir) + " && TERM=tmux-256color TAMLIN_DRIVE_C=" + ShellQuote(dir) +
           " TAMLIN_LPT1=" + ShellQuote(dir + "/LPT1.PRN") + " TAMLIN_PATH=" + ShellQuote(TAMLIN_BIN_DIR) + " " +
           BuiltProgram("tamcmd") + "; echo STATUS $?; sleep 30";
  }
};

// The shell line that runs tamcmd with these arguments on the drives, its
// programs in programs, and shows its exit status after.
std::string TamcmdIn(const StandInDrives& drives, const fs::path& programs, const std::string& arguments = "") {
  std::string command = "cd " + ShellQuote(drives.program.string()) + " && env";
  for (const std::string& setting : drives.Environment()) command += " " + ShellQuote(setting);
  return command + " TAMLIN_PATH=" + ShellQuote(programs.string()) + " " + ShellQuote(BuiltProgram("tamcmd")) +
         arguments + "; echo TAMCMD-BACK $?; exec sleep 120";
}

TEST(TamcmdTmux, TypedLinesCtrlCAndKeysTypedBeforeThePrompt) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  PromptPane pane;
  ASSERT_TRUE(pane.UntilText("C:\\>")) << pane.Screen();

  pane.Keys("'CD NOWHERE' C-h C-h C-h");
  ASSERT_TRUE(pane.UntilText("C:\\>CD NOWH")) << pane.Screen();
  pane.Keys("C-c");
  // The erased characters' cells hold blanks after it.
  ASSERT_TRUE(pane.Until([](const std::string& s) {
    const auto at = s.find("C:\\>CD NOWH^C");
    return at != std::string::npos && s.find("\nC:\\>", at) != std::string::npos;
  })) << pane.Screen();

  // Tamsel by hand: its box waits for a key and leaves it for the prompt.
  pane.Keys("tamsel Enter");
  ASSERT_TRUE(pane.UntilText("itself.")) << pane.Screen();
  pane.Keys("x");
  ASSERT_TRUE(pane.Until([](const std::string& s) { return Has(s, "\nC:\\>x"); })) << pane.Screen();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.UntilText("Bad command or file name")) << pane.Screen();

  pane.Keys("exit Enter");
  ASSERT_TRUE(pane.UntilText("STATUS 0")) << pane.Screen();
}

TEST(TamcmdTmux, CtrlCStopsTheBatchAndItsReportSaysWhere) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_tmux");
  const fs::path programs = drives.root / "programs";
  fs::create_directories(programs);
  fs::copy_file("/bin/echo", programs / "probe");
  // A program that waits for the user, as a plotter waiting for paper would.
  WriteHostFile(programs / "waits", "#!/bin/sh\necho WAITING-FOR-INPUT\nread answer\n");
  for (const char* name : {"probe", "waits"}) fs::permissions(programs / name, fs::perms::owner_all);
  WriteHostFile(drives.program / "JOB.BAT", "probe one\r\nwaits\r\nprobe never\r\n");

  TmuxSession tmux(TamcmdIn(drives, programs, " JOB"), "ctrlc");
  ASSERT_TRUE(tmux.UntilText("WAITING-FOR-INPUT")) << tmux.Screen();
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 130")) << tmux.Screen();

  const std::string screen = tmux.History();
  for (const char* shown : {"C:\\TAMLIN>waits", "^C", "The batch was stopped by Ctrl+C at: waits",
                            "2 program lines ran, 1 failed:", "  waits   (ended by Ctrl+C)", "The report of this run: "})
    EXPECT_TRUE(Has(screen, shown)) << shown << " not in\n" << screen;
  // The terminal's own "^C" alone, as DOS showed one.
  EXPECT_EQ(screen.find("^C", screen.find("^C") + 1), std::string::npos) << screen;
  EXPECT_FALSE(Has(screen, "never")) << screen;
  const auto reports = prompt::ReportsIn(drives.reports.string());
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadHostFile(reports[0]);
  EXPECT_TRUE(Has(report, "  ended by Ctrl+C           waits\n")) << report;
  EXPECT_TRUE(Has(report, "The batch was stopped by Ctrl+C at: waits\n")) << report;
  EXPECT_FALSE(Has(report, "never")) << report;
}

// Ctrl+C typed while the batch waits for the printer that another batch
// holds: the terminal shows it, the batch only ends the line and stops.
TEST(TamcmdTmux, CtrlCWhileWaitingForThePrinterShowsOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_printer");
  const fs::path programs = drives.root / "programs";
  fs::create_directories(programs);
  const fs::path ready = drives.root / "ready", go = drives.root / "go";
  ASSERT_EQ(::mkfifo(ready.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  WriteHostFile(programs / "hold", "#!/bin/sh\necho ready > '" + ready.string() + "'\nread line < '" + go.string() + "'\n");
  fs::permissions(programs / "hold", fs::perms::owner_all);
  WriteHostFile(drives.program / "A.BAT", "hold\r\n");
  WriteHostFile(drives.c / "JOBS" / "B.BAT", "hold\r\n");
  // The first batch holds the printer until the test lets it go.
  platform::ProgramRun run;
  run.program = BuiltProgram("tamcmd");
  run.arguments = {"A"};
  run.workingDirectory = drives.program.string();
  std::vector<std::string> settings = drives.Environment();
  settings.push_back("TAMLIN_PATH=" + programs.string());
  run.environment = platform::EnvironmentWith(settings);
  const platform::HostFile quiet = platform::HostFile::Discard();
  run.outputFd = quiet.Descriptor();
  std::string whyNot;
  auto first = platform::StartProgram(run, whyNot);
  ASSERT_TRUE(first) << whyNot;
  std::string line;
  std::getline(std::ifstream(ready), line);

  TmuxSession tmux(TamcmdIn(drives, programs, " " + ShellQuote("C:\\JOBS\\B.BAT")), "printer");
  const bool waited = tmux.UntilText("waiting for the printer");
  if (waited) tmux.Keys("C-c");
  const bool ended = tmux.UntilText("TAMCMD-BACK");
  std::ofstream(go) << "go\n";
  EXPECT_EQ(first->Wait(whyNot), 0);
  ASSERT_TRUE(waited && ended) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "TAMCMD-BACK 130")) << screen;
  EXPECT_TRUE(Has(screen, "The batch was stopped by Ctrl+C before its first line.")) << screen;
  const std::size_t shown = screen.find("^C");
  EXPECT_NE(shown, std::string::npos) << screen;
  EXPECT_EQ(screen.find("^C", shown + 1), std::string::npos) << screen;
}

// Enter typed while a program runs is a line feed by the time the prompt
// reads it: each typed line still runs as its own command.
TEST(TamcmdTmux, LinesTypedWhileAProgramRunsRunOneByOne) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_typeahead");
  const fs::path programs = drives.root / "programs";
  const fs::path go = drives.root / "go";
  fs::create_directories(programs);
  fs::create_directories(drives.program / "PLANS");
  ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
  // A program that runs until the test lets it end.
  WriteHostFile(programs / "waitgo", "#!/bin/sh\necho WAITING-FOR-GO\nread answer < " + ShellQuote(go.string()) + "\n");
  fs::permissions(programs / "waitgo", fs::perms::owner_all);

  TmuxSession tmux(TamcmdIn(drives, programs), "typeahead");
  ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>")) << tmux.Screen();
  tmux.Keys("waitgo Enter");
  ASSERT_TRUE(tmux.UntilText("WAITING-FOR-GO")) << tmux.Screen();
  // Each line once the terminal has echoed the one before, so all but the
  // last are typed while the program still runs.
  tmux.Keys("'CD PLANS' Enter");
  tmux.Keys("CD Enter");
  tmux.Keys("EXIT Enter");
  ASSERT_TRUE(tmux.UntilText("EXIT")) << tmux.Screen();
  {
    const platform::FileDescriptor release(::open(go.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(platform::WriteAll(release.Get(), "\n"));
  }
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 0")) << tmux.Screen();
  const std::string screen = tmux.History();
  for (const char* shown : {"\nC:\\TAMLIN>CD PLANS\n", "\nC:\\TAMLIN\\PLANS>CD\nC:\\TAMLIN\\PLANS\n",
                            "\nC:\\TAMLIN\\PLANS>EXIT\n"})
    EXPECT_TRUE(Has(screen, shown)) << shown << " not in\n" << screen;
}

// DIR /P at a terminal goes on at any one key, as DOS does, and Ctrl+C there
// ends the listing.
TEST(TamcmdTmux, DirectoryPauseTakesAnyKeyAndCtrlCEndsTheListing) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_pause");
  for (int i = 0; i < 30; ++i) WriteHostFile(drives.c / "DWG" / ("F" + std::to_string(i) + ".DWG"), "x");
  TmuxSession tmux(TamcmdIn(drives, drives.root), "pause");
  ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>")) << tmux.Screen();
  tmux.Keys("'DIR C:\\DWG /P' Enter");
  ASSERT_TRUE(tmux.UntilText("Strike a key when ready . . . ")) << tmux.Screen();
  tmux.Keys("x");
  ASSERT_TRUE(tmux.UntilText("bytes free")) << tmux.Screen();
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "bytes free\n\nC:\\TAMLIN>"); }))
      << tmux.Screen();
  EXPECT_FALSE(Has(tmux.History(), "ready . . . x")) << "the key is not echoed";

  tmux.Keys("'DIR C:\\DWG /P' Enter");
  // The second listing's pause: its line is the last on the screen.
  ASSERT_TRUE(tmux.Until([](const std::string& s) {
    const std::size_t end = s.find_last_not_of(" \n");
    return end != std::string::npos && s.rfind("\nStrike a key when ready . . .") == s.rfind('\n', end);
  })) << tmux.Screen();
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "Strike a key when ready . . . ^C\n\nC:\\TAMLIN>"); }))
      << tmux.Screen();
  tmux.Keys("exit Enter");
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 0")) << tmux.Screen();
  const std::string history = tmux.History();
  EXPECT_EQ(history.find("bytes free"), history.rfind("bytes free")) << "the second listing ended\n" << history;
}

// SIGTERM while tamcmd waits at its prompt ends it with that signal's status
// instead of leaving it waiting for a key.
TEST(TamcmdTmux, TerminationAtThePromptEndsIt) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_term");
  TmuxSession tmux(TamcmdIn(drives, drives.root), "term");
  ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>")) << tmux.Screen();
  // The pane's shell has one child now: tamcmd.
  const std::string shell = tmux.PaneValue("#{pane_pid}");
  const std::string children = ReadHostFile("/proc/" + shell + "/task/" + shell + "/children");
  ASSERT_FALSE(children.empty()) << shell;
  ASSERT_EQ(::kill(std::stoi(children), SIGTERM), 0);
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 143")) << tmux.Screen();
}

// A program directory where File.dat cannot be made (read-only; for root too,
// the name leads nowhere): the batch runs to its end
// at the terminal without waiting for any key, each Tamsel saying in one line
// why there is no stamp.
TEST(TamcmdTmux, ABatchWhoseListingCannotBeMadeWaitsForNoKey) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StandInDrives drives("tamcmd_readonly");
  const fs::path programs = drives.root / "programs";
  fs::create_directories(programs);
  fs::copy_file("/bin/echo", programs / "probe");
  fs::permissions(programs / "probe", fs::perms::owner_all);
  fs::create_symlink(std::string(TAMLIN_BIN_DIR) + "/tamsel", programs / "tamsel");
  WriteHostFile(drives.c / "DWG" / "P1.DWG", "one");
  WriteHostFile(drives.c / "DWG" / "P2.DWG", "two");
  WriteHostFile(drives.program / "JOB.BAT",
                "DIR C:\\DWG\\P1.DWG  > File.dat\r\nTamsel\r\nDEL File.dat\r\n"
                "DIR C:\\DWG\\P2.DWG  > File.dat\r\nTamsel\r\nDEL File.dat\r\nprobe all done\r\n");
  fs::create_symlink(drives.root / "nowhere" / "File.dat", drives.program / "File.dat");
  fs::permissions(drives.program, fs::perms::owner_read | fs::perms::owner_exec);

  TmuxSession tmux(TamcmdIn(drives, programs, " JOB"), "readonly");
  const bool ended = tmux.UntilText("TAMCMD-BACK");
  fs::permissions(drives.program, fs::perms::owner_all);
  ASSERT_TRUE(ended) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "TAMCMD-BACK 1")) << screen << "its Tamsel lines failed";
  EXPECT_TRUE(Has(screen, "all done")) << screen;
  std::size_t notes = 0;
  // Each as Tamsel said it (the summary repeats them, indented).
  for (std::size_t at = screen.find("\ntamsel: FILE.DAT, the directory listing of the drawing, is missing");
       at != std::string::npos; at = screen.find("\ntamsel: FILE.DAT, the directory", at + 1))
    ++notes;
  EXPECT_EQ(notes, 2u) << screen;
  EXPECT_FALSE(Has(screen, "serves no purpose")) << screen;
}

}  // namespace
