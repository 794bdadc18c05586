// The state that DOS and the BIOS keep for the program: the video page and the
// cursor, the print colours, the type-ahead and the mouse driver. Private to
// services/.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/host/clock.h"
#include "platform/terminal/console.h"
#include "platform/platform.h"
#include "services/text_page.h"

struct MouseButtonCounter {
  int presses = 0;
  int pressX = 0;
  int pressY = 0;
  int releases = 0;
  int releaseX = 0;
  int releaseY = 0;
};

// The driver's whole state; it is what SaveMouseState stores, byte for byte.
struct MouseDriver {
  int x = 0;
  int y = 0;
  int buttons = 0;
  int pointerFlag = -1;  // the pointer shows while this is 0
  int minX = 0;
  int maxX = 0;
  int minY = 0;
  int maxY = 0;
  std::array<MouseButtonCounter, 3> counters{};
};

struct MachineState {
  platform::Platform host;
  platform::Page page;
  int printAttribute = kWhiteOnBlack;
  int displayType = 0;  // 0 until probed
  std::deque<platform::KeyEvent> typeAhead;
  bool mousePresent = false;
  MouseDriver mouse;
};

MachineState& Machine();
platform::Console& TheConsole();
platform::Clock& TheClock();

// Takes every event the console holds: keys into the type-ahead (a key that
// finds it full is dropped with a beep), mouse reports into the driver.
void PumpInput();
// Presents the page, with the mouse pointer where the driver shows it.
void PresentPage();
// Sleeps on the console for up to timeoutMs, then takes what arrived.
void WaitForInput(std::int64_t timeoutMs);

// Mouse driver hooks used by the input pump.
void ResetMouseDriver(MouseDriver& mouse);
void MouseDriverEvent(MouseDriver& mouse, const platform::MouseEvent& event);
