// The start the test programs share: the terminal console and the real clock
// attached as the machine the services run on, the mouse driver set up and
// the screen cleared. A terminal that cannot be taken is told behind the
// program's name.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/clock.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_console.h"
#include "services/machine.h"
#include "services/mouse.h"
#include "services/screen.h"

struct TerminalProgram {
  std::unique_ptr<platform::TerminalConsole> console;
  platform::RealClock clock;
  int mouse = 0;  // the mouse driver's answer: present or not

  // False, after the reason went to standard error, without a terminal.
  bool Start(const char* name) {
    std::string whyNot;
    console = platform::TerminalConsole::Open(whyNot);
    if (!console) {
      std::fprintf(stderr, "%s: %s\n", name, whyNot.c_str());
      return false;
    }
    AttachPlatform(platform::Platform{console.get(), &clock, nullptr, nullptr});
    InitMouse(mouse);
    ClearScreenArea(1, 1, 25, 80, 0x07);
    return true;
  }
  // The last frame shown and the terminal given back.
  void End() {
    PresentScreen();
    console->Close();
  }
};
