#include "ui/pulldnms.h"

#include <algorithm>
#include <vector>

#include "services/keyboard.h"
#include "services/mouse.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/timer.h"

namespace {

// The bar and the box are black on white, inactive items dark grey and hot
// letters bright white on it; the current title and the highlight bar are
// white on black, with the hot letter bright white.
constexpr int kFirstTitleColumn = 4;
// Keys that choose the item with that hot letter: the characters from the
// blank on, except the separator's "-".
constexpr int kFirstHotKey = ' ';
constexpr int kLastHotKey = 254;
constexpr int kBoxTop = 2;
// The box and its shadow end on row 25 at the latest, and its left frame line
// stays on the screen: longer menus and items are cut to what fits.
constexpr int kMostItems = kScreenRows - 4;
constexpr int kWidestItem = kScreenColumns - 4;

struct MenuBar {
  bool open = false;
  int lastMenuColumn = 0;  // M: menus are 0 .. M
  int lastMenu = 0;
  int lastChoice = 0;
  // The shown box: item columns left .. right (text from left + 1), items rows
  // 3 .. items + 2, text width width.
  int left = 0;
  int right = 0;
  int items = 0;
  int width = 0;
  // Title zone of the shown menu: one blank either side of the title.
  int zoneStart = 0;
  int zoneEnd = 0;
  bool zoneShown = false;
  std::vector<ScreenCell> savedRow;
  std::vector<ScreenCell> savedBox;
  bool boxSaved = false;
  int savedTop = 0;
  int savedLeft = 0;
  int savedBottom = 0;
  int savedRight = 0;
  int rowHeight = kCellPixels;
  int mouseRow = -1;
  int mouseColumn = -1;
  bool buttonFlag = false;  // left button pressed where a release means something
};

MenuBar bar;

// The menu currently worked on; texts and status only live for one call.
struct Menus {
  const MenuTexts& texts;
  const MenuStatus& status;

