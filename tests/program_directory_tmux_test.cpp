// Tamlin under tmux as two users would meet it on one program directory, and
// with drawings changed on the host between picking and plotting: one Tamlin
// and its batch at a time, the batch's own lines and scripts, and only the
// drawings picked plotted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/host/directory_lock.h"
#include "prompt/run_report.h"
#include "tests/escp_decoder.h"
#include "tests/programs.h"
#include "tests/tamlin_pane.h"

namespace {

namespace fs = std::filesystem;

class ProgramDirectoryTmux : public DemoDrivesTmux {
 protected:
  ProgramDirectoryTmux() : DemoDrivesTmux("program_dir_tmux") {
    // Drawings under long names: A-101 Floor Plan.dwg shows as A-101~ZA.DWG.
    MakeDrawing(root / "D" / "SHEETS" / "A-101 Floor Plan.dwg", "A-101 FLOOR PLAN");
    MakeDrawing(root / "D" / "SHEETS" / "B.DWG", "B");
    // ACAD, held at the batch's first reconfiguration until the test opens
    // the gate; it keeps a copy of each plot script it is given.
    fs::create_directories(root / "gate");
    ::mkfifo(Gate().c_str(), 0600);
    WriteHostFile(root / "gate" / "acad", "#!/bin/sh\nif [ \"$2\" = TaB001 ]; then cat " + ShellQuote(Gate().string()) +
                                              " > /dev/null; fi\ncase \"$2\" in TaP*) cp \"$2.scr\" " +
                                              ShellQuote((root / "seen-").string()) + "\"$2.scr\" ;; esac\nexec " +
                                              ShellQuote(BuiltProgram("acad")) + " \"$@\"\n");
    fs::permissions(root / "gate" / "acad", fs::perms::owner_all);
  }

  fs::path Gate() const { return root / "gate" / "open"; }
  // A drawing ACAD can plot, a plan with a title of its own.
  static void MakeDrawing(const fs::path& path, const std::string& title) {
    fs::create_directories(path.parent_path());
    const std::string make = ShellQuote(BuiltProgram("sampledxf")) + " plan " + ShellQuote(path.string()) + " " +
                             ShellQuote(title) + " 2";
    EXPECT_EQ(std::system(make.c_str()), 0) << make;
  }
  std::vector<std::string> Settings(const std::string& path) const {
    return {"TAMLIN_DRIVE_C=" + (root / "C").string(), "TAMLIN_DRIVE_D=" + (root / "D").string(),
            "TAMLIN_PROGRAM_DIR=C:\\TAMLIN",          "TAMLIN_LPT1=" + Lpt1().string(),
            "TAMLIN_PATH=" + path,                     "XDG_STATE_HOME=" + (root / "state").string()};
  }
  // Tamlin from D:\ on the demo drives, with a mark once the shell has it
  // back; path: where the batch's programs are looked for.
  std::string Command(const std::string& path = "") const {
    return PaneCommand(root / "D", Settings(path.empty() ? std::string(TAMLIN_BIN_DIR) : path));
  }
  std::string GatedPath() const { return (root / "gate").string() + ":" + TAMLIN_BIN_DIR; }
  // Lets the held acad go on, once it has come to the gate (the batch shows
  // its line just before it starts it).
  void OpenGate() {
    int fd = -1;
    for (int tries = 0; tries < 200 && fd < 0; ++tries) {
      fd = ::open(Gate().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) ::usleep(50'000);
    }
    ASSERT_GE(fd, 0) << "no acad waits at the gate";
    ::close(fd);
  }
  // Every file of the program directory with its bytes.
  std::map<std::string, std::string> ProgramFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(ProgramDirectory()))
      files[entry.path().filename().string()] = ReadHostFile(entry.path());
    return files;
  }
  // The holder's line as a refused program says it.
  std::string HolderLine() const {
    const auto holder = platform::ParseLockRecord(ReadHostFile(ProgramDirectory() / ".tamlin-lock"));
    if (!holder) return "no holder";
    return "C:\\TAMLIN is in use by Tamlin, process " + std::to_string(holder->pid) + " of user " + holder->user +
           ", since ";
  }
  long HolderPid() const {
    const auto holder = platform::ParseLockRecord(ReadHostFile(ProgramDirectory() / ".tamlin-lock"));
    return holder ? holder->pid : 0;
  }
  std::string LastReport() const {
    const auto reports = prompt::ReportsIn((root / "state" / "tamlin").string());
    return reports.empty() ? std::string() : ReadHostFile(reports.back());
  }
};

