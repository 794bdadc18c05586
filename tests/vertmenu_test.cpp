#include "ui/vertmenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "services/keyboard.h"
#include "services/mouse.h"
#include "services/timer.h"
#include "tests/headless.h"

namespace {

const std::string kEnter = "\r";
const std::string kEscape = "\x1B";
const std::string kUp("\0\x48", 2);
const std::string kDown("\0\x50", 2);
const std::string kPgUp("\0\x49", 2);
const std::string kPgDn("\0\x51", 2);
const std::string kHome("\0\x47", 2);
const std::string kEnd("\0\x4F", 2);

constexpr int kFrame = 49;
constexpr int kText = 48;
constexpr int kBar = 31;
constexpr int kReversedFrame = 19;

int ItemNumberAt(int row, int column);

struct Watch {
  int tick;
  int choice;
  int firstShown;
  bool operator==(const Watch&) const = default;
};

void PrintTo(const Watch& w, std::ostream* os) {
  *os << "{tick " << w.tick << ", choice " << w.choice << ", first " << w.firstShown << "}";
}

// Start of tick k counted from a tick boundary, in milliseconds (rounded down).
std::int64_t TickStart(int k) { return k * 1000LL * 65536 / 1193182; }

// Items "Item 01" ... with element 0 empty.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> items{""};
  for (int i = 1; i <= n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "Item %02d", i);
    items.push_back(text);
  }
  return items;
}

// Something to draw over, so that restoring is checked cell by cell.
void FillBackground() {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line;
    for (int column = 1; column <= kScreenColumns; ++column) line += static_cast<char>('!' + (row * 7 + column) % 90);
    PrintAt(line, row, 1, (row * 3) % 128);
  }
}

class VertMenuTest : public ::testing::Test {
 protected:
  VertMenuTest() {
    int present = 0;
    InitMouse(present);
  }

  // A polling menu opened at (row, column).
  void Open(int row, int column) {
    SetCursorPosition(row, column);
    action = 1;
    VertMenu(items, choice, width, bottom, key, action, colours);
  }
  std::string Poll() {
    VertMenu(items, choice, width, bottom, key, action, colours);
    return key;
  }
  // One polling step that sees this key.
  std::string Press(const std::string& k) {
    if (k.size() == 2 && k[0] == '\0') {
      machine.console.After(10).Scan(static_cast<std::uint8_t>(k[1]));
    } else {
      machine.console.After(10).Type(k);
    }
    return Poll();
  }
  // One polling step after a mouse report.
  std::string Mouse(int row, int column, unsigned buttons) {
    machine.console.After(10).Mouse(row, column, buttons);
    return Poll();
  }
  std::string Modal(int row, int column) {
    SetCursorPosition(row, column);
    action = 0;
    VertMenu(items, choice, width, bottom, key, action, colours);
    return key;
  }
  // Modal menu of the thirty items at (3, 10), the left button pressed at
  // (pressRow, pressColumn) on a tick boundary and then reported at (row,
  // column) every 10 ms for holdMs; records the choice and the first shown item
  // 30 ms into each tick of watch.
  std::vector<Watch> HoldAndWatch(int pressRow, int pressColumn, int row, int column, std::int64_t holdMs,
                                  const std::vector<Watch>& watch) {
    AlignToTick();
    std::vector<Watch> seen;
    auto& script = machine.console;
    std::int64_t at = 0;
    auto advanceTo = [&](std::int64_t ms) {
      script.After(ms - at);
      at = ms;
    };
    script.Mouse(pressRow, pressColumn, 1);
    std::size_t next = 0;
    for (std::int64_t ms = 10; ms <= holdMs; ms += 10) {
      while (next < watch.size() && TickStart(watch[next].tick) + 30 < ms) {
        advanceTo(TickStart(watch[next].tick) + 30);
        const int tick = watch[next].tick;
        script.Then([&, tick] { seen.push_back({tick, choice, ItemNumberAt(4, 12)}); });
        ++next;
      }
      advanceTo(ms);
      script.Mouse(row, column, 1);  // still held: the terminal reports the pointer again
    }
    script.After(10).Mouse(row, column, 0).After(10).Key(27);
    EXPECT_EQ(Modal(3, 10), kEscape);
    return seen;
  }

