/*
 * Checks the keyboard service by scripting keys on a headless console and then making the calls
 * that read them. Script calls such as Type, After, Scan and Then only queue events, so they come
 * before the read that is to meet them. Time is the machine's own clock, which is why sleeps can
 * be compared to the exact millisecond. The tests cover the blocking and non-blocking reads, the
 * type-ahead buffer they share, the conversion between key codes and key texts, and the yes/no
 * question built on top.
 */
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include "tests/headless.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  // Built anew for each test, so the clock starts at 0 and no typed key carries over.
  HeadlessMachine machine;
};

TEST_F(KeyboardTest, WaitKeyGivesCodes) {
  const int codes[] = {kKeyEnter, kKeyEscape, kKeyF1, kKeyUp, kKeyDown, 'a', kKeyCtrlLeft};
  // The 10 ms gaps make each key arrive while WaitKey is already waiting; keys queued without a
  // gap would be dropped as type-ahead.
  for (int code : codes) machine.console.After(10).KeyCode(code);
  for (int code : codes) EXPECT_EQ(WaitKey(), code);
}

// The names against the PC keyboard's own codes, and the two-byte texts the
// components compare with.
TEST(KeyNames, CodesAndTextsOfThePcKeyboard) {
  // A key without a character has a two-byte text, a zero and its scan code, and its code is that
  // scan code negated: F1 is "\0;", ';' is 59, so the code is -59. The explicit length 2 is needed
  // because a plain literal would end at the zero.
  const struct {
    int code;
    int pcCode;
    std::string text;
  } cases[] = {
      {kKeyEnter, 13, "\r"},
      {kKeyEscape, 27, "\x1B"},
      {kKeyBackspace, 8, "\b"},
      {kKeyTab, 9, "\t"},
      {kKeyF1, -59, std::string("\0;", 2)},
      {kKeyF10, -68, std::string("\0D", 2)},
      {kKeyHome, -71, std::string("\0G", 2)},
      {kKeyUp, -72, std::string("\0H", 2)},
      {kKeyPageUp, -73, std::string("\0I", 2)},
      {kKeyLeft, -75, std::string("\0K", 2)},
      {kKeyRight, -77, std::string("\0M", 2)},
      {kKeyEnd, -79, std::string("\0O", 2)},
      {kKeyDown, -80, std::string("\0P", 2)},
      {kKeyPageDown, -81, std::string("\0Q", 2)},
      {kKeyInsert, -82, std::string("\0R", 2)},
      {kKeyDelete, -83, std::string("\0S", 2)},
      {kKeyShiftTab, -15, std::string("\0\x0F", 2)},
      {kKeyCtrlLeft, -115, std::string("\0s", 2)},
      {kKeyCtrlRight, -116, std::string("\0t", 2)},
      {kKeyCtrlEnd, -117, std::string("\0u", 2)},
      {kKeyAltC, -46, std::string("\0.", 2)},
      {kKeyAltR, -19, std::string("\0\x13", 2)},
      {'a', 97, "a"},
      {130, 130, "\x82"},  // a code page letter above 127
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, c.pcCode) << c.pcCode;
    EXPECT_EQ(KeyTextOf(c.code), c.text) << c.pcCode;
    EXPECT_EQ(KeyCodeOf(c.text), c.code) << c.pcCode;
  }
}

TEST_F(KeyboardTest, WaitKeyDiscardsTypeAhead) {
  machine.console.Type("abc").After(500).Type("z");
  // The three keys are typed before the call and thrown away.
  EXPECT_EQ(WaitKey(), 'z');
}

TEST_F(KeyboardTest, WaitForKeyPressLeavesTheKeyWaiting) {
  machine.console.After(2000).Type("k").Type("m");
  WaitForKeyPress();
  EXPECT_GE(machine.clock.MonotonicMs(), 2000);
  WaitForKeyPress();  // a key already waiting: returns at once
  EXPECT_EQ(InKey(), "k");
  EXPECT_EQ(InKey(), "m");
}

