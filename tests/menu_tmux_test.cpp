// The menu bar and a scrolling list on the real terminal under tmux: keys sent
// to the pane move the bars, and the highlight shows in its colours.
#include <gtest/gtest.h>

#include <string>

#include "tests/tmux_session.h"

namespace {

// The colours in force where text starts on a line captured with escapes, as
// SGR numbers ("37/40": white on black); tmux writes only what changes, so the
// whole line up to there is followed.
std::string ColoursAt(const std::string& line, const std::string& text) {
  const std::size_t at = line.find(text);
  if (at == std::string::npos) return "not shown";
  int fg = 39, bg = 49;
  for (std::size_t i = 0; i < at; ++i) {
    if (line[i] != '\x1b' || i + 1 >= at || line[i + 1] != '[') continue;
    std::size_t end = line.find('m', i);
    if (end == std::string::npos || end > at) break;
    std::string params = line.substr(i + 2, end - i - 2);
    std::size_t from = 0;
    while (from <= params.size()) {
      std::size_t semi = params.find(';', from);
      if (semi == std::string::npos) semi = params.size();
      const int n = params.substr(from, semi - from).empty() ? 0 : std::stoi(params.substr(from, semi - from));
      if (n == 0) fg = 39, bg = 49;
      if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) fg = n;
      if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) bg = n;
      from = semi + 1;
    }
    i = end;
  }
  return std::to_string(fg) + "/" + std::to_string(bg);
}

TEST(MenuTmux, BarAndListFollowTheKeys) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("menudemo", "TERM=tmux-256color TAMLIN_ESCDELAY=25");
  ASSERT_TRUE(tmux.UntilText("READY")) << tmux.Screen();
  ASSERT_TRUE(tmux.UntilText("Select Configuration")) << tmux.Screen();
  // The first menu is open with its first item highlighted in white on black.
  EXPECT_EQ(ColoursAt(tmux.Line(3, true), "Select"), "37/40") << tmux.Line(3, true);
  EXPECT_EQ(ColoursAt(tmux.Line(5, true), "aper Width"), "30/47") << tmux.Line(5, true);

  // Down skips the separator.
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.Until([&](const std::string&) {
    return ColoursAt(tmux.Line(5, true), "aper Width") == "37/40";
  })) << tmux.Screen(true);
  EXPECT_EQ(ColoursAt(tmux.Line(3, true), "Select"), "30/47") << tmux.Line(3, true);

  // Right pulls down the next menu; its title zone turns white on black.
  tmux.Keys("Right");
  ASSERT_TRUE(tmux.UntilText("Add Files to List")) << tmux.Screen();
  EXPECT_FALSE(Has(tmux.Screen(), "Paper Width"));
  EXPECT_EQ(ColoursAt(tmux.Line(1, true), "Files"), "37/40") << tmux.Line(1, true);
  EXPECT_EQ(ColoursAt(tmux.Line(1, true), "Configuration"), "30/47") << tmux.Line(1, true);

  // Enter opens the scrolling list; Down three times and End move its bar.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.UntilText("Item 01")) << tmux.Screen();
  EXPECT_EQ(ColoursAt(tmux.Line(4, true), "Item 01"), "97/44") << tmux.Line(4, true);
  EXPECT_EQ(ColoursAt(tmux.Line(5, true), "Item 02"), "30/46") << tmux.Line(5, true);
  tmux.Keys("Down Down Down");
  ASSERT_TRUE(tmux.Until([&](const std::string&) {
    return ColoursAt(tmux.Line(7, true), "Item 04") == "97/44";
  })) << tmux.Screen(true);
  EXPECT_EQ(ColoursAt(tmux.Line(4, true), "Item 01"), "30/46") << tmux.Line(4, true);
  tmux.Keys("End");
  ASSERT_TRUE(tmux.UntilText("Item 30")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.UntilText("PICKED Item 30")) << tmux.Screen();

  // Esc cancels the bar; Left wraps to the last menu, whose Exit ends the program.
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.UntilText("CANCELLED")) << tmux.Screen();
  tmux.Keys("Left Left Enter");
  EXPECT_TRUE(tmux.Until([](const std::string& s) { return !Has(s, "READY"); })) << tmux.Screen();
}

}  // namespace
