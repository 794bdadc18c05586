// tamcmd at a real terminal under tmux, as a user types at it: the line shows
// as it is typed, Ctrl+C gives "^C" and a new prompt, and the key that ended a
// program (Tamsel's box) shows on the next prompt's line, where it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tmux_session.h"

namespace {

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

}  // namespace
