/*
 * Renders a page of PC text cells as the terminal bytes that change what is already on screen.
 * Render turns each cell into a Look, compares it with shadow_, and for a cell that differs calls
 * MoveTo and SetPen before it appends the glyph as UTF-8. shadow_, pen_ and the cursor fields
 * model the terminal as it stands once all of out has been sent, so the bytes must reach it
 * complete and in order. After anything else has changed the screen, Invalidate must run before
 * the next Render.
 */
#include "platform/terminal/screen_writer.h"

#include <algorithm>

#include "platform/host/cp437.h"

namespace platform {
namespace {

// BIOS colours count blue as bit 0, ANSI ones red.
std::uint8_t SwapRedBlue(unsigned colour) {
  // Bits 1 and 3 stay while bits 0 and 2 trade places: BIOS 1 (blue) becomes 4, and 6 becomes 3.
  return static_cast<std::uint8_t>((colour & 0xA) | ((colour & 1) << 2) | ((colour & 4) >> 2));
}

bool Blank(std::uint8_t glyph) { return glyph == 0 || glyph == ' '; }

// The digits are found last first and then copied backwards. The loop runs at least once, so 0
// gives "0"; n must not be negative.
void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// CSI n final, with n left out when it is 1.
std::string Relative(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

void AppendParam(std::string& params, int value) {
  if (!params.empty()) params += ';';
  AppendNumber(params, value);
}

}  // namespace

ColourMode ColourModeFor(int colours) {
  if (colours >= 16) return ColourMode::Sixteen;
  if (colours >= 8) return ColourMode::Eight;
  return ColourMode::Monochrome;
}

// The background has only three bits because bit 7 is blink. Attribute 0x1E becomes foreground 11
// on background 4 in Sixteen, which SetPen sends as 93 and 44; in Eight it becomes foreground 3
// with bold.
Pen PenFor(std::uint8_t attribute, ColourMode mode) {
  Pen pen;
  const unsigned fg = attribute & 0x0F;
  const unsigned bg = (attribute >> 4) & 0x07;
  pen.blink = (attribute & 0x80) != 0;
  switch (mode) {
    case ColourMode::Sixteen:
      pen.foreground = static_cast<std::uint8_t>(SwapRedBlue(fg & 7) | (fg & 8));
      pen.background = SwapRedBlue(bg);
      break;
    case ColourMode::Eight:
      pen.foreground = SwapRedBlue(fg & 7);
      pen.background = SwapRedBlue(bg);
      pen.bold = (fg & 8) != 0;
      break;
    case ColourMode::Monochrome:
      // No colour codes at all: the terminal's own colours, with bold for the
      // bright attributes and reverse where the background outshines the text.
      pen.foreground = 0;
      pen.background = 0;
      pen.bold = (fg & 8) != 0;
      // 0x70 has background 7 over text 0 and is reversed; 0x17 has 1 under 7 and is not.
      pen.reverse = bg > (fg & 7);
      break;
  }
  return pen;
}

ScreenWriter::Look ScreenWriter::LookOf(std::uint16_t cell) const {
  Look look;
  look.glyph = static_cast<std::uint8_t>(cell & 0xFF);
  const auto attribute = static_cast<std::uint8_t>(cell >> 8);
  look.pen = PenFor(attribute, mode_);
  // The monochrome display shows black on black as nothing.
  if (mode_ == ColourMode::Monochrome && (attribute & 0x77) == 0) look.glyph = ' ';
  // Blanks that look the same get equal Looks, so a change of text colour alone under a blank
  // causes no output. Background and reverse stay, since a blank does show them.
  if (Blank(look.glyph)) {
    look.glyph = ' ';
    look.pen.foreground = 0;
    look.pen.bold = false;
    // The Linux console shows blink as a bright background.
    if (!linuxConsole_) look.pen.blink = false;
  }
  return look;
}

void ScreenWriter::SetTerminalSize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  Invalidate();
}

// shadow_ keeps its old contents, but Render ignores them while valid_ is false. Row 0 means the
// cursor's place is unknown, and -1 matches no visibility or shape, so both are sent again.
void ScreenWriter::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
  penKnown_ = false;
  cursorRow_ = 0;
  cursorShown_ = -1;
  cursorShape_ = -1;
}

