/*
 * Reads the host's wall clock as local date and time, and its monotonic clock as plain
 * milliseconds.
 */
#include "platform/host/clock.h"

#include <ctime>

namespace platform {

LocalTime RealClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  // Milliseconds since local midnight by the clock's reading: 01:02:03.456 gives 3723456.
  t.msOfDay = (local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec) * 1000 + ts.tv_nsec / 1000000;
  return t;
}

std::int64_t RealClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace platform
