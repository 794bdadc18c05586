/*
 * Draws text, boxes and colours into the machine's page of cells, each with its character in the
 * low byte and its attribute in the high byte. What is drawn reaches the terminal when the page is
 * presented, by ShowScreenNow or by a wait for input. The PrintAt functions write at a position
 * with a given attribute and leave the cursor alone. PrintText instead uses the print colours,
 * obeys control characters and moves the cursor, scrolling at the bottom. Rows and columns count
 * from 1.
 */
#include "services/screen.h"

#include <algorithm>

#include "services/machine_state.h"
#include "services/mouse.h"
#include "services/speaker.h"

namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

// The control characters the print statement acts on instead of showing.
constexpr unsigned char kPrintBell = 7;
constexpr unsigned char kPrintNewLine = 13;
constexpr unsigned char kPrintCursorRight = 28;
constexpr unsigned char kPrintCursorLeft = 29;
constexpr unsigned char kPrintCursorUp = 30;
constexpr unsigned char kPrintCursorDown = 31;

auto& Cells() {
  // Called for its side effect: the first access to the cells probes the display type.
  DisplayType();
  return Machine().page.cells;
}

// Row 2, column 5 gives 80 + 4 = 84. Column 81 of row 1 gives 80, the first cell of row 2, so text
// running past the right edge goes on in the next row.
int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

bool OnScreen(int index) { return index >= 0 && index < kCells; }

void PutCell(int index, std::uint8_t character, int attribute) {
  if (!OnScreen(index)) return;
  auto& cell = Cells()[index];
  const int attr = attribute & 0xFF;
  // Keeping the attribute replaces only the low byte: 0x1F41 with character 0x42 becomes 0x1F42,
  // while attribute 0x70 makes it 0x7042.
  if (attr == kKeepAttribute) {
    cell = static_cast<ScreenCell>((cell & 0xFF00) | character);
  } else {
    cell = static_cast<ScreenCell>((attr << 8) | character);
  }
}

// Control characters are stored as characters here, not acted on as in PrintText.
void WriteRun(std::string_view text, int index, int attribute) {
  for (unsigned char c : text) PutCell(index++, c, attribute);
}

// Calls f(index) for every cell of the rectangle that lies on the screen.
template <typename F>
void ForRectangle(int top, int left, int bottom, int right, F f) {
  // Rows and columns are clipped separately, because an index check alone would let a rectangle
  // past the right edge spill into the next row.
  for (int row = std::max(top, 1); row <= std::min(bottom, kScreenRows); ++row) {
    for (int column = std::max(left, 1); column <= std::min(right, kScreenColumns); ++column) {
      f(row, column, Index(row, column));
    }
  }
}

// Hides the pointer for the length of a scope, early returns included. As the driver's flag counts
// hides, a pointer that was already hidden stays hidden afterwards.
struct MouseHidden {
  MouseHidden() { HideMouse(); }
  ~MouseHidden() { ShowMouse(); }
  MouseHidden(const MouseHidden&) = delete;
  MouseHidden& operator=(const MouseHidden&) = delete;
};

void ScrollUp() {
  auto& cells = Cells();
  // The ranges overlap, which a forward copy allows because the destination begins before the
  // source.
  std::copy(cells.begin() + kScreenColumns, cells.end(), cells.begin());
  const ScreenCell blank = static_cast<ScreenCell>((Machine().printAttribute << 8) | ' ');
  std::fill(cells.end() - kScreenColumns, cells.end(), blank);
}

// On the last row the cursor stays there and the page moves up instead.
void NewLine() {
  auto& page = Machine().page;
  page.cursorColumn = 1;
  if (page.cursorRow < kScreenRows) {
    ++page.cursorRow;
  } else {
    ScrollUp();
  }
}

}  // namespace

int DisplayType() {
  auto& m = Machine();
  // Probed once and then kept; AttachPlatform sets it back to 0, so new devices are probed again.
  if (m.displayType == 0) m.displayType = TheConsole().Colours() >= 8 ? 7 : 6;
  return m.displayType;
}

VideoMode VideoModeInfo() {
  VideoMode mode;
  // The two numberings differ: display type 6 is the monochrome one, yet its video mode is 7.
  if (DisplayType() == 6) mode.mode = 7;  // the monochrome text mode
  return mode;
}

