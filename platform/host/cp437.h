// Code page 437, the PC's character set, to and from UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The UTF-8 form of a code page 437 byte: the pictographs for 1-31, the house
// for 127, a blank for 0.
std::string_view Cp437ToUtf8(std::uint8_t byte);

// The code page 437 byte of a typed character; none for characters the code
// page lacks and for the control pictographs (typing a smiley must not act as
// Ctrl+A).
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint);

// The length of the well-formed UTF-8 sequence of two or more bytes at
// text[at] (its code point into codePoint when given); 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* codePoint = nullptr);

// A host text (UTF-8, such as a file name) in code page 437: a character the
// code page lacks, a control character and a byte that starts no sequence
// each become unmapped.
std::string Cp437FromUtf8(std::string_view text, char unmapped = '?');

// A text as a message repeats it (a file name, an argument, a setting): its
// control characters show as the code page's glyphs, as the prompt shows
// them, so that no byte of it acts on the terminal. Well-formed UTF-8 (a host
// name) stays as it is, but for the C1 controls; every other byte is taken as
// code page 437 (a DOS name).
std::string ShownText(std::string_view text);

}  // namespace platform
