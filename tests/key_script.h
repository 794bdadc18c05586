// Keys for a command under test on the headless console, written as a short
// text: v ^ > < for the arrows, E End, # Enter, ! Escape, any other character
// as itself, each 5 ms after the one before; '@' runs the next of the checks
// when the command waits for the key after it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "services/keyboard.h"

// Gives how many of the checks the keys used.
inline std::size_t ScriptKeys(platform::HeadlessConsole& console, const std::string& keys,
                              const std::vector<std::function<void()>>& checks) {
  std::size_t next = 0;
  for (char c : keys) {
    console.After(5);
    switch (c) {
      case 'v': console.KeyCode(kKeyDown); break;
      case '^': console.KeyCode(kKeyUp); break;
      case '>': console.KeyCode(kKeyRight); break;
      case '<': console.KeyCode(kKeyLeft); break;
      case 'E': console.KeyCode(kKeyEnd); break;
      case '#': console.KeyCode(kKeyEnter); break;
      case '!': console.KeyCode(kKeyEscape); break;
      case '@': console.Then(checks.at(next++)); break;
      default: console.Key(static_cast<std::uint8_t>(c));
    }
  }
  return next;
}
