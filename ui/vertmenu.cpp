#include "ui/vertmenu.h"

#include <algorithm>
#include <cstdint>

#include "services/keyboard.h"
#include "services/mouse.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/timer.h"

namespace {

constexpr char kSeparatorCharacter = '\xC4';
constexpr int kDoubleClickTicks = 10;
// An arrow held down acts at once, then after this many ticks more than the
// usual two, then every two ticks.
constexpr int kFirstRepeatDelay = 4;
// The narrowest bottom limit that still leaves room for a frame with one row.
constexpr int kLowestBottomLimit = 3;
// A scroll bar needs two arrows and at least two rows of track between them.
constexpr int kScrollBarRows = 4;

// The characters that move the bar to an item they begin with.
constexpr unsigned char kFirstSearchCharacter = '!';
constexpr unsigned char kLastSearchCharacter = 'z';

// Everything the menu keeps between polling calls. A new drawing starts it
// afresh.
struct MenuState {
  bool drawn = false;
  int screenRows = kScreenRows;
  int top = 0;        // the top frame row
  int left = 0;       // the left frame column
  int firstRow = 0;   // the first item row
  int lastRow = 0;    // the last item row
  int right = 0;      // the right frame column (the scroll bar)
  int width = 0;      // the item text field
  int count = 0;      // items in the list
  int shown = 0;      // item rows in the frame
  bool scrolling = false;
  bool scrollBar = false;
  int offset = 0;     // items above the first shown one
  int barRow = 0;     // 0: no bar painted yet
  int thumbRow = 0;   // 0: no thumb drawn yet
  std::vector<ScreenCell> saved;
  int reversedFrame = 0;

  bool pressInside = false;
  bool held = false;
  bool barPress = false;
  bool drag = false;
  bool handedBack = false;
  int lastMouseRow = -1;
  int lastMouseColumn = -1;
  std::int32_t nextRepeat = 0;
  bool clicked = false;
  std::int32_t clickTick = 0;
  int clickItem = 0;
};

MenuState menu;

// The caller's arguments for the length of one call.
struct Call {
  std::vector<std::string>& items;
  int& choice;
  std::string& key;
  const ColourSet& colours;

