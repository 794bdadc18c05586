// A batch of drawings stopped by Ctrl+C at the terminal is finished by
// tamcmd --resume; a Ctrl+C, typed or sent, shows as one "^C".
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/stopped_batch_run.h"
#include "tests/tmux_session.h"

namespace {

// tamcmd runs the batch in a tmux pane, as a user runs it by hand.
class StoppedBatchTmux : public StoppedBatchRun {
 protected:
  // The pane's shell line: tamcmd on the batch, whose acad hangs at the
  // second drawing, and a mark with its status once it has ended.
  std::string Command() const {
    std::string command = "cd " + ShellQuote((t.Host('D') / "PLOT").string()) + " && env TERM=tmux-256color";
    for (const std::string& setting : Environment(true)) command += " " + ShellQuote(setting);
    return command + " " + ShellQuote(BuiltProgram("tamcmd")) + " TaBatch; echo TAMCMD-BACK $?; exec sleep 120";
  }
};

// Ctrl+C at the terminal while a program of the batch runs: the program gets
// it, the batch stops there, and --resume prints the rest.
TEST_F(StoppedBatchTmux, AfterCtrlCAtTheTerminalResumePrintsTheRest) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(BatchPrinted());
  TmuxSession tmux(Command(), "resume");
  ASSERT_GT(HangingAcad(), 0) << tmux.Screen();
  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 130")) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "The batch was stopped by Ctrl+C at: ACAD C:\\DWG\\PART2 TaP001")) << screen;
  EXPECT_TRUE(Has(screen, "stopped after 1 of 3 drawings; `tamcmd --resume` prints the o")) << screen;
  // The terminal shows the Ctrl+C as "^C" itself; the batch only ends the line.
  EXPECT_EQ(Count(screen, "^C"), 1u) << screen;

  ExpectResumePrintsTheRest();
}

// A SIGINT that another process sends tamcmd is no key the terminal showed:
// the batch says "^C" itself, once.
TEST_F(StoppedBatchTmux, ASigintFromAnotherProcessIsShownAsCtrlCOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(BatchPrinted());
  TmuxSession tmux(Command(), "sigint");
  const pid_t acad = HangingAcad();
  ASSERT_GT(acad, 0) << tmux.Screen();
  // "PID (NAME) STATE PARENT ...": acad's parent is tamcmd.
  const std::string stat = TestDrives::ReadHost("/proc/" + std::to_string(acad) + "/stat");
  const pid_t tamcmd = static_cast<pid_t>(std::stol(stat.substr(stat.rfind(')') + 3)));
  ASSERT_EQ(::kill(tamcmd, SIGINT), 0);
  ASSERT_TRUE(tmux.UntilText("TAMCMD-BACK 130")) << tmux.Screen();
  const std::string screen = tmux.History();
  EXPECT_TRUE(Has(screen, "The batch was stopped by Ctrl+C at: ACAD C:\\DWG\\PART2 TaP001")) << screen;
  EXPECT_EQ(Count(screen, "^C"), 1u) << screen;
}

}  // namespace
