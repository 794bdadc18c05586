// The clock: local date and time of day, and a monotonic count for timeouts.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  std::int64_t msOfDay = 0;  // milliseconds since local midnight
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual std::int64_t MonotonicMs() = 0;
};

// The host's clock.
class RealClock final : public Clock {
 public:
  LocalTime Now() override;
  std::int64_t MonotonicMs() override;
};

}  // namespace platform
