/*
 * Runs the pick list on a headless machine with scripted keys, mouse events and clock time, then
 * checks what it hands back. A test fills items and picked, queues its script on the console and
 * then calls Run, because the list reads that script until an ending key comes. The list changes
 * the fixture's items, picked, count and key in place, so tests that loop over cases set items and
 * picked afresh before another run. Items and picks are numbered from 1, and slot 0 of both
 * vectors is a filler.
 */
#include "ui/piclisx.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/mouse.h"
#include "tests/headless.h"
#include "ui/helpline.h"

namespace {

const std::string kEscape = "\x1B";
constexpr char kMark = '\xFB';

class PickListTest : public ::testing::Test {
 protected:
  PickListTest() {
    int present = 0;
    // The members are built before this body runs, so the headless machine is already in place
    // when the mouse starts.
    InitMouse(present);
  }

  // Runs the list at (5, 10) on what the script holds.
  void Run() { PickList(5, 10, key, items, picked, count, colours); }

  HeadlessMachine machine;
  ColourSet colours = ColourColours(7);
  std::vector<std::string> items = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
  std::vector<int> picked = std::vector<int>(11, 0);
  // No list can have -1 marks, so a run that leaves count unset fails the checks on it.
  int count = -1;
  std::string key;
};

// Row of item i on the screen, and the column of its mark, for a list at (5, 10).
int ItemRow(int i) { return 5 + i; }
// The text starts at column 12 and the mark takes the last column of the prepared width: AAA with
// its two added blanks is 5 wide, which gives column 16.
int MarkColumn(int width) { return 12 + width - 1; }

// Keys as the user types them, 5 ms apart (the type-ahead holds only 15):
// v ^ > < for the arrows, # Enter, ! Escape.
void Script(platform::HeadlessConsole& console, const std::string& keys) {
  for (char c : keys) {
    console.After(5);
    switch (c) {
      case 'v':
        console.Scan(80);
        break;
      case '^':
        console.Scan(72);
        break;
      case '>':
        console.Scan(77);
        break;
      case '<':
        console.Scan(75);
        break;
      case '#':
        console.Key(13);
        break;
      case '!':
        console.Key(27);
        break;
      default:
        console.Key(static_cast<std::uint8_t>(c));
    }
  }
}

std::vector<int> Picks(const std::vector<int>& picked, int count) {
  // Skips the filler in slot 0, so {0, 2, 5, 9} with a count of 3 gives {2, 5, 9}. The count must
  // lie between 0 and one less than the number of slots.
  return std::vector<int>(picked.begin() + 1, picked.begin() + 1 + count);
}

TEST_F(PickListTest, ItemsArePreparedForTheirMark) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> prepared;
    int width;
  };
  // An item short of two trailing blanks is filled up to them: "AB " gains one, "CD  " none. One
  // that has three keeps its length and gets a bar in its last column but one.
  const Case cases[] = {
      {{"", "ABCDE", "VWXYZ"}, {"", "ABCDE  ", "VWXYZ  "}, 7},
      {{"", "AB   ", "CD"}, {"", "AB \xB3 ", "CD  "}, 5},
      {{"", "AB ", "CD  ", "LONGER"}, {"", "AB  ", "CD  ", "LONGER  "}, 8},
      {{"", " NAME.DWG    \xB3  "}, {"", " NAME.DWG    \xB3  "}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given[1]);
    // Wipes the menu of the case before, so the cells read below come from this run.
    ClearScreenArea(1, 1, 25, 80, 7);
    items = c.given;
    picked = std::vector<int>(3, 0);
    machine.console.After(10).Key(27);
    Run();
    EXPECT_EQ(items, c.prepared);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(key, kEscape);
    // The menu is as wide as the longest prepared item and stays on the screen.
    EXPECT_EQ(ReadScreenCell(5, 10 + c.width + 3) & 0xFF, 0xBB);
    EXPECT_EQ(ScreenLine(6, 12, 11 + static_cast<int>(c.prepared[1].size())), c.prepared[1]);
  }
}