// Builds a full setting, which starts with a reset, and a list of the changes alone, then sends
// the shorter. With only the foreground going from 7 to 3 on background 4, "33" beats "0;33;44";
// in monochrome, dropping bold takes "0" rather than "22".
void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
  if (penKnown_ && pen == pen_) return;
  const bool colour = mode_ != ColourMode::Monochrome;
  auto full = [&](std::string& params) {
    AppendParam(params, 0);
    if (pen.bold) AppendParam(params, 1);
    if (pen.blink) AppendParam(params, 5);
    if (pen.reverse) AppendParam(params, 7);
    if (colour) {
      AppendParam(params, pen.foreground < 8 ? 30 + pen.foreground : 90 + pen.foreground - 8);
      AppendParam(params, 40 + pen.background);
    }
  };
  std::string params;
  full(params);
  if (penKnown_) {
    std::string delta;
    if (pen.bold != pen_.bold) AppendParam(delta, pen.bold ? 1 : 22);
    if (pen.blink != pen_.blink) AppendParam(delta, pen.blink ? 5 : 25);
    if (pen.reverse != pen_.reverse) AppendParam(delta, pen.reverse ? 7 : 27);
    if (colour && pen.foreground != pen_.foreground)
      AppendParam(delta, pen.foreground < 8 ? 30 + pen.foreground : 90 + pen.foreground - 8);
    if (colour && pen.background != pen_.background) AppendParam(delta, 40 + pen.background);
    if (delta.size() < params.size()) params = delta;
  }
  out += "\x1b[";
  out += params;
  out += 'm';
  pen_ = pen;
  penKnown_ = true;
}

// Whether the cells between fromColumn and toColumn (exclusive) can be written
// again as they are with the current pen, so a move can be a rewrite.
bool ScreenWriter::Rewritable(int row, int fromColumn, int toColumn, std::string* glyphs) const {
  if (!penKnown_) return false;
  for (int c = fromColumn; c < toColumn; ++c) {
    const Look& look = shadow_[(row - 1) * kColumns + (c - 1)];
    // LookOf has cleared a blank's foreground and bold, so comparing the whole pen would refuse
    // blanks that come out the same.
    if (look.glyph == ' ') {
      if (look.pen.background != pen_.background || look.pen.reverse != pen_.reverse) return false;
      if (linuxConsole_ && look.pen.blink != pen_.blink) return false;
    } else if (look.pen != pen_) {
      return false;
    }
    if (glyphs) *glyphs += Cp437ToUtf8(look.glyph);
  }
  return true;
}