  std::string Text(int row, int menu) const { return texts.Holds(row, menu) ? texts.At(row, menu) : std::string(); }
  int Status(int row, int menu) const { return status.Holds(row, menu) ? status.At(row, menu) : 0; }
  int HotPosition(int row, int menu) const { return (Status(row, menu) >> 8) & 0xFF; }
  bool Active(int row, int menu) const { return (Status(row, menu) & 0xFF) == 0; }
  bool Separator(int row, int menu) const { return Text(row, menu) == "-"; }
  // Items that can be chosen: active and not a separator line.
  bool Choosable(int item, int menu) const {
    return item >= 1 && item <= bar.items && Active(item, menu) && !Separator(item, menu);
  }
};

bool IsKey(const std::string& key) { return !key.empty(); }

int TitleColumn(const Menus& m, int menu) {
  int column = kFirstTitleColumn;
  for (int k = 0; k < menu; ++k) {
    column += static_cast<int>(m.Text(0, k).size()) + 2 + (m.Status(0, k + 1) & 0xFF);
  }
  return column;
}

int ItemCount(const Menus& m, int menu) {
  int n = 0;
  while (n < kMostItems && !m.Text(n + 1, menu).empty()) ++n;
  return n;
}

int ItemWidth(const Menus& m, int menu, int n) {
  int w = 0;
  for (int i = 1; i <= n; ++i) w = std::max(w, static_cast<int>(m.Text(i, menu).size()));
  return std::min(w, kWidestItem);
}

// The item's text as shown: cut to the box.
std::string Shown(const Menus& m, int item, int menu) {
  return m.Text(item, menu).substr(0, static_cast<std::size_t>(bar.width));
}

// Column of the item's hot letter, or 0 when the letter is not on the box.
int HotColumn(const Menus& m, int item, int menu) {
  const int position = m.HotPosition(item, menu);
  if (m.Separator(item, menu) || position >= static_cast<int>(Shown(m, item, menu).size())) return 0;
  return bar.left + 1 + position;
}

void PaintItem(const Menus& m, int item, int menu) {
  const int row = item + 2;
  if (!m.Active(item, menu)) {
    PaintScreenAreaMouseSafe(row, bar.left, row, bar.right, kDarkGreyOnWhite);
    return;
  }
  PaintScreenAreaMouseSafe(row, bar.left, row, bar.right, kBlackOnWhite);
  if (const int hot = HotColumn(m, item, menu)) PaintScreenAreaMouseSafe(row, hot, row, hot, kBrightWhiteOnWhite);
}

void Highlight(const Menus& m, int menu, int choice) {
  if (bar.items > 0) {
    if (bar.lastChoice >= 1 && bar.lastChoice <= bar.items) PaintItem(m, bar.lastChoice, menu);
    if (choice >= 1 && choice <= bar.items) {
      const int row = choice + 2;
      PaintScreenAreaMouseSafe(row, bar.left, row, bar.right, kWhiteOnBlack);
      if (m.Active(choice, menu)) {
        if (const int hot = HotColumn(m, choice, menu))
          PaintScreenAreaMouseSafe(row, hot, row, hot, kBrightWhiteOnBlack);
      }
    }
  }
  bar.lastChoice = choice;
  SetCursorPosition(choice + 2, bar.left + 1);
}

void DrawItemsBox(const Menus& m, int menu) {
  const int n = bar.items;
  const int w = bar.width;
  HideMouse();
  DrawBox(kBoxTop, bar.left - 1, n + 3, bar.right + 1, 1, kBlackOnWhite);
  for (int item = 1; item <= n; ++item) {
    const int row = item + 2;
    if (m.Separator(item, menu)) {
      std::string rule(static_cast<std::size_t>(w) + 4, '\xC4');
      rule.front() = '\xC3';
      rule.back() = '\xB4';
      PrintAt(rule, row, bar.left - 1, kBlackOnWhite);
      continue;
    }
    const std::string text = Shown(m, item, menu);
    std::string line(static_cast<std::size_t>(w) + 2, ' ');
    std::copy(text.begin(), text.end(), line.begin() + 1);
    PrintAt(line, row, bar.left, m.Active(item, menu) ? kBlackOnWhite : kDarkGreyOnWhite);
    if (m.Active(item, menu)) {
      if (const int hot = HotColumn(m, item, menu)) PaintScreenArea(row, hot, row, hot, kBrightWhiteOnWhite);
    }
  }
  ShowMouse();
  if (bar.right + 3 <= kScreenColumns) {
    PaintScreenAreaMouseSafe(3, bar.right + 2, n + 4, bar.right + 3, kShadowAttribute);
  }
  PaintScreenAreaMouseSafe(n + 4, bar.left + 1, n + 4, bar.right + 1, kShadowAttribute);
}

void PutBackBox() {
  if (!bar.boxSaved) return;
  RestoreScreenArea(bar.savedTop, bar.savedLeft, bar.savedBottom, bar.savedRight, bar.savedBox);
  bar.boxSaved = false;
  bar.savedBox.clear();
}

void PullDown(const Menus& m, int menu, int& choice, bool opening) {
  // Whatever box is shown goes first, so the saved area never holds a box.
  PutBackBox();
  if (bar.zoneShown) PaintScreenAreaMouseSafe(1, bar.zoneStart, 1, bar.zoneEnd, kBlackOnWhite);
  if (opening || menu != bar.lastMenu) {
    if (menu != bar.lastMenu || choice <= 0) choice = 1;
    bar.lastChoice = choice;
  }
  bar.lastMenu = menu;
  const int title = TitleColumn(m, menu);
  bar.zoneStart = title - 1;
  bar.zoneEnd = title + static_cast<int>(m.Text(0, menu).size());
  bar.zoneShown = true;
  PaintScreenAreaMouseSafe(1, bar.zoneStart, 1, bar.zoneEnd, kWhiteOnBlack);

  bar.items = ItemCount(m, menu);
  bar.width = ItemWidth(m, menu, bar.items);
  bar.left = title - 1;
  if (bar.left + bar.width + 2 > kScreenColumns) bar.left = kScreenColumns - 2 - bar.width;
  bar.right = bar.width + bar.left + 1;
  if (bar.items == 0) return;
  if (choice > bar.items) choice = bar.items;

  bar.savedTop = kBoxTop;
  bar.savedLeft = bar.left - 1;
  bar.savedBottom = bar.items + 4;
  bar.savedRight = std::min(bar.right + 3, kScreenColumns);
  bar.savedBox.assign(static_cast<std::size_t>(bar.savedBottom - bar.savedTop + 1) *
                          static_cast<std::size_t>(bar.savedRight - bar.savedLeft + 1),
                      0);
  SaveScreenArea(bar.savedTop, bar.savedLeft, bar.savedBottom, bar.savedRight, bar.savedBox);
  bar.boxSaved = true;
  DrawItemsBox(m, menu);
}

// The next item from choice in direction step (+1 or -1), wrapping round and
// passing over separator lines.
int Move(const Menus& m, int menu, int choice, int step) {
  int item = choice;
  for (int tries = 0; tries < bar.items; ++tries) {
    item += step;
    if (item < 1) item = bar.items;
    if (item > bar.items) item = 1;
    if (!m.Separator(item, menu)) return item;
  }
  return choice;
}

// The first item from item in direction step that is not a separator line.
int FirstItemFrom(const Menus& m, int menu, int item, int step) {
  for (; item >= 1 && item <= bar.items; item += step) {
    if (!m.Separator(item, menu)) return item;
  }
  return 0;
}

int HotLetterItem(const Menus& m, int menu, int choice, char key) {
  const char upper = DosUpper(key);
  auto matches = [&](int item) {
    if (!m.Choosable(item, menu)) return false;
    const int hot = HotColumn(m, item, menu);
    if (hot == 0) return false;
    return DosUpper(m.Text(item, menu)[static_cast<std::size_t>(m.HotPosition(item, menu))]) == upper;
  };
  for (int item = choice + 1; item <= bar.items; ++item) {
    if (matches(item)) return item;
  }
  for (int item = 1; item <= bar.items; ++item) {
    if (matches(item)) return item;
  }
  return 0;
}

// The menu whose title zone holds the column on row 1, or -1.
int TitleAt(const Menus& m, int column) {
  for (int menu = 0; menu <= bar.lastMenuColumn; ++menu) {
    const int title = TitleColumn(m, menu);
    if (column >= title - 1 && column <= title + static_cast<int>(m.Text(0, menu).size())) return menu;
  }
  return -1;
}

bool OverItem(int row, int column) {
  return bar.items > 0 && row >= 3 && row <= bar.items + 2 && column >= bar.left && column <= bar.right;
}

// The caller may have moved the menu or the choice since the last look: the
// box and the highlight bar follow.
void FollowCaller(const Menus& m, int& menu, int& choice) {
  menu = std::clamp(menu, 0, bar.lastMenuColumn);
  if (menu != bar.lastMenu) {
    PullDown(m, menu, choice, false);
    Highlight(m, menu, choice);
  } else if (choice != bar.lastChoice) {
    if (choice <= 0) choice = 1;
    if (bar.items > 0 && choice > bar.items) choice = bar.items;
    Highlight(m, menu, choice);
  }
}

// The mouse: the left button held over an item highlights it and over a
// title pulls its menu down, its release chooses the item (Enter) or, off the
// bar and the box, closes (Esc); the right button is Esc.
void MouseHandling(const Menus& m, int& menu, int& choice, std::string& key) {
  int buttons = 0;
  int presses = 0;
  int x = 0;
  int y = 0;
  MouseButtonPresses(kLeftButton, buttons, presses, x, y);
  if (presses == 0) MouseState(x, y, buttons);
  int rightButtons = 0;
  int rightPresses = 0;
  int rightX = 0;
  int rightY = 0;
  MouseButtonPresses(kRightButton, rightButtons, rightPresses, rightX, rightY);
  const int row = CellOfPixel(y, bar.rowHeight);
  const int column = CellOfPixel(x);
  // A press and its release can both arrive before this step looks; the press
  // still counts, so a quick click is not lost.
  const bool leftPressed = presses > 0 && (buttons & ~kLeftButton) == 0;
  const bool leftDown = (buttons & kAllButtons) == kLeftButton || leftPressed;
  const bool moved = row != bar.mouseRow || column != bar.mouseColumn;

  if (leftDown && (presses > 0 || moved)) {
    bar.buttonFlag = true;
    if (OverItem(row, column)) {
      const int item = row - 2;
      if (m.Separator(item, menu)) {
        bar.buttonFlag = false;
      } else {
        choice = item;
        Highlight(m, menu, choice);
      }
    } else if (row == 1) {
      const int title = TitleAt(m, column);
      if (title >= 0 && title != menu) {
        menu = title;
        PullDown(m, menu, choice, false);
      }
    }
  } else if ((buttons & kRightButton) || rightPresses > 0) {
    key = KeyTextOf(kKeyEscape);
    bar.buttonFlag = false;
    while (buttons & kRightButton) {
      WaitTicks(1);
      MouseState(x, y, buttons);
    }
  }

  if ((buttons & kAllButtons) == 0 && bar.buttonFlag) {
    bar.buttonFlag = false;
    if (OverItem(row, column)) {
      if (!m.Separator(row - 2, menu)) key = KeyTextOf(kKeyEnter);
    } else if (row == 1) {
      Highlight(m, menu, choice);
    } else {
      key = KeyTextOf(kKeyEscape);
    }
  }

  if ((buttons & kAllButtons) != 0) {
    bar.mouseRow = row;
    bar.mouseColumn = column;
  } else {
    bar.mouseRow = bar.mouseColumn = -1;
  }
}

// The keys: Enter on a choosable item and Esc end the menu, a hot letter
// chooses its item, Up, Down, Home and End move in the box, Left and Right go
// to the next menu round the bar.
void KeyHandling(const Menus& m, int& menu, int& choice, std::string& key, int& action) {
  const int code = KeyCodeOf(key);
  if (code == kKeyEnter || code == kKeyEscape) {
    if (code == kKeyEscape || m.Choosable(choice, menu)) {
      action = kMenuDone;
    } else {
      key.clear();
    }
  } else if (code >= kFirstHotKey && code <= kLastHotKey && code != '-') {
    if (bar.items > 0) {
      if (const int item = HotLetterItem(m, menu, choice, key[0])) {
        choice = item;
        key = KeyTextOf(kKeyEnter);
        action = kMenuDone;
      }
    }
  } else if (bar.items > 0 && (code == kKeyUp || code == kKeyDown || code == kKeyHome || code == kKeyEnd)) {
    if (code == kKeyUp) choice = Move(m, menu, choice, -1);
    if (code == kKeyDown) choice = Move(m, menu, choice, +1);
    if (code == kKeyHome) choice = std::max(FirstItemFrom(m, menu, 1, +1), 1);
    if (code == kKeyEnd) choice = std::max(FirstItemFrom(m, menu, bar.items, -1), 1);
  } else if (code == kKeyLeft || code == kKeyRight) {
    const int next = code == kKeyLeft ? (menu == 0 ? bar.lastMenuColumn : menu - 1)
                                      : (menu == bar.lastMenuColumn ? 0 : menu + 1);
    if (next != menu) {
      menu = next;
      choice = 1;
      PullDown(m, menu, choice, false);
    }
  }
}

// One look at the keyboard and the mouse. The look that follows opening the
// bar does not sleep, so a caller that opens it only to close it again at once
// is not held up and leaves a key typed meanwhile for the next look; the
// repeated plain steps sleep in the keyboard read.
void Step(const Menus& m, int& menu, int& choice, std::string& key, int& action, bool sleep) {
  FollowCaller(m, menu, choice);
  key = sleep ? InKey() : InKeyNoWait();
  MouseHandling(m, menu, choice, key);
  KeyHandling(m, menu, choice, key, action);
  if (IsKey(key)) Highlight(m, menu, choice);
  bar.lastChoice = choice;
  bar.lastMenu = menu;
}

void Close(int menu, int choice) {
  if (!bar.open) return;
  RestoreScreenArea(1, 1, 1, kScreenColumns, bar.savedRow);
  PutBackBox();
  bar.savedRow.clear();
  bar.zoneShown = false;
  bar.open = false;
  bar.lastChoice = choice;
  bar.lastMenu = menu;
}

void Open(const Menus& m, int& menu, int& choice, std::string& key, int& action) {
  // A second open without a close first puts back what the first one covered,
  // so the close still leaves the screen as it was before both.
  Close(bar.lastMenu, bar.lastChoice);
  bar.lastMenuColumn = m.texts.Menus() - 1;
  menu = std::clamp(menu, 0, bar.lastMenuColumn);
  bar.items = 0;
  bar.width = 0;
  bar.savedRow.assign(kScreenColumns, 0);
  SaveScreenArea(1, 1, 1, kScreenColumns, bar.savedRow);
  bar.open = true;
  DrawMenuBar(m.texts, m.status);

  const int rows = VideoModeInfo().rows;
  MouseLimitArea(1, 1, rows, kScreenColumns);
  bar.rowHeight = CellHeightOf(rows);
  bar.buttonFlag = false;

  PullDown(m, menu, choice, true);
  action = kMenuStep;
  bar.lastChoice = choice;
  bar.lastMenu = menu;

  int buttons = 0;
  int presses = 0;
  int x = 0;
  int y = 0;
  MouseButtonPresses(kLeftButton, buttons, presses, x, y);
  MouseButtonPresses(kRightButton, buttons, presses, x, y);
  if (buttons == 0) Highlight(m, menu, choice);
  Step(m, menu, choice, key, action, false);
}

}  // namespace

