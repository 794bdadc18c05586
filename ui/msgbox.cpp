#include "ui/msgbox.h"

#include <algorithm>

#include "services/screen.h"

namespace {

constexpr int kMaxLines = 23;
// The widest box whose frame and shadow stay inside the 80 columns.
constexpr int kMaxWidth = 74;

// What a shown box needs to take itself away again.
struct MessageBoxState {
  bool shown = false;
  int topRow = 0;
  int bottomRow = 0;
  std::vector<ScreenCell> savedRows;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

void PrintAtRowColumn(std::string_view text, int row, int column, int attribute) {
  SetCursorPosition(row, column);
  PrintAtCursorMouseSafe(text, attribute);
}

// One row of the frame: its two ends around w + 2 fill characters.
std::string FrameRow(char first, char fill, char last, int w) {
  std::string row(static_cast<std::size_t>(w + 4), fill);
  row.front() = first;
  row.back() = last;
  return row;
}

void RemoveBox() {
  auto& state = State();
  if (!state.shown) return;
  RestoreScreenArea(state.topRow, 1, state.bottomRow + 1, kScreenColumns, state.savedRows);
  state.savedRows.clear();
  state.savedRows.shrink_to_fit();
  state.shown = false;
}

void ShowBox(std::string_view text, int width, const ColourSet& colours) {
  auto& state = State();
  const int w = std::clamp(width, 1, kMaxWidth);
  std::vector<std::string> lines = WrapMessage(text, w);
  if (static_cast<int>(lines.size()) > kMaxLines) lines.resize(kMaxLines);
  const int k = static_cast<int>(lines.size());

  // A box that would run off the bottom is moved up until its bottom frame
  // line is on row 25.
  const int t = std::min(CursorRow(), kScreenRows - k - 1);
  const int b = std::min(t + k + 1, kScreenRows - 1);

  state.savedRows.assign(static_cast<std::size_t>(b - t + 2) * kScreenColumns, 0);
  SaveScreenArea(t, 1, b + 1, kScreenColumns, state.savedRows);

  const int boxWidth = w + 4;
  const int left = 40 - boxWidth / 2;
  PrintAtRowColumn(FrameRow('\xC9', '\xCD', '\xBB', w), t, left, colours.frameColour);
  const std::string inside = FrameRow('\xBA', ' ', '\xBA', w);
  for (int i = 1; i <= k; ++i) {
    PrintAtRowColumn(inside, t + i, left, colours.frameColour);
    PrintAtRowColumn(lines[i - 1], t + i, left + 2, colours.textColour);
  }
  PrintAtRowColumn(FrameRow('\xC8', '\xCD', '\xBC', w), t + k + 1, left, colours.frameColour);

  PaintScreenAreaMouseSafe(t + 1, left + boxWidth, t + k + 1, left + boxWidth + 1, kShadowAttribute);
  if (t + k + 2 <= kScreenRows) {
    PaintScreenAreaMouseSafe(t + k + 2, left + 2, t + k + 2, left + boxWidth + 1, kShadowAttribute);
  }

  state.shown = true;
  state.topRow = t;
  state.bottomRow = b;
  SetCursorPosition(t + k + 1, left);
}

}  // namespace

std::vector<std::string> WrapMessage(std::string_view text, int width) {
  // Positions count from 1, as the breaking rule is stated; a position past the
  // end counts as a non-blank.
  const long n = static_cast<long>(text.size());
  const long w = std::max(width, 1);
  auto blankAt = [&](long p) { return p >= 1 && p <= n && text[p - 1] == ' '; };
  std::vector<std::string> lines;
  long s = 1;
  for (;;) {
    while (blankAt(s)) ++s;
    long e = s + w;
    while (e <= n && e > s && !blankAt(e)) --e;
    if (e == s && s <= n) {
      // A word longer than the width: cut it there and go on with its rest.
      lines.emplace_back(text.substr(s - 1, w));
      s += w;
      if (s > n) break;
      continue;
    }
    const long end = std::min(e, n + 1);
    lines.emplace_back(s <= n ? text.substr(s - 1, end - s) : std::string_view{});
    s = e + 1;
    if (e >= n) break;
  }
  return lines;
}

void MsgBox(std::string_view text, int width, const ColourSet& colours) {
  if (text.empty()) {
    RemoveBox();
  } else {
    ShowBox(text, width, colours);
  }
}
