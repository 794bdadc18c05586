/*
 * Holds the one state object of the DOS machine and moves input and output between it and the
 * attached devices. AttachPlatform has to come first, because the device getters throw without a
 * console or clock. PumpInput carries events into the state, PresentPage shows the page from it,
 * and WaitForInput does both around a sleep.
 */
#include "services/machine.h"

#include <stdexcept>

#include "services/keyboard.h"
#include "services/machine_state.h"
#include "services/mouse.h"

namespace {
MachineState state;
}

MachineState& Machine() { return state; }

platform::Console& TheConsole() {
  if (!state.host.console) throw std::logic_error("services used before AttachPlatform");
  return *state.host.console;
}

platform::Clock& TheClock() {
  if (!state.host.clock) throw std::logic_error("services used before AttachPlatform");
  return *state.host.clock;
}

void AttachPlatform(const platform::Platform& host) {
  state = MachineState{};
  state.host = host;
  for (auto& cell : state.page.cells) cell = kBlankCell;
  ResetMouseDriver(state.mouse);
}

void DetachPlatform(const platform::Platform& host) {
  const platform::Platform& now = state.host;
  // All four devices must match, so a late detach of an earlier platform does not cut off one
  // attached since.
  if (now.console == host.console && now.clock == host.clock && now.drives == host.drives &&
      now.printer == host.printer) {
    state.host = {};
  }
}

void PumpInput() {
  auto& console = TheConsole();
  for (;;) {
    // Counted anew in each round, since a key taken in the last one used up a place.
    const int room = kTypeAheadSize - static_cast<int>(state.typeAhead.size());
    auto event = console.NextEvent(room);
    if (!event) return;
    switch (event->kind) {
      case platform::InputEvent::Kind::Key:
        if (static_cast<int>(state.typeAhead.size()) < kTypeAheadSize) {
          state.typeAhead.push_back(event->key);
        } else {
          console.Beep();
        }
        break;
      case platform::InputEvent::Kind::Mouse:
        // Until InitMouse has found a mouse, reports are taken from the console but dropped.
        if (state.mousePresent) MouseDriverEvent(state.mouse, event->mouse);
        break;
      case platform::InputEvent::Kind::Resize:
        break;  // the console repaints by itself
    }
  }
}

void PresentPage() {
  auto& page = state.page;
  page.pointerVisible = state.mousePresent && state.mouse.pointerFlag == 0;
  page.pointerColumn = CellOfPixel(state.mouse.x);
  page.pointerRow = CellOfPixel(state.mouse.y);
  TheConsole().Present(page);
}

void PresentScreen() { PresentPage(); }

void WaitForInput(std::int64_t timeoutMs) {
  PumpInput();
  PresentPage();
  TheConsole().Wait(timeoutMs, kTypeAheadSize - static_cast<int>(state.typeAhead.size()));
  PumpInput();
}
