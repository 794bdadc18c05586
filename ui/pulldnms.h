// The pull-down menu bar: menu titles on row 1, the items of the current menu in
// a box below. The main menu loop drives it one step at a time, so it can keep
// the clock and the help line going between keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A table with one entry per menu text: row 0 holds the titles, rows 1, 2, ...
// the items of each menu (column), up to the first empty text.
template <typename T>
class MenuTable {
 public:
  MenuTable() = default;
  MenuTable(int rows, int menus)
      : rows_(rows > 0 ? rows : 0), menus_(menus > 0 ? menus : 0),
        entries_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(menus_)) {}

  int Rows() const { return rows_; }
  int Menus() const { return menus_; }
  bool Holds(int row, int menu) const { return row >= 0 && row < rows_ && menu >= 0 && menu < menus_; }
  T& At(int row, int menu) { return entries_.at(Index(row, menu)); }
  const T& At(int row, int menu) const { return entries_.at(Index(row, menu)); }

 private:
  std::size_t Index(int row, int menu) const {
    if (!Holds(row, menu)) return entries_.size();  // at() throws
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(menus_) + static_cast<std::size_t>(menu);
  }
  int rows_ = 0;
  int menus_ = 0;
  std::vector<T> entries_;
};

// Menu texts: an item "-" is a separator line.
using MenuTexts = MenuTable<std::string>;
// One word per text. High byte: position of the hot letter in the text, from 0.
// Low byte: for an item, 0 = active, anything else = inactive (dimmed, cannot be
// chosen); for a title of menu 1 or later, extra blank columns before it.
using MenuStatus = MenuTable<std::int16_t>;

// Actions of PullDnMs.
inline constexpr int kMenuOpen = 1;
inline constexpr int kMenuStep = 3;
inline constexpr int kMenuDone = 4;  // chosen or cancelled; passed back in, it opens
inline constexpr int kMenuClose = 5;

// One open, step or close, as action says. After an open or a step, action is 3
// (go on stepping; key holds the key of the step, or is empty), or 4 when the
// user chose (key = character 13: item choice of menu menu, which is active) or
// cancelled (key = character 27). The menu stays shown after 4 until closed with
// 5, which puts back row 1 and everything under the box. choice 0 counts as 1.
void PullDnMs(const MenuTexts& texts, const MenuStatus& status, int& menu, int& choice, std::string& key,
              int& action);

// Row 1: blanks and the titles at their columns, black on white.
void DrawMenuBar(const MenuTexts& texts, const MenuStatus& status);
