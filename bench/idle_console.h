// A console for benchmarks: no screen, and input that never comes, so Wait
// sleeps in poll() on an idle pipe for the whole timeout, as the terminal's does.
#pragma once

#include <poll.h>
#include <unistd.h>

#include "platform/console.h"

class IdleConsole final : public platform::Console {
 public:
  IdleConsole() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~IdleConsole() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  IdleConsole(const IdleConsole&) = delete;
  IdleConsole& operator=(const IdleConsole&) = delete;

  void Present(const platform::Page&) override { ++frames; }
  bool Wait(std::int64_t timeoutMs, int) override {
    pollfd p{fds_[0], POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeoutMs)) > 0;
  }
  std::optional<platform::InputEvent> NextEvent(int) override { return std::nullopt; }
  void Beep() override {}
  unsigned LockKeys() override { return 0; }
  int Colours() override { return 16; }
  bool MousePresent() override { return false; }

  long frames = 0;

 private:
  int fds_[2];
};