int MakeAttribute(int foreground, int background) {
  // Bit 16 of the foreground moves to bit 128 and the background keeps three bits: foreground 30
  // on background 1 gives 14 + 128 + 16 = 158, which SplitAttribute turns back into 30 and 1.
  return (foreground & 15) + ((foreground & 16) ? 128 : 0) + 16 * (background & 7);
}

AttributeParts SplitAttribute(int attribute) {
  return {(attribute & 15) + ((attribute & 128) ? 16 : 0), (attribute & 112) / 16};
}

void PrintAt(std::string_view text, int row, int column, int attribute) {
  WriteRun(text, Index(row, column), attribute);
}

void PrintAtCursor(std::string_view text, int attribute) {
  const auto& page = Machine().page;
  PrintAt(text, page.cursorRow, page.cursorColumn, attribute);
}

void PrintAtCursorMouseSafe(std::string_view text, int attribute) {
  MouseHidden hidden;
  PrintAtCursor(text, attribute);
}

void PrintAtCursorOnPage(std::string_view text, int attribute, int /*page: only page 0 exists*/) {
  PrintAtCursor(text, attribute);
}

void PrintListWindow(std::span<const std::string> elements, int rows, int firstChar, int width, int attribute,
                     int /*page*/) {
  const auto& page = Machine().page;
  // Rows beyond the last element are left as they were, not blanked.
  const int count = std::min<int>(rows, static_cast<int>(elements.size()));
  for (int k = 0; k < count; ++k) {
    const std::string& element = elements[k];
    int index = Index(page.cursorRow + k, page.cursorColumn);
    for (int j = 0; j < width; ++j) {
      const std::size_t at = static_cast<std::size_t>(firstChar - 1 + j);
      // Short elements are padded with blanks: "ABCDE" with firstChar 3 and width 4 shows "CDE"
      // and one blank. A firstChar below 1 gives blanks only, and testing it first keeps the
      // wrapped-around index from being used.
      const unsigned char c = (firstChar >= 1 && at < element.size()) ? element[at] : ' ';
      PutCell(index++, c, attribute);
    }
  }
}

void ClearScreenArea(int top, int left, int bottom, int right, int attribute) {
  ForRectangle(top, left, bottom, right, [&](int, int, int index) { PutCell(index, ' ', attribute); });
}

void PaintScreenArea(int top, int left, int bottom, int right, int attribute) {
  auto& cells = Cells();
  ForRectangle(top, left, bottom, right, [&](int, int, int index) {
    // Written directly, so attribute 255 is a colour here and not the "keep" value that PutCell
    // honours.
    cells[index] = static_cast<ScreenCell>(((attribute & 0xFF) << 8) | (cells[index] & 0xFF));
  });
}

void PaintScreenAreaMouseSafe(int top, int left, int bottom, int right, int attribute) {
  MouseHidden hidden;
  PaintScreenArea(top, left, bottom, right, attribute);
}

