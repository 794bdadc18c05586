// Test support: Tamlin in a tmux pane as its user meets it, on the demo drives
// that tools/demo.sh lays out in a folder of the test's own: the pane's shell
// line, the keys of the screens every journey passes, and what the pane shows.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tmux_session.h"

// The list separator and a picked file's mark as the terminal shows them.
inline const std::string kVertical = "\xE2\x94\x82";
inline const std::string kMark = "\xE2\x88\x9A";

// Sleeps on the pane until the text on this row shows in the active list's
// highlight, bright white on blue.
inline bool UntilHighlighted(TmuxSession& tmux, int row, const std::string& text) {
  const bool shown = tmux.Until([&](const std::string&) {
    const auto rows = CellsOf(tmux.Screen(true));
    return row <= static_cast<int>(rows.size()) && ColoursAt(rows[row - 1], text) == "97/44";
  });
  if (!shown) ADD_FAILURE() << text << " not highlighted on row " << row << ":\n" << tmux.Line(row, true);
  return shown;
}

// Sends a key and sleeps on the pane until the screen shows the text.
inline ::testing::AssertionResult Press(TmuxSession& tmux, const std::string& key, const std::string& shown) {
  tmux.Keys(key);
  if (tmux.UntilText(shown)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << key << " no \"" << shown << "\" on\n" << tmux.Screen();
}

// The Configuration menu is open and the bar waits for keys.
inline ::testing::AssertionResult PastTheTitle(TmuxSession& tmux) {
  if (!tmux.UntilText("PRESS any KEY to CONTINUE"))
    return ::testing::AssertionFailure() << "no title screen:\n" << tmux.Screen();
  return Press(tmux, "Space", "Configuration File : None Selected");
}

// From the Configuration menu: the saved configuration WIDE selected (the
// list is NARROW.CFG, WIDE.CFG).
inline ::testing::AssertionResult SelectWide(TmuxSession& tmux) {
  if (auto pressed = Press(tmux, "Enter", "NARROW.CFG"); !pressed) return pressed;
  return Press(tmux, "Down Enter", "Configuration File : WIDE.CFG");
}

// From the Configuration menu: Files, and keys to its Select Files, until the
// drive pane has settled with D: highlighted. Each key of a pane goes after
// the panes have settled: a key that comes while they are drawn is taken by
// the drawing.
inline ::testing::AssertionResult OpenSelectFiles(TmuxSession& tmux, const std::string& keys = "Enter") {
  if (auto pressed = Press(tmux, "Right", "Edit Selection"); !pressed) return pressed;
  if (auto pressed = Press(tmux, keys, "A D D   F I L E S   T O   L I S T"); !pressed) return pressed;
  if (UntilHighlighted(tmux, 7, "D ")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the drive pane did not settle";
}

// From the Files menu: Print, Batch Print Selected Files, which ends Tamlin
// and runs the batch.
inline ::testing::AssertionResult BatchPrint(TmuxSession& tmux) {
  if (auto pressed = Press(tmux, "Right", "Batch Print Selected Files"); !pressed) return pressed;
  tmux.Keys("Enter");
  return ::testing::AssertionSuccess();
}

// A test on the demo drives, laid out afresh in a folder of its own under the
// test's temporary directory and removed after: C: with the program directory
// C:\TAMLIN and its two configurations, D: with the drawings.
class DemoDrivesTmux : public ::testing::Test {
 protected:
  explicit DemoDrivesTmux(const std::string& name)
      : root(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root);
    const std::string layout = "sh " + ShellQuote(std::string(TAMLIN_SOURCE_DIR) + "/tools/demo.sh") + " layout " +
                               ShellQuote(root.string()) + " " + ShellQuote(TAMLIN_BIN_DIR);
    EXPECT_EQ(std::system(layout.c_str()), 0);
  }
  ~DemoDrivesTmux() override { std::filesystem::remove_all(root); }

  std::filesystem::path ProgramDirectory() const { return root / "C" / "TAMLIN"; }
  std::filesystem::path Lpt1() const { return root / "LPT1.PRN"; }

  // The shell line a pane runs: from the folder, the program with these
  // settings, of the drives and TAMLIN_PATH no others than they name (ours are
  // unset), and a short Esc delay; then a mark with its status once the shell
  // has it back. before: words in front of its environment (a limit of its
  // resources, a mark on the shell's screen).
  static std::string PaneCommand(const std::filesystem::path& from, const std::vector<std::string>& settings,
                                 const std::string& before = "",
                                 const std::string& program = BuiltProgram("tamlin")) {
    const auto given = [&](const std::string& name) {
      for (const std::string& setting : settings)
        if (setting.rfind(name + "=", 0) == 0) return true;
      return false;
    };
    std::string command = "cd " + ShellQuote(from.string()) + " && " + before + " env";
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (const std::string name = std::string("TAMLIN_DRIVE_") + letter; !given(name)) command += " -u " + name;
    if (!given("TAMLIN_PATH")) command += " -u TAMLIN_PATH";
    command += " TERM=tmux-256color TAMLIN_ESCDELAY=25";
    for (const std::string& setting : settings) command += " " + ShellQuote(setting);
    return command + " " + ShellQuote(program) + "; echo SHELL-BACK $?; exec sleep 120";
  }

  std::filesystem::path root;
};
