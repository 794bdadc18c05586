#include "ui/piclisx.h"

#include <algorithm>

#include "services/keyboard.h"
#include "services/screen.h"
#include "ui/helpline.h"
#include "ui/vertmenu.h"

namespace {

constexpr char kMark = '\xFB';
constexpr char kBar = '\xB3';
constexpr int kBottomLimit = 20;
static_assert(kPickListRight[1] == kScanRight && kPickListLeft[1] == kScanLeft);

bool EndsInThreeBlanks(const std::string& item) {
  return item.size() >= 3 && item.compare(item.size() - 3, 3, "   ") == 0;
}

// Preparation leaves a blank in the last column, so any other character there counts as the mark.
bool Marked(const std::string& item) { return !item.empty() && item.back() != ' '; }

}  // namespace

void PickList(int row, int column, std::string& key, std::vector<std::string>& items, std::vector<int>& picked,
              int& pickedCount, const ColourSet& colours, const std::function<void(int)>& highlighted) {
  const int limit = std::max(0, static_cast<int>(picked.size()) - 1);
  int count = 0;
  int width = 0;
  int choice = 1;

  // The list ends at the first empty item; the menu works on a copy of just
  // these, so that nothing after a gap is shown, marked or collected.
  int last = 0;
  while (last + 1 < static_cast<int>(items.size()) && !items[last + 1].empty()) ++last;
  std::vector<std::string> list(items.begin(), items.begin() + std::min<std::size_t>(items.size(), last + 1));
  list.resize(last + 1);

  for (int i = 1; i <= last; ++i) {
    std::string& item = list[i];
    if (EndsInThreeBlanks(item)) {
      item[item.size() - 2] = kBar;
    } else {
      item.erase(item.find_last_not_of(' ') + 1);
      item += "  ";
    }
    width = std::max(width, static_cast<int>(item.size()));
    // The incoming picks are matched in order, so they must be ascending.
    if (count < limit && picked[count + 1] == i) {
      item.back() = kMark;
      ++count;
    }
  }

  float clock = 0;
  int action = kVertMenuOpen;
  int bottomLimit = kBottomLimit;
  for (;;) {
    SetCursorPosition(row, column);
    UpdateClock(clock);
    VertMenu(list, choice, width, bottomLimit, key, action, colours);
    if (highlighted) highlighted(choice);
    if (key.size() == 2) key = "0" + key.substr(1);
    if (KeyCodeOf(key) == kKeyEnter) {
      ShowKeyLine(KeyLine::Blank);
      if (choice >= 1 && choice <= last) {
        std::string& item = list[choice];
        if (!Marked(item)) {
          if (count < limit) {
            item.back() = kMark;
            ++count;
          }
        } else {
          item.back() = ' ';
          --count;
        }
      }
      action = kVertMenuRewrite;
      SetCursorVisible(false);
    }
    if (KeyCodeOf(key) == kKeyEscape || key == kPickListRight || key == kPickListLeft) break;
  }

  count = 0;
  for (int i = 1; i <= last; ++i) {
    std::string& item = list[i];
    if (!Marked(item)) continue;
    if (count < limit) picked[++count] = i;
    item.replace(item.size() - 2, 2, "  ");
  }
  for (int k = count + 1; k <= limit; ++k) picked[k] = 0;
  pickedCount = count;
  for (int i = 1; i <= last; ++i) items[i] = std::move(list[i]);
}
