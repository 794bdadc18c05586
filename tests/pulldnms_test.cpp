/*
 * Drives the pull-down menu bar on a headless machine and checks the screen cells, menu, choice,
 * key and action after single steps. The fixture fills the screen with a pattern, brings the bar
 * to a known closed state and keeps a snapshot, against which later closes are compared. Tests
 * open the bar, script a key or mouse event, let a step take it, and close again. The bar
 * remembers its menu and item between calls, so a test that needs a certain choice sets it after
 * opening, not before.
 */
#include "ui/pulldnms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "services/keyboard.h"
#include "services/mouse.h"
#include "tests/headless.h"

namespace {

using Column = std::vector<std::pair<std::string, int>>;  // title first, then items

// Two tables of the same shape, read together: row 0 holds the titles, the rows below the items,
// and the column is the menu number from 0. In an item's status the high byte is the offset of its
// hot letter, counted from 0, and a low byte of 1 makes it inactive. In a title's status the
// number is extra blanks before the title.
struct Tables {
  MenuTexts texts;
  MenuStatus status;
};

// The longest column sets the row count for all menus. The main menus have a title and 8 items at
// most, so they get 10 rows, and shorter menus leave the rest of their column unset.
Tables MakeMenus(const std::vector<Column>& columns) {
  std::size_t rows = 0;
  for (const auto& c : columns) rows = std::max(rows, c.size() + 1);  // room for the ending empty text
  Tables t{MenuTexts(static_cast<int>(rows), static_cast<int>(columns.size())),
           MenuStatus(static_cast<int>(rows), static_cast<int>(columns.size()))};
  for (int m = 0; m < static_cast<int>(columns.size()); ++m) {
    for (int r = 0; r < static_cast<int>(columns[m].size()); ++r) {
      t.texts.At(r, m) = columns[m][r].first;
      t.status.At(r, m) = static_cast<std::int16_t>(columns[m][r].second);
    }
  }
  return t;
}

// The menus of the main menu loop.
Tables MainMenus() {
  // 1792 is 7 * 256, so the hot letter of "Select Configuration" is at offset 7, the "C". 2048 is
  // 8 * 256, the "A" of "Drawing Area". A status of 0 means the first letter.
  return MakeMenus({
      {{"Configuration", 0},
       {"Select Configuration", 1792},
       {"-", 0},
       {"Paper Width", 0},
       {"Density", 0},
       {"Drawing Area", 2048},
       {"Unit of Measure", 0},
       {"-", 0},
       {"Save As User Configuration", 0}},
      {{"Files", 0}, {"Select Files", 1792}, {"Edit Selection", 0}},
      {{"Print", 0}, {"Batch Print Selected Files", 0}},
      {{"Quit", 0}, {"Don't Quit", 0}, {"Exit to Dos", 0}},
  });
}

// Box geometry of the main menus: item columns L..Q, item count N.
struct Geometry {
  int left;
  int right;
  int items;
};
// The left item column is one before the title, and the right one is left + longest item + 1.
// "Files" stands at 19 and "Edit Selection" has 14 letters, which gives 18 and 18 + 14 + 1 = 33.
// The frame lies one column outside on either side, and separators count as items.
const Geometry kMainBoxes[] = {{3, 30, 8}, {18, 33, 2}, {25, 52, 1}, {32, 44, 2}};

// Also cuts a text that is longer than the width.
std::string Pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

const std::string kEnter = "\r";
const std::string kEscape = "\x1B";

// Members carry the caller's side of the bar from step to step: PullDnMs gets menu, choice, key
// and action and changes them in place, so a test can read them after a step or alter them before
// the next.
class PullDnMsTest : public ::testing::Test {
 protected:
  PullDnMsTest() {
    int present = 0;
    InitMouse(present);
    // Every cell different, so a restore that is off by a cell shows.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const char c = static_cast<char>('!' + (row * 7 + column) % 90);
        PrintAt(std::string(1, c), row, column, (row * 11 + column * 3) % 255);
      }
    }
    // The bar remembers its menu and item between runs; start each test from
    // menu 0, item 1, closed.
    Use(MainMenus());
    menu = 0;
    choice = 1;
    Open();
    Close();
    // Cells are stored row by row, so row r, column c is at (r - 1) * 80 + c - 1. Row 8, column 5
    // is therefore 7 * 80 + 4.
    backdrop = WholeScreen();
  }

  // A test may end with its menu still open. The bar's state outlives the fixture, so it is closed
  // here, and closing it twice does no harm.
  void TearDown() override { Close(); }

  void Use(Tables t) { tables = std::move(t); }
  void Call(int& a) { PullDnMs(tables.texts, tables.status, menu, choice, key, a); }
  void Open() {
    action = kMenuOpen;
    Call(action);
  }
  void Step() { Call(action); }
  // Uses an action of its own, so the member keeps the value of the last step.
  // ActionFourOpensAgain depends on that.
  void Close() {
    int close = kMenuClose;
    Call(close);
  }
  // One key, taken by the next step.
  void Press(int code) {
    // The event is scripted before the step, because the step is what reads the console. A step
    // with no event scripted just returns after applying the caller's menu and choice.
    machine.console.After(10).KeyCode(code);
    Step();
  }
  void MouseAt(int row, int column, unsigned buttons) {
    machine.console.After(20).Mouse(row, column, buttons);
    Step();
  }

  HeadlessMachine machine;
  Tables tables;
  int menu = 0;
  int choice = 0;
  int action = 0;
  std::string key;
  std::vector<ScreenCell> backdrop;
};