TEST_F(KeyboardTest, InKeyGivesTextsAndSleepsToTheNextSecond) {
  // The time is 300 ms into a second, so the first empty read lasts 700 ms and the next a full
  // 1000, giving 1700 in total.
  machine.clock.Set({1991, 4, 12, 10 * 1000 + 300});
  machine.console.Type("x").Scan(72);
  EXPECT_EQ(InKey(), "x");
  EXPECT_EQ(InKey(), std::string("\0H", 2));
  const auto before = machine.clock.MonotonicMs();
  EXPECT_EQ(InKey(), "");
  // Nothing could change on screen before the next whole second.
  EXPECT_EQ(machine.clock.MonotonicMs() - before, 700);
  EXPECT_EQ(InKey(), "");
  EXPECT_EQ(machine.clock.MonotonicMs() - before, 1700);
}

TEST_F(KeyboardTest, InKeyNoWaitTakesWhatIsThereAndNeverSleeps) {
  // "late" is due at 300 ms, so the reads at 0 ms can't see it; InKey then waits for it and takes
  // only the first letter.
  machine.console.Type("q").Scan(80).After(300).Type("late");
  EXPECT_EQ(InKeyNoWait(), "q");
  EXPECT_EQ(InKeyNoWait(), std::string("\0P", 2));
  EXPECT_EQ(InKeyNoWait(), "");
  EXPECT_EQ(machine.clock.MonotonicMs(), 0);
  // A key that comes later is there for the next read, in order.
  EXPECT_EQ(InKey(), "l");
  EXPECT_EQ(InKeyNoWait(), "a");
}

// The text has to be on the presented page although nothing but InKey ran after PrintAt, and the
// key at 250 ms ends the sleep early.
TEST_F(KeyboardTest, InKeyWakesForAKeyAndPresentsFirst) {
  PrintAt("drawn", 1, 1, 7);
  machine.console.After(250).Type("k");
  EXPECT_EQ(InKey(), "k");
  EXPECT_EQ(PageLine(machine.console.Presented(), 1, 1, 5), "drawn");
  EXPECT_EQ(machine.clock.MonotonicMs(), 250);
}

TEST_F(KeyboardTest, KeyCodeOfTexts) {
  EXPECT_EQ(KeyCodeOf(""), 0);
  EXPECT_EQ(KeyCodeOf("A"), 65);
  EXPECT_EQ(KeyCodeOf(std::string("\0;", 2)), -59);
  // A byte above 127 must stay positive: read as a signed char, 0xE9 would be -23 and look like a
  // key without a character.
  EXPECT_EQ(KeyCodeOf("\xE9"), 0xE9);
}

TEST_F(KeyboardTest, TypeAheadHoldsFifteenKeysAndBeepsAtTheSixteenth) {
  machine.console.Type("abcdefghijklmnop");
  EXPECT_EQ(InKey(), "a");
  // The pump took all sixteen: the last found the buffer full.
  EXPECT_EQ(machine.console.Beeps(), 1);
  // Fourteen keys are left: "a" was read and "p", the sixteenth, was lost.
  EXPECT_EQ(TypeAheadText(), "bcdefghijklmno");
}

TEST_F(KeyboardTest, PasteFillsTheTypeAheadOnlyAsItDrains) {
  // Forty keys are far more than the buffer holds, so the full text without a beep shows that
  // pasted keys wait for room.
  machine.console.Paste(std::string(40, 'p'));
  std::string got;
  for (int i = 0; i < 40; ++i) got += InKey();
  EXPECT_EQ(got, std::string(40, 'p'));
  EXPECT_EQ(machine.console.Beeps(), 0);
}

