#include "services/timer.h"

#include <cstdio>

#include "services/machine_state.h"

namespace {

// The PC timer: 1,193,182 Hz divided by 65,536.
constexpr std::int64_t kTimerHz = 1193182;
constexpr std::int64_t kTimerDivisor = 65536;
constexpr std::int64_t kMsPerDay = 24 * 3600 * 1000LL;
constexpr std::int64_t TicksAt(std::int64_t msOfDay) { return msOfDay * kTimerHz / (kTimerDivisor * 1000); }

// The count runs from 0 to its value in the day's last millisecond and then
// starts again, so a wait over midnight counts that step as one change.
constexpr std::int64_t kCountsPerDay = TicksAt(kMsPerDay - 1) + 1;

// First millisecond of the day that belongs to tick t.
std::int64_t StartOfTick(std::int64_t t) {
  return (t * kTimerDivisor * 1000 + kTimerHz - 1) / kTimerHz;
}

}  // namespace

std::int32_t TickCount() { return static_cast<std::int32_t>(TicksAt(TheClock().Now().msOfDay)); }

std::int32_t TicksBetween(std::int32_t from, std::int32_t to) {
  std::int64_t ticks = (static_cast<std::int64_t>(to) - from) % kCountsPerDay;
  if (ticks < 0) ticks += kCountsPerDay;
  if (ticks > kCountsPerDay / 2) ticks -= kCountsPerDay;
  return static_cast<std::int32_t>(ticks);
}

void WaitTicks(int ticks) {
  if (ticks <= 0) return;
  std::int64_t last = TickCount();
  std::int64_t changes = 0;
  while (changes < ticks) {
    const std::int64_t ms = TheClock().Now().msOfDay;
    const std::int64_t next = std::min(StartOfTick(TicksAt(ms) + 1), kMsPerDay);
    WaitForInput(std::max<std::int64_t>(1, next - ms));
    const std::int64_t now = TickCount();
    if (now != last) {
      changes += (now - last + kCountsPerDay) % kCountsPerDay;
      last = now;
    }
  }
}

double SecondsSinceMidnight() { return static_cast<double>(TheClock().Now().msOfDay) / 1000.0; }

std::string TimeText() {
  const std::int64_t seconds = TheClock().Now().msOfDay / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string DateText() {
  const auto now = TheClock().Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month, now.day, now.year);
  return text;
}
