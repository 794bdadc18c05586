/*
 * Checks how a terminal's colour count, mouse support and settings are worked out from its name,
 * terminfo and the environment. ColoursFor gets the terminfo count as an argument, so its cases
 * don't depend on the installed entries, while TerminfoColours does the real lookup. The settings
 * are read afresh after each change of the environment.
 */
#include "platform/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/terminal/terminal_console.h"
#include "tests/environment.h"

namespace {

TEST(TerminalCaps, ColoursFromTerminfoNameAndEnvironment) {
  const struct {
    const char* term;
    const char* colorTerm;
    int terminfo;
    int colours;
  } cases[] = {
      {"xterm-256color", "", 256, 256},
      {"xterm", "", 8, 16},             // every terminal calling itself xterm has 16
      {"xterm-color", "", 8, 8},        // only the plain name is promoted
      {"screen", "truecolor", 8, 16},   // COLORTERM says the emulator does more
      {"linux", "", 8, 8},
      {"vt100", "", 0, 1},              // no colour
      {"vt100", "truecolor", 0, 1},     // chosen as monochrome, stays so
      {"unknown-256color", "", -1, 256},  // no terminfo entry: the name decides
      {"unknown", "", -1, 8},
      {"vt220-unknown", "", -1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ColoursFor(c.term, c.colorTerm, c.terminfo), c.colours) << c.term << " " << c.colorTerm;
}

TEST(TerminalCaps, TerminfoIsRead) {
  // Entries of the ncurses base set, present wherever tinfo is.
  EXPECT_EQ(platform::TerminfoColours("xterm-256color"), 256);
  // The raw count: the 8 found here becomes 16 only when ColoursFor gets it with the plain name
  // xterm.
  EXPECT_EQ(platform::TerminfoColours("xterm"), 8);
  // An upper bound, so 0 and -1 pass as well as 1.
  EXPECT_LE(platform::TerminfoColours("vt100"), 1);
  EXPECT_EQ(platform::TerminfoColours("no-such-terminal-anywhere"), -1);
}

TEST(TerminalCaps, MouseReportingByName) {
  const struct {
    const char* term;
    bool mouse;
  } cases[] = {{"xterm-256color", true}, {"tmux-256color", true}, {"screen", true}, {"rxvt-unicode", true},
               {"alacritty", true},      {"linux", false},        {"vt100", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(platform::ReportsMouse(c.term), c.mouse) << c.term;
}

TEST(TerminalCaps, SettingsFromTheEnvironment) {
  // Only a whole number from 0 up is taken: "40" gives 40 and "0" stays 0, while "-5" and "12ms"
  // fall back to 25, as when unset.
  const struct {
    const char* delay;
    int ms;
  } cases[] = {{nullptr, 25}, {"40", 40}, {"0", 0}, {"abc", 25}, {"-5", 25}, {"12ms", 25}};
  Environment environment;
  environment.Set("TERM", "xterm-256color");
  environment.Set("COLORTERM", "truecolor");
  for (const auto& c : cases) {
    // A null delay means the variable must be absent, so one inherited from the caller's
    // environment is removed too.
    if (c.delay) {
      environment.Set("TAMLIN_ESCDELAY", c.delay);
    } else {
      environment.Unset("TAMLIN_ESCDELAY");
    }
    const auto s = platform::TerminalSettings::FromEnvironment();
    EXPECT_EQ(s.escDelayMs, c.ms) << (c.delay ? c.delay : "unset");
    EXPECT_EQ(s.term, "xterm-256color");
    EXPECT_EQ(s.colorTerm, "truecolor");
    EXPECT_EQ(s.device, "/dev/tty");
  }
}

}  // namespace
