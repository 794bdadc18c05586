#include "platform/drives/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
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

// The twin that keeps the DOS name does not depend on the order the host
// lists them in, and the others are reached under aliases of their own.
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
    ASSERT_EQ(chosen, (std::vector<std::string>{"A.B=A.B", "A~A2.B=a.b", "PLAN.DWG=Plan.dwg", "PLAN~4Y.DWG=plan.dwg",
                                                "PLAN~P6.DWG=pLAN.dwg", "README=README", "Z.DWG=Z.DWG",
                                                "Z~E7.DWG=z.dwg"}));
  }
}

// ---------------------------------------------------------------------------
// Aliases of long names.

struct AliasCase {
  const char* host;
  const char* base;       // what stands before "~"
  const char* extension;  // ".DWG", or empty for none
};

TEST(DosAliases, AreMadeFromTheBaseTheHashAndTheExtension) {
  const AliasCase cases[] = {
      {"A-101 Floor Plan.dwg", "A-101", ".DWG"},     // blanks dropped, base cut to 5
      {"Project2041_GA.dwg", "PROJE", ".DWG"},
      {"Documents", "DOCUM", ""},                     // no extension
      {"a b.c d.txt", "ABCD", ".TXT"},                // short base, blanks and dots dropped
      {"a.b.c", "AB", ".C"},                          // several dots: the last one starts the extension
      {"v1.2.final.dwg", "V12FI", ".DWG"},
      {"file.", "FILE", ""},                          // a trailing dot: no extension
      {"report.final version", "REPOR", ".FIN"},      // a long extension, blanks dropped
      {"x.a b c d", "X", ".ABC"},
      {"abc.defg", "ABC", ".DEF"},
      {"123456789.dwg", "12345", ".DWG"},
      {"x[1].dwg", "X_1_", ".DWG"},                   // forbidden characters as "_"
      {"a+b=c;d,e.dwg", "A_B_C", ".DWG"},
      {"q?.t*t", "Q_", ".T_T"},
      {"a\x01z.dwg", "A_Z", ".DWG"},                  // a control byte
      {"\xC3\x9C" "bersicht.dwg", "_BERS", ".DWG"},  // one "_" for a two-byte character
      {"\xE2\x82\xAC" "100 euro.dwg", "_100E", ".DWG"},  // and for a three-byte one
      {"\xF0\x9F\x93\x90.dwg", "_", ".DWG"},          // and a four-byte one
      {"a\xFF\xFE" "b.dwg", "A__B", ".DWG"},          // stray bytes one by one
      {"plan.\xC3\xA9t\xC3\xA9", "PLAN", "._T_"},
      {"con", "CON", ""},                             // device names cannot be used as they are
      {"NUL.DWG", "NUL", ".DWG"},
      {"lpt1.txt", "LPT1", ".TXT"},
      {"Old~1 copy.dwg", "OLD~1", ".DWG"},
  };
  for (const auto& c : cases) {
    const std::string alias = platform::AliasOf(c.host);
    const std::regex form(std::string(c.base) + "~[0-9A-Z]{2}" + (*c.extension ? "\\" + std::string(c.extension) : ""));
    EXPECT_TRUE(std::regex_match(alias, form)) << c.host << " gave " << alias;
    std::string name;
    bool aliased = false;
    EXPECT_TRUE(platform::ListedNameOf(c.host, name, aliased)) << c.host;
    EXPECT_TRUE(aliased) << c.host;
    EXPECT_EQ(name, alias) << c.host;
  }
}

