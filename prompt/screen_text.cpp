/*
 * Turns DOS bytes into UTF-8 in one pass, counting the column since the last line feed so that
 * tabs can be filled with spaces.
 */
#include "prompt/screen_text.h"

#include <cstdint>

#include "platform/host/cp437.h"

namespace prompt {
namespace {

constexpr int kTabStop = 8;

}  // namespace

std::string ScreenText(std::string_view dosText) {
  std::string text;
  text.reserve(dosText.size());
  int column = 0;
  for (std::size_t i = 0; i < dosText.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(dosText[i]);
    if (byte == '\r' && i + 1 < dosText.size() && dosText[i + 1] == '\n') continue;
    if (byte == '\n') {
      text += '\n';
      column = 0;
    } else if (byte == '\t') {
      // At least one space: from column 8 the tab goes to 16.
      do text += ' ';
      while (++column % kTabStop != 0);
    } else {
      text += platform::Cp437ToUtf8(byte);
      ++column;
    }
  }
  return text;
}

}  // namespace prompt