// Past the title, the configuration WIDE selected.
::testing::AssertionResult StartedWithWide(TmuxSession& tmux) {
  if (auto past = PastTheTitle(tmux); !past) return past;
  return SelectWide(tmux);
}

// Select Files: D:\SHEETS (the fifth directory item), its two drawings
// marked; the Files menu is open again.
void MarkTheSheets(TmuxSession& tmux) {
  ASSERT_TRUE(OpenSelectFiles(tmux));
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, ".."));
  for (int i = 0; i < 4; ++i) {
    tmux.Keys("Down");
    ASSERT_TRUE(UntilHighlighted(tmux, 8 + i, i == 3 ? "SHEETS" : "P"));
  }
  ASSERT_TRUE(tmux.UntilText("A-101~ZA.DWG")) << tmux.Screen();
  tmux.Keys("Right");
  ASSERT_TRUE(UntilHighlighted(tmux, 7, "A-101~ZA.DWG"));
  ASSERT_TRUE(Press(tmux, "Enter", "A-101~ZA.DWG" + kVertical + " " + kMark));
  tmux.Keys("Down");
  ASSERT_TRUE(UntilHighlighted(tmux, 8, "B.DWG"));
  ASSERT_TRUE(Press(tmux, "Enter", "B.DWG       " + kVertical + " " + kMark));
  ASSERT_TRUE(Press(tmux, "Escape", "Edit Selection"));
}

// A second Tamlin on the same program directory says who has it, ends with
// status 1 and changes nothing; once the first has ended, the next starts.
// A Tamlin killed with kill -9 leaves no lock behind.
TEST_F(ProgramDirectoryTmux, ASecondTamlinIsRefusedUntilTheFirstHasEnded) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession first(Command(), "first");
  ASSERT_TRUE(StartedWithWide(first));
  const auto before = ProgramFiles();
  {
    TmuxSession second(Command(), "second");
    ASSERT_TRUE(second.UntilText("SHELL-BACK")) << second.Screen();
    const std::string screen = second.Screen();
    EXPECT_TRUE(Has(screen, "tamlin: " + HolderLine())) << screen;
    EXPECT_TRUE(Has(screen, "SHELL-BACK 1")) << screen;
    EXPECT_EQ(ProgramFiles(), before) << "the second changed nothing";
  }
  ASSERT_TRUE(Press(first, "Left", "Exit to Dos"));
  ASSERT_TRUE(Press(first, "End Enter", "SHELL-BACK 0"));

  TmuxSession third(Command(), "third");
  ASSERT_TRUE(third.UntilText("PRESS any KEY to CONTINUE")) << third.Screen();
  const long pid = HolderPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  // Gone (its shell reaps it at once).
  for (int tries = 0; tries < 200 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++tries) ::usleep(50'000);
  TmuxSession fourth(Command(), "fourth");
  EXPECT_TRUE(fourth.UntilText("PRESS any KEY to CONTINUE")) << fourth.Screen();
}