TEST(DosAliases, NamesThatLeaveNothingUsableAndValidNamesGetNone) {
  for (const char* hidden : {".bashrc", ".Long hidden name.txt", ".", "..", "   ", "   .dwg", " . .x", ""}) {
    EXPECT_EQ(platform::AliasOf(hidden), "") << hidden;
    std::string name;
    bool aliased = false;
    EXPECT_FALSE(platform::ListedNameOf(hidden, name, aliased)) << hidden;
  }
  for (const char* valid : {"part1.dwg", "README", "A-101~ZA.DWG", "$x#@!.~_-"}) {
    std::string name;
    bool aliased = true;
    EXPECT_TRUE(platform::ListedNameOf(valid, name, aliased)) << valid;
    EXPECT_FALSE(aliased) << valid;
    EXPECT_EQ(name, platform::DosNameOf(valid)) << valid;
  }
}

// The hash is part of what users and their batch files see: it must never
// change from one build to the next.
TEST(DosAliases, TheHashIsFixedAndLaterFormsGrowIt) {
  EXPECT_EQ(platform::AliasOf("A-101 Floor Plan.dwg"), "A-101~ZA.DWG");
  EXPECT_EQ(platform::AliasOf("Documents"), "DOCUM~E4");
  EXPECT_EQ(platform::AliasOf("Project2041_GA.dwg"), "PROJE~UZ.DWG");
  EXPECT_EQ(platform::AliasOf("A-101 Floor Plan.dwg", 1), "A-10~0Q4.DWG");
  EXPECT_EQ(platform::AliasOf("A-101 Floor Plan.dwg", 2), "A-1~0U5V.DWG");
  EXPECT_EQ(platform::AliasOf("A-101 Floor Plan.dwg", 5), "~DIO568Z.DWG");
  EXPECT_EQ(platform::AliasOf("A-101 Floor Plan.dwg", 20), "~SBYCV3U.DWG");
  // The hash is over the bytes as they are: names that differ in case only
  // have aliases of their own.
  EXPECT_NE(platform::AliasOf("Floor Plan.dwg"), platform::AliasOf("floor plan.dwg"));
  for (unsigned form = 0; form < 200; ++form) {
    const std::string alias = platform::AliasOf("A-101 Floor Plan.dwg", form);
    EXPECT_EQ(platform::DosNameOf(alias), alias) << "form " << form << " is no valid DOS name: " << alias;
  }
}

// Names as an office names its drawings and folders: where the name without
// its blanks is a DOS name, that is the alias; where it ends in a number, the
// number stays whole and the start is cut; otherwise the hashed forms. Each
// row gives the first three forms.
TEST(DosAliases, ReadableFormsComeBeforeTheHashedOnes) {
  struct Case {
    const char* host;
    const char* forms[3];
  };
  const Case cases[] = {
      {"Sheet 001.dwg", {"SHEET001.DWG", "SHEET~JO.DWG", "SHEE~O1D.DWG"}},
      {"Sheet 120.dwg", {"SHEET120.DWG", "SHEET~D0.DWG", "SHEE~IID.DWG"}},
      {"Level 01", {"LEVEL01", "LEVEL~C8", "LEVE~L53"}},
      {"Plan 1.dwg", {"PLAN1.DWG", "PLAN1~XC.DWG", "PLAN~0X5.DWG"}},
      {"Site A", {"SITEA", "SITEA~A1", "SITE~82G"}},
      {"Rev 1.2", {"REV1.2", "REV1~JQ.2", "REV1~QX5.2"}},     // the dot kept where a DOS name has it
      {"Long Name", {"LONGNAME", "LONGN~EZ", "LONG~WDM"}},
      // A number: kept whole, the start cut to make room.
      {"Projects 2026", {"PROJ2026", "PROJE~6H", "PROJ~PB1"}},
      {"Sheet 1001.dwg", {"SHEE1001.DWG", "SHEET~IL.DWG", "SHEE~QNI.DWG"}},
      {"Projects 2026.old", {"PROJ2026.OLD", "PROJE~4R.OLD", "PROJ~V1F.OLD"}},
      {"Drawing 20261101.dwg", {"20261101.DWG", "DRAWI~OA.DWG", "DRAW~PRP.DWG"}},  // eight digits leave no start
      {"\xE2\x82\xAC" "100.dwg", {"_100.DWG", "_100~GI.DWG", "_100~F3D.DWG"}},   // the start as the hash takes it
      {"CON 1.txt", {"CON1.TXT", "CON1~QS.TXT", "CON1~7KS.TXT"}},
      // Neither: the hashed forms at once.
      {"A-101 Floor Plan.dwg", {"A-101~ZA.DWG", "A-10~0Q4.DWG", "A-1~0U5V.DWG"}},
      {"A-101 Floor Plan (rev 2).dwg", {"A-101~03.DWG", "A-10~2JI.DWG", "A-1~3ZGK.DWG"}},
      {"Office Tower", {"OFFIC~11", "OFFI~74C", "OFF~ARI4"}},
      {"Drawing 123456789.dwg", {"DRAWI~01.DWG", "DRAW~JNK.DWG", "DRA~B9MM.DWG"}},  // nine digits are too many
      {"lpt1.txt", {"LPT1~U4.TXT", "LPT1~C10.TXT", "LPT~KWEN.TXT"}},               // a device never
  };
  for (const auto& c : cases) {
    for (unsigned form = 0; form < 3; ++form)
      EXPECT_EQ(platform::AliasOf(c.host, form), c.forms[form]) << c.host << ", form " << form;
    std::string name;
    bool aliased = false;
    EXPECT_TRUE(platform::ListedNameOf(c.host, name, aliased)) << c.host;
    EXPECT_TRUE(aliased) << c.host;
    EXPECT_EQ(name, c.forms[0]) << c.host;
  }
}