void DrawBox(int top, int left, int bottom, int right, int boxType, int attribute) {
  // horizontal, vertical, top-left, top-right, bottom-left, bottom-right
  static constexpr std::uint8_t kFrames[4][6] = {
      {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
      {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
      {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
      {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},
  };
  std::uint8_t set[6];
  if (boxType >= 1 && boxType <= 4) {
    std::copy(std::begin(kFrames[boxType - 1]), std::end(kFrames[boxType - 1]), set);
  } else {
    // Any other box type is itself the character for the whole frame: 42 draws it in asterisks.
    std::fill(std::begin(set), std::end(set), static_cast<std::uint8_t>(boxType));
  }
  PutCell(Index(top, left), set[2], attribute);
  PutCell(Index(top, right), set[3], attribute);
  PutCell(Index(bottom, left), set[4], attribute);
  PutCell(Index(bottom, right), set[5], attribute);
  // The edges run strictly between the corners, so they never overwrite them, and the inside of
  // the box is left untouched.
  for (int column = left + 1; column <= right - 1; ++column) {
    PutCell(Index(top, column), set[0], attribute);
    PutCell(Index(bottom, column), set[0], attribute);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutCell(Index(row, left), set[1], attribute);
    PutCell(Index(row, right), set[1], attribute);
  }
}

void SaveScreenArea(int top, int left, int bottom, int right, std::span<ScreenCell> buffer) {
  MouseHidden hidden;
  auto& cells = Cells();
  std::size_t k = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column, ++k) {
      // A buffer that is too short ends the save early; the cells that fit are kept, row by row.
      if (k >= buffer.size()) return;
      const int index = Index(row, column);
      // Cells off the screen still take a place in the buffer, so the cells after them stay where
      // RestoreScreenArea looks for them.
      buffer[k] = OnScreen(index) ? cells[index] : kBlankCell;
    }
  }
}

void RestoreScreenArea(int top, int left, int bottom, int right, std::span<const ScreenCell> buffer) {
  RestoreScreenPart(top, left, bottom, right, right - left + 1, buffer);
}

void RestoreScreenPart(int top, int left, int bottom, int right, int sourceRowLength,
                       std::span<const ScreenCell> source) {
  MouseHidden hidden;
  auto& cells = Cells();
  for (int i = 0; i <= bottom - top; ++i) {
    for (int j = 0; j <= right - left; ++j) {
      // The source may be wider than the part shown: with rows of 40 cells, row offset 2 and
      // column offset 5 read element 85. The part starts at the source's first element, so another
      // corner needs a span that begins there.
      const std::size_t from = static_cast<std::size_t>(i) * sourceRowLength + j;
      const int index = Index(top + i, left + j);
      if (from < source.size() && OnScreen(index)) cells[index] = source[from];
    }
  }
}

ScreenCell ReadScreenCell(int row, int column) {
  const int index = Index(row, column);
  // Off the screen this gives 0, not the kBlankCell that SaveScreenArea stores.
  return OnScreen(index) ? Cells()[index] : 0;
}

void ShowScreenNow() { PresentPage(); }

void SetCursorPosition(int row, int column) {
  auto& page = Machine().page;
  // An outside position is pulled to the nearest edge, unlike PrintAt, where a column past the
  // edge wraps.
  page.cursorRow = std::clamp(row, 1, kScreenRows);
  page.cursorColumn = std::clamp(column, 1, kScreenColumns);
}

int CursorRow() { return Machine().page.cursorRow; }
int CursorColumn() { return Machine().page.cursorColumn; }
void SetCursorVisible(bool visible) { Machine().page.cursorVisible = visible; }
bool CursorVisible() { return Machine().page.cursorVisible; }

void SetCursorShape(int start, int stop) {
  auto& page = Machine().page;
  page.cursorStart = start;
  page.cursorStop = stop;
}

int CursorStart() { return Machine().page.cursorStart; }
int CursorStop() { return Machine().page.cursorStop; }

void SetColour(int foreground, int background) { Machine().printAttribute = MakeAttribute(foreground, background); }
int PrintForeground() { return SplitAttribute(Machine().printAttribute).foreground; }
int PrintBackground() { return SplitAttribute(Machine().printAttribute).background; }

void ClearScreen() {
  // The print colours are a colour even at 255, never "keep the attribute".
  const ScreenCell blank = static_cast<ScreenCell>((Machine().printAttribute << 8) | ' ');
  Cells().fill(blank);
  SetCursorPosition(1, 1);
}

void PrintText(std::string_view text) {
  auto& page = Machine().page;
  for (unsigned char c : text) {
    // Only 13 starts a new line; a line feed (10) has no case and is drawn as a character. The
    // continue in each case skips the drawing below, which only the default reaches.
    switch (c) {
      case kPrintBell:
        Beep();
        continue;
      case kPrintNewLine:
        NewLine();
        continue;
      case kPrintCursorRight:
        // Cursor moves stop at the edges; they neither wrap nor scroll.
        if (page.cursorColumn < kScreenColumns) ++page.cursorColumn;
        continue;
      case kPrintCursorLeft:
        if (page.cursorColumn > 1) --page.cursorColumn;
        continue;
      case kPrintCursorUp:
        if (page.cursorRow > 1) --page.cursorRow;
        continue;
      case kPrintCursorDown:
        if (page.cursorRow < kScreenRows) ++page.cursorRow;
        continue;
      default:
        break;
    }
    const int index = Index(page.cursorRow, page.cursorColumn);
    // Bypasses PutCell so that print colours of 255 are stored as a colour.
    if (OnScreen(index)) Cells()[index] = static_cast<ScreenCell>((Machine().printAttribute << 8) | c);
    // The wrap comes right after column 80 is filled, not before the next character, so printing
    // in the last cell of the page scrolls it at once.
    if (page.cursorColumn < kScreenColumns) {
      ++page.cursorColumn;
    } else {
      NewLine();
    }
  }
}

void PrintLine(std::string_view text) {
  PrintText(text);
  // An 80-character text from column 1 has already wrapped by now, so this adds an empty row.
  NewLine();
}
