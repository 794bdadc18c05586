// Test support: the bytes EP sends, decoded back into the dots a 24-pin
// printer would print, strictly: any code but the few EP is to send (the
// bit-image modes, the line feeds, the carriage's set-up) is an error, and so
// is an image of blank columns, which should have been a line feed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/pdf_tools.h"

struct DecodedPlot {
  Raster dots;                  // columns across the carriage, rows along the paper
  std::vector<int> modes;       // of each ESC *, in order
  int rightMargin = 0;          // ESC Q
  int fed = 0;                  // where the paper stands at the end, in rows
  bool formFeed = false;
  bool lineSpacingBack = false; // ESC 2 after the last line feed of ESC +
  std::vector<int> passRows;    // the row of each pass, in order
  std::string error;            // what in the bytes is not as EP is to send them
};

// rowUnits: 1/360 inch a row (1 for 360 x 360, 2 for 180 along);
// columnUnits: 1/360 inch a column at the density expected.
inline DecodedPlot DecodeEscp(const std::string& bytes, int columns, int rows, int rowUnits, int columnUnits) {
  DecodedPlot plot;
  plot.dots.width = columns;
  plot.dots.height = rows;
  plot.dots.dots.assign(static_cast<std::size_t>(columns) * rows, 0);
  int x = 0, y = 0, spacing = 60;
  const auto byteAt = [&](std::size_t i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
  for (std::size_t i = 0; i < bytes.size() && plot.error.empty();) {
    const std::uint8_t c = byteAt(i++);
    if (c == '\r') {
      x = 0;
    } else if (c == '\n') {
      x = 0;
      y += spacing;
      plot.lineSpacingBack = spacing == 60;
    } else if (c == '\f') {
      plot.formFeed = true;
    } else if (c != 0x1B) {
      plot.error = "byte " + std::to_string(c) + " outside a code at " + std::to_string(i - 1);
    } else {
      const std::uint8_t code = byteAt(i++);
      if (code == 'P') {
      } else if (code == '2') {
        spacing = 60;
        plot.lineSpacingBack = true;
      } else if (code == 'Q' || code == 'U' || code == 'J' || code == '+' || code == '3') {
        const int n = byteAt(i++);
        if (code == 'Q') plot.rightMargin = n;
        if (code == 'J') y += 2 * n;
        if (code == '+') spacing = n, plot.lineSpacingBack = false;
        if (code == '3') spacing = 2 * n;
      } else if (code == '*') {
        const int mode = byteAt(i);
        const int count = byteAt(i + 1) + 256 * byteAt(i + 2);
        i += 3;
        plot.modes.push_back(mode);
        if (y % rowUnits != 0) plot.error = "a pass between rows at " + std::to_string(y);
        plot.passRows.push_back(y / rowUnits);
        bool inked = false;
        for (int column = 0; column < count; ++column, i += 3) {
          for (int pin = 0; pin < 24; ++pin) {
            if (!(byteAt(i + pin / 8) & (0x80 >> (pin % 8)))) continue;
            inked = true;
            plot.dots.Set(x / columnUnits + column, (y + 2 * pin) / rowUnits);
          }
        }
        if (!inked) plot.error = "an image of blank columns at row " + std::to_string(y / rowUnits);
        if (count > 0 && i >= 3 && byteAt(i - 1) == 0 && byteAt(i - 2) == 0 && byteAt(i - 3) == 0)
          plot.error = "blank columns at the end of an image at row " + std::to_string(y / rowUnits);
        x += count * columnUnits;
      } else {
        plot.error = "code ESC " + std::to_string(code) + " at " + std::to_string(i - 2);
      }
    }
  }
  plot.fed = y / rowUnits;
  return plot;
}

// The first and the last row (or column) with ink in the band of columns
// (rows) [from, to); -1 when none.
inline std::pair<int, int> InkedRows(const Raster& r, int fromColumn, int toColumn) {
  int first = -1, last = -1;
  for (int y = 0; y < r.height; ++y)
    for (int x = fromColumn; x < toColumn; ++x)
      if (r.At(x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

inline std::pair<int, int> InkedColumns(const Raster& r, int fromRow, int toRow) {
  int first = -1, last = -1;
  for (int x = 0; x < r.width; ++x)
    for (int y = fromRow; y < toRow; ++y)
      if (r.At(x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The printed output with each plot EP printed shown as "<PLOT Qn *m>": the
// carriage it set (ESC Q n, 140 or 85) and the bit-image mode of its bands;
// the rest (the stamps) as it is. A plot is read code by code from EP's
// first code to its last, so a stamp's bytes are never taken for it.
inline std::string EpPlotsShown(const std::string& printed) {
  const std::string start = "\x1BP\x1BQ";
  const std::string last = std::string("\x1B" "2\x1BU") + '\0';
  std::string out;
  std::size_t at = 0;
  for (std::size_t plot = printed.find(start); plot != std::string::npos; plot = printed.find(start, at)) {
    out += printed.substr(at, plot - at);
    const int margin = static_cast<std::uint8_t>(printed[plot + start.size()]);
    int mode = -1;
    std::size_t i = plot + start.size() + 1;
    while (i < printed.size() && printed.compare(i, last.size(), last) != 0) {
      if (printed[i] == '\r' || printed[i] == '\n') {
        ++i;
      } else if (printed[i] == '\x1B' && i + 1 < printed.size() && printed[i + 1] == '*' && i + 4 < printed.size()) {
        mode = static_cast<std::uint8_t>(printed[i + 2]);
        const std::size_t columns =
            static_cast<std::uint8_t>(printed[i + 3]) + 256u * static_cast<std::uint8_t>(printed[i + 4]);
        i += 5 + 3 * columns;
      } else if (printed[i] == '\x1B') {
        i += 3;  // ESC U n, ESC J n, ESC + n
      } else {
        break;  // not EP's
      }
    }
    if (printed.compare(i, last.size(), last) != 0) return out + printed.substr(plot);  // left as it is
    out += "<PLOT Q" + std::to_string(margin) + " *" + std::to_string(mode) + ">";
    at = i + last.size();
  }
  return out + printed.substr(at);
}