std::vector<std::string> Settled(std::vector<std::string> hostNames, const platform::BirthTimeOf& birthOf = {}) {
  std::vector<platform::DirEntry> entries;
  for (const auto& host : hostNames) {
    platform::DirEntry entry;
    entry.hostName = host;
    if (platform::ListedNameOf(host, entry.name, entry.aliased)) entries.push_back(entry);
  }
  platform::SortListing(entries, birthOf);
  std::vector<std::string> shown;
  for (const auto& entry : entries) shown.push_back(entry.name + "=" + entry.hostName);
  return shown;
}

// "Floor Plan (copy 1068).dwg" and "Floor Plan (copy 1247).dwg" share the
// first form FLOOR~01.DWG; their second forms are FLOO~4IT.DWG and
// FLOO~SMX.DWG. "Proj 2026" and "Projects 2026" both read PROJ2026 first.
TEST(DosAliases, CollisionsAreSettledByAFixedRuleWhateverTheOrder) {
  struct Case {
    std::vector<std::string> hostNames;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      // The host name first by bytes keeps the alias; the other takes its next form.
      {{"Floor Plan (copy 1247).dwg", "Floor Plan (copy 1068).dwg"},
       {"FLOO~SMX.DWG=Floor Plan (copy 1247).dwg", "FLOOR~01.DWG=Floor Plan (copy 1068).dwg"}},
      {{"Projects 2026", "Proj 2026"}, {"PROJ2026=Proj 2026", "PROJE~6H=Projects 2026"}},
      // A real DOS name keeps its name against an alias, readable or hashed.
      {{"A-101 Floor Plan.dwg", "a-101~za.dwg"}, {"A-101~ZA.DWG=a-101~za.dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg"}},
      {{"Sheet 001.dwg", "sheet001.dwg"}, {"SHEET001.DWG=sheet001.dwg", "SHEET~JO.DWG=Sheet 001.dwg"}},
      {{"Plan 1.dwg", "PLAN1.DWG"}, {"PLAN1.DWG=PLAN1.DWG", "PLAN1~XC.DWG=Plan 1.dwg"}},
      // A next form that is held already is passed over too.
      {{"Floor Plan (copy 1247).dwg", "Floor Plan (copy 1068).dwg", "floo~smx.dwg"},
       {"FLO~KD8P.DWG=Floor Plan (copy 1247).dwg", "FLOO~SMX.DWG=floo~smx.dwg",
        "FLOOR~01.DWG=Floor Plan (copy 1068).dwg"}},
      // Case twins of a real name: one keeps the name, the other and both
      // long names take the forms after it.
      {{"floor~01.dwg", "FLOOR~01.DWG", "Floor Plan (copy 1247).dwg", "Floor Plan (copy 1068).dwg"},
       {"FLOO~4IT.DWG=Floor Plan (copy 1068).dwg", "FLOO~SMX.DWG=Floor Plan (copy 1247).dwg",
        "FLOOR~01.DWG=FLOOR~01.DWG", "FLOOR~76.DWG=floor~01.dwg"}},
      // Long names that differ in case only are both visible.
      {{"Floor Plan.dwg", "floor plan.dwg", "FLOOR.DWG"},
       {"FLOOR.DWG=FLOOR.DWG", platform::AliasOf("Floor Plan.dwg") + "=Floor Plan.dwg",
        platform::AliasOf("floor plan.dwg") + "=floor plan.dwg"}},
  };
  std::mt19937 shuffler(2026);
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> hostNames = c.hostNames;
    for (int order = 0; order < 200; ++order) {
      std::shuffle(hostNames.begin(), hostNames.end(), shuffler);
      ASSERT_EQ(Settled(hostNames), expected) << "order " << order;
    }
  }
}

