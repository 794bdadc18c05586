// Tamsel started by hand in a real terminal under tmux: the four-line box in
// the colour set or, with /b, in black on white, and the key that ends it left
// for the shell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/tmux_session.h"

namespace {

// Tamsel run by hand in a pane, then a shell that reads one key, so the test
// sees whether the key that ended Tamsel reached it.
class TamselPane : private DriveFolder, public TmuxSession {
 public:
  explicit TamselPane(const std::string& arguments) : TmuxSession(Command(dir, arguments), "tamsel") {}

  std::string Printed() const {
    std::FILE* f = std::fopen((dir + "/LPT1.PRN").c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes += static_cast<char>(c);
    std::fclose(f);
    return bytes;
  }

 private:
  static std::string Command(const std::string& dir, const std::string& arguments) {
    return "cd " + ShellQuote(dir) + " && TERM=tmux-256color TAMLIN_DRIVE_C=" + ShellQuote(dir) +
           " TAMLIN_LPT1=" + ShellQuote(dir + "/LPT1.PRN") + " " + BuiltProgram("tamsel") + " " + arguments +
           "; echo STATUS $?; bash -c 'read -r -n 1 -t 10 k; echo \"SHELL GOT [$k]\"'; sleep 30";
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

std::string Inside(const std::string& text) { return "\u2551 " + text + std::string(35 - text.size(), ' ') + " \u2551"; }

struct BoxCase {
  const char* arguments;
  CellColours frame;
  CellColours text;
};

class TamselTmux : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TamselTmux, RunAloneShowsTheBoxAndLeavesTheKeyForTheShell) {
  if (!HaveTmux() || std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux or bash is not installed";
  TamselPane pane(GetParam().arguments);
  ASSERT_TRUE(pane.Until([](const std::string& s) { return Has(s, "itself."); })) << pane.Screen();

  const std::string rule = Repeat("\u2550", 37);
  const std::string margin(20, ' ');
  EXPECT_EQ(pane.Line(9), std::string(80, ' '));
  EXPECT_EQ(pane.Line(10).substr(0, 20 + rule.size() + 6), margin + "\u2554" + rule + "\u2557");
  EXPECT_EQ(pane.Line(11).substr(0, 20 + 43), margin + Inside("This program is called by the batch"));
  EXPECT_EQ(pane.Line(12).substr(0, 20 + 43), margin + Inside("program created by 'Tamlin' - It"));
  EXPECT_EQ(pane.Line(13).substr(0, 20 + 43), margin + Inside("serves no purpose when run by"));
  EXPECT_EQ(pane.Line(14).substr(0, 20 + 43), margin + Inside("itself."));
  EXPECT_EQ(pane.Line(15).substr(0, 20 + rule.size() + 6), margin + "\u255A" + rule + "\u255D");

  const auto colours = ColoursOf(pane.Screen(true));
  ASSERT_GE(colours.size(), 15u);
  // Rows and columns from 1: frame cells, the margin blank, the text.
  for (const auto& [row, column] : {std::pair{10, 21}, std::pair{10, 59}, std::pair{12, 21}, std::pair{12, 22},
                                    std::pair{15, 40}}) {
    ASSERT_GE(colours[row - 1].size(), static_cast<std::size_t>(column));
    EXPECT_EQ(colours[row - 1][column - 1], GetParam().frame) << row << "," << column;
  }
  EXPECT_EQ(colours[10][22], GetParam().text);
  EXPECT_EQ(colours[13][28], GetParam().text);

  pane.Keys("x");
  EXPECT_TRUE(pane.Until([](const std::string& s) { return Has(s, "SHELL GOT [x]"); })) << pane.Screen();
  EXPECT_TRUE(Has(pane.Screen(), "STATUS 0"));
  EXPECT_EQ(pane.Printed(), "");
}

INSTANTIATE_TEST_SUITE_P(Colours, TamselTmux,
                         ::testing::Values(
                             // 49: blue on cyan, 48: black on cyan
                             BoxCase{"", {34, 46}, {30, 46}},
                             // 112 for both: black on white
                             BoxCase{"/b", {30, 47}, {30, 47}}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                           return std::string(info.index == 0 ? "ColourSet" : "Monochrome");
                         });

}  // namespace