// A zone is the title with one blank on either side, and the next title starts two columns after
// the end of the last. "Configuration" fills 4 to 16, so "Files" starts at 4 + 13 + 2 = 19 and its
// zone is 18 to 24.
TEST_F(PullDnMsTest, TitlesStandAtTheirColumnsWithTheCurrentZoneInWhiteOnBlack) {
  struct Case {
    int menu;
    int zoneStart;
    int zoneEnd;
  };
  for (const Case& c : {Case{0, 3, 17}, Case{1, 18, 24}, Case{2, 25, 31}, Case{3, 32, 37}}) {
    SCOPED_TRACE(c.menu);
    menu = c.menu;
    Open();
    EXPECT_EQ(ScreenLine(1), Pad("   Configuration  Files  Print  Quit", 80));
    for (int column = 1; column <= 80; ++column) {
      const bool inZone = column >= c.zoneStart && column <= c.zoneEnd;
      EXPECT_EQ(AttributeAt(1, column), inZone ? 7 : 112) << "column " << column;
    }
    Close();
  }
}

TEST_F(PullDnMsTest, ExtraBlanksOfATitleMoveItAndTheFollowingTitles) {
  Use(MakeMenus({{{"One", 9}, {"a", 0}}, {{"Two", 3}, {"b", 0}}, {{"Six", 0}, {"c", 0}}}));
  menu = 0;
  Open();
  // "One" at 4 (its own extra blanks count for nothing), "Two" at 4 + 3 + 2 + 3.
  EXPECT_EQ(ScreenLine(1, 1, 24), "   One     Two  Six     ");
}

