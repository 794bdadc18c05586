/*
 * Feeds mouse events to a simulated console and checks what the mouse service reports for them. An
 * event is given as row, column and button mask, while the service answers in pixels with x first,
 * so the cell at row 5, column 11 comes back as x 80, y 32. The fixture builds a machine and calls
 * InitMouse before each test body.
 */
#include "services/mouse.h"

#include <gtest/gtest.h>

#include "services/keyboard.h"
#include "tests/headless.h"

namespace {

class MouseTest : public ::testing::Test {
 protected:
  MouseTest() { InitMouse(present); }
  HeadlessMachine machine;
  int present = 0;
};

TEST_F(MouseTest, WithoutAMouseEverythingIsZero) {
  HeadlessMachine none;
  // The mouse is taken away before InitMouse runs again, since the fixture has already initialised
  // with one present.
  none.console.SetMousePresent(false);
  AttachPlatform(none.host);
  int p = 5;
  InitMouse(p);
  EXPECT_EQ(p, 0);
  none.console.Mouse(3, 3, 1);
  // Nonzero starting values make sure that the zeros below were really written.
  int x = 1, y = 1, b = 1, presses = 1;
  MouseState(x, y, b);
  EXPECT_EQ(x + y + b, 0);
  MouseButtonPresses(1, b, presses, x, y);
  EXPECT_EQ(b + presses + x + y, 0);
  EXPECT_EQ(MouseStateSize(), 0);
  std::string buffer(64, ' ');
  EXPECT_EQ(SaveMouseState(buffer), -1);
  EXPECT_EQ(RestoreMouseState(buffer), -1);
}

TEST_F(MouseTest, PositionIsTheCellTimesEight) {
  EXPECT_EQ(present, -1);
  machine.console.Mouse(5, 11, 0);
  int x, y, b;
  MouseState(x, y, b);
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 32);
  EXPECT_EQ(b, 0);
}

TEST(MouseCells, PixelsOfTheTextScreen) {
  const struct {
    int pixel;
    int height;
    int cell;
  } cases[] = {{0, 8, 1}, {7, 8, 1}, {8, 8, 2}, {632, 8, 80}, {192, 8, 25}, {6, 7, 1}, {7, 7, 2}, {343, 7, 50}};
  // Cells count from 1 and pixels from 0: pixel 343 at height 7 is in cell 343 / 7 + 1 = 50. The
  // two inequalities check the inverse: the pixel lies at or after the start of its cell and
  // before the start of the next.
  for (const auto& c : cases) {
    EXPECT_EQ(CellOfPixel(c.pixel, c.height), c.cell) << c.pixel << " / " << c.height;
    EXPECT_LE(PixelOfCell(c.cell, c.height), c.pixel) << c.cell;
    EXPECT_GT(PixelOfCell(c.cell + 1, c.height), c.pixel) << c.cell;
  }
  EXPECT_EQ(CellOfPixel(632), 80);
  EXPECT_EQ(PixelOfCell(80), 632);
  // Cells are 7 pixels high only on screens of more than 43 rows.
  EXPECT_EQ(CellHeightOf(25), 8);
  EXPECT_EQ(CellHeightOf(43), 8);
  EXPECT_EQ(CellHeightOf(50), 7);
}

TEST_F(MouseTest, PressCountsRestartAtEachCall) {
  // Two quick clicks between polls, then the right button held.
  machine.console.Mouse(2, 3, 1).Mouse(2, 3, 0).Mouse(4, 5, 1).Mouse(4, 5, 0).Mouse(6, 7, 2);
  int b, presses, x, y;
  MouseButtonPresses(1, b, presses, x, y);
  // Count and position belong to the button asked for: the last left press was at row 4, column 5,
  // hence x 32 and y 24, although the pointer has moved on. The button state is the present one.
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(b, 2);
  MouseButtonPresses(1, b, presses, x, y);
  EXPECT_EQ(presses, 0);
  // Reading the left count has not cleared the right one.
  MouseButtonPresses(2, b, presses, x, y);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(x, 48);
  EXPECT_EQ(y, 40);
}

TEST_F(MouseTest, LimitAreaClampsThePointer) {
  // The limits are top row, left column, bottom row, right column. Row 1, column 1 is pulled to
  // row 5, column 10, so x = 9 * 8 = 72 and y = 4 * 8 = 32.
  MouseLimitArea(5, 10, 8, 20);
  machine.console.Mouse(1, 1, 0);
  int x, y, b;
  MouseState(x, y, b);
  EXPECT_EQ(x, 72);
  EXPECT_EQ(y, 32);
  machine.console.Mouse(25, 80, 0);
  MouseState(x, y, b);
  EXPECT_EQ(x, 152);
  EXPECT_EQ(y, 56);
}

TEST_F(MouseTest, ShowAndHideNest) {
  ShowMouse();
  PresentScreen();
  EXPECT_TRUE(machine.console.Presented().pointerVisible);
  HideMouse();
  HideMouse();
  // Two hides need two shows; one is still outstanding here.
  ShowMouse();
  PresentScreen();
  EXPECT_FALSE(machine.console.Presented().pointerVisible);
  ShowMouse();
  ShowMouse();  // more shows than hides do not count up
  HideMouse();
  PresentScreen();
  EXPECT_FALSE(machine.console.Presented().pointerVisible);
}

TEST_F(MouseTest, SavedStateBringsBackPositionAndCounts) {
  machine.console.Mouse(3, 4, 1).Mouse(3, 4, 0);
  int x, y, b, presses;
  MouseState(x, y, b);
  std::string buffer(MouseStateSize(), ' ');
  ASSERT_EQ(SaveMouseState(buffer), 0);
  std::string tooShort(MouseStateSize() - 1, ' ');
  EXPECT_EQ(SaveMouseState(tooShort), -1);
  machine.console.Mouse(20, 60, 0);
  // This uses up the live count, so the 1 read after the restore comes from the buffer.
  MouseButtonPresses(1, b, presses, x, y);
  EXPECT_EQ(presses, 1);
  ASSERT_EQ(RestoreMouseState(buffer), 0);
  MouseButtonPresses(1, b, presses, x, y);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 16);
  MouseState(x, y, b);
  EXPECT_EQ(x, 24);
}

TEST_F(MouseTest, HeldButtonShortensTheIdleWait) {
  machine.clock.Set({1991, 4, 12, 0});
  machine.console.Mouse(3, 3, 1);
  int x, y, b;
  MouseState(x, y, b);
  const auto before = machine.clock.MonotonicMs();
  // No key is scripted, so InKey returns an empty string; the simulated clock tells how long it
  // waited.
  EXPECT_EQ(InKey(), "");
  EXPECT_LE(machine.clock.MonotonicMs() - before, 60);
}

}  // namespace
