// The printer language of the 24-pin dot-matrix printers the plots are made
// for (Epson's ESC/P for 24 pins), as far as both sides of our printing need
// it: the EP driver writes it, the page printer reads it. Positions are
// counted in 1/360 inch, the finest step these printers know.
#pragma once

namespace platform::escp {

inline constexpr char kEsc = '\x1B';
inline constexpr char kLineFeed = '\n';
inline constexpr char kFormFeed = '\f';
inline constexpr char kCarriageReturn = '\r';

inline constexpr int kUnitsPerInch = 360;
// The 24 pins of the head lie 1/180 inch apart; ESC J counts in that step.
inline constexpr int kPins = 24;
inline constexpr int kPinPitch = 2;
// Text is 10 characters an inch and 6 lines an inch.
inline constexpr int kCharacterWidth = kUnitsPerInch / 10;
inline constexpr int kDefaultLineSpacing = kUnitsPerInch / 6;

// The 24-pin bit-image modes of "ESC * m": three bytes a column (the top
// pin is the high bit of the first), and the width of a column.
inline constexpr int kMode60 = 32;
inline constexpr int kMode90 = 38;
inline constexpr int kMode120 = 33;
inline constexpr int kMode180 = 39;
inline constexpr int kMode360 = 40;

// The width of a column of a 24-pin mode in 1/360 inch; 0 for other modes.
constexpr int ColumnWidth(int mode) {
  switch (mode) {
    case kMode60:
      return 6;
    case kMode90:
      return 4;
    case kMode120:
      return 3;
    case kMode180:
      return 2;
    case kMode360:
      return 1;
    default:
      return 0;
  }
}

// The bytes a column takes in any "ESC * m" mode: the 8-dot modes (0 to 7)
// one, the 24-dot modes three, the 48-dot modes (64 and up) six.
constexpr int BytesPerColumn(int mode) { return mode >= 64 ? 6 : mode >= 32 ? 3 : 1; }

}  // namespace platform::escp
