/*
 * Drives TextIn, a one-line text field, with scripted keys and checks the edited string, the exit
 * code, the cells on the screen, the beeps and the cursor. The keys must be queued on Console()
 * before the call, because TextIn reads them until the field ends and only then returns. Callbacks
 * placed in the script with Then look at the screen between two keys, while the edit is still
 * open. Tables of cases cover the editing keys and the word moves, and single tests cover
 * redrawing, cursor shapes and a text too long for its field.
 */
#include "ui/textin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/keyboard.h"
#include "tests/field_test.h"
#include "tests/headless.h"

namespace {

// The code the tmux test also expects for M-r. kAltC needs no constant here, as the keyboard
// header brings it.
constexpr int kAltR = -19;
constexpr int kRow = 5;
constexpr int kColumn = 10;
// Differs from the 7 used for the cells printed around the field, so a test can tell which cells
// TextIn has painted.
constexpr int kAttribute = 52;

class TextInTest : public FieldTest {
 protected:
  // Field(n) takes only a width, so the place comes from here. It must be the same one where Edit
  // puts the cursor.
  TextInTest() : FieldTest(kRow, kColumn) {}

  // TextIn takes no position; it draws where the cursor stands, so the cursor is set first. The
  // exit code starts at -1, which no case expects, so a call that leaves it unset fails.
  int Edit(std::string& text, int maximumLength, bool digitsOnly = false, bool capitals = false) {
    SetCursorPosition(kRow, kColumn);
    int exitCode = -1;
    TextIn(text, maximumLength, digitsOnly, capitals, exitCode, kAttribute);
    return exitCode;
  }
};

// One edit from start to end. Exit code 0 means the field was left forwards (Enter, Tab, Down, or
// running past its end), 1 backwards (Left at the start, Up, Shift-Tab), 2 by Escape.
struct EditCase {
  const char* name;
  std::string text;
  int maximumLength;
  bool digitsOnly;
  bool capitals;
  // The last key must be the one that ends the field. That need not be Enter: a key that fills the
  // field or moves past its last cell ends it too.
  std::vector<int> keys;
  std::string expected;
  int exitCode;
  // One for each character refused by digitsOnly: 'a', '5', ' ', 'B', '0' gives 3. Keys that
  // merely have no effect, such as Backspace at the start, give none.
  int beeps;
};

TEST_F(TextInTest, EditsEndWithTheTextAndExitCode) {
  // Insert mode can only be switched on inside the text and while there is room. With "AB", End
  // then Insert is refused, so x makes "ABx" and, after Home, y overwrites to "yBx"; in insert
  // mode it would be "yABx". An insertion that fills the field ends it even with the cursor in the
  // middle, as "AxBCD" in 5 cells shows.
  const EditCase cases[] = {
      {"end then type appends", "AB", 8, false, false, {kKeyEnd, 'C', kKeyEnter}, "ABC", 0, 0},
      {"end on a full field leaves it", "ABC", 3, false, false, {kKeyEnd}, "ABC", 0, 0},
      {"right past the end leaves it", "ABC", 3, false, false, {kKeyRight, kKeyRight, kKeyRight}, "ABC", 0, 0},
      {"left at the start goes back", "ABC", 5, false, false, {kKeyLeft}, "ABC", 1, 0},
      {"up goes back", "ABC", 5, false, false, {kKeyRight, kKeyUp}, "ABC", 1, 0},
      {"shift tab goes back", "ABC", 5, false, false, {kKeyShiftTab}, "ABC", 1, 0},
      {"down goes forward", "ABC", 5, false, false, {kKeyDown}, "ABC", 0, 0},
      {"tab goes forward", "ABC", 5, false, false, {kKeyTab}, "ABC", 0, 0},
      {"escape keeps the edit", "ABC", 5, false, false, {'X', kKeyEscape}, "XBC", 2, 0},
      {"overwrite replaces", "ABCD", 8, false, false, {kKeyRight, 'x', 'y', kKeyEnter}, "AxyD", 0, 0},
      {"insert shifts and fills the field", "ABCD", 5, false, false, {kKeyRight, kKeyInsert, 'x'}, "AxBCD", 0, 0},
      {"insert twice keeps overwrite", "ABCD", 8, false, false, {kKeyInsert, kKeyInsert, 'x', kKeyEnter}, "xBCD", 0,
       0},
      {"insert at the end of the text is refused", "AB", 5, false, false, {kKeyEnd, kKeyInsert, 'x', kKeyHome, 'y',
       kKeyEnter}, "yBx", 0, 0},
      {"insert on a full field is refused", "ABCDE", 5, false, false, {kKeyInsert, 'x', kKeyEnter}, "xBCDE", 0, 0},
      {"insert ends when the cursor leaves the text", "ABCD", 8, false, false,
       {kKeyInsert, kKeyEnd, kKeyHome, 'x', kKeyEnter}, "xBCD", 0, 0},
      {"insert mode several characters", "AB", 8, false, false, {kKeyInsert, 'x', 'y', kKeyEnter}, "xyAB", 0, 0},
      {"backspace at the start does nothing", "ABC", 5, false, false, {kKeyBackspace, kKeyEnter}, "ABC", 0, 0},
      {"backspace after the last character", "ABC", 5, false, false, {kKeyEnd, kKeyBackspace, kKeyEnter}, "AB", 0, 0},
      {"backspace inside the text", "ABC", 5, false, false, {kKeyRight, kKeyRight, kKeyBackspace, kKeyEnter}, "AC",
       0, 0},
      {"backspace past the text only moves", "AB", 8, false, false,
       {kKeyRight, kKeyRight, kKeyRight, kKeyBackspace, kKeyEnter}, "AB", 0, 0},
      {"capitals", "", 8, false, true, {'q', 'z', '1', kKeyEnter}, "QZ1", 0, 0},
      {"digits only refuses letters", "", 8, true, false, {'a', '5', ' ', 'B', '0', kKeyEnter}, "50", 0, 3},
      {"capitals and digits only", "", 8, true, true, {'q', '7', kKeyEnter}, "7", 0, 1},
      {"alt c empties", "ABC", 5, false, false, {kKeyRight, kAltC, kKeyEnter}, "", 0, 0},
      {"alt c then typing starts at the first cell", "ABC", 5, false, false, {kKeyEnd, kAltC, 'Z', kKeyEnter}, "Z",
       0, 0},
      {"alt r restores the text of the call", "ABC", 5, false, false, {'X', 'Y', kAltC, kAltR, kKeyEnd, 'D',
       kKeyEnter}, "ABCD", 0, 0},
      {"ctrl end cuts the text", "ABCD", 8, false, false, {kKeyRight, kKeyCtrlEnd, kKeyEnter}, "A", 0, 0},
      {"ctrl end past the text does nothing", "AB", 8, false, false, {kKeyEnd, kKeyCtrlEnd, kKeyEnter}, "AB", 0, 0},
      {"blank gap counts as text", "AB", 8, false, false, {kKeyRight, kKeyRight, kKeyRight, 'C', kKeyEnter}, "AB C",
       0, 0},
      {"trailing blanks of the call are kept", "AB  ", 8, false, false, {kKeyEnter}, "AB  ", 0, 0},
      {"typing fills the field and leaves", "", 3, false, false, {'a', 'b', 'c'}, "abc", 0, 0},
      {"delete closes the gap", "ABCD", 8, false, false, {kKeyRight, kKeyDelete, kKeyEnter}, "ACD", 0, 0},
      {"delete past the text does nothing", "AB", 8, false, false, {kKeyEnd, kKeyDelete, kKeyEnter}, "AB", 0, 0},
      {"control characters and unknown keys are ignored", "AB", 8, false, false, {1, 31, kF1, kKeyPageUp, kKeyEnter},
       "AB", 0, 0},
      {"home then type", "ABC", 5, false, false, {kKeyEnd, kKeyHome, 'z', kKeyEnter}, "zBC", 0, 0},
      {"bytes above 127 are typed", "", 4, false, true, {0x84, 0xE1, kKeyEnter}, "\x84\xE1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, while the beeps and the finished script are judged for each
    // case alone.
    Fresh();
    Keys(c.keys);
    std::string text = c.text;
    EXPECT_EQ(Edit(text, c.maximumLength, c.digitsOnly, c.capitals), c.exitCode);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(Console().Beeps(), c.beeps);
    // The text and exit code can't show this by themselves: three Rights on a full "ABC" would
    // give the same result if the second had already left the field.
    EXPECT_TRUE(Console().ScriptDone()) << "the field ended before its last key";
    // The field shows the text as left, padded, in the field's colour.
    std::string shown = c.expected;
    // No expected text is longer than its field, so this only adds blanks and never cuts.
    shown.resize(static_cast<std::size_t>(c.maximumLength), ' ');
    EXPECT_EQ(Field(c.maximumLength), shown);
    for (int column = kColumn; column < kColumn + c.maximumLength; ++column) EXPECT_EQ(AttributeAt(kRow, column), kAttribute);
    EXPECT_FALSE(CursorVisible());
    EXPECT_EQ(CursorStart(), 6);
    EXPECT_EQ(CursorStop(), 7);
  }
}

// The x overwrites the cell where the cursor stopped and so marks it in the result: from O1,
// Ctrl-Right goes to T5, and again to T10, over both blanks.
TEST_F(TextInTest, WordMoves) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string expected;
  };
  // Positions: O1 N2 E3 _4 T5 W6 O7 _8 _9 T10 H11 R12 E13 E14.
  const Case cases[] = {
      {"next word", {kKeyCtrlRight, 'x'}, "ONE xWO  THREE"},
      {"over two blanks", {kKeyCtrlRight, kKeyCtrlRight, 'x'}, "ONE TWO  xHREE"},
      {"no next word: stays", {kKeyCtrlRight, kKeyCtrlRight, kKeyCtrlRight, 'x'}, "ONE TWO  xHREE"},
      {"from a blank", {kKeyRight, kKeyRight, kKeyRight, kKeyCtrlRight, 'x'}, "ONE xWO  THREE"},
      {"back from the end", {kKeyEnd, kKeyCtrlLeft, 'x'}, "ONE TWO  xHREE"},
      {"back twice", {kKeyEnd, kKeyCtrlLeft, kKeyCtrlLeft, 'x'}, "ONE xWO  THREE"},
      {"back from inside a word", {kKeyCtrlRight, kKeyRight, kKeyCtrlLeft, 'x'}, "ONE xWO  THREE"},
      {"back to the first word", {kKeyCtrlRight, kKeyCtrlLeft, 'x'}, "xNE TWO  THREE"},
      {"back at the start stays", {kKeyCtrlLeft, 'x'}, "xNE TWO  THREE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Keys(c.keys);
    Keys({kKeyEnter});
    std::string text = "ONE TWO  THREE";
    // The 20 cells leave room after the 14 characters. In a field of 14, End would leave it before
    // Ctrl-Left was read.
    EXPECT_EQ(Edit(text, 20), 0);
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(TextInTest, StartShowsThePaddedTextAndCursorFollowsTyping) {
  // Fills columns 1 to 20. The field covers 10 to 17, so marks remain on both sides, up to the
  // last column checked below.
  PrintAt(std::string(20, '#'), kRow, 1, 7);
  std::vector<std::string> fields;
  std::vector<int> columns;
  auto look = [&] {
    fields.push_back(Field(8));
    columns.push_back(CursorColumn());
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(CursorRow(), kRow);
  };
  // The first look has no key before it and sees the field as drawn at the start, with the cursor
  // on its first cell.
  Console().Then(look).After(10).KeyCode(kKeyEnd).Then(look).After(10).Type("C").Then(look);
  Console().After(10).KeyCode(kKeyEnter);
  std::string text = "AB";
  EXPECT_EQ(Edit(text, 8), 0);
  EXPECT_EQ(text, "ABC");
  EXPECT_EQ(fields, (std::vector<std::string>{"AB      ", "AB      ", "ABC     "}));
  EXPECT_EQ(columns, (std::vector<int>{kColumn, kColumn + 2, kColumn + 3}));
  // Cells beside the field are left alone.
  EXPECT_EQ(ScreenLine(kRow, kColumn - 1, kColumn - 1), "#");
  EXPECT_EQ(ScreenLine(kRow, kColumn + 8, kColumn + 10), "###");
  EXPECT_EQ(AttributeAt(kRow, kColumn - 1), 7);
}

// After the insertion the cursor stands on B, so Delete removes B and not x. The second picture
// also shows that the cell D moved out of is blanked.
TEST_F(TextInTest, InsertRewritesTheMovedPart) {
  std::vector<std::string> fields;
  Console().After(10).KeyCode(kKeyRight).After(10).KeyCode(kKeyInsert).After(10).Type("x").Then([&] {
    fields.push_back(Field(8));
  });
  Console().After(10).KeyCode(kKeyDelete).Then([&] { fields.push_back(Field(8)); });
  Console().After(10).KeyCode(kKeyEnter);
  std::string text = "ABCD";
  EXPECT_EQ(Edit(text, 8), 0);
  EXPECT_EQ(fields, (std::vector<std::string>{"AxBCD   ", "AxCD    "}));
  EXPECT_EQ(text, "AxCD");
}

TEST_F(TextInTest, CursorShapesForTheModes) {
  struct Case {
    int colours;
    int overwriteStart, insertStart, stop;
  };
  // The cursor's lines depend on the number of colours: 6 to 7 for overwriting with 16, 12 to 13
  // with 2. Insert mode starts at 0 in both and keeps the same stop.
  const Case cases[] = {{16, 6, 0, 7}, {2, 12, 0, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    Fresh();
    Console().SetColours(c.colours);
    std::vector<std::pair<int, int>> shapes;
    auto look = [&] { shapes.emplace_back(CursorStart(), CursorStop()); };
    Console().Then(look).After(10).KeyCode(kKeyInsert).Then(look).After(10).KeyCode(kKeyInsert).Then(look);
    Console().After(10).KeyCode(kKeyInsert).Then(look).After(10).KeyCode(kKeyEnd).Then(look);
    // Home has to come before Insert, which is refused at the end of the text; otherwise the edit
    // would not end in insert mode.
    Console().After(10).KeyCode(kKeyHome).After(10).KeyCode(kKeyInsert).After(10).KeyCode(kKeyEnter);
    std::string text = "ABC";
    EXPECT_EQ(Edit(text, 8), 0);
    const std::pair<int, int> overwrite{c.overwriteStart, c.stop};
    const std::pair<int, int> insert{c.insertStart, c.stop};
    // Start, Insert, Insert again, Insert, End (leaves the text: back to overwrite).
    // Then Home, Insert and Enter: the edit ends in insert mode.
    EXPECT_EQ(shapes, (std::vector<std::pair<int, int>>{overwrite, insert, overwrite, insert, overwrite}));
    // Finished in insert mode: the shape is overwrite again.
    EXPECT_EQ(std::make_pair(CursorStart(), CursorStop()), overwrite);
    EXPECT_FALSE(CursorVisible());
  }
}

TEST_F(TextInTest, AltCShowsBlanksAndAltRTheTextOfTheCall) {
  std::vector<std::string> fields;
  std::vector<int> columns;
  auto look = [&] {
    fields.push_back(Field(6));
    columns.push_back(CursorColumn());
  };
  Console().After(10).Type("xy").Then(look).After(10).KeyCode(kAltC).Then(look);
  // Escape keeps the edit as it stands, so the "ABC" returned is the work of Alt-R, which brings
  // back the text of the call and not the "xyC" typed before Alt-C.
  Console().After(10).KeyCode(kAltR).Then(look).After(10).KeyCode(kKeyEscape);
  std::string text = "ABC";
  EXPECT_EQ(Edit(text, 6), 2);
  EXPECT_EQ(fields, (std::vector<std::string>{"xyC   ", "      ", "ABC   "}));
  EXPECT_EQ(columns, (std::vector<int>{kColumn + 2, kColumn, kColumn}));
  EXPECT_EQ(text, "ABC");
}

TEST_F(TextInTest, TextLongerThanTheFieldReturnsAtOnce) {
  PrintAt("........", kRow, kColumn, 7);
  const auto before = WholeScreen();
  Console().After(10).Type("z");
  SetCursorVisible(false);
  std::string text = "ABCDEF";
  // 5 is none of the codes a field gives, so the 0 below must have been written by TextIn.
  int exitCode = 5;
  SetCursorPosition(kRow, kColumn);
  TextIn(text, 3, false, false, exitCode, kAttribute);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(text, "ABCDEF");
  EXPECT_EQ(WholeScreen(), before);
  EXPECT_FALSE(Console().ScriptDone()) << "no key is read";
}

}  // namespace
