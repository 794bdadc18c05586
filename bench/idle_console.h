// A console for benchmarks: no screen, and input that never comes, so Wait
// sleeps in poll() on an idle pipe for the whole timeout, as the terminal's does.
#pragma once

#include <poll.h>

#include "platform/terminal/console.h"
#include "platform/host/file_descriptor.h"

class IdleConsole final : public platform::Console {
 public:
  IdleConsole() { platform::MakePipe(idle_, writeEnd_); }

  void Present(const platform::Page&) override { ++frames; }
  bool Wait(std::int64_t timeoutMs, int) override {
    pollfd p{idle_.Get(), POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeoutMs)) > 0;
  }
  std::optional<platform::InputEvent> NextEvent(int) override { return std::nullopt; }
  void Beep() override {}
  unsigned LockKeys() override { return 0; }
  int Colours() override { return 16; }
  bool MousePresent() override { return false; }

  long frames = 0;

 private:
  platform::FileDescriptor idle_;
  platform::FileDescriptor writeEnd_;  // held open, so the pipe never reads as ended
};