// While the batch of the hand-off runs (held at its first line), the program
// directory is still the first Tamlin's: tamcmd with a batch there and a
// second Tamlin are refused. The batch file and a script written over under
// it change nothing of what runs: every plot is a window, as its script says.
TEST_F(ProgramDirectoryTmux, WhileTheBatchRunsTheDirectoryIsItsAlone) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  WriteHostFile(ProgramDirectory() / "X.BAT", "ACAD Reconfig TaUser\r\n");
  TmuxSession tmux(Command(GatedPath()), "batch");
  ASSERT_TRUE(StartedWithWide(tmux));
  MarkTheSheets(tmux);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>ACAD Reconfig TaB001")) << tmux.Screen();

  const auto tamcmd = RunBinary("tamcmd", {"C:\\TAMLIN\\X.BAT"}, root, Settings(TAMLIN_BIN_DIR), root / "scratch");
  EXPECT_EQ(tamcmd.status, 1);
  EXPECT_EQ(tamcmd.out.substr(0, HolderLine().size()), HolderLine()) << tamcmd.out;
  {
    TmuxSession second(Command(), "second");
    ASSERT_TRUE(second.UntilText("SHELL-BACK")) << second.Screen();
    EXPECT_TRUE(Has(second.Screen(), "SHELL-BACK 1")) << second.Screen();
  }
  WriteHostFile(ProgramDirectory() / "TaBatch.bat", "DEL C:\\TAMLIN\\*.cfg\r\nFOREIGN\r\n");
  WriteHostFile(ProgramDirectory() / "TaP001.scr",
                "4\r\n\r\nE\r\nY\r\nI\r\n0,0\r\nMAX\r\nY\r\nN\r\nF\r\n\r\n\r\n0\r\n");
  OpenGate();
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK")) << tmux.Screen();
  const std::string history = tmux.History();
  EXPECT_TRUE(Has(history, "SHELL-BACK 0")) << history;
  EXPECT_FALSE(Has(history, "FOREIGN")) << history;
  EXPECT_TRUE(Has(history, "TAP001.SCR had been changed since the batch started")) << history;
  // ACAD was given the window plot script the batch print wrote, not the
  // one written over it.
  const std::string seen = ReadHostFile(root / "seen-TaP001.scr");
  EXPECT_EQ(seen.substr(0, 7), "4\r\n\r\nW\r") << seen;
  // B's plot, and its stamp under it.
  EXPECT_NE(EpPlotsShown(ReadHostFile(Lpt1())).find("<PLOT Q140 *38>\r\nprinted "), std::string::npos);
  EXPECT_NE(ReadHostFile(Lpt1()).find("file data : D:\\SHEETS\\B        DWG"), std::string::npos);
  EXPECT_TRUE(fs::exists(ProgramDirectory() / "WIDE.cfg"));
}

