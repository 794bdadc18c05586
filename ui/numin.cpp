#include "ui/numin.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/keyboard.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/capnum.h"
#include "ui/field_keys.h"

namespace {

// Digits of the integer part of a value, truncated toward zero.
int IntegerPartDigits(double value) {
  char digits[400];
  const int n = std::snprintf(digits, sizeof digits, "%.0f", std::fabs(std::trunc(value)));
  return n > 0 ? n : 1;
}

// One edit: everything here lives for a single call.
class NumberField {
 public:
  NumberField(double& value, int integerDigits, int decimals, int& exitCode, int attribute)
      : value_(value),
        integerDigits_(integerDigits),
        decimals_(decimals),
        exitCode_(exitCode),
        attribute_(attribute),
        row_(CursorRow()),
        column_(CursorColumn()) {
    picture_.assign(static_cast<std::size_t>(integerDigits_), '#');
    if (decimals_ > 0) picture_ += '.' + std::string(static_cast<std::size_t>(decimals_), '#');
  }

  void Run() {
    Start();
    for (;;) {
      CapNum();
      if (p_ > Length()) break;
      if (At(p_) == '.') {
        ++p_;
        MoveCursor();
      }
      const std::string key = InKey();
      if (key.empty()) continue;
      if (!HandleKey(key)) break;
      MoveCursor();
    }
    value_ = NumberValue(field_);
    if (value_ == 0.0) value_ = 0.0;  // no "-0" from a field that shows "-.000"
    SetCursorVisible(false);
  }

 private:
  void Start() {
    field_ = FormatNumber(NumberText(value_), picture_);
    // A value below 1 shows no 0 before its point.
    const std::size_t first = field_.find_first_not_of(' ');
    if (first != std::string::npos && field_[first] == '0') field_[first] = ' ';
    exitCode_ = kFieldForward;
    if (std::fabs(value_) >= 1.0) {
      fresh_ = false;
      // On the first digit of the integer part; a value too wide for the
      // picture starts on the first position.
      const int d = IntegerPartDigits(value_) + 1;
      p_ = integerDigits_ - d + 2;
      if (p_ < 1) p_ = 1;
    } else {
      fresh_ = true;
      p_ = integerDigits_;
    }
    SetCursorPosition(row_, column_);
    PrintAtCursorOnPage(field_, attribute_, VideoModeInfo().page);
    MoveCursor();
    SetCursorVisible(true);
  }

  // False when the key ends the edit.
  bool HandleKey(const std::string& key) {
    const int code = KeyCodeOf(key);
    if (const auto exit = FieldExitCode(code)) {
      exitCode_ = *exit;
      return false;
    }
    switch (code) {
      case kKeyAltC:  // clear
        value_ = 0.0;
        Start();
        return true;
      case kKeyLeft:
      case kKeyBackspace:
        Left();
        return true;
      case kKeyRight:
        fresh_ = false;
        ++p_;
        return true;
      case kKeyDelete:
        Blank();
        return true;
      case ' ':
        fresh_ = false;
        Blank();
        return true;
      case '.':
        if (decimals_ > 0 && fresh_) {
          p_ = integerDigits_ + 2;  // over the point to the first decimal
          fresh_ = false;
        }
        return true;
      case '-':
        if (p_ == 1 || (field_.find('-') == std::string::npos && At(p_ - 1) == ' ')) Accept('-');
        return true;
      default:
        if (code >= '0' && code <= '9') Accept(static_cast<char>(code));
        return true;
    }
  }

  void Left() {
    fresh_ = false;
    if (At(p_) == ' ' || At(p_) == '-') return;
    if (p_ > 1) {
      --p_;
      if (p_ == integerDigits_ + 1 && p_ > 1) --p_;
    }
  }

  // Digits can only be blanked from the left.
  void Blank() {
    if (p_ == 1 || At(p_ - 1) == ' ') {
      Put(p_, ' ');
      ++p_;
    }
  }

  void Accept(char c) {
    if (!fresh_) {
      Put(p_, c);
      ++p_;
      return;
    }
    // Fresh entry: the integer part moves left and the digit comes in at the
    // units position, until the integer part is full.
    // Delete keeps the flag but moves the cursor on, so the units position is
    // named here rather than taken from the cursor.
    for (int q = 1; q < integerDigits_; ++q) field_[static_cast<std::size_t>(q - 1)] = At(q + 1);
    field_[static_cast<std::size_t>(integerDigits_ - 1)] = c;
    SetCursorPosition(row_, column_);
    PrintAtCursorOnPage(std::string_view(field_).substr(0, static_cast<std::size_t>(integerDigits_)), attribute_,
                        VideoModeInfo().page);
    if (field_[0] != ' ') {
      fresh_ = false;
      p_ = integerDigits_ + 1;
    }
  }

  void Put(int position, char c) {
    field_[static_cast<std::size_t>(position - 1)] = c;
    SetCursorPosition(row_, column_ + position - 1);
    PrintAtCursorOnPage(std::string_view(&c, 1), attribute_, VideoModeInfo().page);
  }

  int Length() const { return static_cast<int>(field_.size()); }
  char At(int position) const {
    return position >= 1 && position <= Length() ? field_[static_cast<std::size_t>(position - 1)] : '\0';
  }
  void MoveCursor() { SetCursorPosition(row_, column_ + p_ - 1); }

  double& value_;
  const int integerDigits_;
  const int decimals_;
  int& exitCode_;
  const int attribute_;
  const int row_;
  const int column_;

  std::string picture_;
  std::string field_;
  int p_ = 1;
  bool fresh_ = false;
};

}  // namespace

void NumIn(double& value, int& integerDigits, int decimals, int& exitCode, int attribute) {
  if (integerDigits < 1) integerDigits = 1;
  NumberField(value, integerDigits, decimals < 0 ? 0 : decimals, exitCode, attribute).Run();
}
