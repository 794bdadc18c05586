/*
 * Checks the packing of times into 16-bit FAT date and time words and the way back. FatStampOf
 * converts seconds since 1970 through the local zone, so its tests hold an InZone while they run;
 * FatStamp::Of takes calendar fields and needs none.
 */
#include "platform/drives/dos_entry.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/environment.h"

namespace {

using platform::FatStamp;

// Runs a test body in a fixed time zone and puts the old one back.
class InZone {
 public:
  // tzset makes the C library take up the new TZ value at once.
  explicit InZone(const char* zone) {
    environment_->Set("TZ", zone);
    tzset();
  }
  ~InZone() {
    environment_.reset();
    tzset();
  }

 private:
  // Optional so that the destructor can end it early: a plain member would outlive the
  // destructor's body, and tzset would read the zone that is about to go.
  std::optional<Environment> environment_{std::in_place};
};

TEST(FatStamps, PackLocalTimeClampedToTheFatRange) {
  InZone utc("UTC");
  struct Case {
    std::int64_t seconds;
    std::uint16_t date;
    std::uint16_t time;
  };
  // In the first row 0x162F is (11 << 9) | (1 << 5) | 15, with years counted from 1980, and 0x53DD
  // is (10 << 11) | (30 << 5) | 29, the 59 seconds being halved.
  const Case cases[] = {
      {663935459, 0x162F, 0x53DD},                                       // 1991-01-15 10:30:59
      {0, 0x21, 0},                                                      // 1970: the start of 1980
      {315532799, 0x21, 0},                                              // 1979-12-31 23:59:59
      {315532800, 0x21, 0},                                              // 1980-01-01 00:00:00
      {4354819200LL, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2108: the end of 2107
      {946684800, (20 << 9) | (1 << 5) | 1, 0},                          // 2000-01-01
  };
  for (const auto& c : cases) {
    const auto stamp = platform::FatStampOf(c.seconds);
    EXPECT_EQ(stamp.date, c.date) << c.seconds;
    EXPECT_EQ(stamp.time, c.time) << c.seconds;
  }
}

TEST(FatStamps, FollowTheLocalZone) {
  InZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  // 1991-07-01 12:00:00 UTC is 14:00 in summer time.
  const auto stamp = platform::FatStampOf(678369600);
  EXPECT_EQ(stamp.date, (11 << 9) | (7 << 5) | 1);
  EXPECT_EQ(stamp.time, 14 << 11);
}

TEST(FatStamps, UnpackingGivesBackWhatWasPacked) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {1991, 1, 15, 10, 30, 58}, {1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}, {2000, 2, 29, 12, 0, 2},
  };
  for (const auto& c : cases) {
    const FatStamp stamp = FatStamp::Of(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(stamp.Year(), c.year) << c.year;
    EXPECT_EQ(stamp.Month(), c.month) << c.year;
    EXPECT_EQ(stamp.Day(), c.day) << c.year;
    EXPECT_EQ(stamp.Hour(), c.hour) << c.year;
    EXPECT_EQ(stamp.Minute(), c.minute) << c.year;
    EXPECT_EQ(stamp.Second(), c.second) << c.year;
  }
  // Odd seconds are kept halved, as FAT keeps them.
  EXPECT_EQ(FatStamp::Of(1991, 1, 15, 10, 30, 59).Second(), 58);
}

}  // namespace
