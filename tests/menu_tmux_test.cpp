// The menu bar and a scrolling list on the real terminal under tmux: keys sent
// to the pane move the bars, and the highlight shows in its colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tmux_session.h"

namespace {

// Colours where text starts on row of the pane.
std::string ColoursOn(TmuxSession& tmux, int row, const std::string& text) {
  const auto rows = CellsOf(tmux.Screen(true));
  return row <= static_cast<int>(rows.size()) ? ColoursAt(rows[row - 1], text) : "no such row";
}

TEST(MenuTmux, BarAndListFollowTheKeys) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("TERM=tmux-256color TAMLIN_ESCDELAY=25 exec " + BuiltProgram("menudemo"), "menudemo");
  ASSERT_TRUE(tmux.UntilText("READY")) << tmux.Screen();
  ASSERT_TRUE(tmux.UntilText("Select Configuration")) << tmux.Screen();
  // The first menu is open with its first item highlighted in white on black.
  EXPECT_EQ(ColoursOn(tmux, 3, "Select"), "37/40") << tmux.Line(3, true);
  EXPECT_EQ(ColoursOn(tmux, 5, "aper Width"), "30/47") << tmux.Line(5, true);

  // Down skips the separator.
  tmux.Keys("Down");
  ASSERT_TRUE(tmux.Until([&](const std::string&) {
    return ColoursOn(tmux, 5, "aper Width") == "37/40";
  })) << tmux.Screen(true);
  EXPECT_EQ(ColoursOn(tmux, 3, "Select"), "30/47") << tmux.Line(3, true);

  // Right pulls down the next menu; its title zone turns white on black.
  tmux.Keys("Right");
  ASSERT_TRUE(tmux.UntilText("Add Files to List")) << tmux.Screen();
  EXPECT_FALSE(Has(tmux.Screen(), "Paper Width"));
  EXPECT_EQ(ColoursOn(tmux, 1, "Files"), "37/40") << tmux.Line(1, true);
  EXPECT_EQ(ColoursOn(tmux, 1, "Configuration"), "30/47") << tmux.Line(1, true);

  // Enter opens the scrolling list; Down three times and End move its bar.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.UntilText("Item 01")) << tmux.Screen();
  EXPECT_EQ(ColoursOn(tmux, 4, "Item 01"), "97/44") << tmux.Line(4, true);
  EXPECT_EQ(ColoursOn(tmux, 5, "Item 02"), "30/46") << tmux.Line(5, true);
  tmux.Keys("Down Down Down");
  ASSERT_TRUE(tmux.Until([&](const std::string&) {
    return ColoursOn(tmux, 7, "Item 04") == "97/44";
  })) << tmux.Screen(true);
  EXPECT_EQ(ColoursOn(tmux, 4, "Item 01"), "30/46") << tmux.Line(4, true);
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