void DrawMenuBar(const MenuTexts& texts, const MenuStatus& status) {
  const Menus m{texts, status};
  std::string line(kScreenColumns, ' ');
  for (int menu = 0; menu < texts.Menus(); ++menu) {
    const int column = TitleColumn(m, menu);
    const std::string title = m.Text(0, menu);
    for (std::size_t k = 0; k < title.size(); ++k) {
      const int at = column - 1 + static_cast<int>(k);
      if (at >= 0 && at < kScreenColumns) line[static_cast<std::size_t>(at)] = title[k];
    }
  }
  HideMouse();
  PrintAt(line, 1, 1, kBlackOnWhite);
  ShowMouse();
}

void PullDnMs(const MenuTexts& texts, const MenuStatus& status, int& menu, int& choice, std::string& key,
              int& action) {
  SetCursorVisible(false);
  const Menus m{texts, status};
  if (action == kMenuClose) {
    Close(menu, choice);
    return;
  }
  if (action != kMenuOpen && action != kMenuStep && action != kMenuDone) return;
  if (texts.Menus() == 0 || texts.Rows() == 0) {
    key.clear();
    return;
  }
  // A step on a closed bar opens it: the caller wants a working menu.
  if (action == kMenuOpen || action == kMenuDone || !bar.open) {
    Open(m, menu, choice, key, action);
  } else {
    Step(m, menu, choice, key, action, true);
  }
}
