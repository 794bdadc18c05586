#include "prompt/line_input.h"

#include <cstdint>

#include "platform/host/cp437.h"
#include "prompt/batch_reader.h"

namespace prompt {

namespace {

// The control keys the line input knows, as the keyboard's character codes.
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kFirstPrintable = 32;

}  // namespace

LineInput::Outcome LineInput::Key(const platform::KeyEvent& key) {
  const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, key.character == kEnter);
  switch (key.character) {
    case kLineFeed:
      if (afterCarriageReturn) return Outcome::Typing;
      [[fallthrough]];
    case kEnter:
      echo_ += "\n";
      return Outcome::Entered;
    case kCtrlCCharacter:
      line_.clear();
      echo_ += "^C\n";
      return Outcome::Interrupted;
    case kCtrlD:
      if (!line_.empty()) return Outcome::Typing;
      echo_ += "\n";
      return Outcome::Ended;
    case kBackspace:
      if (!line_.empty()) {
        line_.pop_back();
        echo_ += "\b \b";
      }
      return Outcome::Typing;
    case kEscape:
      // DOS drops what was typed and goes on below it.
      line_.clear();
      echo_ += "\\\n";
      return Outcome::Typing;
    default:
      break;
  }
  // Keys without a character (arrows, function keys) and other control codes
  // do nothing here; the line holds what DOS's buffer holds, 127 characters.
  if (key.character < kFirstPrintable || line_.size() >= kBatchLineLimit) return Outcome::Typing;
  line_ += static_cast<char>(key.character);
  echo_ += platform::Cp437ToUtf8(key.character);
  return Outcome::Typing;
}

}  // namespace prompt
