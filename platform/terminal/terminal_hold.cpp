/*
 * Keeps one process-wide record of the terminal, its modes and byte strings in plain fixed
 * storage, so that a signal handler can switch it over without allocating. HoldTerminal() fills
 * the record and has to come first, since taking and giving back work on what it stored.
 * TakeTerminalAgain() then raises active, GiveTerminalBack() lowers it, and ReleaseTerminal() ends
 * the hold.
 */
#include "platform/terminal/terminal_hold.h"

#include <signal.h>

#include <cstring>
#include <string_view>

#include "platform/host/file_descriptor.h"

namespace platform {
namespace {

struct Held {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  termios raw{};
  char enter[256] = {};
  std::size_t enterLength = 0;
  char leave[256] = {};
  std::size_t leaveLength = 0;
};
Held held;

// How long a write from a handler waits for a terminal that takes nothing.
constexpr int kHandlerStallMs = 1000;

void Copy(char* into, std::size_t capacity, std::size_t& length, const std::string& from) {
  // Counts the bytes kept, at most capacity; no terminating zero is added.
  length = from.size() < capacity ? from.size() : capacity;
  std::memcpy(into, from.data(), length);
}

}  // namespace

void HoldTerminal(int fd, const termios& saved, const termios& raw, const std::string& enter,
                  const std::string& leave) {
  held.fd = fd;
  held.saved = saved;
  held.raw = raw;
  Copy(held.enter, sizeof held.enter, held.enterLength, enter);
  Copy(held.leave, sizeof held.leave, held.leaveLength, leave);
}

void ReleaseTerminal() { held.fd = -1; }

void Reprepare(const std::string& enter, const std::string& leave) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  Copy(held.enter, sizeof held.enter, held.enterLength, enter);
  Copy(held.leave, sizeof held.leave, held.leaveLength, leave);
  // Puts the earlier mask back, so signals the caller had blocked stay blocked.
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool TerminalHeld() { return held.fd >= 0; }

bool TerminalTaken() { return held.active != 0; }

void ApplyRawModes() { tcsetattr(held.fd, TCSANOW, &held.raw); }

void GiveTerminalBack() {
  if (!held.active) return;
  // Cleared before the write, so a signal arriving during it does not send the leave bytes twice.
  held.active = 0;
  WriteAll(held.fd, std::string_view(held.leave, held.leaveLength), kHandlerStallMs);
  tcsetattr(held.fd, TCSANOW, &held.saved);
}

void TakeTerminalAgain() {
  tcsetattr(held.fd, TCSANOW, &held.raw);
  WriteAll(held.fd, std::string_view(held.enter, held.enterLength), kHandlerStallMs);
  held.active = 1;
}

}  // namespace platform
