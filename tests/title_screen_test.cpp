#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "services/keyboard.h"
#include "tests/headless.h"

namespace {

constexpr ScreenCell kPatternCell = 0x0FB0;  // character 176 in bright white on black
constexpr ScreenCell kBlueBlank = 0x1F20;    // a blank in bright white on blue

struct Text {
  int row;
  int column;
  const char* text;
};
const Text kLines[] = {{7, 36, "Tamlin"},
                       {10, 26, "Batch Printer Plot Program"},
                       {12, 28, "12 April, 1991  version"},
                       {18, 27, "PRESS any KEY to CONTINUE"}};

// The title box as the screen shows it while the program waits for the key.
void ExpectTitleBox() {
  for (const Text& line : kLines) {
    const int length = static_cast<int>(std::string(line.text).size());
    EXPECT_EQ(ScreenLine(line.row, line.column, line.column + length - 1), line.text) << line.text;
    for (int column = line.column; column < line.column + length; ++column)
      EXPECT_EQ(AttributeAt(line.row, column), 30) << line.text << " column " << column;
  }
  // The double frame on rows 6 to 18, columns 17 to 62, the fill inside it.
  EXPECT_EQ(ScreenLine(6, 17, 17) + ScreenLine(6, 62, 62) + ScreenLine(18, 17, 17) + ScreenLine(18, 62, 62),
            "\xC9\xBB\xC8\xBC");
  EXPECT_EQ(ScreenLine(6, 18, 61), std::string(44, '\xCD'));
  EXPECT_EQ(ScreenLine(18, 18, 26), std::string(9, '\xCD'));
  EXPECT_EQ(ScreenLine(18, 52, 61), std::string(10, '\xCD'));
  for (int row = 7; row <= 17; ++row) {
    EXPECT_EQ(ScreenLine(row, 17, 17) + ScreenLine(row, 62, 62), "\xBA\xBA") << row;
    EXPECT_EQ(AttributeAt(row, 17), 28);
    EXPECT_EQ(AttributeAt(row, 62), 28);
  }
  EXPECT_EQ(AttributeAt(6, 30), 28);
  EXPECT_EQ(AttributeAt(18, 26), 28);
  // Blanks around the centred lines keep the fill.
  EXPECT_EQ(ReadScreenCell(7, 35), 0x1920);
  EXPECT_EQ(ReadScreenCell(7, 42), 0x1920);
  EXPECT_EQ(ReadScreenCell(8, 40), 0x1920);
  // The pattern everywhere outside the box.
  for (const auto& [row, column] : {std::pair{1, 1}, {25, 80}, {5, 17}, {6, 16}, {6, 63}, {19, 62}, {12, 1}})
    EXPECT_EQ(ReadScreenCell(row, column), kPatternCell) << row << "," << column;
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(CursorStart(), 13);
  EXPECT_EQ(CursorStop(), 13);
}

void ExpectBlankBlueScreen() {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(ReadScreenCell(row, column), kBlueBlank) << row << "," << column;
  EXPECT_EQ(PrintForeground(), 15);
  EXPECT_EQ(PrintBackground(), 1);
}

TEST(TitleScreen, BoxWaitsForAKeyTypedAfterItThenLeavesABlankBlueScreen) {
  HeadlessMachine m;
  ProgramState program;
  bool shown = false;
  // A key already typed when the title comes up is thrown away; the box stays
  // until the next one.
  m.console.Type("x").After(500).Then([&] {
    ExpectTitleBox();
    shown = true;
  });
  m.console.Key(' ');
  ShowTitleScreen(program);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(m.console.ScriptDone());
  EXPECT_EQ(TypeAheadText(), "");
  ExpectBlankBlueScreen();
}

TEST(TitleScreen, EveryKeyDismissesIt) {
  const int keys[] = {kKeyEnter, kKeyEscape, 'a', '7', kKeyF1, kKeyF10, kKeyUp, kKeyDown, kKeyLeft, kKeyRight,
                      kKeyHome, kKeyEnd, kKeyPageDown, kKeyInsert, kKeyDelete};
  for (const int key : keys) {
    HeadlessMachine m;
    m.console.After(100).KeyCode(key);
    ShowTitleScreen(ProgramState{});
    EXPECT_TRUE(m.console.ScriptDone()) << key;
    EXPECT_EQ(TypeAheadText(), "") << key;
    ExpectBlankBlueScreen();
  }
}

}  // namespace