  // Starts the clock on a tick boundary, so tick counts in a test are exact.
  void AlignToTick() {
    const std::int32_t tick = TickCount();
    while (TickCount() == tick) machine.clock.Advance(1);
  }

  HeadlessMachine machine;
  ColourSet colours = ColourColours(7);
  std::vector<std::string> items = Numbered(30);
  int choice = 1;
  int width = 7;
  int bottom = 20;
  int action = 1;
  std::string key;
};

// The row of the bar between first and last, 0 when none is painted.
int BarRow(int first, int last, int column) {
  int found = 0;
  for (int row = first; row <= last; ++row) {
    if (AttributeAt(row, column) == kBar) {
      if (found != 0) return -1;
      found = row;
    }
  }
  return found;
}

int ItemNumberAt(int row, int column) { return std::stoi(ScreenLine(row, column + 5, column + 6)); }

TEST_F(VertMenuTest, ShortListDrawsAFrameWithShadowAndBar) {
  FillBackground();
  const auto before = WholeScreen();
  items = Numbered(9);
  bottom = 20;
  Open(5, 10);
  EXPECT_EQ(action, 3);
  EXPECT_EQ(key, "");
  EXPECT_EQ(bottom, 20);
  // Frame rows 5 to 15, right frame column 10 + 7 + 3.
  EXPECT_EQ(ScreenLine(5, 10, 20), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(ScreenLine(6, 10, 20), "\xBA Item 01 \xBA");
  EXPECT_EQ(ScreenLine(14, 10, 20), "\xBA Item 09 \xBA");
  EXPECT_EQ(ScreenLine(15, 10, 20), "\xC8" + std::string(9, '\xCD') + "\xBC");
  EXPECT_EQ(AttributeAt(5, 10), kFrame);
  EXPECT_EQ(AttributeAt(7, 10), kFrame);
  EXPECT_EQ(AttributeAt(7, 11), kFrame);
  EXPECT_EQ(AttributeAt(7, 12), kText);
  EXPECT_EQ(AttributeAt(7, 20), kFrame);
  // The bar covers the blank after the left frame up to the one before the right.
  for (int column = 11; column <= 19; ++column) EXPECT_EQ(AttributeAt(6, column), kBar) << column;
  EXPECT_EQ(AttributeAt(6, 10), kFrame);
  EXPECT_EQ(BarRow(6, 14, 15), 6);
  // Shadow: two columns right of the frame from the first item row, and the row
  // below the frame from the third column; characters stay.
  for (int row = 6; row <= 16; ++row) {
    for (int column : {21, 22}) {
      EXPECT_EQ(AttributeAt(row, column), 8);
      EXPECT_EQ(ReadScreenCell(row, column) & 0xFF, before[(row - 1) * 80 + column - 1] & 0xFF);
    }
  }
  for (int column = 12; column <= 22; ++column) EXPECT_EQ(AttributeAt(16, column), 8);
  EXPECT_EQ(ReadScreenCell(5, 21), before[4 * 80 + 20]);
  EXPECT_EQ(ReadScreenCell(16, 11), before[15 * 80 + 10]);
  EXPECT_EQ(ReadScreenCell(17, 15), before[16 * 80 + 14]);
}

TEST_F(VertMenuTest, LongListScrollsBehindAScrollBar) {
  Open(3, 10);
  // Items on rows 4 to 19, frame rows 3 and 20; the bar column is 20.
  EXPECT_EQ(ScreenLine(3, 10, 20), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(ItemNumberAt(4, 12), 1);
  EXPECT_EQ(ItemNumberAt(19, 12), 16);
  EXPECT_EQ(ScreenLine(20, 10, 20), "\xC8" + std::string(9, '\xCD') + "\xBC");
  EXPECT_EQ(ReadScreenCell(4, 20) & 0xFF, 24);
  EXPECT_EQ(ReadScreenCell(19, 20) & 0xFF, 25);
  EXPECT_EQ(AttributeAt(4, 20), kReversedFrame);
  EXPECT_EQ(AttributeAt(19, 20), kReversedFrame);
  // The thumb for item 1 sits right under the up arrow.
  EXPECT_EQ(ReadScreenCell(5, 20), (kFrame << 8) | 8);
  for (int row = 6; row <= 18; ++row) EXPECT_EQ(ReadScreenCell(row, 20), (kReversedFrame << 8) | 0xB2) << row;
  EXPECT_EQ(AttributeAt(21, 21), 8);
  EXPECT_EQ(AttributeAt(21, 12), 8);
  EXPECT_EQ(AttributeAt(21, 11), 7);
}

TEST_F(VertMenuTest, ReversedFrameColourOfTheMonochromeSet) {
  colours = MonochromeColours(6);
  Open(3, 10);
  EXPECT_EQ(ReadScreenCell(4, 20), (7 << 8) | 24);
  EXPECT_EQ(ReadScreenCell(5, 20), (112 << 8) | 8);
  EXPECT_EQ(AttributeAt(4, 11), 15);
}

struct KeyCase {
  const char* name;
  int count;
  int startChoice;
  std::vector<std::string> keys;
  int choice;
  int firstShown;
  int barRow;
  int thumbRow;  // 0 when the list does not scroll
};

TEST_F(VertMenuTest, KeysMoveTheBarAndTheWindow) {
  const std::vector<std::string> down16(16, kDown);
  std::vector<std::string> down16up = down16;
  down16up.push_back(kUp);
  std::vector<std::string> down15(15, kDown);
  const KeyCase cases[] = {
      {"down to the last shown row", 30, 1, down15, 16, 1, 19, 12},
      {"down past it scrolls by one", 30, 1, down16, 17, 2, 19, 12},
      {"up again moves only the bar", 30, 1, down16up, 16, 2, 18, 12},
      {"up on the first item stays", 30, 1, {kUp}, 1, 1, 4, 5},
      {"end", 30, 1, {kEnd}, 30, 15, 19, 18},
      {"down on the last item stays", 30, 1, {kEnd, kDown}, 30, 15, 19, 18},
      {"end then page up keeps the bar row", 30, 1, {kEnd, kPgUp}, 16, 1, 19, 12},
      {"page up at the top does nothing", 30, 1, {kEnd, kPgUp, kPgUp}, 16, 1, 19, 12},
      {"page down stops at the end", 30, 1, {kPgDn}, 15, 15, 4, 11},
      {"page down twice", 40, 1, {kPgDn, kPgDn}, 25, 25, 4, 0},
      {"home", 30, 1, {kEnd, kHome}, 1, 1, 4, 5},
      {"initial choice on the last shown row", 30, 25, {}, 25, 10, 19, 16},
      {"initial choice 0 is 1", 30, 0, {}, 1, 1, 4, 5},
      {"initial choice past the end is 1", 30, 31, {}, 1, 1, 4, 5},
      {"down on the last item wraps", 9, 9, {kDown}, 1, 1, 4, 0},
      {"up on the first item wraps", 9, 1, {kUp}, 9, 1, 12, 0},
      {"page down in a short list", 9, 3, {kPgDn}, 3, 1, 6, 0},
      {"end in a short list", 9, 3, {kEnd}, 9, 1, 12, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    items = Numbered(c.count);
    choice = c.startChoice;
    Open(3, 10);
    for (const auto& k : c.keys) EXPECT_EQ(Press(k), k);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(ItemNumberAt(4, 12), c.firstShown);
    const int last = c.count > 16 ? 19 : 3 + c.count;
    EXPECT_EQ(BarRow(4, last, 11), c.barRow);
    if (c.count > 16 && c.thumbRow != 0) {
      for (int row = 5; row <= 18; ++row) {
        EXPECT_EQ(ReadScreenCell(row, 20) & 0xFF, row == c.thumbRow ? 8 : 0xB2) << row;
      }
    }
    EXPECT_EQ(CursorRow(), c.barRow);
    EXPECT_EQ(CursorColumn(), 12);
  }
}

TEST_F(VertMenuTest, BottomLimitIsSettledAndWrittenBack) {
  for (int given : {0, 24, 99, -3}) {
    SCOPED_TRACE(given);
    items = Numbered(30);
    bottom = given;
    Open(3, 10);
    EXPECT_EQ(bottom, 24);
    EXPECT_EQ(ItemNumberAt(23, 12), 20);
    EXPECT_EQ(ReadScreenCell(23, 20) & 0xFF, 25);
    EXPECT_EQ(ReadScreenCell(24, 10) & 0xFF, 0xC8);
  }
}

TEST_F(VertMenuTest, LetterSearch) {
  struct Case {
    int from;
    std::string typed;
    int choice;
    std::string key;
  };
  const Case cases[] = {
      {1, "c", 2, "C"},  {2, "c", 4, "C"},  {4, "C", 6, "C"}, {6, "c", 2, "C"},
      {5, "a", 1, "A"},  {3, "z", 3, "Z"},  {3, "1", 3, "1"}, {1, "d", 5, "D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + " from " + std::to_string(c.from));
    items = {"", "Apple", "Cherry", "Banana", "carrot", "Date", "Cider"};
    choice = c.from;
    Open(5, 10);
    EXPECT_EQ(Press(c.typed), c.key);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(BarRow(6, 11, 11), 5 + c.choice);
  }
}

TEST_F(VertMenuTest, LetterSearchBringsAHiddenItemIntoView) {
  items[25] = "Zebra";
  Open(3, 10);
  EXPECT_EQ(Press("z"), "Z");
  EXPECT_EQ(choice, 25);
  EXPECT_EQ(ItemNumberAt(4, 12), 10);
  EXPECT_EQ(BarRow(4, 19, 11), 19);
  EXPECT_EQ(ScreenLine(19, 12, 16), "Zebra");
}

TEST_F(VertMenuTest, SeparatorsArePassedOver) {
  items = {"", "Open", "-", "Save", "-", "Quit"};
  width = 6;
  Open(5, 10);
  EXPECT_EQ(items[2], std::string(6, '\xC4'));
  EXPECT_EQ(ScreenLine(7, 10, 19), "\xBA " + std::string(6, '\xC4') + " \xBA");
  EXPECT_EQ(Press(kDown), kDown);
  EXPECT_EQ(choice, 3);
  Press(kDown);
  EXPECT_EQ(choice, 5);
  Press(kUp);
  EXPECT_EQ(choice, 3);
  // The mouse does not put the bar on a separator.
  Mouse(10, 12, 1);
  EXPECT_EQ(choice, 5);
  Mouse(9, 12, 1);
  EXPECT_EQ(choice, 5);
  Mouse(8, 12, 1);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(BarRow(6, 10, 11), 8);
  Mouse(8, 12, 0);
}

TEST_F(VertMenuTest, SeparatorsOutOfViewAreConvertedToo) {
  items = Numbered(30);
  items[20] = "-";
  Open(3, 10);
  EXPECT_EQ(items[20], std::string(7, '\xC4'));
  choice = 19;
  Open(3, 10);
  Press(kDown);
  EXPECT_EQ(choice, 21);
}

TEST_F(VertMenuTest, ItemsLongerThanTheWidthAreCut) {
  items = Numbered(30);
  items[1] = "Item 01XYZ";
  Open(3, 10);
  EXPECT_EQ(ScreenLine(4, 10, 20), "\xBA Item 01 \x18");
  Press(kEnd);
  EXPECT_EQ(ScreenLine(4, 10, 20), "\xBA Item 15 \x18");
  Press(kHome);
  EXPECT_EQ(ScreenLine(4, 10, 20), "\xBA Item 01 \x18");
}

TEST_F(VertMenuTest, ModalEnterAndEscapeRestoreTheScreen) {
  for (const std::string& ending : {kEnter, kEscape}) {
    SCOPED_TRACE(static_cast<int>(ending[0]));
    FillBackground();
    SetCursorVisible(false);
    const auto before = WholeScreen();
    choice = 1;
    bool seen = false;
    machine.console.After(20).Scan(80).Scan(80).After(20).Then([&] {
      seen = true;
      EXPECT_EQ(ItemNumberAt(6, 12), 3);
      EXPECT_EQ(BarRow(4, 19, 11), 6);
    });
    machine.console.After(20).Type(ending);
    EXPECT_EQ(Modal(3, 10), ending);
    EXPECT_TRUE(seen);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(WholeScreen(), before);
    EXPECT_TRUE(CursorVisible());
  }
}

TEST_F(VertMenuTest, ModalIgnoresOtherKeysAndKeepsLettersInside) {
  items = {"", "Alpha", "Beta", "Gamma"};
  machine.console.After(10).Key(0, 59).Type("gq").After(10).Type("\r");
  EXPECT_EQ(Modal(5, 10), kEnter);
  EXPECT_EQ(choice, 3);
}

TEST_F(VertMenuTest, RightButtonIsEscapeAndTheScreenComesBack) {
  FillBackground();
  const auto before = WholeScreen();
  items = Numbered(9);
  machine.console.After(30).Scan(80).After(30).Mouse(20, 60, 2);
  EXPECT_EQ(Modal(5, 10), kEscape);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(WholeScreen(), before);

  // Polling: the menu ends with action 4 and stays on the screen.
  machine.console.Mouse(20, 60, 0);
  Open(5, 10);
  EXPECT_EQ(key, "");
  EXPECT_EQ(Mouse(7, 12, 2), kEscape);
  EXPECT_EQ(action, 4);
  EXPECT_EQ(ScreenLine(5, 10, 10), "\xC9");
}

TEST_F(VertMenuTest, DoubleClickWithinTenTicks) {
  struct Case {
    int ticksApart;
    std::string key;
    int choice;
  };
  const Case cases[] = {{1, kEnter, 3}, {9, kEnter, 3}, {10, kEscape, 5}, {14, kEscape, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticksApart);
    items = Numbered(9);
    choice = 1;
    AlignToTick();
    auto& script = machine.console;
    // First click on item 3 (row 8), the second on item 5 (row 10).
    script.After(5).Mouse(8, 12, 1).After(22).Mouse(8, 12, 0);
    script.After(TickStart(c.ticksApart) - 17).Mouse(10, 12, 1).After(10).Mouse(10, 12, 0);
    if (c.key == kEscape) script.After(100).Key(27);
    EXPECT_EQ(Modal(5, 10), c.key);
    EXPECT_TRUE(script.ScriptDone());
    // A double click chooses the item of the first release.
    EXPECT_EQ(choice, c.choice);
  }
}

TEST_F(VertMenuTest, DoubleClickOnASeparatorChoosesNothing) {
  items = {"", "One", "-", "Two"};
  width = 3;
  machine.console.After(10).Mouse(7, 12, 1).After(10).Mouse(7, 12, 0);
  machine.console.After(40).Mouse(7, 12, 1).After(10).Mouse(7, 12, 0);
  machine.console.After(40).Key(27);
  EXPECT_EQ(Modal(5, 10), kEscape);
  EXPECT_EQ(choice, 1);
}

TEST_F(VertMenuTest, AThirdQuickClickStartsANewPair) {
  items = Numbered(9);
  Open(5, 10);
  std::vector<std::string> keys;
  for (int click = 0; click < 3; ++click) {
    keys.push_back(Mouse(8, 12, 1));
    keys.push_back(Mouse(8, 12, 0));
    if (action == 4) {
      action = 2;
      Poll();
    }
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"", "", "", kEnter, "", ""}));
  EXPECT_EQ(choice, 3);
}

TEST_F(VertMenuTest, TheBarFollowsTheHeldButton) {
  items = Numbered(9);
  Open(5, 10);
  EXPECT_EQ(Mouse(9, 14, 1), "");
  EXPECT_EQ(choice, 4);
  EXPECT_EQ(Mouse(11, 14, 1), "");
  EXPECT_EQ(choice, 6);
  EXPECT_EQ(BarRow(6, 14, 11), 11);
  EXPECT_EQ(AttributeAt(9, 11), kText);
  // While held, the mouse cannot leave the menu's lines.
  Mouse(25, 80, 1);
  int x = 0, y = 0, b = 0;
  MouseState(x, y, b);
  EXPECT_EQ(y / 8 + 1, 15);
  EXPECT_EQ(x / 8 + 1, 19);
  // The release frees it again.
  Mouse(14, 19, 0);
  machine.console.Mouse(25, 80, 0);
  MouseState(x, y, b);
  EXPECT_EQ(y / 8 + 1, 25);
  EXPECT_EQ(x / 8 + 1, 80);
}

TEST_F(VertMenuTest, PressOutsideInModalChangesNothing) {
  FillBackground();
  const auto before = WholeScreen();
  items = Numbered(9);
  choice = 4;
  machine.console.After(20).Mouse(22, 40, 1).After(20).Mouse(22, 40, 0).After(200).Key(27);
  EXPECT_EQ(Modal(5, 10), kEscape);
  EXPECT_EQ(choice, 4);
  EXPECT_EQ(WholeScreen(), before);
  // The menu read the press a second time and dropped it.
  int buttons = 0, presses = 0, x = 0, y = 0;
  MouseButtonPresses(1, buttons, presses, x, y);
  EXPECT_EQ(presses, 0);
}

TEST_F(VertMenuTest, PressOutsideIsHandedBackToTheNextReader) {
  items = Numbered(9);
  Open(5, 10);
  int buttons = 0, presses = 0, x = 0, y = 0;
  // The caller reads the mouse after each step and gets every press outside.
  for (int column : {40, 50}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(Mouse(22, column, 1), "");
    EXPECT_EQ(choice, 1);
    MouseButtonPresses(1, buttons, presses, x, y);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(x, (column - 1) * 8);
    EXPECT_EQ(y, 21 * 8);
    Mouse(22, column, 0);
  }
  // A caller that does not read: the menu drops the press on its next step.
  Mouse(23, 60, 1);
  Poll();
  MouseButtonPresses(1, buttons, presses, x, y);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(choice, 1);
}

TEST_F(VertMenuTest, DraggingTheThumb) {
  Open(3, 10);
  EXPECT_EQ(Mouse(5, 20, 1), "");
  EXPECT_EQ(choice, 1);
  Mouse(18, 20, 1);
  EXPECT_EQ(choice, 30);
  EXPECT_EQ(ItemNumberAt(4, 12), 15);
  EXPECT_EQ(BarRow(4, 19, 11), 19);
  EXPECT_EQ(ReadScreenCell(18, 20) & 0xFF, 8);
  Mouse(11, 20, 1);
  EXPECT_EQ(choice, 14);
  EXPECT_EQ(ItemNumberAt(4, 12), 14);
  // The mouse stays on the track: above it, the thumb's top row counts.
  Mouse(1, 20, 1);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(ItemNumberAt(4, 12), 1);
  EXPECT_EQ(ReadScreenCell(5, 20) & 0xFF, 8);
  // Releasing on the thumb pages nowhere.
  EXPECT_EQ(Mouse(5, 20, 0), "");
  EXPECT_EQ(choice, 1);
}

TEST_F(VertMenuTest, ClickingTheTrackPages) {
  Open(3, 10);
  EXPECT_EQ(Mouse(12, 20, 1), "");
  EXPECT_EQ(Mouse(12, 20, 0), kPgDn);
  EXPECT_EQ(choice, 15);
  EXPECT_EQ(ItemNumberAt(4, 12), 15);
  EXPECT_EQ(ReadScreenCell(11, 20) & 0xFF, 8);
  // A click that falls between two looks still counts.
  machine.console.After(10).Mouse(6, 20, 1).Mouse(6, 20, 0);
  EXPECT_EQ(Poll(), kPgUp);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(ItemNumberAt(4, 12), 1);
}

TEST_F(VertMenuTest, HoldingTheDownArrowRepeatsByTicks) {
  // The first step brings the bar to the last shown row, the next step comes
  // six ticks later, then one every two ticks.
  choice = 1;
  const std::vector<Watch> expected = {{0, 16, 1},  {3, 16, 1},  {5, 16, 1},  {6, 17, 2}, {7, 17, 2},
                                       {8, 18, 3},  {9, 18, 3},  {10, 19, 4}, {12, 20, 5}};
  EXPECT_EQ(HoldAndWatch(19, 20, 19, 20, 720, expected), expected);
}

// Held over midnight, where the tick count starts again from 0, the arrow
// keeps its pace: the same steps at the same times as at any other hour.
TEST_F(VertMenuTest, HoldingTheDownArrowOverMidnightKeepsThePace) {
  // The press comes on the day's third last tick, 146 ms before midnight.
  machine.clock.Set({1991, 4, 12, 86399800});
  choice = 1;
  const std::vector<Watch> expected = {{0, 16, 1},  {3, 16, 1},  {5, 16, 1},  {6, 17, 2}, {7, 17, 2},
                                       {8, 18, 3},  {9, 18, 3},  {10, 19, 4}, {12, 20, 5}};
  EXPECT_EQ(HoldAndWatch(19, 20, 19, 20, 720, expected), expected);
  EXPECT_LT(machine.clock.Now().msOfDay, 1000);  // it did run into the new day
}

TEST_F(VertMenuTest, ADoubleClickOverMidnight) {
  items = Numbered(9);
  machine.clock.Set({1991, 4, 12, 86399900});
  auto& script = machine.console;
  script.After(10).Mouse(8, 12, 1).After(10).Mouse(8, 12, 0);  // 23:59:59.920
  script.After(150).Mouse(8, 12, 1).After(10).Mouse(8, 12, 0);  // 00:00:00.080
  EXPECT_EQ(Modal(5, 10), kEnter);
  EXPECT_EQ(choice, 3);
  EXPECT_LT(machine.clock.Now().msOfDay, 1000);
}

TEST_F(VertMenuTest, HoldingTheUpArrowRepeatsByTicks) {
  choice = 20;
  const std::vector<Watch> expected = {{0, 5, 5}, {5, 5, 5}, {6, 4, 4}, {7, 4, 4}, {8, 3, 3}, {10, 2, 2}};
  EXPECT_EQ(HoldAndWatch(4, 20, 4, 20, 600, expected), expected);
}

TEST_F(VertMenuTest, DraggingOutOfTheListScrollsIt) {
  // Pressed on the last shown item, then held on the bottom frame line: the
  // list scrolls at once and then every two ticks.
  choice = 1;
  const std::vector<Watch> expected = {{0, 17, 2}, {1, 17, 2}, {2, 18, 3}, {3, 18, 3}, {4, 19, 4}, {6, 20, 5}};
  EXPECT_EQ(HoldAndWatch(19, 14, 20, 14, 400, expected), expected);
}

TEST_F(VertMenuTest, AQuickClickOnTheFrameBelowScrollsOnce) {
  Open(3, 10);
  machine.console.After(10).Mouse(20, 14, 1).Mouse(20, 14, 0);
  EXPECT_EQ(Poll(), kDown);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(Mouse(19, 14, 0), "");
  EXPECT_EQ(choice, 2);
}

TEST_F(VertMenuTest, ABottomLimitWithoutRoomForARowIsRaised) {
  items = Numbered(3);
  bottom = 2;
  Open(5, 10);
  EXPECT_EQ(bottom, 3);
  EXPECT_EQ(ScreenLine(1, 10, 10), "\xC9");
  EXPECT_EQ(ScreenLine(2, 10, 20), "\xBA Item 01 \xBA");
  EXPECT_EQ(ScreenLine(3, 10, 10), "\xC8");
  EXPECT_EQ(BarRow(2, 2, 11), 2);
  Press(kDown);
  EXPECT_EQ(ScreenLine(2, 10, 20), "\xBA Item 02 \xBA");
  EXPECT_EQ(BarRow(1, 25, 11), 2);
}

TEST_F(VertMenuTest, PollingReturnsKeysAndEndsWithActionFour) {
  items = Numbered(9);
  Open(5, 10);
  EXPECT_EQ(action, 3);
  EXPECT_EQ(Press(std::string("\0\x4D", 2)), std::string("\0\x4D", 2));
  EXPECT_EQ(action, 3);
  EXPECT_EQ(choice, 1);
  // Nothing pressed: the step sleeps until the next second and returns empty.
  const auto before = machine.clock.MonotonicMs();
  EXPECT_EQ(Poll(), "");
  EXPECT_GT(machine.clock.MonotonicMs(), before);
  EXPECT_EQ(action, 3);
  Press(kDown);
  SetCursorVisible(false);
  EXPECT_EQ(Press(kEnter), kEnter);
  EXPECT_EQ(action, 4);
  EXPECT_EQ(choice, 2);
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(ScreenLine(5, 10, 10), "\xC9");
  // Action 4 draws the menu afresh over what is on the screen now.
  ClearScreenArea(1, 1, 25, 80, 7);
  SetCursorPosition(5, 10);
  EXPECT_EQ(Poll(), "");
  EXPECT_EQ(action, 3);
  EXPECT_EQ(ScreenLine(7, 10, 20), "\xBA Item 02 \xBA");
  EXPECT_EQ(BarRow(6, 14, 11), 7);
}

TEST_F(VertMenuTest, DrawingStepDoesNotSleep) {
  const auto before = machine.clock.MonotonicMs();
  Open(3, 10);
  action = 2;
  Poll();
  EXPECT_EQ(machine.clock.MonotonicMs(), before);
}

TEST_F(VertMenuTest, ActionTwoRewritesTheShownTexts) {
  items = Numbered(9);
  Open(5, 10);
  Press(kDown);
  items[2] = "Changed";
  items[3] = "Short";
  action = 2;
  Poll();
  EXPECT_EQ(ScreenLine(7, 12, 18), "Changed");
  EXPECT_EQ(ScreenLine(8, 12, 18), "Short  ");
  // Colours stay: the bar is still on item 2.
  EXPECT_EQ(BarRow(6, 14, 11), 7);
  EXPECT_EQ(AttributeAt(8, 12), kText);
  EXPECT_EQ(action, 3);
}

TEST_F(VertMenuTest, WithoutAMouseOnlyTheKeyboardActs) {
  HeadlessMachine none;
  none.console.SetMousePresent(false);
  AttachPlatform(none.host);
  int present = 0;
  InitMouse(present);
  items = Numbered(9);
  none.console.After(10).Mouse(8, 12, 1).After(10).Mouse(8, 12, 0).Mouse(1, 1, 2).After(10).Scan(80).After(10).Type(
      "\r");
  EXPECT_EQ(Modal(5, 10), kEnter);
  EXPECT_EQ(choice, 2);
}

TEST_F(VertMenuTest, EmptyListShowsAnEmptyFrame) {
  items = {""};
  choice = 3;
  machine.console.After(10).Scan(80).Type("x").After(10).Type("\r");
  EXPECT_EQ(Modal(5, 10), kEnter);
  EXPECT_EQ(choice, 0);
  items = {"", "", ""};
  Open(5, 10);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(ScreenLine(5, 10, 20), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(ScreenLine(6, 10, 20), "\xBA" + std::string(9, ' ') + "\xBA");
  EXPECT_EQ(ScreenLine(7, 10, 20), "\xC8" + std::string(9, '\xCD') + "\xBC");
  Mouse(6, 12, 1);
  Mouse(6, 12, 0);
  EXPECT_EQ(Press(kEnd), kEnd);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(Press(kEscape), kEscape);
  EXPECT_EQ(action, 4);
}

TEST_F(VertMenuTest, AScrollingListOfFewerThanFourRowsHasNoScrollBar) {
  items = Numbered(10);
  Open(16, 10);  // rows 17 to 19: three rows
  EXPECT_EQ(ScreenLine(17, 10, 20), "\xBA Item 01 \xBA");
  EXPECT_EQ(ScreenLine(19, 20, 20), "\xBA");
  EXPECT_EQ(ScreenLine(20, 10, 10), "\xC8");
  // The keyboard scrolls it; the mouse on the frame column does nothing.
  for (int i = 0; i < 4; ++i) Press(kDown);
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(ItemNumberAt(17, 12), 3);
  Mouse(18, 20, 1);
  Mouse(18, 20, 0);
  EXPECT_EQ(choice, 5);
  // A press held below the list still scrolls it.
  Mouse(19, 14, 1);
  EXPECT_EQ(Mouse(20, 14, 1), kDown);
  EXPECT_EQ(choice, 6);
  Mouse(20, 14, 0);
}

TEST_F(VertMenuTest, AMenuThatWouldNotFitMovesOntoTheScreen) {
  struct Case {
    int row, column, count, width;
    int top, left, bottomRow;
  };
  const Case cases[] = {
      {5, 70, 3, 7, 5, 68, 9},      // too far right: moved left to end in column 80
      {5, 1, 3, 90, 5, 1, 9},       // wider than the screen: cut to 74
      {22, 10, 30, 7, 15, 10, 20},  // top row below the bottom limit: moved up
      {20, 10, 2, 7, 17, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row * 100 + c.column);
    ClearScreenArea(1, 1, 25, 80, 7);
    items = Numbered(c.count);
    width = c.width;
    choice = 1;
    bottom = 20;
    machine.console.After(10).Scan(80).After(10).Key(13);
    EXPECT_EQ(Modal(c.row, c.column), kEnter);
    EXPECT_EQ(choice, 2);
    SetCursorPosition(c.row, c.column);
    action = 1;
    VertMenu(items, choice, width, bottom, key, action, colours);
    EXPECT_EQ(ReadScreenCell(c.top, c.left) & 0xFF, 0xC9);
    EXPECT_EQ(ReadScreenCell(c.bottomRow, c.left) & 0xFF, 0xC8);
    const int right = c.left + std::min(c.width, 74) + 3;
    EXPECT_LE(right + 2, 80);
    EXPECT_EQ(ReadScreenCell(c.top, right) & 0xFF, 0xBB);
    EXPECT_EQ(AttributeAt(c.bottomRow + 1, right + 2), 8);
  }
}

}  // namespace
