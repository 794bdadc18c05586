/*
 * Feeds keys one at a time to the command interpreter's line editor and checks the three things it
 * yields: the outcome of each key, the line so far and the echo for the terminal. The echo is
 * handed over once by TakeEcho, while the line stays until Clear, which the caller must call
 * before the next line.
 */
#include "prompt/line_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using prompt::LineInput;

constexpr std::uint8_t kUp = 72;  // the scan code of the Up arrow

std::vector<platform::KeyEvent> Keys(const std::string& characters) {
  std::vector<platform::KeyEvent> keys;
  // The cast keeps code page characters above 127 positive; the second member, the scan code, is 0
  // because these keys have a character.
  for (char c : characters) keys.push_back({static_cast<std::uint8_t>(c), 0});
  return keys;
}

TEST(LineInput, KeysMakeTheLineAndItsEcho) {
  // Each backspace that removes a character echoes "\b \b", which steps back, blanks the cell and
  // steps back again; on an empty line it echoes nothing. The line keeps code page bytes while the
  // echo is UTF-8: 0x82 stays one byte but echoes as C3 A9. The Esc literal is split because
  // "\x1bcd" would read c and d as further hex digits.
  struct Case {
    const char* what;
    std::vector<platform::KeyEvent> keys;
    LineInput::Outcome outcome;  // after the last key
    std::string line;
    std::string echo;
  } cases[] = {
      {"typed and entered", Keys("dir\r"), LineInput::Outcome::Entered, "dir", "dir\n"},
      {"backspace takes one back", Keys("cdx\b\b\r"), LineInput::Outcome::Entered, "c", "cdx\b \b\b \b\n"},
      {"backspace on nothing", Keys("\b\ba"), LineInput::Outcome::Typing, "a", "a"},
      {"Ctrl+C drops the line", Keys("del *.*\x03"), LineInput::Outcome::Interrupted, "", "del *.*^C\n"},
      {"Esc starts again below", Keys("dwg\x1b" "cd\r"), LineInput::Outcome::Entered, "cd", "dwg\\\ncd\n"},
      {"Ctrl+D on an empty line ends", Keys("\x04"), LineInput::Outcome::Ended, "", "\n"},
      {"Ctrl+D inside a line does nothing", Keys("a\x04"), LineInput::Outcome::Typing, "a", "a"},
      {"code page characters echo as UTF-8", Keys("\x82\xB3"), LineInput::Outcome::Typing, "\x82\xB3",
       "\xC3\xA9\xE2\x94\x82"},
      {"other control codes and keys without a character do nothing",
       {{7, 0}, {0, kUp}, {'x', 0}, {27 + 1, 0}}, LineInput::Outcome::Typing, "x", "x"},
  };
  for (const Case& c : cases) {
    LineInput input;
    LineInput::Outcome outcome = LineInput::Outcome::Typing;
    for (const auto& key : c.keys) outcome = input.Key(key);
    EXPECT_EQ(outcome, c.outcome) << c.what;
    EXPECT_EQ(input.Line(), c.line) << c.what;
    EXPECT_EQ(input.TakeEcho(), c.echo) << c.what;
    EXPECT_EQ(input.TakeEcho(), "") << c.what;
  }
}

// Enter typed while a program ran reached the terminal's line discipline,
// which made it a line feed: LF, and CR LF once, end a line as Enter does.
TEST(LineInput, LinesTypedAheadEndAtLineFeeds) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> lines;
    std::string left;  // the line not yet entered
  } cases[] = {
      {"line feeds", "CD PLANS\nDIR *.DWG /W\n", {"CD PLANS", "DIR *.DWG /W"}, ""},
      {"CR LF is one end", "A\r\nB\r\nC", {"A", "B"}, "C"},
      {"an empty line between", "A\n\nB\n", {"A", "", "B"}, ""},
      {"CR alone as before", "A\rB\r", {"A", "B"}, ""},
      {"LF CR is two ends", "A\n\rB", {"A", ""}, "B"},
  };
  for (const Case& c : cases) {
    LineInput input;
    std::vector<std::string> lines;
    std::string echo;
    for (const auto& key : Keys(c.typed)) {
      const auto outcome = input.Key(key);
      echo += input.TakeEcho();
      if (outcome != LineInput::Outcome::Entered) continue;
      lines.push_back(input.Line());
      // In "A\r\nB" this runs between CR and LF, so Clear must not forget that a CR came last, or
      // the LF would enter an empty line.
      input.Clear();
    }
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(input.Line(), c.left) << c.what;
    // One newline for each entered line shows that the LF swallowed after a CR isn't echoed
    // either.
    EXPECT_EQ(std::count(echo.begin(), echo.end(), '\n'), static_cast<std::ptrdiff_t>(lines.size())) << c.what;
  }
}

TEST(LineInput, TheLineHoldsWhatDosHolds) {
  LineInput input;
  // Of 200 characters the last 73 are refused, and they must not be echoed, or the screen would
  // show more than the line holds.
  for (int i = 0; i < 200; ++i) input.Key({'y', 0});
  EXPECT_EQ(input.Line(), std::string(127, 'y'));
  EXPECT_EQ(input.TakeEcho(), std::string(127, 'y'));
  input.Clear();
  EXPECT_EQ(input.Line(), "");
}

}  // namespace
