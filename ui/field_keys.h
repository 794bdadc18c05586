// The keys that end an input field (TextIn, NumIn) and the exit code each
// hands the caller.
#pragma once

#include <optional>

#include "services/keyboard.h"

inline constexpr int kFieldForward = 0;
inline constexpr int kFieldBackward = 1;
inline constexpr int kFieldEscape = 2;

// Forward for Enter, Tab and Down, backward for Up and Shift+Tab, Escape for
// Escape; none for a key the field handles itself.
inline std::optional<int> FieldExitCode(int code) {
  switch (code) {
    case kKeyEnter:
    case kKeyTab:
    case kKeyDown:
      return kFieldForward;
    case kKeyUp:
    case kKeyShiftTab:
      return kFieldBackward;
    case kKeyEscape:
      return kFieldEscape;
    default:
      return std::nullopt;
  }
}