// Weighs an absolute move against a vertical plus a horizontal step and sends the fewest bytes.
// From row 5, column 10 to column 12, the absolute form takes 7 bytes, the column form 5, the
// relative form 4, and rewriting two ASCII glyphs just 2.
void ScreenWriter::MoveTo(int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  if (cursorRow_ != 0) {
    std::string vertical;
    if (row == cursorRow_ + 1) {
      vertical = "\n";  // output processing is off, so this keeps the column
    } else if (row > cursorRow_) {
      vertical = Relative(row - cursorRow_, 'B');
    } else if (row < cursorRow_) {
      vertical = Relative(cursorRow_ - row, 'A');
    }
    std::string horizontal;
    if (column != cursorColumn_) {
      std::string cha = "\x1b[";
      AppendNumber(cha, column);
      cha += 'G';
      horizontal = cha;
      auto consider = [&](const std::string& s) {
        if (s.size() < horizontal.size()) horizontal = s;
      };
      if (column == 1) consider("\r");
      if (column > cursorColumn_) {
        consider(Relative(column - cursorColumn_, 'C'));
        std::string glyphs;
        // A relative move is at most 4 bytes for such distances, so a longer rewrite could not
        // win.
        if (row == cursorRow_ && column - cursorColumn_ <= 3 && Rewritable(row, cursorColumn_, column, &glyphs))
          consider(glyphs);
      } else {
        consider(cursorColumn_ - column == 1 ? std::string("\b") : Relative(cursorColumn_ - column, 'D'));
        if (column > 1) {
          std::string back(1, '\r');
          back += Relative(column - 1, 'C');
          consider(back);
        }
      }
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  }
  out += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenWriter::Render(const Page& page, std::string& out) {
  if (TooSmall()) {
    if (noticeShown_) return;
    std::string notice = "Please make the terminal at least 80 x 25 (it is ";
    AppendNumber(notice, columns_);
    notice += " x ";
    AppendNumber(notice, rows_);
    notice += ").";
    // The lower bound of 0 keeps a negative width from turning into a huge unsigned size.
    if (static_cast<int>(notice.size()) > columns_) notice.resize(std::max(columns_, 0));
    out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
    out += notice;
    // Must come before noticeShown_ is set, because Invalidate clears that flag.
    Invalidate();
    noticeShown_ = true;
    return;
  }
  if (!valid_) {
    // The reset precedes the erase so that the screen is not cleared in a leftover background
    // colour. Erasing does not move the cursor, so its place counts as unknown.
    out += "\x1b[0m\x1b[2J";
    penKnown_ = false;
    cursorRow_ = 0;
  }

  std::array<Look, kRows * kColumns> target;
  for (int i = 0; i < kRows * kColumns; ++i) target[i] = LookOf(page.cells[i]);
  if (page.pointerVisible && page.pointerRow >= 1 && page.pointerRow <= kRows && page.pointerColumn >= 1 &&
      page.pointerColumn <= kColumns) {
    // The mouse pointer of a PC text screen: the cell's colours inverted.
    const int i = (page.pointerRow - 1) * kColumns + (page.pointerColumn - 1);
    // Flips the three text and three background bits but keeps bright and blink: 0x07 becomes
    // 0x70. The pointer lands in target like any cell, so when it moves, the comparison below also
    // restores the cell it left.
    target[i] = LookOf(page.cells[i] ^ 0x7700);
  }

  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const int i = (row - 1) * kColumns + (column - 1);
      const Look& want = target[i];
      if (valid_ && shadow_[i] == want) continue;
      MoveTo(row, column, out);
      Pen pen = want.pen;
      if (want.glyph == ' ' && penKnown_) {
        // What a blank does not show may stay as it is.
        pen.foreground = pen_.foreground;
        pen.bold = pen_.bold;
        if (!linuxConsole_) pen.blink = pen_.blink;
      }
      SetPen(pen, out);
      out += Cp437ToUtf8(want.glyph);
      // Stores the wanted Look, not the pen borrowed for a blank, so that the next frame compares
      // equal.
      shadow_[i] = want;
      // Auto-wrap is off: at the right edge the cursor stays put.
      cursorColumn_ = column < columns_ ? column + 1 : column;
    }
  }
  valid_ = true;

  const int shown = page.cursorVisible ? 1 : 0;
  // The cursor is placed after the cells because writing them moves it; a hidden one is left where
  // the last output put it.
  if (shown) {
    MoveTo(std::clamp(page.cursorRow, 1, kRows), std::clamp(page.cursorColumn, 1, kColumns), out);
    // A tall cursor (insert mode) as a block, the usual one as an underline;
    // both blink as the PC's does.
    const int shape = page.cursorStart <= 4 ? 1 : 3;
    if (shape != cursorShape_) {
      if (linuxConsole_) {
        out += shape == 1 ? "\x1b[?6c" : "\x1b[?2c";
      } else {
        out += "\x1b[";
        AppendNumber(out, shape);
        out += " q";
      }
      cursorShape_ = shape;
    }
  }
  if (shown != cursorShown_) {
    out += shown ? "\x1b[?25h" : "\x1b[?25l";
    cursorShown_ = shown;
  }
}

}  // namespace platform
