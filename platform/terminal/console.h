// The console: the host's screen and keyboard and mouse, seen as the PC's 25 x 80
// text page and its input devices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// A whole text page as the program last drew it, plus the cursor and the mouse
// pointer. A cell holds the character byte (code page 437) in its low byte and
// the attribute in its high byte.
struct Page {
  std::array<std::uint16_t, kRows * kColumns> cells{};
  int cursorRow = 1;     // 1-25
  int cursorColumn = 1;  // 1-80
  bool cursorVisible = false;
  // The cursor's shape as the first and last scan line of an 8-line cell:
  // 6-7 is the usual underline, 0-7 a full block.
  int cursorStart = 6;
  int cursorStop = 7;
  bool pointerVisible = false;
  int pointerRow = 1;
  int pointerColumn = 1;

  bool operator==(const Page&) const = default;
};

// A key as the PC keyboard gives it: a character code, or character 0 and a
// scan code for keys without a character.
struct KeyEvent {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyEvent&) const = default;
};

// The bits of the buttons held down, as the PC's mouse driver numbers them.
inline constexpr unsigned kLeftButtonBit = 1;
inline constexpr unsigned kRightButtonBit = 2;
inline constexpr unsigned kMiddleButtonBit = 4;

// Buttons: the bits above. Row and column are the cell under the pointer,
// counted from 1.
struct MouseEvent {
  int row = 1;
  int column = 1;
  unsigned buttons = 0;
  bool operator==(const MouseEvent&) const = default;
};

struct InputEvent {
  enum class Kind { Key, Mouse, Resize };
  Kind kind = Kind::Key;
  KeyEvent key;
  MouseEvent mouse;
};

// Bits of the BIOS keyboard flag byte that the console can report.
inline constexpr unsigned kCapsLockBit = 64;
inline constexpr unsigned kNumLockBit = 32;

class Console {
 public:
  virtual ~Console() = default;

  // Shows the page. A console may hold a frame back to limit the frame rate,
  // but the last page presented always reaches the screen.
  virtual void Present(const Page& page) = 0;

  // Sleeps until an event that NextEvent(keyRoom) could deliver is there, or
  // until timeoutMs have passed (0: do not sleep). True when an event is there.
  virtual bool Wait(std::int64_t timeoutMs, int keyRoom) = 0;

  // The next input event without waiting. Keys of a paste are only delivered
  // while keyRoom (free places in the type-ahead) is above 0, so a long paste
  // feeds the type-ahead as it drains instead of overflowing it.
  virtual std::optional<InputEvent> NextEvent(int keyRoom) = 0;

  virtual void Beep() = 0;

  // Caps Lock and Num Lock as kCapsLockBit | kNumLockBit; 0 when unknown.
  virtual unsigned LockKeys() = 0;

  // Number of colours the display shows (1 for a monochrome one).
  virtual int Colours() = 0;

  virtual bool MousePresent() = 0;
};

}  // namespace platform
