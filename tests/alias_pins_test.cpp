// Aliases fixed for a run: once shown, an alias stays with its host file
// whatever is added, and names nothing once that file has gone; a program
// handed the pins resolves the same.
#include "platform/drives/alias_pins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/drives/drive_map.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;
using platform::AliasPins;
using platform::DirEntry;

// "host name" of what a DOS path names now, or "-" for nothing.
std::string Named(const platform::DriveMap& drives, const std::string& dosPath) {
  const auto resolved = drives.Resolve(dosPath);
  return resolved && resolved->exists ? resolved->hostName : "-";
}

// "A-101 Floor Plan.dwg" shows as A-101~ZA.DWG; "A-101 Floor Plan (copy 223).dwg"
// wants the same alias and sorts first, so without a birth time it would
// take it; its next form is A-10~JHR.DWG.
TEST(AliasPins, AnAliasStaysWithItsFileForTheRun) {
  TestDrives t;
  t.Write('C', "P/A-101 Floor Plan.dwg", "picked");
  t.drives.FixAliases();
  EXPECT_EQ(Named(t.drives, "C:\\P\\A-101~ZA.DWG"), "A-101 Floor Plan.dwg");

  struct Step {
    const char* what;
    std::function<void()> change;
    const char* picked;   // what A-101~ZA.DWG names after the change
    const char* newcomer;  // what A-10~JHR.DWG names
  } steps[] = {
      {"a file saved beside it that wants its alias",
       [&] { t.Write('C', "P/A-101 Floor Plan (copy 223).dwg", "other"); }, "A-101 Floor Plan.dwg",
       "A-101 Floor Plan (copy 223).dwg"},
      {"the picked file deleted: its alias names nothing", [&] { fs::remove(t.Host('C', "P/A-101 Floor Plan.dwg")); },
       "-", "A-101 Floor Plan (copy 223).dwg"},
      {"a file of that very DOS name", [&] { t.Write('C', "P/A-101~ZA.DWG", "impostor"); }, "-",
       "A-101 Floor Plan (copy 223).dwg"},
      {"the picked name saved again", [&] { t.Write('C', "P/A-101 Floor Plan.dwg", "saved again"); },
       "A-101 Floor Plan.dwg", "A-101 Floor Plan (copy 223).dwg"},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Named(t.drives, "C:\\P\\A-101~ZA.DWG"), step.picked) << step.what;
    EXPECT_EQ(Named(t.drives, "C:\\P\\A-10~JHR.DWG"), step.newcomer) << step.what;
    const auto search = t.drives.Find("C:\\P\\*.*", 0);
    ASSERT_TRUE(search);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < search->Count(); ++i) names.push_back((*search)[i].name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << step.what;
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << step.what << ": one name each";
  }

  // A program handed the pins sees the same; one without them, the usual rule.
  platform::DriveMap child;
  child.MapDrive('C', t.Host('C').string());
  EXPECT_EQ(Named(child, "C:\\P\\A-101~ZA.DWG"), "A-101~ZA.DWG") << "a real DOS name keeps its name";
  child.LoadFixedAliases(t.drives.FixedAliases()->Text());
  EXPECT_EQ(Named(child, "C:\\P\\A-101~ZA.DWG"), "A-101 Floor Plan.dwg");
  EXPECT_EQ(Named(child, "C:\\P\\A-10~JHR.DWG"), "A-101 Floor Plan (copy 223).dwg");
}

// Directories' aliases are fixed the same way, and pins keyed by a relative
// path meet those of an absolute one.
TEST(AliasPins, DirectoriesAndPathsAsKeys) {
  TestDrives t;
  t.Write('C', "Projects 2026/PART1.DWG", "x");
  t.drives.FixAliases();
  EXPECT_EQ(Named(t.drives, "C:\\PROJ2026\\PART1.DWG"), "PART1.DWG");
  fs::rename(t.Host('C', "Projects 2026"), t.Host('C', "Projects 2027"));
  EXPECT_EQ(Named(t.drives, "C:\\PROJ2026\\PART1.DWG"), "-") << "the folder's alias does not pass on";
  EXPECT_EQ(platform::PinKey("/a/b/../c/"), "/a/c");
  EXPECT_EQ(platform::PinKey("/"), "/");
  EXPECT_EQ(platform::PinKey("x/y").front(), '/');
}

