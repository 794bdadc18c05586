// Code page 437, the PC's character set, to and from UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The UTF-8 form of a code page 437 byte: the pictographs for 1-31, the house
// for 127, a blank for 0.
std::string_view Cp437ToUtf8(std::uint8_t byte);

// The code page 437 byte of a typed character; none for characters the code
// page lacks and for the control pictographs (typing a smiley must not act as
// Ctrl+A).
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint);

}  // namespace platform