TEST_F(PullDnMsTest, TheBoxShowsFrameItemsSeparatorsHotLettersShadowAndHighlight) {
  // Made visible first, so that the hidden cursor found below must be the work of the bar.
  SetCursorVisible(true);
  Open();
  // 28 is the number of item columns, 3 to 30: the longest item has 26 letters, with a blank on
  // either side.
  const std::string rule(28, '\xC4');
  auto item = [](const std::string& text) { return "\xB3" + Pad(" " + text, 28) + "\xB3"; };
  const std::vector<std::string> expected = {
      "\xDA" + rule + "\xBF",          item("Select Configuration"), "\xC3" + rule + "\xB4",
      item("Paper Width"),             item("Density"),              item("Drawing Area"),
      item("Unit of Measure"),         "\xC3" + rule + "\xB4",       item("Save As User Configuration"),
      "\xC0" + rule + "\xD9",
  };
  EXPECT_EQ(ScreenText(2, 2, 11, 31), expected);

  // Highlight on item 1 with its hot letter "C" (position 7) in bright white.
  for (int column = 3; column <= 30; ++column) EXPECT_EQ(AttributeAt(3, column), column == 11 ? 15 : 7);
  // Other items black on white with the hot letter bright white on white.
  struct Hot {
    int row;
    int column;
  };
  // Item i stands on row i + 2 and its text starts at column 4, so the hot letter is at 4 +
  // offset. "Drawing Area" is item 5 with offset 8: row 7, column 12.
  for (const Hot& h : {Hot{5, 4}, Hot{6, 4}, Hot{7, 12}, Hot{8, 4}, Hot{10, 4}}) {
    for (int column = 3; column <= 30; ++column) {
      EXPECT_EQ(AttributeAt(h.row, column), column == h.column ? 127 : 112) << h.row << "," << column;
    }
  }
  for (int row = 2; row <= 11; ++row) {
    EXPECT_EQ(AttributeAt(row, 2), 112);
    EXPECT_EQ(AttributeAt(row, 31), 112);
  }
  // Shadow: attributes only, right of the box and under it.
  const auto before = [&](int row, int column) { return backdrop[(row - 1) * 80 + column - 1]; };
  // The shadow is moved one row down and two columns right of the box. It recolours the cells but
  // keeps their characters, so the low byte of each cell, the character, must still match the
  // backdrop.
  for (int row = 3; row <= 12; ++row) {
    for (int column : {32, 33}) {
      EXPECT_EQ(AttributeAt(row, column), 8);
      EXPECT_EQ(ReadScreenCell(row, column) & 0xFF, before(row, column) & 0xFF);
    }
  }
  for (int column = 4; column <= 31; ++column) {
    EXPECT_EQ(AttributeAt(12, column), 8);
    EXPECT_EQ(ReadScreenCell(12, column) & 0xFF, before(12, column) & 0xFF);
  }
  // Three cells just outside the shadow: left of its lower part, above its right part and below
  // it.
  EXPECT_EQ(ReadScreenCell(12, 3), before(12, 3));
  EXPECT_EQ(ReadScreenCell(2, 32), before(2, 32));
  EXPECT_EQ(ReadScreenCell(13, 10), before(13, 10));
  // The cursor waits hidden at the start of the highlighted text.
  EXPECT_FALSE(CursorVisible());
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(CursorColumn(), 4);
  // Opening turns the action into kMenuStep, so the caller can pass the same variable again to go
  // on.
  EXPECT_EQ(action, kMenuStep);
  EXPECT_EQ(key, "");
}

TEST_F(PullDnMsTest, ABoxThatWouldPassColumn80MovesLeftAndLosesItsRightShadow) {
  const std::string longest = "abcdefghijklmnopqrstuvwxyz";
  // The 41 extra blanks put "Drawings" at 4 + 13 + 2 + 41 = 60. Its box would have items from 59
  // to 59 + 26 + 1 = 86 and a frame line on 87, so it moves 7 columns left, to 52 and 79.
  Use(MakeMenus({{{"Configuration", 0}, {"x", 0}}, {{"Drawings", 41}, {longest, 0}, {"Short", 0}}}));
  menu = 1;
  Open();
  EXPECT_EQ(ScreenLine(1, 60, 67), "Drawings");
  for (int column = 59; column <= 68; ++column) EXPECT_EQ(AttributeAt(1, column), 7);
  // L = 52, Q = 79: the right frame line on column 80.
  EXPECT_EQ(ScreenLine(2, 51, 80), "\xDA" + std::string(28, '\xC4') + "\xBF");
  EXPECT_EQ(ScreenLine(3, 51, 80), "\xB3 " + longest + " \xB3");
  EXPECT_EQ(ScreenLine(4, 51, 80), "\xB3 " + Pad("Short", 27) + "\xB3");
  EXPECT_EQ(ScreenLine(5, 51, 80), "\xC0" + std::string(28, '\xC4') + "\xD9");
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(AttributeAt(row, 80), 112);
  for (int column = 53; column <= 80; ++column) EXPECT_EQ(AttributeAt(6, column), 8);
  EXPECT_EQ(ReadScreenCell(6, 52), backdrop[5 * 80 + 51]);
  EXPECT_EQ(ReadScreenCell(3, 50), backdrop[2 * 80 + 49]);
  EXPECT_EQ(CursorColumn(), 53);
}