// The picked A-101 Floor Plan.dwg changes on the host while the batch is
// held at its first line: renamed to a name that wants its alias, deleted,
// or joined by a file that wants its alias. The picked file is plotted, or
// its lines are passed over with the reason; never another drawing.
TEST_F(ProgramDirectoryTmux, ADrawingChangedWhileTheBatchRunsIsPlottedOrPassedOver) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path sheets = root / "D" / "SHEETS";
  struct Case {
    const char* name;
    std::function<void()> change;
    bool plotted;
  } cases[] = {
      {"renamed", [&] { fs::rename(sheets / "A-101 Floor Plan.dwg", sheets / "A-101 Floor Plan (copy 223).dwg"); }, false},
      {"deleted", [&] { fs::remove(sheets / "A-101 Floor Plan.dwg"); }, false},
      {"added", [&] { MakeDrawing(sheets / "A-101 Floor Plan (copy 223).dwg", "A NEWCOMER"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(sheets / "A-101 Floor Plan (copy 223).dwg");
    MakeDrawing(sheets / "A-101 Floor Plan.dwg", "A-101 FLOOR PLAN");
    fs::remove(Lpt1());
    TmuxSession tmux(Command(GatedPath()), c.name);
    ASSERT_TRUE(StartedWithWide(tmux));
    MarkTheSheets(tmux);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(BatchPrint(tmux));
    ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>ACAD Reconfig TaB001")) << tmux.Screen();
    c.change();
    OpenGate();
    ASSERT_TRUE(tmux.UntilText("SHELL-BACK")) << tmux.Screen();
    const std::string history = tmux.History();
    const std::string printed = ReadHostFile(Lpt1());
    const std::string why = "D:\\SHEETS\\A-101~ZA.dwg is no longer the drawing picked (it was A-101 Floor Plan.dwg)";
    EXPECT_NE(printed.find("file data : D:\\SHEETS\\B        DWG"), std::string::npos) << printed;
    if (c.plotted) {
      EXPECT_TRUE(Has(history, "SHELL-BACK 0")) << history;
      // Tamsel's stamp names the drawing by its long name.
      EXPECT_NE(printed.find("A-101~ZA DWG"), std::string::npos) << printed;
      EXPECT_NE(printed.find("A-101 Floor Plan.dwg"), std::string::npos) << printed;
      EXPECT_EQ(printed.find("copy 223"), std::string::npos) << printed;
    } else {
      EXPECT_TRUE(Has(history, why.substr(0, 54))) << history;  // the rest wraps
      EXPECT_TRUE(Has(history, "SHELL-BACK 1")) << history;
      EXPECT_EQ(printed.find("A-101~ZA"), std::string::npos) << printed;
      EXPECT_NE(LastReport().find("not run: " + why), std::string::npos) << LastReport();
    }
  }
}

// Batch Print checks before it writes: a program of the batch missing from
// the search path, or a picked drawing deleted, is named in a box and
// nothing is written; the list stays as it was.
TEST_F(ProgramDirectoryTmux, BatchPrintChecksBeforeItWrites) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  fs::create_directories(root / "noacad");
  for (const char* program : {"ep", "tamsel"}) fs::create_symlink(BuiltProgram(program), root / "noacad" / program);
  TmuxSession tmux(Command((root / "noacad").string()), "checks");
  ASSERT_TRUE(StartedWithWide(tmux));
  MarkTheSheets(tmux);
  if (HasFatalFailure()) return;
  const auto before = ProgramFiles();
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("ACAD cannot be found on the program search path")) << tmux.Screen();
  ASSERT_TRUE(Press(tmux, "Escape", "Batch Print Selected Files"));
  EXPECT_EQ(ProgramFiles(), before);

  fs::create_symlink(BuiltProgram("acad"), root / "noacad" / "acad");
  fs::remove(root / "D" / "SHEETS" / "B.DWG");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.UntilText("D:\\SHEETS\\B.dwg no longer exists")) << tmux.Screen();
  ASSERT_TRUE(Press(tmux, "Escape", "Batch Print Selected Files"));
  EXPECT_EQ(ProgramFiles(), before);
  // Edit Selection still shows it.
  ASSERT_TRUE(Press(tmux, "Left", "Edit Selection"));
  ASSERT_TRUE(Press(tmux, "Down Enter", "E D I T    L I S T"));
  EXPECT_TRUE(tmux.UntilText("B        " + kVertical + " WIDE")) << tmux.Screen();
}

// Ctrl+C while a program of the batch runs stops the batch: Tamlin's
// hand-off ends with 130, as a shell gives for it.
TEST_F(ProgramDirectoryTmux, CtrlCStopsTheHandOffWithStatus130) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux(Command(GatedPath()), "ctrlc");
  ASSERT_TRUE(StartedWithWide(tmux));
  MarkTheSheets(tmux);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(BatchPrint(tmux));
  ASSERT_TRUE(tmux.UntilText("C:\\TAMLIN>ACAD Reconfig TaB001")) << tmux.Screen();
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.UntilText("SHELL-BACK")) << tmux.Screen();
  const std::string history = tmux.History();
  EXPECT_TRUE(Has(history, "SHELL-BACK 130")) << history;
  EXPECT_TRUE(Has(history, "The batch was stopped by Ctrl+C")) << history;
  // One "^C", the terminal's own, as DOS showed one.
  const std::size_t shown = history.find("^C");
  EXPECT_NE(shown, std::string::npos) << history;
  EXPECT_EQ(history.find("^C", shown + 1), std::string::npos) << history;
}

}  // namespace
