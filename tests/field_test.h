// Test support: the fixture the input field tests (TextIn, NumIn) share: a
// fresh headless machine (again for each case of a table), keys typed one at
// a time, and the field's text on the screen from row, column.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/headless.h"

inline constexpr int kAltC = -46;
inline constexpr int kF1 = -59;

class FieldTest : public ::testing::Test {
 protected:
  FieldTest(int row, int column) : row_(row), column_(column) { Fresh(); }

  // A new machine for each case of a table.
  void Fresh() {
    machine_.emplace();
    machine_->console.SetIdleLimit(5000);
  }
  platform::HeadlessConsole& Console() { return machine_->console; }

  // Keys arrive one at a time, as typed.
  void Keys(const std::vector<int>& codes) {
    for (int code : codes) Console().After(10).KeyCode(code);
  }

  // The field's first width characters.
  std::string Field(int width) { return ScreenLine(row_, column_, column_ + width - 1); }

  std::optional<HeadlessMachine> machine_;

 private:
  int row_;
  int column_;
};
