/*
 * Runs the numeric entry field with scripted keys on a console and checks what it leaves behind:
 * the number, the exit code, the text on screen and the cursor. A test queues its keys first and
 * then calls NumIn, which takes them until one ends the field, so checks made during editing are
 * queued between the keys as callbacks. Overwriting, fresh entry for a number without an integer
 * part, signs, the start position and the lock indicators drawn during the wait are covered.
 */
#include "ui/numin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "services/keyboard.h"
#include "tests/field_test.h"
#include "tests/headless.h"
#include "ui/capnum.h"

namespace {

constexpr int kRow = 8;
constexpr int kColumn = 20;
constexpr int kAttribute = 23;

class NumInTest : public FieldTest {
 protected:
  // The base gets the same position that Edit moves the cursor to, so the cells read back are
  // those NumIn drew.
  NumInTest() : FieldTest(kRow, kColumn) {}

  // NumIn has no position parameter and draws at the cursor, which is therefore set before each
  // call. The digit count is passed by value here, so a change NumIn makes to it does not reach
  // the caller.
  int Edit(double& value, int integerDigits, int decimals) {
    SetCursorPosition(kRow, kColumn);
    // No expected code is -1, so a call that left it unset would fail the comparison.
    int exitCode = -1;
    NumIn(value, integerDigits, decimals, exitCode, kAttribute);
    return exitCode;
  }
};

TEST_F(NumInTest, EditsGiveTheValueReadFromTheField) {
  struct Case {
    const char* name;
    double value;
    int integerDigits, decimals;
    std::vector<int> keys;
    double expected;
    // 0 after Enter, Tab, Down or running off the right end, 1 after Up or Shift-Tab, 2 after
    // Escape. The value is read from the field in each case, Escape included.
    int exitCode;
    // The whole field with its leading blanks: the integer digits, then the point and the decimals
    // if there are any. Two and three digits make six characters, three and none make " 92".
    std::string shown;
  };
  // Two modes explain most rows. With an integer part, digits overwrite: 21.625 with 1, 0, 9
  // becomes 10.925, the 9 landing behind the point. Without one, digits push in from the right: "
  // .375" with 1, 2 goes through " 1.375" to "12.375". A number too wide for its digits shows a
  // percent sign, and "%3.500" reads back as 0.
  const Case cases[] = {
      {"overwrite from the first digit", 21.625, 2, 3, {'1', '0', kKeyEnter}, 10.625, 0, "10.625"},
      {"overwrite runs over the point", 21.625, 2, 3, {'1', '0', '9', kKeyEnter}, 10.925, 0, "10.925"},
      {"fresh entry from the right", 0.375, 2, 3, {'1', '2', kKeyEnter}, 12.375, 0, "12.375"},
      {"fresh entry, one digit", 0.375, 2, 3, {'7', kKeyEnter}, 7.375, 0, " 7.375"},
      {"point goes to the decimals", 0.375, 2, 3, {'.', '5', kKeyEnter}, 0.575, 0, "  .575"},
      {"point outside fresh entry is ignored", 21.625, 2, 3, {'.', '3', kKeyEnter}, 31.625, 0, "31.625"},
      {"blank on the first digit", 21.625, 2, 3, {' ', kKeyEnter}, 1.625, 0, " 1.625"},
      {"blank after a digit does nothing", 21.625, 2, 3, {kKeyRight, ' ', kKeyEnter}, 21.625, 0, "21.625"},
      {"blank twice from the left", 21.625, 2, 3, {' ', ' ', kKeyEnter}, 0.625, 0, "  .625"},
      {"delete blanks like the blank key", 21.625, 2, 3, {kKeyDelete, kKeyEnter}, 1.625, 0, " 1.625"},
      {"alt c clears", 21.625, 2, 3, {'9', kAltC, kKeyEnter}, 0, 0, "  .000"},
      {"alt c then fresh entry", 21.625, 2, 3, {kAltC, '4', kKeyEnter}, 4, 0, " 4.000"},
      {"left over the point", 21.625, 2, 3, {kKeyRight, kKeyRight, kKeyLeft, '9', kKeyEnter}, 29.625, 0, "29.625"},
      {"left and backspace stay in the field", 21.625, 2, 3, {kKeyLeft, kKeyLeft, kKeyBackspace, kKeyEnter}, 21.625,
       0, "21.625"},
      {"backspace moves left", 21.625, 2, 3, {kKeyRight, kKeyBackspace, '3', kKeyEnter}, 31.625, 0, "31.625"},
      {"left stops on a blank", 5.5, 2, 3, {kKeyLeft, kKeyLeft, '3', kKeyEnter}, 35.5, 0, "35.500"},
      {"right past the last decimal", 21.625, 2, 3, {kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight}, 21.625,
       0, "21.625"},
      {"tab", 21.625, 2, 3, {kKeyTab}, 21.625, 0, "21.625"},
      {"down", 21.625, 2, 3, {kKeyDown}, 21.625, 0, "21.625"},
      {"up", 21.625, 2, 3, {kKeyUp}, 21.625, 1, "21.625"},
      {"shift tab", 21.625, 2, 3, {kKeyShiftTab}, 21.625, 1, "21.625"},
      {"escape still reads the field", 21.625, 2, 3, {'3', kKeyEscape}, 31.625, 2, "31.625"},
      {"typing the last decimal leaves", 21.625, 2, 3, {kKeyRight, kKeyRight, kKeyRight, kKeyRight, '9'}, 21.629, 0,
       "21.629"},
      {"negative value starts after the sign", -5.25, 2, 3, {'7', kKeyEnter}, -7.25, 0, "-7.250"},
      {"minus on the first position", 5, 2, 3, {kKeyLeft, '-', kKeyEnter}, -5, 0, "-5.000"},
      {"minus after a digit is ignored", 21.625, 2, 3, {kKeyRight, '-', kKeyEnter}, 21.625, 0, "21.625"},
      {"minus in fresh entry", 0.375, 2, 3, {'-', '5', kKeyEnter}, -5.375, 0, "-5.375"},
      {"left stops on the minus", -5.25, 3, 3, {kKeyLeft, kKeyLeft, '7', kKeyEnter}, 75.25, 0, " 75.250"},
      {"second minus is ignored", -5.25, 3, 3, {kKeyLeft, '-', kKeyEnter}, -5.25, 0, " -5.250"},
      {"one integer digit, fresh", 0.5, 1, 3, {'7', '2', kKeyEnter}, 7.2, 0, "7.200"},
      {"no decimals", 42, 3, 0, {'.', '9', kKeyEnter}, 92, 0, " 92"},
      {"blank ends fresh entry", 0.375, 2, 3, {' ', '9', kKeyEnter}, 0.975, 0, "  .975"},
      {"letters and unknown keys are ignored", 21.625, 2, 3, {'a', '+', 1, kF1, kKeyHome, kKeyEnter}, 21.625, 0,
       "21.625"},
      {"too wide for the picture", 123.5, 2, 3, {kKeyEnter}, 0, 0, "%3.500"},
      {"rounded by the picture", 1.23456, 2, 3, {kKeyEnter}, 1.235, 0, " 1.235"},
      {"zero", 0, 2, 3, {kKeyEnter}, 0, 0, "  .000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Keys(c.keys);
    // NumIn writes its result into this variable, and the cases are const.
    double value = c.value;
    EXPECT_EQ(Edit(value, c.integerDigits, c.decimals), c.exitCode);
    EXPECT_DOUBLE_EQ(value, c.expected);
    // The number alone would not show an early exit. Five Rights on 21.625 visit positions 2, 4, 5
    // and 6, and the fifth leaves; ending one key sooner would give the same value and code.
    EXPECT_TRUE(Console().ScriptDone()) << "the field ended before its last key";
    EXPECT_EQ(Field(static_cast<int>(c.shown.size())), c.shown);
    for (int i = 0; i < static_cast<int>(c.shown.size()); ++i) EXPECT_EQ(AttributeAt(kRow, kColumn + i), kAttribute);
    EXPECT_FALSE(CursorVisible());
  }
}

TEST_F(NumInTest, FreshEntryShiftsTheIntegerPartAndTheCursorFollows) {
  std::vector<std::string> fields;
  std::vector<int> columns;
  // Runs between keys while Edit is still inside NumIn, so it sees the field half edited.
  auto look = [&] {
    fields.push_back(Field(6));
    columns.push_back(CursorColumn());
    EXPECT_TRUE(CursorVisible());
  };
  Console().Then(look).After(10).Type("1").Then(look).After(10).Type("2").Then(look).After(10).KeyCode(kKeyEnter);
  double value = 0.375;
  EXPECT_EQ(Edit(value, 2, 3), 0);
  EXPECT_EQ(fields, (std::vector<std::string>{"  .375", " 1.375", "12.375"}));
  // On the units, still on the units, then on the first decimal.
  EXPECT_EQ(columns, (std::vector<int>{kColumn + 1, kColumn + 1, kColumn + 3}));
  EXPECT_DOUBLE_EQ(value, 12.375);
}

// The cursor goes from position 2 straight to 4, because position 3 holds the point.
TEST_F(NumInTest, OverwriteSkipsThePoint) {
  std::vector<int> columns;
  auto look = [&] { columns.push_back(CursorColumn()); };
  Console().Then(look).After(10).Type("1").Then(look).After(10).Type("0").Then(look).After(10).KeyCode(kKeyEnter);
  double value = 21.625;
  EXPECT_EQ(Edit(value, 2, 3), 0);
  // On the 2, on the 1, then on the 6 after the point.
  EXPECT_EQ(columns, (std::vector<int>{kColumn, kColumn + 1, kColumn + 3}));
  EXPECT_DOUBLE_EQ(value, 10.625);
}

TEST_F(NumInTest, StartPositions) {
  struct Case {
    double value;
    int integerDigits, decimals;
    std::string shown;
    // Counted from 1: the first digit after blanks or a sign, the units place when the integer
    // part is blank, or the percent sign of a number that does not fit. For 5.5 shown as " 5.500"
    // it is 2, hence column 21.
    int position;
  };
  const Case cases[] = {
      {21.625, 2, 3, "21.625", 1}, {5.5, 2, 3, " 5.500", 2},   {-5.25, 2, 3, "-5.250", 2},
      {0.375, 2, 3, "  .375", 2},  {0.375, 1, 3, " .375", 1},  {-0.5, 2, 3, "-0.500", 2},
      {7, 4, 1, "   7.0", 4},      {123.5, 2, 3, "%3.500", 1}, {1234567, 2, 0, "%7", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Fresh();
    int column = 0;
    // The column is taken before Escape ends the field, since the cursor's place afterwards proves
    // nothing about the start.
    Console().Then([&] { column = CursorColumn(); }).After(10).KeyCode(kKeyEscape);
    double value = c.value;
    Edit(value, c.integerDigits, c.decimals);
    EXPECT_EQ(Field(static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(column, kColumn + c.position - 1);
  }
}

TEST_F(NumInTest, NoIntegerDigitsBecomeOneAndAreWrittenBack) {
  Keys({'4', kKeyEnter});
  double value = 0.25;
  int integerDigits = 0;
  int exitCode = -1;
  SetCursorPosition(kRow, kColumn);
  // Called directly because Edit would lose the digit count written back. The 0 becomes 1, which
  // gives room for the typed 4 in front of ".25".
  NumIn(value, integerDigits, 2, exitCode, kAttribute);
  EXPECT_EQ(integerDigits, 1);
  EXPECT_EQ(exitCode, 0);
  EXPECT_DOUBLE_EQ(value, 4.25);
  EXPECT_EQ(Field(4), "4.25");
}

TEST_F(NumInTest, LockIndicatorsFollowTheKeyboardWhileTheFieldWaits) {
  Console().SetLockKeys(0);
  CapNum();  // the indicators remember the run's last state: start from off
  // Filler for columns 68 to 80, laid down after CapNum so that nothing it drew remains. Any x
  // still there later marks a cell the indicators did not touch.
  PrintAt(std::string(13, 'x'), 25, 68, 31);

  std::string whileOn;
  std::vector<int> onAttributes;
  Console().After(10).Then([&] { Console().SetLockKeys(platform::kCapsLockBit); });
  // The changes happen while the field waits for a key, and the 1500 pause gives it time to notice
  // them before the screen is read.
  Console().After(1500).Then([&] {
    whileOn = ScreenLine(25, 68, 80);
    for (int column = 69; column <= 73; ++column) onAttributes.push_back(AttributeAt(25, column));
    Console().SetLockKeys(platform::kNumLockBit);
  });
  Console().After(1500).KeyCode(kKeyEnter);
  double value = 21.625;
  EXPECT_EQ(Edit(value, 2, 3), 0);

  // Just the five cells of CAP changed. The NUM cells keep their filler because that lock has not
  // changed yet.
  EXPECT_EQ(whileOn, "x CAP xxxxxxx");
  EXPECT_EQ(onAttributes, std::vector<int>(5, 112));
  // Setting the Num Lock bit alone also turns Caps Lock off, so CAP is blanked in attribute 7
  // while NUM appears in 112.
  EXPECT_EQ(ScreenLine(25, 68, 80), "x     x NUM x");
  for (int column = 69; column <= 73; ++column) EXPECT_EQ(AttributeAt(25, column), 7);
  for (int column = 75; column <= 79; ++column) EXPECT_EQ(AttributeAt(25, column), 112);
  // The field's cursor was not disturbed by the indicators.
  EXPECT_EQ(Field(6), "21.625");
}

}  // namespace
