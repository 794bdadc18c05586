/*
 * Checks the way from DOS paths back to the host's long names, and the writing of report files.
 * Host names are UTF-8, while long names come back in code page 437. Lookups that find nothing
 * give an empty string, as does a report that cannot be written, which also explains itself
 * through the last argument.
 */
#include "services/host_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Übersicht 2026" shows as _BERS~.., whose long name comes back in code page
// 437; paths of plain names have none.
TEST(HostNames, TheLongNamesOfAPathAreTheHostsWhereAnyPartIsAliased) {
  TestDrives t;
  // The literal is split because a hex escape takes in every hex digit after it, and the b of
  // "bersicht" is one.
  t.Write('C', "\xC3\x9C" "bersicht 2026/Plan 1.dwg", "");
  t.Write('C', "DWG/part1.dwg", "");
  t.Write('C', "DWG/Long drawing name.dwg", "");
  const std::string folder = "C:\\" + platform::AliasOf("\xC3\x9C" "bersicht 2026");
  // The cases below build on this alias, so a wrong one ends the test here.
  ASSERT_EQ(folder, "C:\\_BER2026");
  struct Case {
    std::string dos;
    std::string longPath;
    std::string longName;
  };
  const Case cases[] = {
      {folder + "\\PLAN1.DWG", "\x9A" "bersicht 2026\\Plan 1.dwg", "Plan 1.dwg"},
      {folder, "\x9A" "bersicht 2026", "\x9A" "bersicht 2026"},
      {"c:\\dwg\\part1.dwg", "", ""},  // plain names in another case
      {"C:\\DWG\\" + platform::AliasOf("Long drawing name.dwg"), "DWG\\Long drawing name.dwg", "Long drawing name.dwg"},
      {"C:\\DWG", "", ""},
      {"C:\\", "", ""},
      {"C:\\DWG\\NOSUCH.DWG", "", ""},
      {"Q:\\X.DWG", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LongPathOf(c.dos), c.longPath) << c.dos;
    EXPECT_EQ(LongNameOf(c.dos), c.longName) << c.dos;
  }
  // The host path keeps the UTF-8 name, where LongPathOf gives \x9A for the same letter.
  EXPECT_EQ(HostPathOf(folder + "\\PLAN1.DWG"), t.Host('C', "\xC3\x9C" "bersicht 2026/Plan 1.dwg").string());
  EXPECT_EQ(HostPathOf("C:\\DWG\\NOSUCH.DWG"), "");
}

TEST(HostNames, AReportReplacesTheOneBeforeItOrSaysWhyItCannot) {
  TestDrives t;
  std::string why;
  EXPECT_EQ(WriteReport("scan.txt", "text", &why), "");
  EXPECT_EQ(why, "no report directory");

  const fs::path directory = t.Root() / "state" / "tamlin";
  SetReportDirectory(directory.string());
  EXPECT_EQ(WriteReport("scan.txt", "first\n"), (directory / "scan.txt").string());
  EXPECT_EQ(WriteReport("scan.txt", "second\n"), (directory / "scan.txt").string());
  EXPECT_EQ(ReadText(directory / "scan.txt"), "second\n");
  // A single entry means that the second report left no other file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);

  // A file where the directory should be.
  t.Write('C', "blocked", "");
  // The directory would lie below a regular file, so it cannot be created.
  SetReportDirectory((t.Host('C', "blocked") / "tamlin").string());
  EXPECT_EQ(WriteReport("scan.txt", "text", &why), "");
  EXPECT_NE(why.find(t.Host('C', "blocked").string()), std::string::npos) << why;
  SetReportDirectory("");
}

}  // namespace