TEST(DosAliases, OtherLongNamesAddedLeaveAnAliasAsItIs) {
  std::vector<std::string> names{"A-101 Floor Plan.dwg", "Project2041_GA.dwg", "Documents", "notes.txt"};
  const auto before = Settled(names);
  for (int i = 0; i < 300; ++i) names.push_back("Section " + std::to_string(i) + " detail.dwg");
  const auto after = Settled(names);
  for (const auto& shown : before)
    EXPECT_NE(std::find(after.begin(), after.end(), shown), after.end()) << shown << " changed";
}

// Birth times by host name, as a directory's files would have them; a name
// left out is one whose birth time the host cannot tell. Every name asked
// about is noted.
struct Births {
  std::map<std::string, std::int64_t> born;
  std::set<std::string> asked;

  platform::BirthTimeOf Of() {
    return [this](const std::string& host) -> std::optional<std::int64_t> {
      asked.insert(host);
      const auto it = born.find(host);
      return it == born.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
    };
  }
};

// "A-101 Floor Plan.dwg" and "A-101 Floor Plan (copy 223).dwg", "... (copy
// 2705).dwg" and "... (copy 2998).dwg" all have the first form A-101~ZA.DWG,
// and every one of the copies sorts before the plain one by bytes. Their
// second forms are A-10~0Q4, A-10~JHR, A-10~JIC and A-10~4UC. "Proj 2026" and
// "Projects 2026" both read PROJ2026, "Sheet 1001.dwg" and "Sheets 1001.dwg"
// SHEE1001.DWG.
TEST(DosAliases, OfLongNamesWantingOneAliasTheOldestFileKeepsIt) {
  constexpr std::int64_t kUnknown = -1;  // in the table: no birth time
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> born;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"the older keeps it, though the newer sorts first",
       {{"A-101 Floor Plan.dwg", 100}, {"A-101 Floor Plan (copy 223).dwg", 200}},
       {"A-101~ZA.DWG=A-101 Floor Plan.dwg", "A-10~JHR.DWG=A-101 Floor Plan (copy 223).dwg"}},
      {"of four, the oldest; the others take their next forms",
       {{"A-101 Floor Plan.dwg", 100},
        {"A-101 Floor Plan (copy 2998).dwg", 200},
        {"A-101 Floor Plan (copy 223).dwg", 300},
        {"A-101 Floor Plan (copy 2705).dwg", 400}},
       {"A-101~ZA.DWG=A-101 Floor Plan.dwg", "A-10~JHR.DWG=A-101 Floor Plan (copy 223).dwg",
        "A-10~JIC.DWG=A-101 Floor Plan (copy 2705).dwg", "A-10~4UC.DWG=A-101 Floor Plan (copy 2998).dwg"}},
      {"the oldest wherever it sorts",
       {{"A-101 Floor Plan (copy 2705).dwg", 100},
        {"A-101 Floor Plan.dwg", 200},
        {"A-101 Floor Plan (copy 223).dwg", 300}},
       {"A-101~ZA.DWG=A-101 Floor Plan (copy 2705).dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg",
        "A-10~JHR.DWG=A-101 Floor Plan (copy 223).dwg"}},
      {"equal birth times: the first by bytes",
       {{"A-101 Floor Plan.dwg", 100}, {"A-101 Floor Plan (copy 223).dwg", 100}},
       {"A-101~ZA.DWG=A-101 Floor Plan (copy 223).dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg"}},
      {"no birth times: the first by bytes",
       {{"A-101 Floor Plan.dwg", kUnknown}, {"A-101 Floor Plan (copy 223).dwg", kUnknown}},
       {"A-101~ZA.DWG=A-101 Floor Plan (copy 223).dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg"}},
      {"an unknown birth time comes after the known ones, equal ones by bytes",
       {{"A-101 Floor Plan (copy 223).dwg", kUnknown},
        {"A-101 Floor Plan.dwg", 500},
        {"A-101 Floor Plan (copy 2705).dwg", 500}},
       {"A-101~ZA.DWG=A-101 Floor Plan (copy 2705).dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg",
        "A-10~JHR.DWG=A-101 Floor Plan (copy 223).dwg"}},
      {"a real DOS name keeps its name against an older long name",
       {{"A-101 Floor Plan.dwg", 100}, {"a-101~za.dwg", 900}},
       {"A-101~ZA.DWG=a-101~za.dwg", "A-10~0Q4.DWG=A-101 Floor Plan.dwg"}},
      // "Floor Plan (copy 1068).dwg" and "Floor Plan (copy 1247).dwg" share
      // FLOOR~01.DWG; the newer one's next form FLOO~4IT.DWG is held by a
      // real name.
      {"a held next form refuses the newer one",
       {{"Floor Plan (copy 1247).dwg", 100}, {"Floor Plan (copy 1068).dwg", 200}, {"floo~4it.dwg", 300}},
       {"FLOO~4IT.DWG=floo~4it.dwg", "FLO~0RGQ.DWG=Floor Plan (copy 1068).dwg",
        "FLOOR~01.DWG=Floor Plan (copy 1247).dwg"}},
      {"the older keeps a readable alias too, wherever it sorts",
       {{"Proj 2026", 200}, {"Projects 2026", 100}},
       {"PROJ2026=Projects 2026", "PROJ2~QR=Proj 2026"}},
      {"and when it is younger, the older one keeps it",
       {{"Proj 2026", 100}, {"Projects 2026", 200}},
       {"PROJ2026=Proj 2026", "PROJE~6H=Projects 2026"}},
      {"a number kept by two names",
       {{"Sheets 1001.dwg", 100}, {"Sheet 1001.dwg", 200}},
       {"SHEE1001.DWG=Sheets 1001.dwg", "SHEET~IL.DWG=Sheet 1001.dwg"}},
      {"a real DOS name keeps its name against an older readable alias",
       {{"Sheet 001.dwg", 100}, {"sheet001.dwg", 900}},
       {"SHEET001.DWG=sheet001.dwg", "SHEET~JO.DWG=Sheet 001.dwg"}},
  };
  std::mt19937 shuffler(1354);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Births births;
    std::vector<std::string> hostNames;
    for (const auto& [host, born] : c.born) {
      hostNames.push_back(host);
      if (born != kUnknown) births.born[host] = born;
    }
    std::vector<std::string> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    for (int order = 0; order < 200; ++order) {
      std::shuffle(hostNames.begin(), hostNames.end(), shuffler);
      ASSERT_EQ(Settled(hostNames, births.Of()), expected) << "order " << order;
    }
  }
}

