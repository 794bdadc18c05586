// Long host names through the drive map: their aliases work wherever a DOS
// name does, stay the same between searches, and lead back to their host
// files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/drives/drive_map.h"
#include "prompt/dos_view.h"
#include "tests/birth_order.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;
using platform::DriveMap;

std::vector<std::string> Names(const platform::Search& search) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < search.Count(); ++i) names.push_back(search[i].name);
  return names;
}

// "Projects 2026" is PROJ2026, "A-101 Floor Plan.dwg" A-101~ZA.DWG.
TEST(DriveAliases, WorkWhereverADosNameDoes) {
  TestDrives t;
  t.Write('C', "Projects 2026/A-101 Floor Plan.dwg", "drawing");
  t.Write('C', "Projects 2026/PART1.DWG", "plain");
  using Mode = DriveMap::OpenMode;

  auto resolved = t.drives.Resolve("c:\\proj2026\\a-101~za.dwg");
  ASSERT_TRUE(resolved);
  EXPECT_TRUE(resolved->exists);
  EXPECT_EQ(resolved->DosPath(), "C:\\PROJ2026\\A-101~ZA.DWG");
  EXPECT_EQ(resolved->HostPath(), t.Host('C', "Projects 2026/A-101 Floor Plan.dwg").string());

  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\PROJ2026"));
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\PROJ2026");
  EXPECT_EQ(t.drives.CurrentHostDirectory('C'), t.Host('C', "Projects 2026").string());
  auto search = t.drives.Find("*.DWG", 0);
  ASSERT_TRUE(search);
  EXPECT_EQ(Names(*search), (std::vector<std::string>{"A-101~ZA.DWG", "PART1.DWG"}));
  EXPECT_TRUE((*search)[0].aliased);
  EXPECT_FALSE((*search)[1].aliased);
  EXPECT_EQ(search->HostPath(0), t.Host('C', "Projects 2026/A-101 Floor Plan.dwg").string());
  EXPECT_EQ(Names(*t.drives.Find("A-101*.*", 0)), (std::vector<std::string>{"A-101~ZA.DWG"}));
  EXPECT_EQ(Names(*t.drives.Find("C:\\*.*", platform::kAttributeDirectory)),
            (std::vector<std::string>{"PROJ2026", "TAMLIN"}));

  EXPECT_EQ(t.drives.Open("A-101~ZA.DWG", Mode::Read).ReadAll(), "drawing");
  // Writing by the alias writes the long-named file; nothing new is made.
  platform::HostFile file = t.drives.Open("a-101~za.dwg", Mode::Replace);
  ASSERT_TRUE(file.Write("plotted"));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(t.Read('C', "Projects 2026/A-101 Floor Plan.dwg"), "plotted");
  EXPECT_FALSE(t.drives.Open("A-101~ZA.DWG", Mode::CreateNew).IsOpen());
  EXPECT_FALSE(t.drives.MakeDirectory("C:\\PROJ2026\\A-101~ZA.DWG"));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.Host('C', "Projects 2026")), fs::directory_iterator()), 2);

  // A file made beside it under a name of its own keeps that name.
  ASSERT_TRUE(t.drives.Open("A-101~ZA.prp", Mode::Replace).IsOpen());
  EXPECT_TRUE(t.Exists('C', "Projects 2026/A-101~ZA.prp"));
  EXPECT_TRUE(t.drives.Rename("A-101~ZA.prp", "PLOT.PRP"));
  EXPECT_TRUE(t.Exists('C', "Projects 2026/PLOT.PRP"));

  EXPECT_TRUE(t.drives.Delete("C:\\PROJ2026\\A-101~ZA.DWG"));
  EXPECT_FALSE(t.Exists('C', "Projects 2026/A-101 Floor Plan.dwg"));
  EXPECT_EQ(t.drives.DosPathOfHost(t.Host('C', "Projects 2026").string()), "C:\\PROJ2026");
}

// Seven levels of eight-character aliases make a 63-character directory; an
// eighth would make 72, whatever the host path's length.
TEST(DriveAliases, TheSixtyFourCharacterLimitCountsTheAliasedPath) {
  TestDrives t;
  std::string host;
  std::string dos;
  for (int level = 0; level < 8; ++level) {
    const std::string name = "Level " + std::to_string(level) + " of the project folders";
    host += (host.empty() ? "" : "/") + name;
    dos += "\\" + platform::AliasOf(name);
  }
  t.Write('C', host + "/Deep drawing.dwg", "deep");
  t.Write('C', host.substr(0, host.rfind('/')) + "/Deep drawing.dwg", "seven");
  const std::string seven = dos.substr(0, dos.rfind('\\'));
  ASSERT_EQ(seven.size(), 63u);
  ASSERT_GT(host.size(), 200u);
  EXPECT_TRUE(t.drives.ChangeDirectory("C:" + seven));
  EXPECT_EQ(t.drives.CurrentDirectory('C'), seven);
  const std::string drawing = "C:" + seven + "\\" + platform::AliasOf("Deep drawing.dwg");
  EXPECT_EQ(t.drives.Open(drawing, DriveMap::OpenMode::Read).ReadAll(), "seven");
  EXPECT_FALSE(t.drives.ChangeDirectory("C:" + dos));
  EXPECT_FALSE(t.drives.Resolve("C:" + dos + "\\" + platform::AliasOf("Deep drawing.dwg")));
  EXPECT_FALSE(t.drives.Find("C:" + dos + "\\*.*", 0));
}

