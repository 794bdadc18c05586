// Turns pages into the bytes that make a terminal show them: only the cells
// that differ from what the terminal shows now, with the shortest cursor moves
// and colour changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/console.h"

namespace platform {

enum class ColourMode { Monochrome, Eight, Sixteen };

// The colour mode for a terminal with this many colours.
ColourMode ColourModeFor(int colours);

// How a cell looks on the terminal: SGR state plus the glyph.
struct Pen {
  std::uint8_t foreground = 7;  // ANSI colour index, 8-15 the bright ones
  std::uint8_t background = 0;  // ANSI colour index 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// The pen for a PC attribute byte: red and blue bits swapped into ANSI order,
// bit 7 as blink; on 8 colours bright foregrounds become bold; without colour
// the monochrome display's normal, bright and reverse looks.
Pen PenFor(std::uint8_t attribute, ColourMode mode);

class ScreenWriter {
 public:
  explicit ScreenWriter(ColourMode mode) : mode_(mode) {}

  ColourMode Mode() const { return mode_; }
  // The Linux console sets the cursor shape its own way.
  void SetLinuxConsole(bool on) { linuxConsole_ = on; }

  // The terminal's size; a change means its contents are unknown.
  void SetTerminalSize(int rows, int columns);
  bool TooSmall() const { return rows_ < kRows || columns_ < kColumns; }

  // Forget what the terminal shows (after a resize or a resume): the next
  // frame clears it and paints everything.
  void Invalidate();

  // Appends to out the bytes that turn what the terminal shows into the page,
  // nothing when they already agree. On a terminal that is too small it shows
  // a one-line notice instead.
  void Render(const Page& page, std::string& out);

  // The glyph a cell shows with its pen, with what cannot be seen left out:
  // the foreground, bold and blink of a blank (blink stays on the Linux
  // console, which shows it as a bright background).
  struct Look {
    std::uint8_t glyph = ' ';
    Pen pen;
    bool operator==(const Look&) const = default;
  };
  Look LookOf(std::uint16_t cell) const;

 private:
  void MoveTo(int row, int column, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  bool Rewritable(int row, int fromColumn, int toColumn, std::string* glyphs) const;

  ColourMode mode_;
  bool linuxConsole_ = false;
  int rows_ = kRows;
  int columns_ = kColumns;
  bool valid_ = false;
  bool noticeShown_ = false;
  std::array<Look, kRows * kColumns> shadow_{};
  // What the terminal is known to be in; row 0 / unknown pen / -1 when not.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  bool penKnown_ = false;
  Pen pen_;
  int cursorShown_ = -1;
  int cursorShape_ = -1;
};

// Limits frames to about 60 a second; a frame that may not go out yet waits
// for NextAllowed().
class FramePacer {
 public:
  explicit FramePacer(std::int64_t intervalMs = 16) : intervalMs_(intervalMs) {}
  bool MayFlush(std::int64_t nowMs) const { return !flushed_ || nowMs - lastMs_ >= intervalMs_; }
  std::int64_t NextAllowed() const { return flushed_ ? lastMs_ + intervalMs_ : 0; }
  void Flushed(std::int64_t nowMs) {
    flushed_ = true;
    lastMs_ = nowMs;
  }

 private:
  std::int64_t intervalMs_;
  std::int64_t lastMs_ = 0;
  bool flushed_ = false;
};

}  // namespace platform
