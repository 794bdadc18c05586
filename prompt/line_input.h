// The prompt's own line input, as DOS reads a command line: typed keys are
// shown as they come (keys typed before the prompt appeared too), Backspace
// takes back a character, Esc starts the line again below, Ctrl+C gives "^C"
// and a new prompt, Enter ends the line. A line feed ends it too: Enter typed
// while a program had the terminal in its normal mode arrives as one (CR LF
// is one end). Pure: keys in; the line, and what to show on the terminal, out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/terminal/console.h"

namespace prompt {

// Ctrl+C as the keyboard gives it while the terminal does not make it a signal.
inline constexpr std::uint8_t kCtrlCCharacter = 3;

class LineInput {
 public:
  enum class Outcome {
    Typing,       // the line goes on
    Entered,      // Enter: Line() holds it
    Interrupted,  // Ctrl+C: the line is dropped
    Ended,        // Ctrl+D on an empty line: no more input
  };

  Outcome Key(const platform::KeyEvent& key);

  // The line so far, in code page 437; empty again after Ctrl+C or Esc.
  const std::string& Line() const { return line_; }
  // Starts the next line.
  void Clear() { line_.clear(); }
  // The terminal's bytes (UTF-8, "\n" line ends) that show what the keys so
  // far did, taken away by this call.
  std::string TakeEcho() { return std::exchange(echo_, std::string()); }

 private:
  std::string line_;
  std::string echo_;
  // The key before was Enter: a line feed now belongs to it.
  bool afterCarriageReturn_ = false;
};

}  // namespace prompt
