#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::DosNameOf;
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

TEST(DosNames, TheTwinChosenDoesNotDependOnTheOrderTheHostListsThem) {
  std::vector<std::string> hostNames{"plan.dwg", "Plan.dwg", "pLAN.dwg", "README", "a.b", "A.B", "Z.DWG", "z.dwg"};
  std::mt19937 shuffler(1991);  // a fixed seed: the same orders every run
  for (int order = 0; order < 1000; ++order) {
    std::shuffle(hostNames.begin(), hostNames.end(), shuffler);
    std::vector<platform::DirEntry> entries;
    for (const auto& name : hostNames) entries.push_back({DosNameOf(name), name, false});
    platform::SortListing(entries);
    std::vector<std::string> chosen;
    for (const auto& entry : entries) chosen.push_back(entry.name + "=" + entry.hostName);
    ASSERT_EQ(chosen, (std::vector<std::string>{"A.B=A.B", "PLAN.DWG=Plan.dwg", "README=README", "Z.DWG=Z.DWG"}));
  }
}

}  // namespace