TEST_F(PickListTest, IncomingPicksMustBeAscending) {
  struct Case {
    std::vector<int> given;
    std::vector<int> marked;
  };
  // The items are matched in ascending order against one waiting pick. In {0, 2, 1} item 2
  // matches, then the list waits for 1, which items 3 and 4 cannot meet, so that pick is lost.
  const Case cases[] = {
      {{0, 1, 3}, {1, 3}},
      {{0, 2, 1}, {2}},  // item 1 meets 2 first and does not match
      {{0, 4, 0}, {4}},
      {{0, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    items = {"", "AAA", "BBB", "CCC", "DDD"};
    picked = c.given;
    machine.console.After(10).Key(27);
    Run();
    EXPECT_EQ(Picks(picked, count), c.marked);
    // The places after the marked ones are cleared.
    for (std::size_t k = c.marked.size() + 1; k < picked.size(); ++k) EXPECT_EQ(picked[k], 0);
    // The screen still shows the marks; the items have lost them.
    for (int i = 1; i <= 4; ++i) {
      const bool marked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
      EXPECT_EQ(ReadScreenCell(ItemRow(i), MarkColumn(5)) & 0xFF, marked ? 0xFB : ' ') << i;
      EXPECT_EQ(items[i].back(), ' ');
    }
  }
}

TEST_F(PickListTest, CollectingBlanksTheLastTwoColumnsOfMarkedItems) {
  items = {"", "AB   ", "CD   "};
  picked = {0, 1, 0};
  machine.console.After(10).Key(27);
  Run();
  EXPECT_EQ(Picks(picked, count), (std::vector<int>{1}));
  // The first item lost its bar together with its mark; the unmarked second one keeps the bar it
  // was given in preparation.
  EXPECT_EQ(items, (std::vector<std::string>{"", "AB   ", "CD \xB3 "}));
}

TEST_F(PickListTest, EnterTogglesTheMarkUpToTheLimit) {
  struct Case {
    const char* name;
    std::string keys;
    std::size_t slots;  // the upper bound of picked + 1
    std::vector<int> result;
  };
  // With 4 slots the limit is three, as slot 0 holds no pick. In the fourth case 1, 2 and 3 are
  // marked and 4 is refused; two up unmarks 2, and two down then finds room for 4.
  const Case cases[] = {
      {"marking 5, 2 and 9 comes back ascending", "vvvv#^^^#vvvvvvv#!", 11, {2, 5, 9}},
      {"twice on one item unmarks it", "v##!", 11, {}},
      {"a fourth mark beyond a limit of three", "#v#v#v#!", 4, {1, 2, 3}},
      {"unmarking at the limit makes room", "#v#v#v#^^#vv#!", 4, {1, 3, 4}},
      {"no room at all", "#v#!", 1, {}},
      {"other keys leave the marks alone", "v#xq\x09^!", 11, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    items = {"", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
    picked = std::vector<int>(c.slots, 0);
    Script(machine.console, c.keys);
    Run();
    EXPECT_EQ(key, kEscape);
    EXPECT_EQ(count, static_cast<int>(c.result.size()));
    EXPECT_EQ(Picks(picked, count), c.result);
    for (int i = 1; i <= 10; ++i) EXPECT_NE(items[i].back(), kMark);
  }
}

TEST_F(PickListTest, EveryEndingReturnsTheMarksSoFar) {
  struct Case {
    std::string keys;
    std::string key;
  };
  // An arrow comes back as "0" and the character of its scan code: 77 is M and 75 is K.
  const Case cases[] = {{"#v#>", "0M"}, {"#v#<", "0K"}, {"#v#!", kEscape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    items = {"", "ONE", "TWO", "THREE"};
    picked = std::vector<int>(4, 0);
    Script(machine.console, c.keys);
    Run();
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(Picks(picked, count), (std::vector<int>{1, 2}));
  }
}

TEST_F(PickListTest, RightButtonEndsLikeEscape) {
  items = {"", "ONE", "TWO", "THREE"};
  picked = std::vector<int>(4, 0);
  // Row 20, column 70 lies outside the list, so the button ends it wherever the mouse is.
  machine.console.Scan(80).Key(13).After(30).Mouse(20, 70, 2);
  Run();
  EXPECT_EQ(key, kEscape);
  EXPECT_EQ(Picks(picked, count), (std::vector<int>{2}));
}

TEST_F(PickListTest, DoubleClickTogglesTheItemUnderTheMouse) {
  items = {"", "ONE", "TWO", "THREE"};
  picked = std::vector<int>(4, 0);
  auto& script = machine.console;
  // The second press comes 40 ms after the first, on the same cell. The keys never move the bar
  // here, so a pick of 3 must come from the mouse's row.
  script.After(10).Mouse(ItemRow(3), 13, 1).After(10).Mouse(ItemRow(3), 13, 0);
  script.After(30).Mouse(ItemRow(3), 13, 1).After(10).Mouse(ItemRow(3), 13, 0);
  script.After(30).Key(27);
  Run();
  EXPECT_EQ(Picks(picked, count), (std::vector<int>{3}));
}

TEST_F(PickListTest, EnterBlanksTheKeyLineAndTheClockRuns) {
  ShowKeyLine(KeyLine::Help);
  items = {"", "ONE", "TWO"};
  picked = std::vector<int>(3, 0);
  // The checks in the callback would be skipped silently if it never ran; this flag makes that a
  // failure.
  bool checked = false;
  // The first look finds nothing; the clock is written before each step.
  machine.console.After(2500).Then([&] {
    checked = true;
    EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
    EXPECT_EQ(ScreenLine(25, 70, 80), "09:00:02   ");
  });
  // Queued behind the callback, so the key line is still whole when that looks at it and blank
  // once Enter has come.
  machine.console.After(10).Key(13).After(10).Key(27);
  Run();
  EXPECT_TRUE(checked);
  EXPECT_EQ(ScreenLine(25, 1, 69), std::string(69, ' '));
  EXPECT_EQ(AttributeAt(25, 1), 116);
  EXPECT_EQ(ScreenLine(25, 70, 77), "09:00:02");
}

TEST_F(PickListTest, ItemsAfterAGapAreLeftAlone) {
  items = {"", "FIRST", "SECOND", "", "LOOSE"};
  picked = std::vector<int>(5, 0);
  // Marks item 2 and then item 1, which still come back ascending.
  Script(machine.console, "v#^#!");
  Run();
  // Only the two items before the gap are listed.
  EXPECT_EQ(ScreenLine(ItemRow(3), 10, 10), "\xC8");
  EXPECT_EQ(Picks(picked, count), (std::vector<int>{1, 2}));
  EXPECT_EQ(items, (std::vector<std::string>{"", "FIRST  ", "SECOND  ", "", "LOOSE"}));
}

TEST_F(PickListTest, AnEmptyListEndsWithoutMarks) {
  for (const auto& given : {std::vector<std::string>{}, std::vector<std::string>{""}, std::vector<std::string>{"", ""}}) {
    items = given;
    // The leftover 7s name no item, so a list that took them over would not end with a count of 0.
    picked = std::vector<int>(3, 7);
    Script(machine.console, "#v#>");
    Run();
    EXPECT_EQ(key, "0M");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(items, given);
  }
}

TEST_F(PickListTest, LongListScrollsToTheMarkedItems) {
  items = {""};
  for (int i = 1; i <= 40; ++i) items.push_back("F" + std::to_string(i));
  picked = std::vector<int>(41, 0);
  picked[1] = 30;
  // End, mark 40, PgUp, mark what is then under the bar.
  machine.console.Scan(79).Key(13).Scan(73).Key(13).Key(27);
  Run();
  EXPECT_EQ(Picks(picked, count), (std::vector<int>{26, 30, 40}));
}

}  // namespace
