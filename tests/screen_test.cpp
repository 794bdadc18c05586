/*
 * Draws on the 25 by 80 text screen through the screen services and reads characters, attributes
 * and cursor back to check the result. The fixture's machine is built anew for each test, so no
 * test starts from what another one drew. Rows and columns count from 1, and both corners of a
 * rectangle belong to it. Only the mouse test looks at what reaches the console, and so calls
 * PresentScreen first.
 */
#include "services/screen.h"

#include <gtest/gtest.h>

#include "services/mouse.h"
#include "tests/headless.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  HeadlessMachine machine;
};

TEST_F(ScreenTest, EmptyTextChangesNothing) {
  const auto before = WholeScreen();
  PrintAt("", 5, 5, 112);
  SetCursorPosition(3, 3);
  PrintAtCursor("", 112);
  PrintAtCursorMouseSafe("", 112);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(ScreenTest, PrintAtWrapsIntoNextRowAndLeavesCursor) {
  // The cursor is parked away from the text so that a move by PrintAt would show in the last two
  // checks.
  SetCursorPosition(10, 20);
  PrintAt("abc", 1, 79, 112);
  EXPECT_EQ(ScreenLine(1, 79, 80), "ab");
  EXPECT_EQ(ScreenLine(2, 1, 1), "c");
  EXPECT_EQ(AttributeAt(1, 79), 112);
  EXPECT_EQ(AttributeAt(1, 80), 112);
  EXPECT_EQ(AttributeAt(2, 1), 112);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorColumn(), 20);
}

TEST_F(ScreenTest, TextPastTheLastCellIsDropped) {
  // Two cells are left from column 79, so x and y fit and z has none. The check of row 1 shows
  // that it does not come round to the top.
  PrintAt("xyz", 25, 79, 7);
  EXPECT_EQ(ScreenLine(25, 79, 80), "xy");
  EXPECT_EQ(ScreenLine(1, 1, 1), " ");
}

TEST_F(ScreenTest, KeepAttributeWritesOnlyCharacters) {
  PaintScreenArea(3, 1, 3, 80, 31);
  // Both -1 and 255 tell PrintAt to leave the attribute alone, so the painted 31 must survive
  // under both texts.
  PrintAt("hello", 3, 2, -1);
  PrintAt("X", 3, 10, 255);
  EXPECT_EQ(ScreenLine(3, 2, 6), "hello");
  for (int column : {2, 6, 10}) EXPECT_EQ(AttributeAt(3, column), 31);
}

TEST_F(ScreenTest, ClearScreenAreaWithAndWithoutAttribute) {
  PrintAt(std::string(80, 'x'), 4, 1, 31);
  ClearScreenArea(1, 1, 25, 80, 7);
  EXPECT_EQ(ScreenLine(4), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(4, 40), 7);
  PrintAt("zz", 4, 1, 31);
  // With -1 the area turns to blanks but keeps the 31 that zz brought.
  ClearScreenArea(4, 1, 4, 80, -1);
  EXPECT_EQ(ScreenLine(4, 1, 2), "  ");
  EXPECT_EQ(AttributeAt(4, 1), 31);
}

TEST_F(ScreenTest, DrawBoxFramesOnly) {
  PrintAt("@", 6, 11, 64);
  DrawBox(5, 10, 7, 12, 2, 31);
  EXPECT_EQ(ScreenText(5, 10, 7, 12), (std::vector<std::string>{"\xC9\xCD\xBB", "\xBA@\xBA", "\xC8\xCD\xBC"}));
  EXPECT_EQ(AttributeAt(6, 11), 64);
  EXPECT_EQ(AttributeAt(5, 10), 31);
  EXPECT_EQ(AttributeAt(7, 12), 31);
}