TEST_F(KeyboardTest, StuffKeyboardReplacesTheTypeAhead) {
  machine.console.Type("old");
  StuffKeyboard("TaBatch\r");
  std::string got;
  for (int i = 0; i < 8; ++i) got += InKey();
  EXPECT_EQ(got, "TaBatch\r");
  // Empty, so nothing of "old" was left behind the stuffed text.
  EXPECT_EQ(InKey(), "");
  StuffKeyboard(std::string("x\0;", 3));
  EXPECT_EQ(TypeAheadText(), std::string("x\0;", 3));
  // An empty text leaves the buffer as it is, while one that is too long is cut to fifteen keys.
  StuffKeyboard("");
  EXPECT_EQ(TypeAheadText(), std::string("x\0;", 3));
  StuffKeyboard(std::string(20, 'q'));
  EXPECT_EQ(TypeAheadText(), std::string(15, 'q'));
}

// Any key ends the question, but only y and n in either case set the answer; others keep the start
// value. The code comes back in upper case: 'q' is 113 and gives 81.
struct YesNoCase {
  int key;
  char start;
  char answer;
  int code;
};

TEST_F(KeyboardTest, AskYesNo) {
  const YesNoCase cases[] = {
      {'y', 'N', 'Y', 89}, {'q', 'N', 'N', 81}, {13, 'N', 'N', 13},
      {kKeyF1, 'N', 'N', -59}, {'n', 'Y', 'N', 78}, {'Y', 'N', 'Y', 89},
  };
  int checked = 0;
  for (const auto& c : cases) {
    // A shape and visibility unlike those used during the question, so that the checks after the
    // call can tell they were put back.
    SetCursorShape(0, 7);
    SetCursorVisible(false);
    std::string answer(1, c.start);
    int key = 0;
    machine.console.Then([&] {
      // While it waits: underline cursor right after the prompt, the answer in
      // its own attribute.
      const auto& page = machine.console.Presented();
      ++checked;
      EXPECT_EQ(page.cursorRow, 5);
      // The prompt starts at column 7 and is 11 characters long, so the answer stands at 18.
      EXPECT_EQ(page.cursorColumn, 18);
      EXPECT_EQ(page.cursorStart, 6);
      EXPECT_EQ(PageAttribute(page, 5, 18), 31);
      EXPECT_EQ(PageLine(page, 5, 18, 18), std::string(1, c.start));
    });
    machine.console.After(10).KeyCode(c.key);
    AskYesNo(answer, "Overwrite? ", key, 112, 31, 5, 7);
    EXPECT_EQ(answer, std::string(1, c.answer));
    EXPECT_EQ(key, c.code);
    EXPECT_EQ(ScreenLine(5, 7, 18), std::string("Overwrite? ") + c.answer);
    // Once answered, the cell changes from the answer's attribute 31 to the prompt's 112.
    EXPECT_EQ(AttributeAt(5, 18), 112);
    EXPECT_EQ(CursorStart(), 0);
    EXPECT_FALSE(CursorVisible());
  }
  // Expectations inside a callback that never ran would pass unnoticed, hence the count.
  EXPECT_EQ(checked, 6);
}

// Unlike WaitKey, the question accepts a key typed before the call.
TEST_F(KeyboardTest, AskYesNoKeepsTypeAhead) {
  machine.console.Type("y");
  std::string answer = "N";
  int key = 0;
  AskYesNo(answer, "?", key, 7, 7, 1, 1);
  EXPECT_EQ(answer, "Y");
}

TEST_F(KeyboardTest, PeekByteLockKeysAndVideoPort) {
  machine.console.SetLockKeys(platform::kCapsLockBit);
  EXPECT_EQ(PeekByte(0, 1047) & 64, 64);
  EXPECT_EQ(PeekByte(0, 1047) & 32, 0);
  machine.console.SetLockKeys(platform::kCapsLockBit | platform::kNumLockBit);
  EXPECT_EQ(PeekByte(0, 1047) & 96, 96);
  EXPECT_NE(PeekByte(0, 1123), 180);
  HeadlessMachine mono;
  mono.console.SetColours(1);
  // Points the services at the second machine, so the next PeekByte reads the one-colour console.
  AttachPlatform(mono.host);
  EXPECT_EQ(PeekByte(0, 1123), 180);
}

}  // namespace
