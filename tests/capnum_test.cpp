/*
 * Checks the Caps Lock and Num Lock indicators that CapNum draws in row 25. Each test puts lock
 * bits into a headless console, calls CapNum and reads back characters, attributes and the cursor.
 * The row is filled with x beforehand, so a cell that CapNum leaves alone can be told from one it
 * blanked.
 */
#include "ui/capnum.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/console.h"
#include "tests/headless.h"

namespace {

class CapNumTest : public ::testing::Test {
 protected:
  CapNumTest() {
    // The indicators remember what they showed for the whole run: start from
    // "both off".
    machine.console.SetLockKeys(0);
    CapNum();
    // The fill comes after the call above, so whatever that call drew is covered.
    PrintAt(std::string(80, 'x'), 25, 1, 31);
    SetCursorPosition(12, 34);
  }

  HeadlessMachine machine;
};

TEST_F(CapNumTest, DrawsOnlyWhatChanged) {
  struct Step {
    unsigned locks;
    std::string shown;  // row 25, columns 68 to 80
    std::string attributes;  // 'w' 112, 'b' 7, '.' untouched (31)
  };
  const Step steps[] = {
      {0, "xxxxxxxxxxxxx", "............."},
      {platform::kCapsLockBit, "x CAP xxxxxxx", ".wwwww......."},
      {platform::kCapsLockBit | platform::kNumLockBit, "x CAP x NUM x", ".wwwww.wwwww."},
      {platform::kNumLockBit, "x     x NUM x", ".bbbbb.wwwww."},
      {0, "x     x     x", ".bbbbb.bbbbb."},
  };
  // The steps share one screen and must stay in order: switching Caps Lock off leaves blanks with
  // attribute 7, not the x that stood there before.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.locks);
    machine.console.SetLockKeys(step.locks);
    CapNum();
    EXPECT_EQ(ScreenLine(25, 68, 80), step.shown);
    for (int i = 0; i < 13; ++i) {
      const int expected = step.attributes[i] == 'w' ? 112 : step.attributes[i] == 'b' ? 7 : 31;
      EXPECT_EQ(AttributeAt(25, 68 + i), expected) << 68 + i;
    }
    EXPECT_EQ(CursorRow(), 12);
    EXPECT_EQ(CursorColumn(), 34);
  }
}

TEST_F(CapNumTest, AnUnchangedStateIsNotRedrawn) {
  machine.console.SetLockKeys(platform::kCapsLockBit);
  CapNum();
  PrintAt("yyyyy", 25, 69, 31);  // something else drew over the indicator
  CapNum();
  EXPECT_EQ(ScreenLine(25, 69, 73), "yyyyy");
  machine.console.SetLockKeys(0);
  CapNum();
  EXPECT_EQ(ScreenLine(25, 69, 73), "     ");
  EXPECT_EQ(AttributeAt(25, 69), 7);
}

TEST_F(CapNumTest, OtherBitsOfTheFlagByteDoNotCount) {
  machine.console.SetLockKeys(0x9F);  // everything but Caps Lock and Num Lock
  CapNum();
  EXPECT_EQ(ScreenLine(25, 68, 80), std::string(13, 'x'));
}

}  // namespace
