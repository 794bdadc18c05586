/*
 * Plays a queue of timed entries against the fake clock: the script calls append at the back,
 * Wait() and NextEvent() consume from the front. Only the front entry is ever considered, so a
 * paste key without room holds back everything behind it. Actions run inside Wait() alone;
 * NextEvent() gives nothing while one is at the front.
 */
#include "platform/terminal/headless_console.h"

#include <algorithm>

namespace platform {

void FakeClock::Advance(std::int64_t ms) {
  if (ms <= 0) return;
  monotonic_ += ms;
  constexpr std::int64_t kDay = 24 * 3600 * 1000LL;
  now_.msOfDay += ms;
  // A loop, since ms may span days: 48 hours from 9:00 take two rounds and end at 9:00.
  while (now_.msOfDay >= kDay) {
    // Good enough for tests that run past midnight: the day moves on; month
    // lengths do not matter to any caller.
    now_.msOfDay -= kDay;
    ++now_.day;
  }
}

HeadlessConsole& HeadlessConsole::Push(Entry e) {
  // Keeps an entry pushed late from being due in the past: with script time 100 and the clock at
  // 250, it is due at 250.
  scriptTime_ = std::max(scriptTime_, clock_.MonotonicMs());
  e.due = scriptTime_;
  script_.push_back(std::move(e));
  return *this;
}

HeadlessConsole& HeadlessConsole::After(std::int64_t ms) {
  scriptTime_ = std::max(scriptTime_, clock_.MonotonicMs()) + ms;
  return *this;
}

HeadlessConsole& HeadlessConsole::Key(std::uint8_t character, std::uint8_t scan) {
  Entry e;
  e.event.kind = InputEvent::Kind::Key;
  e.event.key = {character, scan};
  return Push(std::move(e));
}

HeadlessConsole& HeadlessConsole::Type(const std::string& text) {
  for (unsigned char c : text) Key(c);
  return *this;
}

HeadlessConsole& HeadlessConsole::KeyCode(int code) {
  // For example, -72 becomes character 0 with scan code 72, while 13 stays character 13.
  if (code < 0) return Key(0, static_cast<std::uint8_t>(-code));
  return Key(static_cast<std::uint8_t>(code));
}

HeadlessConsole& HeadlessConsole::Paste(const std::string& text) {
  for (unsigned char c : text) {
    Entry e;
    e.event.kind = InputEvent::Kind::Key;
    e.event.key = {c, 0};
    e.paste = true;
    Push(std::move(e));
  }
  return *this;
}

HeadlessConsole& HeadlessConsole::Mouse(int row, int column, unsigned buttons) {
  Entry e;
  e.event.kind = InputEvent::Kind::Mouse;
  e.event.mouse = {row, column, buttons};
  return Push(std::move(e));
}

HeadlessConsole& HeadlessConsole::Resize() {
  Entry e;
  e.event.kind = InputEvent::Kind::Resize;
  return Push(std::move(e));
}

HeadlessConsole& HeadlessConsole::Then(std::function<void()> action) {
  Entry e;
  e.action = std::move(action);
  return Push(std::move(e));
}

void HeadlessConsole::Present(const Page& page) {
  presented_ = page;
  ++presentCount_;
}

bool HeadlessConsole::Deliverable(const Entry& e, int keyRoom) const {
  return !e.action && (!e.paste || keyRoom > 0);
}

void HeadlessConsole::RunDueActions() {
  while (!script_.empty() && script_.front().action && script_.front().due <= clock_.MonotonicMs()) {
    auto action = std::move(script_.front().action);
    // Popped before it runs, so that an action which itself waits or pushes entries finds the
    // queue without it.
    script_.pop_front();
    action();
  }
}

bool HeadlessConsole::Wait(std::int64_t timeoutMs, int keyRoom) {
  timeoutMs = std::max<std::int64_t>(timeoutMs, 0);
  RunDueActions();
  const std::int64_t now = clock_.MonotonicMs();
  if (!script_.empty() && script_.front().due <= now && Deliverable(script_.front(), keyRoom)) return true;
  // Jumps just as far as needed: an entry due in 300 ms under a timeout of 500 moves the clock by
  // 300. The result can still be false, when that entry was an action with nothing due behind it,
  // or a paste key without room.
  if (!script_.empty() && script_.front().due > now && script_.front().due - now <= timeoutMs) {
    clock_.Advance(script_.front().due - now);
    RunDueActions();
    return !script_.empty() && script_.front().due <= clock_.MonotonicMs() &&
           Deliverable(script_.front(), keyRoom);
  }
  // Nothing the program can take arrives within the timeout.
  idleMs_ += timeoutMs;
  // Idle time adds up over fruitless waits, even those with entries still queued, until an event
  // is delivered; but only an empty script throws.
  if (script_.empty() && idleMs_ > idleLimitMs_) throw ScriptExhausted();
  clock_.Advance(timeoutMs);
  RunDueActions();
  return false;
}

std::optional<InputEvent> HeadlessConsole::NextEvent(int keyRoom) {
  if (script_.empty()) return std::nullopt;
  const Entry& e = script_.front();
  if (e.due > clock_.MonotonicMs() || !Deliverable(e, keyRoom)) return std::nullopt;
  // Copied first, because pop_front() destroys the entry that e refers to.
  InputEvent ev = e.event;
  script_.pop_front();
  idleMs_ = 0;
  return ev;
}

}  // namespace platform
