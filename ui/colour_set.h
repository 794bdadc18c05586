// The colours every component draws with, chosen once at start from the
// display: a colour set or a monochrome set.
#pragma once

#include <cstdint>

struct ColourSet {
  std::int16_t displayType = 7;
  std::int16_t frameColour = 49;      // blue on cyan
  std::int16_t textColour = 48;       // black on cyan
  std::int16_t emphasisColour = 52;   // red on cyan
  std::int16_t highlightColour = 31;  // bright white on blue
};

inline ColourSet ColourColours(std::int16_t displayType) { return {displayType, 49, 48, 52, 31}; }
inline ColourSet MonochromeColours(std::int16_t displayType) { return {displayType, 112, 112, 112, 15}; }