// The host is asked only about long names that want the same alias: a
// listing without such a collision costs no look-up at all.
TEST(DosAliases, BirthTimesAreAskedForOnlyWhereLongNamesCollide) {
  // Long names with bases of their own ("P0LON", "P12LO", ...), case twins.
  // A real name holds the alias of "Documents".
  std::vector<std::string> names{"PART1.DWG", "part1.dwg", "Part1.dwg", "notes.txt", "README", "Documents", "docum~e4"};
  for (int i = 0; i < 40; ++i) names.push_back("P" + std::to_string(i) + " long title.dwg");
  Births births;
  const auto shown = Settled(names, births.Of());
  EXPECT_EQ(shown.size(), names.size());  // the case twins of PART1.DWG under aliases of their own
  EXPECT_NE(std::find(shown.begin(), shown.end(), "DOCUM~E4=docum~e4"), shown.end());
  EXPECT_TRUE(births.asked.empty()) << ::testing::PrintToString(births.asked);

  names.push_back("A-101 Floor Plan.dwg");
  names.push_back("A-101 Floor Plan (copy 223).dwg");
  Settled(names, births.Of());
  EXPECT_EQ(births.asked, (std::set<std::string>{"A-101 Floor Plan.dwg", "A-101 Floor Plan (copy 223).dwg"}));
}

