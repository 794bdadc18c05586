/*
 * Draws the centred long name and remembers it, so that repeated calls with the same text leave
 * the screen alone.
 */
#include "drawings/long_name_line.h"

#include "services/screen.h"
#include "services/strings.h"
#include "services/text_page.h"

namespace {

const std::string kCut = "...";

}  // namespace

void LongNameLine::Show(const std::string& text) {
  if (!covered_ && text == shown_) return;
  covered_ = false;
  if (drawn_) ClearScreenArea(kRow, 1, kRow, kScreenColumns, kWorkAreaAttribute);
  drawn_ = false;
  shown_ = text;
  if (text.empty()) return;
  std::string line = text;
  // A text of 90 characters keeps its last 75 behind the dots, 78 in all.
  if (StringLength(line) > kWidest) line = kCut + line.substr(line.size() - (kWidest - kCut.size()));
  const int left = RoundHalfEven((kScreenColumns - StringLength(line)) / 2.0);
  PrintAt(line, kRow, left + 1, kWorkAreaAttribute);
  drawn_ = true;
}