// A tree of names with blanks, several dots, non-ASCII characters, characters
// DOS forbids and many sharing one base, in a fixed random mix: every entry
// DOS sees resolves back to its host entry, no two in a directory share a
// name, and only the hidden names are left out.
TEST(DriveAliases, EveryAliasOfAGeneratedTreeLeadsBackToItsHostEntry) {
  TestDrives t;
  static const char* const kParts[] = {"Floor Plan", "A-101", "Project2041_GA", "v1.2.final", "\xC3\x9C" "bersicht",
                                       "x[1]", "a+b", "Site", "Detail", "note", " ", ".", "\xE2\x82\xAC", ";"};
  static const char* const kExtensions[] = {".dwg", ".DWG", ".Dwg", ".txt", "", ".final version", ".bak.old"};
  std::mt19937 random(1991);
  std::set<std::string> hidden;
  std::map<std::string, int> hostFiles;  // relative host path -> 1 for a file, 0 for a directory
  std::vector<std::string> folders{""};
  for (int i = 0; i < 400; ++i) {
    std::string name = kParts[random() % std::size(kParts)];
    name += kParts[random() % std::size(kParts)];
    name += std::to_string(random() % 40);
    const bool folder = random() % 6 == 0;
    if (!folder) name += kExtensions[random() % std::size(kExtensions)];
    if (random() % 25 == 0) name = "." + name;
    const std::string& parent = folders[random() % folders.size()];
    const std::string path = parent.empty() ? name : parent + "/" + name;
    if (hostFiles.count(path) || hidden.count(path)) continue;
    if (folder) {
      t.MakeFolder('C', "T/" + path);
    } else {
      t.Write('C', "T/" + path, path);
    }
    if (name.front() == '.') {
      hidden.insert(path);
      continue;
    }
    hostFiles[path] = folder ? 0 : 1;
    // Four levels of aliases stay well inside the 64 characters of a DOS path.
    if (folder && random() % 2 == 0 && std::count(path.begin(), path.end(), '/') < 3) folders.push_back(path);
  }
  // A folder where many names share one base, beside real names that equal
  // some of their aliases.
  for (int i = 0; i < 150; ++i) {
    const std::string name = "Project2041_GA sheet " + std::to_string(i) + ".dwg";
    t.Write('C', "T/Sheets/" + name, "Sheets/" + name);
    hostFiles["Sheets/" + name] = 1;
    if (i % 30 == 0) {
      std::string real = platform::AliasOf(name);
      for (char& c : real) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      t.Write('C', "T/Sheets/" + real, "Sheets/" + real);
      hostFiles["Sheets/" + real] = 1;
    }
  }
  hostFiles["Sheets"] = 0;
  std::map<std::string, int> seen;
  int settled = 0;  // names others wanted
  std::vector<std::pair<std::string, std::string>> todo{{"C:\\T", ""}};  // DOS directory, host directory
  while (!todo.empty()) {
    const auto [dosDirectory, hostDirectory] = todo.back();
    todo.pop_back();
    auto search = t.drives.Find(dosDirectory + "\\*.*", platform::kAttributeDirectory);
    ASSERT_TRUE(search) << dosDirectory;
    std::set<std::string> names;
    for (std::size_t i = 0; i < search->Count(); ++i) {
      const auto& entry = (*search)[i];
      EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice in " << dosDirectory;
      EXPECT_EQ(platform::DosNameOf(entry.name), entry.name) << entry.hostName;
      const std::string dosPath = dosDirectory + "\\" + entry.name;
      const std::string hostPath = hostDirectory.empty() ? entry.hostName : hostDirectory + "/" + entry.hostName;
      const auto resolved = t.drives.Resolve(dosPath);
      ASSERT_TRUE(resolved) << dosPath;
      EXPECT_TRUE(resolved->exists) << dosPath;
      EXPECT_EQ(resolved->HostPath(), t.Host('C', "T/" + hostPath).string()) << dosPath;
      seen[hostPath] = entry.directory ? 0 : 1;
      settled += entry.twinned;
      if (entry.directory) {
        todo.emplace_back(dosPath, hostPath);
      } else {
        EXPECT_EQ(t.drives.Open(dosPath, DriveMap::OpenMode::Read).ReadAll(), hostPath) << dosPath;
      }
    }
  }
  // What was made below a hidden folder is hidden with it.
  for (auto it = hostFiles.begin(); it != hostFiles.end();) {
    bool below = false;
    for (const auto& h : hidden) below = below || it->first.rfind(h + "/", 0) == 0;
    it = below ? hostFiles.erase(it) : std::next(it);
  }
  EXPECT_EQ(seen, hostFiles);
  EXPECT_GT(seen.size(), 300u);
  EXPECT_GT(settled, 0) << "the tree holds no collision to settle";
}

