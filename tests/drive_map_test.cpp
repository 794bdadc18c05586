#include "platform/drive_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/drives.h"

namespace {

using platform::DosNameOf;
using platform::DriveMap;
using platform::MatchesPattern;

struct NameCase {
  const char* host;
  const char* dos;  // empty: invisible
};

TEST(DosNames, HostNamesShowAsStrictEightThreeOrNotAtAll) {
  const NameCase cases[] = {
      {"part1.dwg", "PART1.DWG"}, {"PART1.DWG", "PART1.DWG"}, {"Part1.Dwg", "PART1.DWG"},
      {"README", "README"},       {"12345678.123", "12345678.123"}, {"a.b", "A.B"},
      {"$x#@!.~_-", "$X#@!.~_-"}, {"123456789.dwg", ""}, {"abc.defg", ""},
      {"a.b.c", ""},              {"x.y.z", ""},        {".bashrc", ""},
      {".GIT", ""},               {"a b.txt", ""},      {"a+b.dwg", ""},
      {"x[1].dwg", ""},           {"a;b", ""},          {"a=b", ""},
      {"a,b", ""},                {"q?.txt", ""},       {"st*r", ""},
      {"file.", ""},              {"con", ""},          {"NUL.DWG", ""},
      {"clock$", ""},             {"lpt1.txt", ""},     {"com4", ""},
      {"\xC3\xBCml.dwg", ""},     {"a\x01.b", ""},      {"a\"b", ""},
      {"", ""},                   {"lpt4", "LPT4"},     {"com5.x", "COM5.X"},
  };
  for (const auto& c : cases) EXPECT_EQ(DosNameOf(c.host), c.dos) << "host name " << c.host;
}

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosNames, WildcardsMatchThePaddedFields) {
  const PatternCase cases[] = {
      {"*.*", "README", true},       {"*", "README", true},          {"*", "PART1.DWG", false},
      {"PART?.DWG", "PART1.DWG", true}, {"P*1.DWG", "PART1.DWG", true}, {"P*1.DWG", "PLAN.DWG", true},
      {"*.D*", "PART1.DWG", true},   {"???", "AB", true},            {"?????", "ABCDEF", false},
      {"PART1.", "PART1", true},     {"*.dwg", "PLAN.DWG", true},    {"*.DWG", "PLAN.DWGX", true},
      {"*.cfg", "PLAN.DWG", false},  {"part1.dwg", "PART1.DWG", true}, {"PART1.DW", "PART1.DWG", false},
      {"*.", "README", true},        {"*.", "A.B", false},           {"VERYLONGNAME.DWG", "VERYLONG.DWG", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// Runs a test body in a fixed time zone and puts the old one back.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(DosNames, FatStampsPackLocalTimeClampedToTheFatRange) {
  InZone utc("UTC");
  struct Case {
    std::int64_t seconds;
    std::uint16_t date;
    std::uint16_t time;
  };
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

TEST(DosNames, FatStampsFollowTheLocalZone) {
  InZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
  // 1991-07-01 12:00:00 UTC is 14:00 in summer time.
  const auto stamp = platform::FatStampOf(678369600);
  EXPECT_EQ(stamp.date, (11 << 9) | (7 << 5) | 1);
  EXPECT_EQ(stamp.time, 14 << 11);
}

}  // namespace