  const std::string& Item(int i) const {
    static const std::string none;
    return i >= 0 && i < static_cast<int>(items.size()) ? items[i] : none;
  }
  bool Separator(int i) const {
    const std::string& item = Item(i);
    return !item.empty() && item[0] == kSeparatorCharacter;
  }
};

int CountItems(const std::vector<std::string>& items) {
  for (int i = static_cast<int>(items.size()) - 1; i >= 1; --i) {
    if (!items[i].empty()) return i;
  }
  return 0;
}

void FreeMouse() { MouseLimitArea(1, 1, menu.screenRows, kScreenColumns); }

bool Shown(int item) { return item > menu.offset && item <= menu.offset + menu.shown; }

void KeepChoiceInList(Call& call) {
  call.choice = menu.count == 0 ? 0 : std::clamp(call.choice, 1, menu.count);
}

// Moves the window as little as needed to hold the choice, then rewrites the
// shown item texts, keeping the colours of their cells.
void Redisplay(Call& call) {
  if (menu.count > 0) {
    if (menu.offset >= call.choice) menu.offset = call.choice - 1;
    if (menu.offset + menu.shown < call.choice) menu.offset = call.choice - menu.shown;
  }
  menu.offset = std::clamp(menu.offset, 0, std::max(0, menu.count - menu.shown));
  std::vector<std::string> texts(menu.shown);
  for (int k = 0; k < menu.shown; ++k) texts[k] = call.Item(menu.offset + 1 + k);
  HideMouse();
  SetCursorPosition(menu.firstRow, menu.left + 2);
  PrintListWindow(texts, menu.shown, 1, menu.width, -1, -1);
  ShowMouse();
}

void Highlight(Call& call) {
  // A choice made out of sight (the first click of a double click, since
  // scrolled away) is brought into the window before the bar is painted.
  if (menu.count > 0 && !Shown(call.choice)) Redisplay(call);
  const int bar = menu.count > 0 ? menu.firstRow + call.choice - menu.offset - 1 : menu.firstRow;
  const int barLeft = menu.left + 1;
  const int barRight = menu.left + menu.width + 2;
  if (menu.barRow != 0 && menu.barRow != bar) {
    PaintScreenAreaMouseSafe(menu.barRow, barLeft, menu.barRow, barRight, call.colours.textColour);
  }
  PaintScreenAreaMouseSafe(bar, barLeft, bar, barRight, call.colours.highlightColour);
  menu.barRow = bar;
  if (menu.scrollBar) {
    const int thumb = menu.firstRow + 1 + (call.choice * (menu.shown - 3)) / (menu.count - 1);
    if (thumb != menu.thumbRow) {
      HideMouse();
      if (menu.thumbRow != 0) PrintAt("\xB2", menu.thumbRow, menu.right, menu.reversedFrame);
      PrintAt("\x08", thumb, menu.right, call.colours.frameColour);
      ShowMouse();
      menu.thumbRow = thumb;
    }
  }
  SetCursorPosition(bar, menu.left + 2);
}

void Draw(Call& call, int width, int& bottomLimit) {
  menu = MenuState{};
  const int rows = VideoModeInfo().rows;
  menu.screenRows = rows;
  FreeMouse();

  if (bottomLimit <= 0 || bottomLimit > rows - 1) bottomLimit = rows - 1;
  bottomLimit = std::max(bottomLimit, kLowestBottomLimit);
  const int count = CountItems(call.items);
  menu.count = count;

  // The frame and its shadow stay on the screen: a menu too wide for its
  // column moves left, and one wider than the screen is cut.
  width = std::clamp(width, 0, kScreenColumns - 6);
  int left = CursorColumn();
  if (left + width + 5 > kScreenColumns) left = kScreenColumns - 5 - width;
  const int rowsWanted = std::max(count, 1);
  int top = CursorRow();
  auto layout = [&] {
    menu.top = top;
    menu.firstRow = top + 1;
    menu.scrolling = menu.firstRow + rowsWanted - 1 >= bottomLimit;
    menu.lastRow = menu.scrolling ? bottomLimit - 1 : menu.firstRow + rowsWanted - 1;
  };
  layout();
  if (menu.lastRow < menu.firstRow) {
    // No item row fits above the bottom limit: move up far enough for a few.
    top = std::max(1, bottomLimit - 1 - std::min(rowsWanted, kScrollBarRows));
    layout();
  }
  menu.left = left;
  menu.width = width;
  menu.right = left + width + 3;
  menu.shown = menu.lastRow - menu.firstRow + 1;
  menu.scrollBar = menu.scrolling && menu.shown >= kScrollBarRows;

  const int saveBottom = menu.lastRow + 2;
  const int saveRight = menu.right + 2;
  menu.saved.resize(static_cast<std::size_t>(saveBottom - menu.top + 1) * (saveRight - menu.left + 1));
  SaveScreenArea(menu.top, menu.left, saveBottom, saveRight, menu.saved);

  // Every "-" item becomes a separator, also those not yet scrolled into view.
  for (int i = 1; i <= count; ++i) {
    if (call.items[i] == "-") call.items[i] = std::string(std::max(width, 1), kSeparatorCharacter);
  }

  if (count == 0) {
    call.choice = 0;
  } else if (call.choice <= 0 || call.choice > count) {
    call.choice = 1;
  }
  if (call.choice > menu.shown) menu.offset = call.choice - menu.shown;

  const int frame = call.colours.frameColour;
  const int f = frame & 0xFF;
  menu.reversedFrame = ((f % 16) % 8) * 16 + f / 16;

  HideMouse();
  PrintAt("\xC9" + std::string(width + 2, '\xCD') + "\xBB", menu.top, left, frame);
  for (int row = menu.firstRow; row <= menu.lastRow; ++row) {
    // Cut to the width like every later rewrite, so that scrolling leaves no
    // character of a longer item behind; the blank before the right frame stays.
    std::string text = call.Item(row - menu.firstRow + 1 + menu.offset).substr(0, width);
    text.resize(width + 1, ' ');
    PrintAt("\xBA ", row, left, frame);
    PrintAt(text, row, left + 2, call.colours.textColour);
    if (menu.scrollBar) {
      const char* mark = row == menu.firstRow ? "\x18" : row == menu.lastRow ? "\x19" : "\xB2";
      PrintAt(mark, row, menu.right, menu.reversedFrame);
    } else {
      PrintAt("\xBA", row, menu.right, frame);
    }
  }
  PrintAt("\xC8" + std::string(width + 2, '\xCD') + "\xBC", menu.lastRow + 1, left, frame);
  PaintScreenArea(menu.firstRow, menu.right + 1, menu.lastRow + 1, menu.right + 2, kShadowAttribute);
  PaintScreenArea(menu.lastRow + 2, left + 2, menu.lastRow + 2, menu.right + 2, kShadowAttribute);
  ShowMouse();
  menu.drawn = true;
  Highlight(call);
}

// True once on the press of an arrow, then whenever the repeat time has come.
bool RepeatDue(bool newPress) {
  const std::int32_t now = TickCount();
  // Counted over midnight too; a clock set back starts the count afresh.
  const std::int32_t since = TicksBetween(menu.nextRepeat, now);
  if (!newPress && since <= 1 && since >= -kFirstRepeatDelay) return false;
  menu.nextRepeat = now + (newPress ? kFirstRepeatDelay : 0);
  return true;
}

void MouseHandling(Call& call, bool newPress, int buttons, int row, int column) {
  const int first = menu.firstRow;
  const int last = menu.lastRow;
  if (newPress) {
    menu.held = true;
    if (menu.scrollBar && column == menu.right && row > first && row < last) {
      menu.barPress = true;
      if (row == menu.thumbRow) {
        menu.drag = true;
        MouseLimitArea(first + 1, menu.right, last - 1, menu.right);
      }
    }
  }
  // A press and its release can both fall between two looks; the press still
  // acts as a button that was down.
  const bool down = buttons != 0 || newPress;
  const bool leftOnly = buttons == kLeftButton || (newPress && buttons == 0);
  const bool moved = row != menu.lastMouseRow || column != menu.lastMouseColumn;

  if (menu.barPress) {
    if (buttons == 0) {
      if (row > menu.thumbRow) {
        call.key = KeyTextOf(kKeyPageDown);
      } else if (row < menu.thumbRow) {
        call.key = KeyTextOf(kKeyPageUp);
      }
      menu.barPress = menu.drag = menu.held = false;
      FreeMouse();
    } else if (menu.drag && row != menu.lastMouseRow) {
      const int r = std::clamp(row, first + 1, last - 1);
      call.choice = ((r - first - 1) * (menu.count - 1)) / (menu.shown - 3) + 1;
      menu.offset = std::min(call.choice - 1, menu.count - menu.shown);
      Redisplay(call);
      Highlight(call);
    }
  } else if (down && menu.scrollBar && column == menu.right) {
    if (RepeatDue(newPress)) {
      if (row == first) {
        if (call.choice > menu.offset + 1) call.choice = menu.offset + 2;
        call.key = KeyTextOf(kKeyUp);
      } else if (row == last) {
        if (call.choice < menu.offset + menu.shown - 1) call.choice = menu.offset + menu.shown - 1;
        call.key = KeyTextOf(kKeyDown);
      }
    }
  } else if (leftOnly && menu.scrolling && (row < first || row > last)) {
    if (RepeatDue(newPress)) call.key = KeyTextOf(row < first ? kKeyUp : kKeyDown);
  } else if ((down && moved) || newPress) {
    if (row >= first && row <= last) {
      const int item = row - first + menu.offset + 1;
      if (item <= menu.count && !call.Separator(item)) {
        call.choice = item;
        Highlight(call);
      }
    }
  } else if (buttons == 0 && menu.held) {
    const int item = row - first + menu.offset + 1;
    if (row >= first && row <= last && (item > menu.count || call.Separator(item))) {
      // A click on a separator (or below the last item) is no half of a
      // double click: the bar did not move there.
      menu.clicked = false;
    } else if (row >= first && row <= last && column > menu.left && column < menu.right) {
      const std::int32_t now = TickCount();
      const std::int32_t since = TicksBetween(menu.clickTick, now);
      if (menu.clicked && since >= 0 && since < kDoubleClickTicks) {
        call.key = KeyTextOf(kKeyEnter);
        call.choice = menu.clickItem;
        // A third click starts a new pair instead of choosing again.
        menu.clicked = false;
      } else {
        menu.clicked = true;
        menu.clickTick = now;
        menu.clickItem = call.choice;
      }
    }
    menu.held = false;
    FreeMouse();
  }
}

// The first item from item from on that begins with the letter in either case.
int SearchLetter(const Call& call, char upper, int from) {
  for (int i = from; i <= menu.count; ++i) {
    const std::string& item = call.Item(i);
    if (!item.empty() && DosUpper(item[0]) == upper) return i;
  }
  return 0;
}

// True when the key ends the menu.
bool KeyHandling(Call& call) {
  std::string& key = call.key;
  const int code = KeyCodeOf(key);
  if (code == 0) return false;
  if (code == kKeyEnter || code == kKeyEscape) {
    SetCursorVisible(true);
    FreeMouse();
    return true;
  }
  if (menu.count == 0) return false;
  int& choice = call.choice;
  const int n = menu.count;
  if (code > 0) {
    if (code < kFirstSearchCharacter || code > kLastSearchCharacter) return false;
    key[0] = DosUpper(key[0]);
    int found = SearchLetter(call, key[0], choice >= n ? 1 : choice + 1);
    if (found == 0 && choice > 1) found = SearchLetter(call, key[0], 1);
    if (found != 0) {
      choice = found;
      if (!Shown(found)) Redisplay(call);
    }
    Highlight(call);
    return false;
  }
  const int barIndex = choice - menu.offset;
  switch (code) {
    case kKeyUp:
      if (choice > 1) {
        int j = choice - 1;
        while (j >= 1 && call.Separator(j)) --j;
        if (j >= 1) choice = j;
      } else if (!menu.scrolling) {
        choice = n;
        while (choice > 1 && call.Separator(choice)) --choice;
      }
      Redisplay(call);
      break;
    case kKeyDown:
      if (choice < n) {
        int j = choice + 1;
        while (j <= n && call.Separator(j)) ++j;
        if (j <= n) choice = j;
      } else if (!menu.scrolling) {
        choice = 1;
        while (choice < n && call.Separator(choice)) ++choice;
      }
      Redisplay(call);
      break;
    case kKeyPageUp:
      if (menu.offset > 0) {
        menu.offset = std::max(0, menu.offset - menu.shown);
        choice = menu.offset + barIndex;
        Redisplay(call);
      }
      break;
    case kKeyPageDown:
      menu.offset = menu.offset + 2 * menu.shown < n ? menu.offset + menu.shown : std::max(0, n - menu.shown);
      choice = menu.offset + barIndex;
      Redisplay(call);
      break;
    case kKeyHome:
      choice = 1;
      menu.offset = 0;
      Redisplay(call);
      break;
    case kKeyEnd:
      choice = n;
      menu.offset = std::max(0, n - menu.shown);
      Redisplay(call);
      break;
    default:
      return false;
  }
  Highlight(call);
  return false;
}

// One look at the keyboard and the mouse; true when Enter or Escape ended the
// menu.
bool Step(Call& call, bool sleep) {
  call.key = sleep ? InKey() : InKeyNoWait();

  int x = 0;
  int y = 0;
  int buttons = 0;
  // Take in whatever the console holds first, so that putting back the saved
  // driver state below undoes only this step's reading of the press.
  MouseState(x, y, buttons);
  std::string driverState(static_cast<std::size_t>(MouseStateSize()), ' ');
  SaveMouseState(driverState);
  int presses = 0;
  MouseButtonPresses(kLeftButton, buttons, presses, x, y);
  if (presses == 0) MouseState(x, y, buttons);
  const int row = CellOfPixel(y, CellHeightOf(menu.screenRows));
  const int column = CellOfPixel(x);
  const bool newPress = presses > 0;

  if (newPress) {
    const bool onBar = menu.scrollBar && column == menu.right;
    menu.pressInside = row >= menu.top && row <= menu.lastRow + 1 && column > menu.left &&
                       (column < menu.right || onBar);
    if (menu.pressInside) {
      MouseLimitArea(menu.top, menu.left + 1, menu.lastRow + 1, menu.scrollBar ? menu.right : menu.right - 1);
    }
  }
  if (buttons & kRightButton) {
    call.key = KeyTextOf(kKeyEscape);
    menu.handedBack = false;
  } else if (newPress && !menu.pressInside) {
    // A press outside belongs to whoever reads the mouse next; the press is
    // dropped only when it is the one handed back by the step before.
    if (menu.handedBack) {
      menu.handedBack = false;
    } else {
      RestoreMouseState(driverState);
      menu.handedBack = true;
    }
  } else {
    // The press handed back was taken by someone else (or a new one came):
    // the next press outside goes back too.
    menu.handedBack = false;
    if (menu.pressInside) MouseHandling(call, newPress, buttons, row, column);
  }
  if (buttons != 0) {
    menu.lastMouseRow = row;
    menu.lastMouseColumn = column;
  } else {
    menu.lastMouseRow = menu.lastMouseColumn = -1;
  }
  return KeyHandling(call);
}

}  // namespace

void VertMenu(std::vector<std::string>& items, int& choice, int width, int& bottomLimit, std::string& key,
              int& action, const ColourSet& colours) {
  Call call{items, choice, key, colours};
  key.clear();
  if (action == kVertMenuModal) {
    Draw(call, width, bottomLimit);
    while (!Step(call, true)) {
    }
    const int saveBottom = menu.lastRow + 2;
    RestoreScreenArea(menu.top, menu.left, saveBottom, menu.right + 2, menu.saved);
    menu.drawn = false;
    return;
  }
  // Polling. A step that only follows a drawing or a rewrite looks without
  // sleeping, so a caller drawing several menus in a row is not held up; the
  // repeated plain steps sleep in the keyboard read.
  bool sleep = false;
  if (action == kVertMenuRewrite && menu.drawn) {
    KeepChoiceInList(call);
    Redisplay(call);
    Highlight(call);
  } else if (action == kVertMenuStep && menu.drawn) {
    KeepChoiceInList(call);
    sleep = true;
  } else {
    Draw(call, width, bottomLimit);
  }
  action = Step(call, sleep) ? kVertMenuDone : kVertMenuStep;
}
