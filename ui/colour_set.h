// The colours every component draws with, chosen once at start from the
// display: a colour set or a monochrome set.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/text_page.h"

struct ColourSet {
  std::int16_t displayType = 7;
  std::int16_t frameColour = kBlueOnCyan;
  std::int16_t textColour = kBlackOnCyan;
  std::int16_t emphasisColour = kRedOnCyan;
  std::int16_t highlightColour = kBrightWhiteOnBlue;
};

inline ColourSet ColourColours(std::int16_t displayType) {
  return {displayType, kBlueOnCyan, kBlackOnCyan, kRedOnCyan, kBrightWhiteOnBlue};
}
inline ColourSet MonochromeColours(std::int16_t displayType) {
  return {displayType, kBlackOnWhite, kBlackOnWhite, kBlackOnWhite, kBrightWhiteOnBlack};
}

// True for the colour kinds of display (CGA, EGA colour, VGA on either port,
// MCGA of either kind: 3, 5, 6, 7, 8, 9, 11) unless the command line holds
// "/B" in either case, anywhere.
bool ColourDisplay(int displayType, std::string_view commandLine);

// The colour set for a colour display, else the monochrome set.
inline ColourSet ColoursFor(int displayType, bool colourDisplay) {
  const auto type = static_cast<std::int16_t>(displayType);
  return colourDisplay ? ColourColours(type) : MonochromeColours(type);
}