// Moving to another menu has to put back what the last box covered before the next box saves its
// own part of the screen. The walk across the menus would leave pieces behind if that order were
// broken.
TEST_F(PullDnMsTest, CloseLeavesRowOneAndEverythingUnderTheBoxAsBefore) {
  struct Case {
    const char* name;
    int menu;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"configuration", 0, {}},
      {"files", 1, {kKeyDown}},
      {"print", 2, {}},
      {"quit", 3, {kKeyUp}},
      {"walked across every menu", 0, {kKeyRight, kKeyRight, kKeyDown, kKeyRight, kKeyRight, kKeyLeft, kKeyEnd}},
      {"chosen then closed", 0, {'d'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu = c.menu;
    Open();
    for (int k : c.keys) Press(k);
    // Makes sure something was drawn, since otherwise the comparison after the close would prove
    // nothing.
    EXPECT_NE(WholeScreen(), backdrop);
    Close();
    EXPECT_EQ(WholeScreen(), backdrop);
  }
}

struct KeyCase {
  const char* name;
  int menu;
  int choice;
  std::vector<int> keys;
  int menuAfter;
  int choiceAfter;
  std::string keyAfter;
  int actionAfter;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PullDnMsKeyTest : public PullDnMsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PullDnMsKeyTest, KeysMoveChooseAndCancel) {
  const KeyCase& c = GetParam();
  menu = c.menu;
  Open();
  // Set after Open, because opening a menu other than the last one resets the choice to 1. The
  // step in the first Press moves to this choice and then applies the key to it.
  choice = c.choice;
  for (int k : c.keys) Press(k);
  EXPECT_EQ(menu, c.menuAfter);
  EXPECT_EQ(choice, c.choiceAfter);
  EXPECT_EQ(key, c.keyAfter);
  EXPECT_EQ(action, c.actionAfter);
  // The highlight and the cursor follow the choice.
  const Geometry g = kMainBoxes[menu];
  EXPECT_EQ(AttributeAt(choice + 2, g.left), 7);
  EXPECT_EQ(AttributeAt(choice + 2, g.right), 7);
  for (int item = 1; item <= g.items; ++item) {
    if (item == choice) continue;
    EXPECT_NE(AttributeAt(item + 2, g.left), 7) << "item " << item;
  }
  EXPECT_EQ(CursorRow(), choice + 2);
  EXPECT_EQ(CursorColumn(), g.left + 1);
}

// Keys such as the arrows come as two bytes, the first of them zero. The length must be given, or
// the string would end at that zero and be empty.
const std::string kDownKey("\0P", 2);
INSTANTIATE_TEST_SUITE_P(
    Keys, PullDnMsKeyTest,
    ::testing::Values(
        KeyCase{"down skips a separator", 0, 1, {kKeyDown}, 0, 3, kDownKey, kMenuStep},
        KeyCase{"down above the second separator", 0, 6, {kKeyDown}, 0, 8, kDownKey, kMenuStep},
        KeyCase{"down from the last wraps", 0, 8, {kKeyDown}, 0, 1, kDownKey, kMenuStep},
        KeyCase{"up from the first wraps", 0, 1, {kKeyUp}, 0, 8, std::string("\0H", 2), kMenuStep},
        KeyCase{"up over a separator", 0, 3, {kKeyUp}, 0, 1, std::string("\0H", 2), kMenuStep},
        KeyCase{"home", 0, 6, {kKeyHome}, 0, 1, std::string("\0G", 2), kMenuStep},
        KeyCase{"end", 0, 1, {kKeyEnd}, 0, 8, std::string("\0O", 2), kMenuStep},
        KeyCase{"right from the last menu", 3, 2, {kKeyRight}, 0, 1, std::string("\0M", 2), kMenuStep},
        KeyCase{"left from menu 0", 0, 5, {kKeyLeft}, 3, 1, std::string("\0K", 2), kMenuStep},
        KeyCase{"right starts the next menu at item 1", 0, 5, {kKeyRight}, 1, 1, std::string("\0M", 2),
                kMenuStep},
        KeyCase{"hot letter", 0, 1, {'p'}, 0, 3, kEnter, kMenuDone},
        KeyCase{"hot letter in upper case", 0, 1, {'D'}, 0, 4, kEnter, kMenuDone},
        KeyCase{"hot letter inside the text", 0, 1, {'a'}, 0, 5, kEnter, kMenuDone},
        KeyCase{"first letter that is not the hot letter", 0, 3, {'s'}, 0, 8, kEnter, kMenuDone},
        KeyCase{"hot letter before the choice", 0, 8, {'c'}, 0, 1, kEnter, kMenuDone},
        KeyCase{"hot letter of another menu", 3, 1, {'e'}, 3, 2, kEnter, kMenuDone},
        KeyCase{"minus is no hot letter", 0, 3, {'-'}, 0, 3, "-", kMenuStep},
        KeyCase{"letter of no item", 0, 4, {'z'}, 0, 4, "z", kMenuStep},
        KeyCase{"enter", 0, 4, {kKeyEnter}, 0, 4, kEnter, kMenuDone},
        KeyCase{"escape", 1, 2, {kKeyDown, kKeyEscape}, 1, 1, kEscape, kMenuDone},
        KeyCase{"other keys come back", 2, 1, {kKeyF1}, 2, 1, std::string("\0;", 2), kMenuStep}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ from each other. The cast is needed because isalnum is undefined for negative
        // char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A menu with an inactive item "Copy" (hot letter "o").
Tables EditMenus() {
  // 0x0101 is offset 1, the "o", with the low byte 1 that makes the item inactive. "Clear" is
  // marked the same way, with offset 2, the "e".
  return MakeMenus({{{"Edit", 0}, {"Cut", 0}, {"Copy", 0x0101}, {"Paste", 0}, {"Clear", 0x0201}}});
}

TEST_F(PullDnMsTest, InactiveItemsAreDimmedAndCannotBeChosen) {
  Use(EditMenus());
  Open();
  // Box: L = 3, Q = 9.
  for (int column = 3; column <= 9; ++column) EXPECT_EQ(AttributeAt(4, column), 120);
  EXPECT_EQ(AttributeAt(3, 4), 15);   // the hot letter of the highlighted item
  EXPECT_EQ(AttributeAt(5, 4), 127);  // of an active one

  struct Case {
    const char* name;
    int choice;
    int code;
    int choiceAfter;
    std::string keyAfter;
    int actionAfter;
  };
  // An Enter on an inactive item is swallowed and the key comes back empty, while a letter that
  // finds nothing is handed back. The 'c' pressed on "Cut" goes round the whole menu and ends at
  // "Cut" itself.
  const Case cases[] = {
      {"enter does nothing", 2, kKeyEnter, 2, "", kMenuStep},
      {"escape still cancels", 2, kKeyEscape, 2, kEscape, kMenuDone},
      {"its hot letter finds nothing", 1, 'o', 1, "o", kMenuStep},
      {"a letter shared with an inactive item", 1, 'c', 1, kEnter, kMenuDone},
      {"arrows still reach it", 1, kKeyDown, 2, kDownKey, kMenuStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    choice = c.choice;
    Press(c.code);
    EXPECT_EQ(choice, c.choiceAfter);
    EXPECT_EQ(key, c.keyAfter);
    EXPECT_EQ(action, c.actionAfter);
    Close();
  }
  // Highlighted, an inactive item shows no bright hot letter; left again, it is dim.
  Open();
  // No key or mouse event is needed here: the step sees that the caller changed the choice and
  // moves the highlight.
  choice = 2;
  Step();
  for (int column = 3; column <= 9; ++column) EXPECT_EQ(AttributeAt(4, column), 7);
  choice = 3;
  Step();
  for (int column = 3; column <= 9; ++column) EXPECT_EQ(AttributeAt(4, column), 120);
}

TEST_F(PullDnMsTest, HotLetterSearchStartsAfterTheChoiceAndWraps) {
  Use(MakeMenus({{{"Fruit", 0}, {"Alpha", 0}, {"Beta", 0}, {"Apple", 0}}}));
  struct Case {
    int choice;
    int choiceAfter;
  };
  // From item 1 the search passes over "Alpha" itself and finds "Apple", item 3. From item 3 it
  // wraps round to item 1.
  for (const Case& c : {Case{1, 3}, Case{2, 3}, Case{3, 1}}) {
    Open();
    choice = c.choice;
    Press('a');
    EXPECT_EQ(choice, c.choiceAfter) << "from " << c.choice;
    EXPECT_EQ(action, kMenuDone);
    Close();
  }
}

TEST_F(PullDnMsTest, ReopeningShowsTheMenuAndItemOfTheClose) {
  Open();
  Press(kKeyDown);
  Press(kKeyDown);
  // The first Down goes from 1 to 3 over the separator at 2, the second to 4, which stands on row
  // 6.
  ASSERT_EQ(choice, 4);
  Close();
  Open();
  EXPECT_EQ(choice, 4);
  EXPECT_EQ(AttributeAt(6, 3), 7);
  EXPECT_EQ(AttributeAt(3, 3), 112);
  EXPECT_EQ(CursorRow(), 6);
  Close();
  // Another menu than the last one starts at item 1.
  menu = 3;
  choice = 2;
  Open();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(AttributeAt(3, 32), 7);
}

TEST_F(PullDnMsTest, ActionFourOpensAgain) {
  Open();
  Press('u');
  ASSERT_EQ(action, kMenuDone);
  Close();
  // A step with kMenuDone on a closed bar acts as an open and returns with kMenuStep, on the item
  // last chosen: 'u' is "Unit of Measure", item 6, on row 8.
  Step();  // action is still 4
  EXPECT_EQ(action, kMenuStep);
  EXPECT_EQ(choice, 6);
  EXPECT_EQ(AttributeAt(8, 3), 7);
  EXPECT_EQ(ScreenLine(1, 4, 16), "Configuration");
}

TEST_F(PullDnMsTest, TheCallerMayChangeTheChoiceOrTheMenuBetweenSteps) {
  Open();
  choice = 5;
  Step();
  EXPECT_EQ(AttributeAt(7, 3), 7);
  EXPECT_EQ(AttributeAt(3, 3), 112);
  EXPECT_EQ(CursorRow(), 7);
  menu = 1;
  // This 2 is dropped: a change of menu starts at item 1 whatever choice comes with it.
  choice = 2;
  Step();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(ScreenLine(3, 17, 34), "\xB3 Select Files   \xB3");
  EXPECT_EQ(AttributeAt(3, 18), 7);
  // Menu 0's box is gone: its old place shows the backdrop again.
  EXPECT_EQ(ReadScreenCell(8, 5), backdrop[7 * 80 + 4]);
  Close();
  EXPECT_EQ(WholeScreen(), backdrop);
}

TEST_F(PullDnMsTest, DraggingFromATitleIntoTheBoxAndReleasingChooses) {
  Open();
  MouseAt(1, 20, 1);  // on "Files"
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(ScreenLine(4, 17, 34), "\xB3 Edit Selection \xB3");
  EXPECT_EQ(ReadScreenCell(8, 5), backdrop[7 * 80 + 4]);
  EXPECT_EQ(action, kMenuStep);
  // With the button held, the highlight follows the mouse. Only the release chooses, and it
  // reports the same key as Enter.
  MouseAt(4, 22, 1);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(AttributeAt(4, 18), 7);
  EXPECT_EQ(AttributeAt(3, 18), 112);
  MouseAt(4, 22, 0);
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(key, kEnter);
  EXPECT_EQ(action, kMenuDone);
}

TEST_F(PullDnMsTest, MouseReleases) {
  struct Event {
    int row;
    int column;
    unsigned buttons;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    int choiceAfter;
    std::string keyAfter;
    int actionAfter;
    bool oneStep = false;  // all events arrive before the bar looks
  };
  // Where the button goes up decides: on an active item it chooses, on a separator or the bar it
  // leaves the menu open, and elsewhere, the frame included, it cancels. The choice stays at the
  // last item passed over, so the drag from row 5 to the frame ends with 3.
  const Case cases[] = {
      {"on an item", {{5, 10, 1}, {5, 10, 0}}, 3, kEnter, kMenuDone},
      {"dragged down the box", {{3, 10, 1}, {5, 10, 1}, {6, 12, 1}, {6, 12, 0}}, 4, kEnter, kMenuDone},
      {"on a separator", {{3, 10, 1}, {4, 10, 1}, {4, 10, 0}}, 1, "", kMenuStep},
      {"pressed on a separator", {{9, 10, 1}, {9, 10, 0}}, 1, "", kMenuStep},
      {"outside the bar and the box", {{3, 10, 1}, {20, 60, 1}, {20, 60, 0}}, 1, kEscape, kMenuDone},
      {"on the frame", {{5, 10, 1}, {5, 2, 1}, {5, 2, 0}}, 3, kEscape, kMenuDone},
      {"back on the bar", {{5, 10, 1}, {1, 8, 1}, {1, 8, 0}}, 3, "", kMenuStep},
      {"a click quicker than a step", {{6, 10, 1}, {6, 10, 0}}, 4, kEnter, kMenuDone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu = 0;
    choice = 1;
    Open();
    if (c.oneStep) {
      // One delay for the whole list makes press and release due together, so the step must notice
      // a click although the button is already up again.
      machine.console.After(20);
      for (const Event& e : c.events) machine.console.Mouse(e.row, e.column, e.buttons);
      Step();
    } else {
      for (const Event& e : c.events) MouseAt(e.row, e.column, e.buttons);
    }
    EXPECT_EQ(menu, 0);
    EXPECT_EQ(choice, c.choiceAfter);
    EXPECT_EQ(key, c.keyAfter);
    EXPECT_EQ(action, c.actionAfter);
    EXPECT_EQ(AttributeAt(c.choiceAfter + 2, 3), 7);
    Close();
    EXPECT_EQ(WholeScreen(), backdrop);
  }
}

TEST_F(PullDnMsTest, AMoveOntoASeparatorAndAReleaseInOneStepChooseNothing) {
  Open();
  MouseAt(3, 10, 1);
  // Item 1 is still highlighted when the release is seen. The step has to judge it by the place of
  // the release, the separator on row 4, and not by the highlight.
  machine.console.After(20).Mouse(4, 10, 1).Mouse(4, 10, 0);
  Step();
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(key, "");
  EXPECT_EQ(action, kMenuStep);
}

TEST_F(PullDnMsTest, ARightShadowThatWouldPassColumn80IsLeftOut) {
  // L = 3 and W = 74 put the right frame line on column 79 without a move.
  Use(MakeMenus({{{"Configuration", 0}, {std::string(74, 'v'), 0}, {"w", 0}}}));
  Open();
  EXPECT_EQ(ScreenLine(3, 79, 79), "\xB3");
  // The shadow would need columns 80 and 81. As 81 does not exist it is dropped as a whole, and
  // column 80 keeps its backdrop.
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(ReadScreenCell(row, 80), backdrop[(row - 1) * 80 + 79]) << row;
  for (int column = 4; column <= 79; ++column) EXPECT_EQ(AttributeAt(6, column), 8);
}

TEST_F(PullDnMsTest, InactiveItemUnderAReleaseIsNotChosen) {
  Use(EditMenus());
  Open();
  MouseAt(4, 5, 1);
  // The mouse can highlight an inactive item just as the arrows can. The release on it neither
  // chooses nor cancels, so the menu stays open.
  EXPECT_EQ(choice, 2);
  MouseAt(4, 5, 0);
  EXPECT_EQ(key, "");
  EXPECT_EQ(action, kMenuStep);
}

TEST_F(PullDnMsTest, ColumnsBetweenTitleZonesSelectNothing) {
  Use(MakeMenus({{{"One", 0}, {"a", 0}}, {{"Two", 4}, {"b", 0}}}));
  // "One" at 4 (zone 3..7), "Two" at 13 (zone 12..16).
  Open();
  // 8 and 11 are the edges of the gap between the zones 3 to 7 and 12 to 16, and 17 is the first
  // column after the last zone.
  for (int column : {8, 11, 17, 40}) {
    MouseAt(1, column, 1);
    EXPECT_EQ(menu, 0) << column;
    MouseAt(1, column, 0);
    EXPECT_EQ(action, kMenuStep);
  }
  MouseAt(1, 12, 1);
  EXPECT_EQ(menu, 1);
}

TEST_F(PullDnMsTest, RightButtonCancelsAfterItIsReleased) {
  Open();
  Press(kKeyDown);
  // The press comes after 20 ms and the release 300 ms later, so a step that waits for the release
  // takes at least 320 ms on the fake clock. Row 10 holds item 8, but the right button leaves the
  // choice at 3.
  machine.console.After(20).Mouse(10, 10, 2).After(300).Mouse(10, 10, 0);
  const auto start = machine.clock.MonotonicMs();
  Step();
  EXPECT_EQ(key, kEscape);
  EXPECT_EQ(action, kMenuDone);
  EXPECT_EQ(choice, 3);
  // The step returned only once the button was up.
  EXPECT_TRUE(machine.console.ScriptDone());
  EXPECT_GE(machine.clock.MonotonicMs() - start, 320);
  int buttons, presses, x, y;
  MouseButtonPresses(2, buttons, presses, x, y);
  EXPECT_EQ(buttons, 0);
}

TEST_F(PullDnMsTest, WithoutAMouseOnlyTheKeyboardActs) {
  HeadlessMachine none;
  // Must be set before InitMouse, which looks for the mouse.
  none.console.SetMousePresent(false);
  AttachPlatform(none.host);
  int present = 1;
  InitMouse(present);
  menu = 0;
  action = kMenuOpen;
  PullDnMs(tables.texts, tables.status, menu, choice, key, action);
  none.console.After(10).Mouse(5, 10, 1).After(10).Mouse(5, 10, 0).After(10).KeyCode(kKeyEnd);
  for (int k = 0; k < 3; ++k) Step();
  EXPECT_EQ(choice, 8);
  EXPECT_EQ(action, kMenuStep);
  // Closed while the second machine is still attached, because the box was drawn on that screen.
  Close();
  // The second machine ends with this test, before TearDown calls the bar again, so the fixture's
  // machine has to be attached by then.
  AttachPlatform(machine.host);
}

TEST_F(PullDnMsTest, AMenuWithoutItemsShowsOnlyItsTitle) {
  Use(MakeMenus({{{"Configuration", 0}, {"x", 0}}, {{"Empty", 0}}}));
  menu = 1;
  Open();
  EXPECT_EQ(ScreenLine(1, 19, 23), "Empty");
  for (int row = 2; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(ReadScreenCell(row, column), backdrop[(row - 1) * 80 + column - 1]) << row << "," << column;
    }
  }
  for (int code : {kKeyDown, kKeyEnd, static_cast<int>('e')}) {
    Press(code);
    EXPECT_EQ(action, kMenuStep);
  }
  // With no item to choose, Enter is swallowed as it is on an inactive item, and the bar stays
  // open. Left, Right and Escape work as usual.
  Press(kKeyEnter);
  EXPECT_EQ(key, "");
  EXPECT_EQ(action, kMenuStep);
  Press(kKeyRight);
  EXPECT_EQ(menu, 0);
  EXPECT_EQ(AttributeAt(3, 3), 7);
  Press(kKeyLeft);
  EXPECT_EQ(menu, 1);
  Press(kKeyEscape);
  EXPECT_EQ(action, kMenuDone);
  Close();
  EXPECT_EQ(WholeScreen(), backdrop);
}

TEST_F(PullDnMsTest, AMenuLongerThanTheScreenShowsTheItemsThatFit) {
  Column column = {{"Long", 0}};
  for (int i = 1; i <= 30; ++i) column.push_back({"Item " + std::to_string(i), 0});
  Use(MakeMenus({column}));
  Open();
  // 21 items: the frame ends on row 24, the shadow on row 25.
  EXPECT_EQ(ScreenLine(23, 3, 10), " Item 21");
  EXPECT_EQ(ScreenLine(24, 2, 2), "\xC0");
  EXPECT_EQ(AttributeAt(25, 5), 8);
  // The keys treat item 21, on row 23, as the last: Up from item 1 goes there, not to item 30, and
  // Down from it wraps to 1.
  Press(kKeyUp);
  EXPECT_EQ(choice, 21);
  Press(kKeyDown);
  EXPECT_EQ(choice, 1);
  Close();
  EXPECT_EQ(WholeScreen(), backdrop);
}

TEST_F(PullDnMsTest, AnItemWiderThanTheScreenIsCutToTheBox) {
  Use(MakeMenus({{{"Wide", 0}, {std::string(90, 'w'), 0}, {"Narrow", 0}}}));
  Open();
  EXPECT_EQ(ScreenLine(2, 1, 1), "\xDA");
  EXPECT_EQ(ScreenLine(2, 80, 80), "\xBF");
  // The frame takes columns 1 and 80 and a blank stands inside either line, which leaves 76 of the
  // 90 letters.
  EXPECT_EQ(ScreenLine(3), "\xB3 " + std::string(76, 'w') + " \xB3");
  EXPECT_EQ(ReadScreenCell(4, 1) & 0xFF, 0xB3);
  Close();
  EXPECT_EQ(WholeScreen(), backdrop);
}

TEST_F(PullDnMsTest, ArrowsNeverRestOnSeparatorsAtTheEnds) {
  Use(MakeMenus({{{"Odd", 0}, {"-", 0}, {"One", 0}, {"Two", 0}, {"-", 0}}}));
  Open();
  struct Case {
    int choice;
    int code;
    int choiceAfter;
  };
  // Items 1 and 4 are separators, so Home and End must stop at 2 and 3, and the arrows wrap
  // between these two.
  for (const Case& c : {Case{3, kKeyHome, 2}, Case{2, kKeyEnd, 3}, Case{2, kKeyUp, 3}, Case{3, kKeyDown, 2}}) {
    choice = c.choice;
    Press(c.code);
    EXPECT_EQ(choice, c.choiceAfter) << c.choice << " " << c.code;
  }
}

TEST_F(PullDnMsTest, OpeningTwiceThenClosingStillRestoresTheScreen) {
  Open();
  Press(kKeyRight);
  // Opening an open bar must not save the box on the screen as if it were the background, or the
  // close would bring the box back.
  Open();
  Close();
  EXPECT_EQ(WholeScreen(), backdrop);
  Close();  // a close on a closed bar changes nothing
  EXPECT_EQ(WholeScreen(), backdrop);
}

}  // namespace
