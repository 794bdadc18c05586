// The terminal console end to end: a test program under tmux draws boxes and
// echoes key codes; the screen tmux sees and the codes of the keys it sends
// are checked.
#include <gtest/gtest.h>

#include <string>

#include "tests/tmux_session.h"

namespace {

TEST(TerminalTmux, BoxesColoursAndKeys) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("TERM=tmux-256color TAMLIN_ESCDELAY=25 exec " + BuiltProgram("keyecho"), "keyecho");
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "READY"); })) << tmux.Screen();
  EXPECT_EQ(tmux.Line(2), " \u250C" + [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "\u2500";
    return s;
  }() + "\u2510   \u2554" + [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "\u2550";
    return s;
  }() + "\u2557                  ");
  EXPECT_TRUE(Has(tmux.Line(10), "\u2591\u2592\u2593\u2588 shades"));
  EXPECT_TRUE(Has(tmux.Line(12), "display type 7 mouse"));
  const std::string colours = tmux.Line(2, true);
  EXPECT_TRUE(Has(colours, "97m\x1b[44m\u250C")) << colours;  // bright white on blue
  EXPECT_TRUE(Has(colours, "93m\x1b[41m\u2554")) << colours;  // yellow on red
  const std::string styles = tmux.Line(10, true);
  EXPECT_TRUE(Has(styles, "30m\x1b[47mreverse")) << styles;
  EXPECT_TRUE(Has(styles, "\x1b[5m")) << styles;  // blink
  EXPECT_TRUE(Has(styles, "92mblinking")) << styles;

  const struct {
    const char* key;
    const char* code;
  } keys[] = {{"F1", "-59"}, {"C-Left", "-115"}, {"M-c", "-46"}, {"BTab", "-15"}, {"Escape", "27"},
              {"F10", "-68"}, {"C-Right", "-116"}, {"C-End", "-117"}, {"Home", "-71"}, {"DC", "-83"},
              {"M-r", "-19"}, {"BSpace", "8"}, {"Enter", "13"}, {"Tab", "9"}, {"x", "120"}};
  for (const auto& k : keys) {
    tmux.Keys(k.key);
    const std::string want = std::string("KEY ") + k.code + " ";
    EXPECT_TRUE(tmux.Until([&](const std::string& s) { return Has(s, want); })) << k.key << "\n" << tmux.Screen();
  }
  // Every key came once, in order.
  EXPECT_TRUE(Has(tmux.Line(21), "KEYS -59 -115 -46 -15 27 -68 -116 -117 -71 -83 -19 8 13 9 120")) << tmux.Line(21);
  tmux.Keys("q");
}

TEST(TerminalTmux, MonochromeTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("TERM=vt100 COLORTERM= exec " + BuiltProgram("keyecho"), "keyecho");
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "READY"); })) << tmux.Screen();
  EXPECT_TRUE(Has(tmux.Line(12), "display type 6 no mouse"));
  const std::string styles = tmux.Line(10, true);
  EXPECT_TRUE(Has(styles, "\x1b[0;7m")) << styles;
  EXPECT_LT(styles.find("\x1b[0;7m"), styles.find("reverse")) << styles;
  EXPECT_TRUE(Has(styles, "\x1b[1;5mblinking")) << styles;  // bright as bold, and blinking
  EXPECT_EQ(styles.find("47m"), std::string::npos) << styles;  // no colour codes at all
  tmux.Keys("q");
}

}  // namespace
