// The text page the program draws on: its size, its cells, and the
// attributes of its cells by name, the one place the program's colours are
// numbered (the screen, the mouse and every component stand on it).
#pragma once

#include <cstdint>

// A screen position: the character code in the low byte, the attribute in the
// high byte.
using ScreenCell = std::uint16_t;
// Foreground + 16 x background, + 128 for blinking.
using ScreenAttribute = std::uint8_t;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The attributes the program draws with, named foreground on background in
// the PC's colours (white is the light grey, 7; bright white is 15).
inline constexpr int kWhiteOnBlack = 7;
inline constexpr int kDarkGreyOnBlack = 8;  // the shadows of boxes and menus
inline constexpr int kBrightWhiteOnBlack = 15;
inline constexpr int kBlueOnBlue = 17;
inline constexpr int kWhiteOnBlue = 23;
inline constexpr int kBrightBlueOnBlue = 25;
inline constexpr int kBrightCyanOnBlue = 27;
inline constexpr int kBrightRedOnBlue = 28;
inline constexpr int kYellowOnBlue = 30;
inline constexpr int kBrightWhiteOnBlue = 31;
inline constexpr int kBlackOnCyan = 48;
inline constexpr int kBlueOnCyan = 49;
inline constexpr int kCyanOnCyan = 51;
inline constexpr int kRedOnCyan = 52;
inline constexpr int kBlackOnWhite = 112;
inline constexpr int kRedOnWhite = 116;
inline constexpr int kWhiteOnWhite = 119;
inline constexpr int kDarkGreyOnWhite = 120;
inline constexpr int kBrightWhiteOnWhite = 127;
// Writes the characters and keeps each cell's attribute.
inline constexpr int kKeepAttribute = 255;
// A blank in white on black: every cell of a page that was never drawn on.
inline constexpr ScreenCell kBlankCell = (kWhiteOnBlack << 8) | ' ';

// What the screens of the program share: the work area above the bottom two
// rows, the spaced-out title on it, and the shadow under boxes and menus.
inline constexpr int kWorkAreaAttribute = kBrightWhiteOnBlue;
inline constexpr int kTitleAttribute = kYellowOnBlue;
inline constexpr int kShadowAttribute = kDarkGreyOnBlack;
