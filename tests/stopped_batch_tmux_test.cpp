// A batch of drawings stopped by Ctrl+C at the terminal is finished by
// tamcmd --resume.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/stopped_batch_run.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Ctrl+C at the terminal while a program of the batch runs: the program gets
// it, the batch stops there, and --resume prints the rest.
TEST_F(StoppedBatchRun, AfterCtrlCAtTheTerminalResumePrintsTheRest) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(BatchPrinted());
  std::string command = "cd " + ShellQuote((t.Host('D') / "PLOT").string()) + " && env TERM=tmux-256color";
  for (const std::string& setting : Environment(true)) command += " " + ShellQuote(setting);
  TmuxSession tmux(command + " " + ShellQuote(BuiltProgram("tamcmd")) + " TaBatch; echo TAMCMD-BACK $?; exec sleep 120",
                   "resume");
  const auto hanging = t.Root() / "hanging";
  for (int i = 0; i < 1500 && !fs::exists(hanging); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(hanging)) << tmux.Screen();
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 130")) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "The batch was stopped by Ctrl+C at: ACAD C:\\DWG\\PART2 TaP001")) << screen;
  EXPECT_TRUE(Has(screen, "stopped after 1 of 3 drawings; `tamcmd --resume` prints the o")) << screen;
  // The terminal shows the Ctrl+C as "^C" itself; the batch only ends the line.
  EXPECT_EQ(Count(screen, "^C"), 1u) << screen;

  const auto resumed = Tamcmd({"--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
  for (const char* drawing : {"PART1", "PART2", "PART3"})
    EXPECT_EQ(Count(Printed(), std::string("EP plot file C:\\DWG\\") + drawing + ".prp"), 1u) << drawing;
  EXPECT_EQ(ProgramDirectory(), (std::set<std::string>{"WIDE.cfg"}));
  EXPECT_FALSE(PickedRecordKept());
}

// A SIGINT that another process sends tamcmd is no key the terminal showed:
// the batch says "^C" itself, once.
TEST_F(StoppedBatchRun, ASigintFromAnotherProcessIsShownAsCtrlCOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(BatchPrinted());
  std::string command = "cd " + ShellQuote((t.Host('D') / "PLOT").string()) + " && env TERM=tmux-256color";
  for (const std::string& setting : Environment(true)) command += " " + ShellQuote(setting);
  TmuxSession tmux(command + " " + ShellQuote(BuiltProgram("tamcmd")) + " TaBatch; echo TAMCMD-BACK $?; exec sleep 120",
                   "sigint");
  const auto hanging = t.Root() / "hanging";
  for (int i = 0; i < 1500 && !fs::exists(hanging); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(hanging)) << tmux.Screen();
  // "PID (NAME) STATE PARENT ...": acad's parent is tamcmd.
  const std::string stat = TestDrives::ReadHost("/proc/" + std::to_string(std::stol(TestDrives::ReadHost(hanging))) + "/stat");
  const pid_t tamcmd = static_cast<pid_t>(std::stol(stat.substr(stat.rfind(')') + 3)));
  ASSERT_EQ(::kill(tamcmd, SIGINT), 0);
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 130")) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "The batch was stopped by Ctrl+C at: ACAD C:\\DWG\\PART2 TaP001")) << screen;
  EXPECT_EQ(Count(screen, "^C"), 1u) << screen;
}

}  // namespace
