// Row 22 of the drawing commands: the host's own name of what the user has
// highlighted, where the screen shows only its alias, so that a drawing can be
// told by the name its user gave it. A screen of plain DOS names never shows
// the line and never has its row touched.
#pragma once

#include <string>

class LongNameLine {
 public:
  static constexpr int kRow = 22;
  // The line holds no more than this: a longer text keeps its end, after
  // "...".
  static constexpr int kWidest = 78;

  // Shows text (code page 437) centred on the row in the screen's text
  // attribute; an empty text takes away what was shown.
  void Show(const std::string& text);
  // Something else has been drawn over the row: the next Show() draws again.
  void Covered() { covered_ = true; }

 private:
  std::string shown_;
  bool drawn_ = false;    // the row may hold something of ours
  bool covered_ = false;  // what was shown may no longer be there
};
