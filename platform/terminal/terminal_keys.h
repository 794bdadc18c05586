// Keys from a terminal the way the DOS prompt reads its line: the terminal is
// in raw mode (no echo, Ctrl+C a key like any other) only while a key is
// awaited, so the programs started between two lines get it as it was. Keys
// typed earlier, while the terminal was in any mode and nobody showed them,
// come first.
#pragma once

#include <termios.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include "platform/terminal/console.h"
#include "platform/terminal/key_decoder.h"

namespace platform {

class TerminalKeys {
 public:
  TerminalKeys(int fd, int escDelayMs) : fd_(fd), decoder_(escDelayMs) {}
  // The keys of standard input, with the Esc delay of the settings, when it
  // is a terminal; nothing otherwise.
  static std::optional<TerminalKeys> OfStandardInput();

  // The next key; nothing at the end of the input or when it cannot be read.
  std::optional<KeyEvent> Next();
  // Asked when a signal breaks the wait for a key: true ends it as the end of
  // the input does (the program is to end).
  void StopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }

 private:
  bool Stopped() const { return errno == EINTR && stop_ && stop_(); }

  int fd_;
  InputDecoder decoder_;
  std::function<bool()> stop_;
};

}  // namespace platform