// "Floor Plan (copy 1068).dwg" keeps FLOOR~01.DWG against "Floor Plan (copy
// 1247).dwg", which shows as FLOO~SMX.DWG while the other is there.
TEST(DriveAliases, DeletingTheHolderOfAnAliasGivesItToTheOther) {
  TestDrives t;
  t.drives.SetSettledAge(-60'000);  // the listing is kept: our own change must mend it
  t.Write('C', "DWG/Floor Plan (copy 1068).dwg", "2");
  t.Write('C', "DWG/Floor Plan (copy 1247).dwg", "37");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  EXPECT_EQ(Names(*t.drives.Find("*.*", 0)), (std::vector<std::string>{"FLOOR~01.DWG", "FLOO~SMX.DWG"}));
  EXPECT_EQ(t.drives.Open("FLOOR~01.DWG", DriveMap::OpenMode::Read).ReadAll(), "2");
  EXPECT_TRUE(t.drives.Delete("FLOOR~01.DWG"));
  EXPECT_EQ(Names(*t.drives.Find("*.*", 0)), (std::vector<std::string>{"FLOOR~01.DWG"}));
  EXPECT_EQ(t.drives.Open("FLOOR~01.DWG", DriveMap::OpenMode::Read).ReadAll(), "37");
}

TEST(DriveAliases, ARealNameThatAppearsTakesItsNameFromAnAlias) {
  TestDrives t;
  t.Write('C', "DWG/A-101 Floor Plan.dwg", "long");
  EXPECT_EQ(Names(*t.drives.Find("C:\\DWG\\*.*", 0)), (std::vector<std::string>{"A-101~ZA.DWG"}));
  t.Write('C', "DWG/a-101~za.dwg", "real");
  EXPECT_EQ(Names(*t.drives.Find("C:\\DWG\\*.*", 0)), (std::vector<std::string>{"A-101~ZA.DWG", "A-10~0Q4.DWG"}));
  EXPECT_EQ(t.drives.Open("C:\\DWG\\A-101~ZA.DWG", DriveMap::OpenMode::Read).ReadAll(), "real");
  EXPECT_EQ(t.drives.Open("C:\\DWG\\A-10~0Q4.DWG", DriveMap::OpenMode::Read).ReadAll(), "long");
}

// A drawing is picked by its alias, then a colleague saves a file that sorts
// first by bytes and wants the same alias: "A-101 Floor Plan (copy 223).dwg" has the
// first form A-101~ZA.DWG too, and its second is A-10~JHR.DWG.
TEST(DriveAliases, AFileAddedLaterDoesNotTakeTheAliasOfOneThatWasThere) {
  TestDrives t;
  const std::string picked = "C:\\PROJ2026\\A-101~ZA.DWG";
  const fs::path folder = t.Host('C', "Projects 2026");
  const bool births = WriteInBirthOrder({folder / "A-101 Floor Plan.dwg"});
  ASSERT_TRUE(t.drives.Resolve(picked));
  EXPECT_EQ(t.drives.Resolve(picked)->HostPath(), t.Host('C', "Projects 2026/A-101 Floor Plan.dwg").string());

  ASSERT_EQ(births, WriteInBirthOrder({folder / "A-101 Floor Plan.dwg", folder / "A-101 Floor Plan (copy 223).dwg"}));
  const auto listed = t.drives.Find("C:\\PROJ2026\\*.*", 0);
  ASSERT_TRUE(listed);
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < listed->Count(); ++i)
    shown.push_back((*listed)[i].name + "=" + fs::path(listed->HostPath(i)).filename().string());
  const auto resolved = t.drives.Resolve(picked);
  ASSERT_TRUE(resolved);
  if (births) {
    EXPECT_EQ(shown, (std::vector<std::string>{"A-101~ZA.DWG=A-101 Floor Plan.dwg",
                                               "A-10~JHR.DWG=A-101 Floor Plan (copy 223).dwg"}));
    EXPECT_EQ(resolved->HostPath(), t.Host('C', "Projects 2026/A-101 Floor Plan.dwg").string());
  } else {
    std::cout << "[  NOTE    ] the test folder's file system keeps no birth times: the host names' byte order "
                 "alone settles the collision, and that is what is checked\n";
    EXPECT_EQ(shown, (std::vector<std::string>{"A-101~ZA.DWG=A-101 Floor Plan (copy 223).dwg",
                                               "A-10~0Q4.DWG=A-101 Floor Plan.dwg"}));
    EXPECT_EQ(resolved->HostPath(), t.Host('C', "Projects 2026/A-101 Floor Plan (copy 223).dwg").string());
  }
}

// The stand-ins find their scripts in their working directory this way.
TEST(DriveAliases, AFileInAHostDirectoryIsFoundByItsAlias) {
  TestDrives t;
  t.Write('D', "long-name.scr", "script");
  const auto found = prompt::DosView::FileInHostDirectory(t.Host('D').string(), "long-~fi.scr");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, t.Host('D', "long-name.scr").string());
}

}  // namespace