// Files are added one by one, each made after the last, in an order of their
// own: once an entry has a name it keeps it, however many of the later files
// want the same alias (the names share a base, so most of them do).
TEST(DosAliases, AFileAddedLaterNeverMovesTheAliasOfOneThatWasThere) {
  std::vector<std::string> pending;
  for (int i = 0; i < 400; ++i) pending.push_back("A-101 Floor Plan (copy " + std::to_string(i) + ").dwg");
  pending.push_back("A-101 Floor Plan.dwg");
  std::mt19937 shuffler(101);
  std::shuffle(pending.begin(), pending.end(), shuffler);
  Births births;
  std::vector<std::string> names;
  std::set<std::string> before;
  int collided = 0;
  for (const auto& added : pending) {
    births.born[added] = static_cast<std::int64_t>(names.size());
    names.push_back(added);
    const auto shown = Settled(names, births.Of());
    const std::set<std::string> after(shown.begin(), shown.end());
    ASSERT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()))
        << "adding " << added << " moved an alias";
    if (std::find(shown.begin(), shown.end(), platform::AliasOf(added) + "=" + added) == shown.end()) ++collided;
    before = after;
  }
  EXPECT_GT(collided, 30) << "too few of the added files collided to show anything";
}

// However many long names share a base, no two entries show the same name.
TEST(DosAliases, AFolderOfNamesWithOneBaseGetsANameForEach) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("Project2041_GA_" + std::to_string(i) + "_plan.dwg");
  // Real names equal to the first forms of the first long names.
  std::set<std::string> real;
  for (std::size_t i = 0; i < 50; ++i) real.insert(platform::AliasOf(names[i]));
  names.insert(names.end(), real.begin(), real.end());
  const auto shown = Settled(names);
  ASSERT_EQ(shown.size(), names.size());
  std::vector<std::string> dosNames;
  for (const auto& entry : shown) {
    const std::string name = entry.substr(0, entry.find('='));
    EXPECT_EQ(platform::DosNameOf(name), name);
    dosNames.push_back(name);
  }
  EXPECT_EQ(std::adjacent_find(dosNames.begin(), dosNames.end()), dosNames.end());
  for (const auto& name : real)
    EXPECT_NE(std::find(shown.begin(), shown.end(), name + "=" + name), shown.end()) << name << " lost its name";
}

}  // namespace
