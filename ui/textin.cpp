#include "ui/textin.h"

#include <string_view>

#include "services/keyboard.h"
#include "services/screen.h"
#include "services/speaker.h"
#include "services/strings.h"
#include "ui/field_keys.h"

namespace {

// One edit: everything here lives for a single call.
class TextField {
 public:
  TextField(std::string& text, int maximumLength, bool digitsOnly, bool capitals, int& exitCode, int attribute)
      : text_(text),
        original_(text),
        maximumLength_(maximumLength),
        digitsOnly_(digitsOnly),
        capitals_(capitals),
        exitCode_(exitCode),
        attribute_(attribute),
        row_(CursorRow()),
        column_(CursorColumn()) {}

  void Run() {
    if (!Start(original_)) return;
    for (;;) {
      if (insert_ && p_ > t_) SetInsert(false);
      if (p_ > maximumLength_) break;
      if (!HandleKey(ReadKey())) break;
      MoveCursor();
    }
    Finish();
  }

 private:
  // Shows the text from the field's first cell on; false when it does not fit.
  bool Start(const std::string& shown) {
    mono_ = PeekByte(0, kVideoPortOffset) == kMonochromePort;
    exitCode_ = kFieldForward;
    insert_ = false;
    p_ = 1;
    if (static_cast<int>(shown.size()) > maximumLength_) return false;
    t_ = static_cast<int>(shown.size());
    buffer_ = shown;
    buffer_.resize(static_cast<std::size_t>(maximumLength_ > 0 ? maximumLength_ : 0), ' ');
    // Clear and restore start over from a cursor inside the field, so the
    // field is written from its own first cell.
    SetCursorPosition(row_, column_);
    PrintAtCursorOnPage(buffer_, attribute_, VideoModeInfo().page);
    SetCursorShape(OverwriteStart(), LastScanLine());
    SetCursorVisible(true);
    return true;
  }

  void Finish() {
    SetInsert(false);
    text_ = buffer_.substr(0, static_cast<std::size_t>(t_));
    SetCursorVisible(false);
  }

  static std::string ReadKey() {
    for (;;) {
      std::string key = InKey();
      if (!key.empty()) return key;
    }
  }

  // False when the key ends the edit.
  bool HandleKey(const std::string& key) {
    const int code = KeyCodeOf(key);
    if (const auto exit = FieldExitCode(code)) {
      exitCode_ = *exit;
      return false;
    }
    if (code < 0) return HandleSpecialKey(code);
    if (code == kKeyBackspace) {
      if (p_ > 1) {
        --p_;
        DeleteAtCursor();
      }
      return true;
    }
    if (code < ' ') return true;
    const char c = capitals_ ? DosUpper(key[0]) : key[0];
    if (digitsOnly_ && (c < '0' || c > '9')) {
      Beep();
      return true;
    }
    return Type(c);
  }

  bool Type(char c) {
    MoveCursor();
    PrintAtCursorOnPage(std::string_view(&c, 1), attribute_, VideoModeInfo().page);
    ++p_;
    const auto at = static_cast<std::size_t>(p_ - 2);
    if (!insert_) {
      buffer_[at] = c;
      if (p_ - 1 > t_) t_ = p_ - 1;
      return !(t_ == maximumLength_ && p_ > t_);
    }
    // Insert mode only runs while the text is shorter than the field, so what
    // falls off the end is one of the padding blanks.
    ++t_;
    buffer_.insert(at, 1, c);
    buffer_.pop_back();
    Rewrite(p_, t_);
    return t_ != maximumLength_;
  }

  // A key without a character, by its code.
  bool HandleSpecialKey(int code) {
    switch (code) {
      case kKeyAltC:  // clear
        Start(std::string());
        return true;
      case kKeyAltR:  // restore
        Start(original_);
        return true;
      case kKeyHome:
        p_ = 1;
        return true;
      case kKeyLeft:
        if (p_ == 1) {
          exitCode_ = kFieldBackward;
          return false;
        }
        --p_;
        return true;
      case kKeyRight:
        ++p_;
        return true;
      case kKeyEnd:
        p_ = t_ + 1;
        return true;
      case kKeyInsert:
        if (insert_) {
          SetInsert(false);
        } else if (p_ <= t_ && t_ < maximumLength_) {
          SetInsert(true);
        }
        return true;
      case kKeyDelete:
        DeleteAtCursor();
        return true;
      case kKeyCtrlLeft:  // to the start of the word before the cursor
        if (p_ > 1) {
          int q = p_ - 1;
          while (q > 1 && At(q) == ' ') --q;
          while (q > 1 && At(q - 1) != ' ') --q;
          p_ = q;
        }
        return true;
      case kKeyCtrlRight: {  // to the start of the next word, if the text has one
        int q = p_;
        while (q <= t_ && At(q) != ' ') ++q;
        while (q <= t_ && At(q) == ' ') ++q;
        if (q <= t_) p_ = q;
        return true;
      }
      case kKeyCtrlEnd:  // the text ends before the cursor
        if (p_ <= t_) {
          for (int q = p_; q <= t_; ++q) buffer_[static_cast<std::size_t>(q - 1)] = ' ';
          Rewrite(p_, t_);
          t_ = p_ - 1;
        }
        return true;
      default:
        return true;
    }
  }

  void DeleteAtCursor() {
    if (p_ > t_) return;
    buffer_.erase(static_cast<std::size_t>(p_ - 1), 1);
    buffer_.push_back(' ');
    Rewrite(p_, maximumLength_);
    --t_;
  }

  // Field positions from..to, as the buffer holds them.
  void Rewrite(int from, int to) {
    if (from > to) return;
    const int cursorColumn = CursorColumn();
    SetCursorPosition(row_, column_ + from - 1);
    PrintAtCursorOnPage(std::string_view(buffer_).substr(static_cast<std::size_t>(from - 1),
                                                         static_cast<std::size_t>(to - from + 1)),
                        attribute_, VideoModeInfo().page);
    SetCursorPosition(row_, cursorColumn);
  }

  char At(int position) const { return buffer_[static_cast<std::size_t>(position - 1)]; }

  void MoveCursor() { SetCursorPosition(row_, column_ + p_ - 1); }

  void SetInsert(bool on) {
    insert_ = on;
    SetCursorShape(on ? 0 : OverwriteStart(), LastScanLine());
  }

  // Underline in the last two scan lines, block for insert; a monochrome
  // adapter's cell has 14 scan lines, a colour adapter's 8.
  int OverwriteStart() const { return mono_ ? 12 : 6; }
  int LastScanLine() const { return mono_ ? 13 : 7; }

  std::string& text_;
  const std::string original_;
  const int maximumLength_;
  const bool digitsOnly_;
  const bool capitals_;
  int& exitCode_;
  const int attribute_;
  const int row_;
  const int column_;

  std::string buffer_;
  int p_ = 1;
  int t_ = 0;
  bool insert_ = false;
  bool mono_ = false;
};

}  // namespace

void TextIn(std::string& text, int maximumLength, bool digitsOnly, bool capitals, int& exitCode, int attribute) {
  TextField(text, maximumLength, digitsOnly, capitals, exitCode, attribute).Run();
}
