// A console without a screen, for tests: input comes from a script, the
// presented page can be read back, and waiting moves a fake clock forward
// instead of sleeping.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "platform/terminal/console.h"

namespace platform {

// A clock that only moves when told to.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalTime start = {1991, 4, 12, 9 * 3600 * 1000LL}) : now_(start) {}
  LocalTime Now() override { return now_; }
  std::int64_t MonotonicMs() override { return monotonic_; }
  void Advance(std::int64_t ms);
  void Set(LocalTime t) { now_ = t; }

 private:
  LocalTime now_;
  std::int64_t monotonic_ = 0;
};

// Thrown when the program waits for input that the script will never give, so a
// test fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless console: the program waits for input the script does not give") {}
};

class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(FakeClock& clock) : clock_(clock) {}

  // Script. Every entry is due at the script time reached so far; After() moves
  // that time on, so the entries after it arrive later.
  HeadlessConsole& After(std::int64_t ms);
  HeadlessConsole& Key(std::uint8_t character, std::uint8_t scan = 0);
  HeadlessConsole& Scan(std::uint8_t scan) { return Key(0, scan); }
  // One key per byte of text.
  HeadlessConsole& Type(const std::string& text);
  // A key code as the program's services hand it out: a character, or minus a
  // scan code.
  HeadlessConsole& KeyCode(int code);
  HeadlessConsole& Paste(const std::string& text);
  HeadlessConsole& Mouse(int row, int column, unsigned buttons);
  HeadlessConsole& Resize();
  // Runs when the program next waits for input at or after the due time, with
  // the page it presented last.
  HeadlessConsole& Then(std::function<void()> action);

  // Fake time the program may wait with nothing left in the script before
  // ScriptExhausted is thrown.
  void SetIdleLimit(std::int64_t ms) { idleLimitMs_ = ms; }
  void SetColours(int colours) { colours_ = colours; }
  void SetMousePresent(bool present) { mousePresent_ = present; }
  void SetLockKeys(unsigned bits) { lockKeys_ = bits; }

  const Page& Presented() const { return presented_; }
  int PresentCount() const { return presentCount_; }
  int Beeps() const { return beeps_; }
  bool ScriptDone() const { return script_.empty(); }

  void Present(const Page& page) override;
  bool Wait(std::int64_t timeoutMs, int keyRoom) override;
  std::optional<InputEvent> NextEvent(int keyRoom) override;
  void Beep() override { ++beeps_; }
  unsigned LockKeys() override { return lockKeys_; }
  int Colours() override { return colours_; }
  bool MousePresent() override { return mousePresent_; }

 private:
  struct Entry {
    std::int64_t due = 0;
    InputEvent event;
    bool paste = false;
    std::function<void()> action;
  };
  bool Deliverable(const Entry& e, int keyRoom) const;
  void RunDueActions();
  HeadlessConsole& Push(Entry e);

  FakeClock& clock_;
  std::deque<Entry> script_;
  std::int64_t scriptTime_ = 0;
  std::int64_t idleMs_ = 0;
  std::int64_t idleLimitMs_ = 3600 * 1000;
  Page presented_;
  int presentCount_ = 0;
  int beeps_ = 0;
  int colours_ = 16;
  bool mousePresent_ = true;
  unsigned lockKeys_ = 0;
};

}  // namespace platform