TEST(AliasPins, TextRoundTrip) {
  AliasPins pins;
  EXPECT_TRUE(pins.Pin("/d/Projects 2026", "A-101~ZA.DWG", "A-101 Floor Plan.dwg"));
  EXPECT_TRUE(pins.Pin("/d/x", "LINE_~F8", "line\nbreak"));
  EXPECT_FALSE(pins.Pin("/d/x", "LINE_~F8", "another")) << "one file to a name";
  EXPECT_TRUE(pins.Pin("/d/x", "LINE_~F8", "line\nbreak")) << "the same pin again";
  const std::string text = pins.Text();
  EXPECT_EQ(text,
            "pin /d/Projects%202026 A-101~ZA.DWG A-101%20Floor%20Plan.dwg\n"
            "pin /d/x LINE_~F8 line%0Abreak\n");
  AliasPins back;
  for (const char* line : {"pin /d/Projects%202026 A-101~ZA.DWG A-101%20Floor%20Plan.dwg", "pin /d/x LINE_~F8 line%0Abreak"})
    EXPECT_TRUE(back.AddLine(line)) << line;
  EXPECT_EQ(back.Text(), text);
  EXPECT_EQ(back.Count(), 2u);
  for (const char* bad : {"pin relative A B", "pin /d A", "pin /d A b/c", "pin /d A %4", "pin /d A %zz", "drawing x y",
                          "pin /d TOOLONGALIAS.X y", "pin /d A-101~Z:.DWG y", "pin /d a~b.dwg y", "pin /d CON y",
                          "pin /d A~B ..", "pin /d PLAIN.DWG long%20name", "pin /d A~B.DWG PART1.DWG",
                          "pin /d PLAN.DWG plan.dwg", "pin /d SHEET002.DWG Sheet%20001.dwg"})
    EXPECT_FALSE(back.AddLine(bad)) << bad;
  // Readable forms and the alias of a case twin that lost its name are pins too.
  for (const char* line : {"pin /d SHEET001.DWG Sheet%20001.dwg", "pin /d PLAN~4Y.DWG plan.dwg"})
    EXPECT_TRUE(back.AddLine(line)) << line;
}

TEST(AliasPins, FieldsEscapeWhatWouldSplitThem) {
  struct Case {
    std::string field;
    const char* escaped;
  } cases[] = {{"plain", "plain"}, {"a b", "a%20b"}, {"100%", "100%25"}, {std::string("t\tn\nz\x7f", 6), "t%09n%0Az%7F"},
               {"caf\xC3\xA9", "caf\xC3\xA9"}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::EscapeField(c.field), c.escaped);
    EXPECT_EQ(platform::UnescapeField(c.escaped), c.field);
  }
  EXPECT_FALSE(platform::UnescapeField("a b"));
  EXPECT_FALSE(platform::UnescapeField("%2"));
}

// Settling a listing by hand: a pinned entry takes its name from whoever had
// it, and the one that had it takes its next free form.
TEST(AliasPins, SettleMovesOthersOffPinnedNames) {
  AliasPins pins;
  ASSERT_TRUE(pins.Pin("/d", "A-101~ZA.DWG", "A-101 Floor Plan.dwg"));
  std::vector<DirEntry> entries = {
      {"A-101~ZA.DWG", "A-101 Floor Plan (copy 223).dwg", false, true, true},
      {"A-10~JHR.DWG", "A-101 Floor Plan.dwg", false, true, true},
      {"PART1.DWG", "part1.dwg", false, false, false},
  };
  EXPECT_TRUE(pins.Settle("/d", entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].hostName, "A-101 Floor Plan.dwg");
  EXPECT_EQ(entries[0].name, "A-101~ZA.DWG");
  EXPECT_EQ(entries[1].name, platform::AliasOf("A-101 Floor Plan (copy 223).dwg", 1));
  EXPECT_EQ(entries[2].name, "PART1.DWG");
  EXPECT_FALSE(pins.Settle("/elsewhere", entries)) << "no pins there, not recording";
}

}  // namespace
