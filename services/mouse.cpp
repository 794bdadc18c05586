/*
 * Keeps the state of a DOS-style mouse driver: pixel position, held buttons, press and release
 * counts, and the flag that shows or hides the pointer. The input pump feeds console reports to
 * MouseDriverEvent, and the query functions pump first and then read what it stored. Until
 * InitMouse finds a mouse, the program's other calls change nothing and answer with zeros, or with
 * -1 for save and restore.
 */
#include "services/mouse.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "services/machine_state.h"
#include "services/text_page.h"

namespace {

// The driver counts presses and releases of each button in this order.
constexpr int kCountedButtons[3] = {kLeftButton, kRightButton, kMiddleButton};

bool Present() { return Machine().mousePresent; }

void Clamp(MouseDriver& mouse) {
  mouse.x = std::clamp(mouse.x, mouse.minX, mouse.maxX);
  mouse.y = std::clamp(mouse.y, mouse.minY, mouse.maxY);
}

}  // namespace

void ResetMouseDriver(MouseDriver& mouse) {
  mouse = MouseDriver{};
  // The limits are the first pixels of the last cell: (80 - 1) * 8 = 632 across and (25 - 1) * 8 =
  // 192 down.
  mouse.maxX = PixelOfCell(kScreenColumns);
  mouse.maxY = PixelOfCell(kScreenRows);
  mouse.x = kScreenColumns / 2 * kCellPixels;
  mouse.y = kScreenRows / 2 * kCellPixels;
}

void MouseDriverEvent(MouseDriver& mouse, const platform::MouseEvent& event) {
  mouse.x = PixelOfCell(event.column);
  mouse.y = PixelOfCell(event.row);
  Clamp(mouse);
  const int now = static_cast<int>(event.buttons) & kAllButtons;
  for (int b = 0; b < 3; ++b) {
    const int bit = kCountedButtons[b];
    auto& counter = mouse.counters[b];
    // A press or release is a change against the buttons of the previous report, so mouse.buttons
    // may be replaced only after the loop.
    if ((now & bit) && !(mouse.buttons & bit)) {
      ++counter.presses;
      counter.pressX = mouse.x;
      counter.pressY = mouse.y;
    } else if (!(now & bit) && (mouse.buttons & bit)) {
      ++counter.releases;
      counter.releaseX = mouse.x;
      counter.releaseY = mouse.y;
    }
  }
  mouse.buttons = now;
}

void InitMouse(int& present) {
  auto& m = Machine();
  m.mousePresent = TheConsole().MousePresent();
  ResetMouseDriver(m.mouse);
  present = m.mousePresent ? -1 : 0;
}

void ShowMouse() {
  if (!Present()) return;
  auto& flag = Machine().mouse.pointerFlag;
  // The flag stops at 0 but HideMouse lowers it without limit, so hides nest: two of them need two
  // shows.
  if (flag < 0) ++flag;
}

void HideMouse() {
  if (!Present()) return;
  --Machine().mouse.pointerFlag;
}

void MouseState(int& x, int& y, int& buttons) {
  x = y = buttons = 0;
  if (!Present()) return;
  PumpInput();
  const auto& mouse = Machine().mouse;
  x = mouse.x;
  y = mouse.y;
  buttons = mouse.buttons;
}

void MouseButtonPresses(int button, int& buttons, int& presses, int& x, int& y) {
  buttons = presses = x = y = 0;
  if (!Present()) return;
  PumpInput();
  auto& mouse = Machine().mouse;
  buttons = mouse.buttons;
  const int* counted = std::find(std::begin(kCountedButtons), std::end(kCountedButtons), button);
  // A button value that is not exactly one of the three bits still gets the held buttons, with
  // zero counts.
  if (counted == std::end(kCountedButtons)) return;
  auto& counter = mouse.counters[counted - std::begin(kCountedButtons)];
  presses = counter.presses;
  x = counter.pressX;
  y = counter.pressY;
  // Reading uses up this button's press count; the position of its last press stays.
  counter.presses = 0;
}

void MouseLimitArea(int top, int left, int bottom, int right) {
  if (!Present()) return;
  auto& mouse = Machine().mouse;
  // Corners may come in either order; std::clamp needs the lower limit first.
  mouse.minX = PixelOfCell(std::min(left, right));
  mouse.maxX = PixelOfCell(std::max(left, right));
  mouse.minY = PixelOfCell(std::min(top, bottom));
  mouse.maxY = PixelOfCell(std::max(top, bottom));
  Clamp(mouse);
}

int MouseStateSize() { return Present() ? static_cast<int>(sizeof(MouseDriver)) : 0; }

int SaveMouseState(std::string& buffer) {
  if (!Present() || buffer.size() < sizeof(MouseDriver)) return -1;
  std::memcpy(buffer.data(), &Machine().mouse, sizeof(MouseDriver));
  return 0;
}

int RestoreMouseState(const std::string& buffer) {
  if (!Present() || buffer.size() < sizeof(MouseDriver)) return -1;
  std::memcpy(&Machine().mouse, buffer.data(), sizeof(MouseDriver));
  return 0;
}
