// The colours every component draws with, chosen once at start from the
// display: a colour set or a monochrome set.
#pragma once

#include <cstdint>
#include <string_view>

struct ColourSet {
  std::int16_t displayType = 7;
  std::int16_t frameColour = 49;      // blue on cyan
  std::int16_t textColour = 48;       // black on cyan
  std::int16_t emphasisColour = 52;   // red on cyan
  std::int16_t highlightColour = 31;  // bright white on blue
};

inline ColourSet ColourColours(std::int16_t displayType) { return {displayType, 49, 48, 52, 31}; }
inline ColourSet MonochromeColours(std::int16_t displayType) { return {displayType, 112, 112, 112, 15}; }

// True for the colour kinds of display (CGA, EGA colour, VGA on either port,
// MCGA of either kind: 3, 5, 6, 7, 8, 9, 11) unless the command line holds
// "/B" in either case, anywhere.
bool ColourDisplay(int displayType, std::string_view commandLine);

// The colour set for a colour display, else the monochrome set.
inline ColourSet ColoursFor(int displayType, bool colourDisplay) {
  const auto type = static_cast<std::int16_t>(displayType);
  return colourDisplay ? ColourColours(type) : MonochromeColours(type);
}
