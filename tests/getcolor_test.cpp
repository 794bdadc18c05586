/*
 * Checks that the current print colours can be asked for without leaving a trace. Each case puts
 * known cells at the top left, sets cursor and colours, takes a copy of the whole screen, calls
 * GetColor and compares everything again. The second test uses characters and attributes that are
 * hard to put back by printing.
 */
#include "ui/getcolor.h"

#include <gtest/gtest.h>

#include "tests/headless.h"

namespace {

class GetColorTest : public ::testing::Test {
 protected:
  HeadlessMachine machine;
};

TEST_F(GetColorTest, GivesThePrintColoursAndLeavesScreenAndCursor) {
  struct Case {
    int foreground;
    int background;
  };
  // Foregrounds from 16 up are the colours 0 to 15 with blinking, so 30 has to come back as 30 and
  // not as 14.
  const Case cases[] = {{15, 1}, {30, 1}, {7, 0}, {0, 7}, {16, 0}, {14, 4}, {31, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
    PrintAt("Q", 1, 1, 0x4E);
    PrintAt("R", 1, 2, 0x2A);
    SetCursorPosition(10, 20);
    SetCursorShape(0, 7);
    SetCursorVisible(true);
    SetColour(c.foreground, c.background);
    const auto before = WholeScreen();
    // No colour is -1, so a result that was not filled in fails the comparison.
    int foreground = -1;
    int background = -1;
    GetColor(foreground, background);
    EXPECT_EQ(foreground, c.foreground);
    EXPECT_EQ(background, c.background);
    EXPECT_EQ(WholeScreen(), before);
    EXPECT_EQ(CursorRow(), 10);
    EXPECT_EQ(CursorColumn(), 20);
    EXPECT_EQ(CursorStart(), 0);
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(PrintForeground(), c.foreground);
    EXPECT_EQ(PrintBackground(), c.background);
  }
}

TEST_F(GetColorTest, AnyCellAtTheTopLeftComesBackWhole) {
  // Control characters would move the cursor or beep if printed; 255 would be
  // taken as "keep the colour".
  struct Case {
    int character;
    int attribute;
  };
  for (const Case& c : {Case{13, 0x17}, Case{7, 0x70}, Case{29, 0x0F}, Case{0, 0x00}, Case{219, 0xFF}}) {
    SCOPED_TRACE(c.character);
    PrintAt(std::string(1, static_cast<char>(c.character)), 1, 1, c.attribute);
    // The last cell of the screen is the hardest place for the cursor: a character printed there
    // could scroll the page.
    SetCursorPosition(25, 80);
    SetColour(15, 1);
    const auto before = WholeScreen();
    int foreground = 0;
    int background = 0;
    GetColor(foreground, background);
    EXPECT_EQ(foreground, 15);
    EXPECT_EQ(background, 1);
    EXPECT_EQ(WholeScreen(), before);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 80);
  }
  // Character 7 is the bell, so a single beep would show that it was printed as text.
  EXPECT_EQ(machine.console.Beeps(), 0);
}

}  // namespace
