/*
 * Checks the texts, colours and clock that the help line functions put on rows 24 and 25 of a
 * headless screen. The fixture sets a fixed time and a cursor position, and tests move the clock
 * by hand, so each expected second is exact. UpdateClock keeps its memory of the last write in the
 * caller's float, so a test passes the same variable to every call.
 */
#include "ui/helpline.h"

#include <gtest/gtest.h>

#include "tests/headless.h"

namespace {

class HelpLineTest : public ::testing::Test {
 protected:
  HelpLineTest() {
    // 13:45:30.250
    machine.clock.Set({1991, 4, 14, ((13 * 60 + 45) * 60 + 30) * 1000LL + 250});
    SetCursorPosition(7, 33);
  }
  void ExpectCursorUnmoved() {
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorColumn(), 33);
  }
  HeadlessMachine machine;
};

TEST_F(HelpLineTest, HelpTextsFillRow24InBlackOnWhite) {
  ShowHelpLine(HelpLine::Navigate);
  EXPECT_EQ(ScreenLine(24), "  Use [Arrow] keys to navigate  -  [Enter] to select" + std::string(28, ' '));
  for (int column : {1, 40, 80}) EXPECT_EQ(AttributeAt(24, column), 112);
  ShowHelpLine(HelpLine::Continue);
  EXPECT_EQ(ScreenLine(24, 1, 24), " Press [Esc] to continue");
  ShowHelpLine(HelpLine::Blank);
  EXPECT_EQ(ScreenLine(24), std::string(80, ' '));
  ExpectCursorUnmoved();
}

TEST_F(HelpLineTest, KeyLineAndClock) {
  float last = 0;
  ShowKeyLine(KeyLine::Help);
  UpdateClock(last);
  // 18 characters of text and 51 spaces put the time in columns 70 to 77; three more spaces fill
  // the 80.
  EXPECT_EQ(ScreenLine(25), " [F1] = Help/Info." + std::string(51, ' ') + "13:45:30   ");
  EXPECT_EQ(AttributeAt(25, 1), 116);
  EXPECT_EQ(AttributeAt(25, 75), 116);
  ShowKeyLine(KeyLine::Blank);
  EXPECT_EQ(ScreenLine(25, 70, 77), "13:45:30");
  ShowKeyLine(KeyLine::Empty);
  EXPECT_EQ(ScreenLine(25), std::string(80, ' '));
  ExpectCursorUnmoved();
}

TEST_F(HelpLineTest, ClockWritesAtMostOncePerSecond) {
  float last = 0;
  UpdateClock(last);
  ShowKeyLine(KeyLine::Empty);
  machine.clock.Advance(500);
  UpdateClock(last);
  // 13:45:30.750 is still the second already written, so the emptied row stays empty.
  EXPECT_EQ(ScreenLine(25, 70, 77), "        ");
  machine.clock.Advance(600);
  UpdateClock(last);
  // 30.250 s plus 1100 ms is 31.350 s: a new second, so the time is written again.
  EXPECT_EQ(ScreenLine(25, 70, 77), "13:45:31");
  ShowKeyLine(KeyLine::Empty);
  machine.clock.Advance(500);
  UpdateClock(last);
  EXPECT_EQ(ScreenLine(25, 70, 77), "        ");
  ExpectCursorUnmoved();
}

// The polling loops wake exactly on the whole second: every one of those
// wakes shows the new second.
TEST_F(HelpLineTest, ClockShowsEverySecondWhenWokenOnTheSecond) {
  machine.clock.Set({1991, 4, 14, ((18 * 60 + 30) * 60 + 0) * 1000LL});
  float last = 0;
  UpdateClock(last);
  for (const char* shown : {"18:30:01", "18:30:02", "18:30:03", "18:30:04", "18:30:05"}) {
    machine.clock.Advance(1000);
    UpdateClock(last);
    EXPECT_EQ(ScreenLine(25, 70, 77), shown);
  }
}

TEST_F(HelpLineTest, ClockGoesOnAfterMidnight) {
  machine.clock.Set({1991, 4, 14, 24 * 3600 * 1000LL - 500});
  float last = 0;
  UpdateClock(last);
  EXPECT_EQ(ScreenLine(25, 70, 77), "23:59:59");
  // The time of day falls from 23:59:59.5 to 00:00:00.7, so a clock that waited for a larger value
  // would stop here.
  machine.clock.Advance(1200);
  UpdateClock(last);
  EXPECT_EQ(ScreenLine(25, 70, 77), "00:00:00");
}

}  // namespace