TEST_F(ScreenTest, DrawBoxFrameSets) {
  struct Case {
    int type;
    std::string top, middle, bottom;
  };
  // Types 1, 3 and 4 pick line sets; 65 is taken as a character code, so the whole frame is made
  // of A.
  const Case cases[] = {
      {1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {3, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {4, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {65, "AAAA", "A  A", "AAAA"},
  };
  for (const auto& c : cases) {
    ClearScreenArea(1, 1, 25, 80, 7);
    DrawBox(2, 2, 4, 5, c.type, 7);
    EXPECT_EQ(ScreenText(2, 2, 4, 5), (std::vector<std::string>{c.top, c.middle, c.bottom})) << c.type;
  }
}

TEST_F(ScreenTest, SaveAndRestoreGiveTheSameCells) {
  // Each row gets its own letter and attribute, from B with 3 in row 1 to Z with 75 in row 25, so
  // a row put back in the wrong place shows.
  for (int row = 1; row <= 25; ++row) PrintAt(std::string(80, static_cast<char>('A' + row)), row, 1, row * 3);
  const auto before = WholeScreen();
  // Rows 5 to 10 and columns 10 to 20, ends included, make 6 x 11 = 66 cells.
  std::vector<ScreenCell> buffer(6 * 11);
  SaveScreenArea(5, 10, 10, 20, buffer);
  ClearScreenArea(1, 1, 25, 80, 112);
  DrawBox(5, 10, 10, 20, 1, 15);
  RestoreScreenArea(5, 10, 10, 20, buffer);
  const auto after = WholeScreen();
  for (int row = 5; row <= 10; ++row)
    for (int column = 10; column <= 20; ++column) {
      const int i = (row - 1) * 80 + column - 1;
      EXPECT_EQ(after[i], before[i]);
    }
  // A same-sized rectangle elsewhere receives the same cells.
  RestoreScreenArea(15, 50, 20, 60, buffer);
  EXPECT_EQ(ReadScreenCell(15, 50), before[(5 - 1) * 80 + 10 - 1]);
  EXPECT_EQ(ReadScreenCell(20, 60), before[(10 - 1) * 80 + 20 - 1]);
}

TEST_F(ScreenTest, RestoreScreenPartReadsAFullImage) {
  std::vector<ScreenCell> image(2000);
  for (int i = 0; i < 2000; ++i) image[i] = static_cast<ScreenCell>((i % 200) << 8 | ('a' + i % 26));
  // The span starts at the area's first cell, index 2 * 80 + 4 = 164, and the stride of 80 takes
  // the next row from 244.
  RestoreScreenPart(3, 5, 4, 7, 80, std::span<const ScreenCell>(image).subspan((3 - 1) * 80 + 5 - 1));
  for (int row = 3; row <= 4; ++row)
    for (int column = 5; column <= 7; ++column) EXPECT_EQ(ReadScreenCell(row, column), image[(row - 1) * 80 + column - 1]);
  EXPECT_EQ(ReadScreenCell(3, 8), 0x0720);
}

TEST_F(ScreenTest, PrintListWindow) {
  const std::vector<std::string> elements{"abc", "123456789"};
  SetCursorPosition(3, 10);
  PrintListWindow(elements, 2, 1, 5, -1, -1);
  EXPECT_EQ(ScreenLine(3, 10, 14), "abc  ");
  EXPECT_EQ(ScreenLine(4, 10, 14), "12345");
  // From the fifth character on, abc has nothing left and must still fill its row with blanks, or
  // the earlier abc would stay on show.
  PrintListWindow(elements, 2, 5, 5, -1, -1);
  EXPECT_EQ(ScreenLine(3, 10, 14), "     ");
  EXPECT_EQ(ScreenLine(4, 10, 14), "56789");
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ScreenTest, AttributesMakeAndSplit) {
  EXPECT_EQ(MakeAttribute(15, 1), 31);
  // A foreground of 16 or more sets the blink bit: 30 is 16 + 14, giving 128 + 4 * 16 + 14 = 206.
  // Only three bits of the background count, so 9 acts as 1 and gives 158.
  EXPECT_EQ(MakeAttribute(30, 4), 206);
  EXPECT_EQ(MakeAttribute(30, 9), 158);
  const auto parts = SplitAttribute(206);
  EXPECT_EQ(parts.foreground, 30);
  EXPECT_EQ(parts.background, 4);
  for (int fg = 0; fg < 32; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      const auto p = SplitAttribute(MakeAttribute(fg, bg));
      EXPECT_EQ(p.foreground, fg);
      EXPECT_EQ(p.background, bg);
    }
}

TEST_F(ScreenTest, DisplayTypeFollowsTheConsoleAndIsKept) {
  EXPECT_EQ(DisplayType(), 7);
  machine.console.SetColours(2);
  EXPECT_EQ(DisplayType(), 7);
  HeadlessMachine mono;
  mono.console.SetColours(2);
  // A new colour count alone left the kept type at 7 above; attaching a host makes it follow that
  // host's console.
  AttachPlatform(mono.host);
  EXPECT_EQ(DisplayType(), 6);
  EXPECT_EQ(VideoModeInfo().rows, 25);
  EXPECT_EQ(VideoModeInfo().columns, 80);
}

TEST_F(ScreenTest, PrintStatementMovesCursorAndScrolls) {
  SetColour(15, 1);
  SetCursorPosition(1, 1);
  PrintText(" ");
  EXPECT_EQ(CursorColumn(), 2);
  PrintText("\x1D");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(AttributeAt(1, 1), 31);
  SetCursorPosition(25, 79);
  // The letters fill the last two cells and the cursor runs past the end, so the page moves up one
  // row, taking the text to row 24.
  PrintText("ab");
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(ScreenLine(24, 79, 80), "ab");
  ClearScreen();
  EXPECT_EQ(AttributeAt(12, 40), 31);
  EXPECT_EQ(CursorRow(), 1);
  PrintLine("one");
  PrintText("two");
  EXPECT_EQ(ScreenLine(1, 1, 3), "one");
  EXPECT_EQ(ScreenLine(2, 1, 3), "two");
}

TEST_F(ScreenTest, PrintStatementWritesColour255LikeAnyOther) {
  // PrintAt reads 255 as keep, but here it is a real colour. Taken as keep, it would leave this
  // 0x1E in place.
  PaintScreenArea(1, 1, 25, 80, 0x1E);
  SetColour(31, 7);  // blinking bright white on white: attribute 255
  SetCursorPosition(3, 3);
  PrintText("x");
  EXPECT_EQ(AttributeAt(3, 3), 255);
  ClearScreen();
  EXPECT_EQ(AttributeAt(20, 40), 255);
}

TEST_F(ScreenTest, MouseSafeOperationsKeepTheHideCount) {
  int present = 0;
  InitMouse(present);
  ShowMouse();
  std::vector<ScreenCell> buffer(4);
  SaveScreenArea(1, 1, 2, 2, buffer);
  PaintScreenAreaMouseSafe(1, 1, 2, 2, 31);
  RestoreScreenArea(1, 1, 2, 2, buffer);
  PresentScreen();
  EXPECT_TRUE(machine.console.Presented().pointerVisible);
  // The calls above had to leave a shown pointer shown; the next one must leave a hidden pointer
  // hidden, so it has to end with the hide count it began with.
  HideMouse();
  PrintAtCursorMouseSafe("x", 7);
  PresentScreen();
  EXPECT_FALSE(machine.console.Presented().pointerVisible);
}

}  // namespace
