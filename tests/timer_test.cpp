/*
 * Checks tick counts, waits and the time and date texts against a fake clock that the tests set to
 * a chosen moment of the day; waiting moves that clock forward, so the elapsed time can be
 * measured without real delay.
 */
#include "services/timer.h"

#include <gtest/gtest.h>

#include "services/keyboard.h"
#include "tests/headless.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  HeadlessMachine machine;
};

TEST_F(TimerTest, TicksSinceMidnight) {
  machine.clock.Set({1991, 4, 12, 0});
  EXPECT_EQ(TickCount(), 0);
  machine.clock.Set({1991, 4, 12, 3600 * 1000LL});
  EXPECT_EQ(TickCount(), 65543);  // 3600 s x 18.2065 ticks
  machine.clock.Set({1991, 4, 12, 24 * 3600 * 1000LL - 1});
  EXPECT_EQ(TickCount(), 1573042);
}

TEST_F(TimerTest, WaitTicksSleepsOnTheFakeClock) {
  machine.clock.Set({1991, 4, 12, 1000});
  const auto before = machine.clock.MonotonicMs();
  WaitTicks(0);
  WaitTicks(-5);
  EXPECT_EQ(machine.clock.MonotonicMs(), before);
  const auto ticks = TickCount();
  WaitTicks(18);
  EXPECT_EQ(TickCount() - ticks, 18);
  const auto waited = machine.clock.MonotonicMs() - before;
  // 18 changes take at least 17 whole ticks of about 54.9 ms, as the wait may start inside a tick:
  // 918 to 991 ms.
  EXPECT_GE(waited, 17 * 54);
  EXPECT_LE(waited, 18 * 55 + 1);
}

TEST_F(TimerTest, TheCountGoingBackToZeroAtMidnightIsAChange) {
  // In the last tick of the day: the next change is the count starting again.
  machine.clock.Set({1991, 4, 12, 24 * 3600 * 1000LL - 10});
  ASSERT_EQ(TickCount(), 1573042);
  const auto before = machine.clock.MonotonicMs();
  WaitTicks(1);
  EXPECT_EQ(TickCount(), 0);
  EXPECT_LE(machine.clock.MonotonicMs() - before, 10);
}

// A day has 1573043 counts, and the shorter way round is taken: from 1573040 to 2 is 2 - 1573040 +
// 1573043 = 5, while 786521 is the largest step forward.
TEST(Ticks, BetweenTwoCountsAlsoOverMidnight) {
  // The day's counts run from 0 to 1573042; a count past the end (a time
  // reckoned ahead) is one of the next day.
  const struct {
    std::int32_t from;
    std::int32_t to;
    std::int32_t ticks;
  } cases[] = {
      {0, 0, 0},         {100, 106, 6},     {106, 100, -6},      {1573040, 2, 5},
      {2, 1573040, -5},  {1573042, 0, 1},   {0, 786521, 786521}, {1573044, 3, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(TicksBetween(c.from, c.to), c.ticks) << c.from << " to " << c.to;
}

TEST_F(TimerTest, KeysTypedDuringAWaitAreKept) {
  // 20 ms falls inside the wait, which spans at least two whole ticks.
  machine.console.After(20).Type("q");
  WaitTicks(3);
  EXPECT_EQ(TypeAheadText(), "q");
}

TEST_F(TimerTest, TimeAndDateTexts) {
  // The 999 ms are cut off in the text, not rounded up.
  machine.clock.Set({1991, 4, 14, ((13 * 60 + 5) * 60 + 9) * 1000LL + 999});
  EXPECT_EQ(TimeText(), "13:05:09");
  EXPECT_EQ(DateText(), "04-14-1991");
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 47109.999);
}

}  // namespace
