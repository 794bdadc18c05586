/*
 * Runs DriveMap against real host folders: a test lays out files, links and modes on the host,
 * acts through DOS paths, and then compares both the DOS view and the host files. Path resolution
 * comes first, since searches, opening and renaming build on it. The listing tests then count
 * directory reads to pin down when a kept listing may be served and when it must be read again.
 * The last tests build maps from environment variables and hand one map's state to another.
 */
#include "platform/drives/drive_map.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/drives/drive_settings.h"
#include "tests/drives.h"
#include "tests/environment.h"

namespace {

using platform::DriveMap;

// ---------------------------------------------------------------------------
// Paths.

struct PathCase {
  const char* dos;
  // The empty string serves as the mark for a refusal, which is unambiguous because a path that
  // resolves has at least a drive and a backslash.
  const char* resolved;  // DosPath(); empty: refused
  bool exists;
};

// Both drives get a current directory other than the root, so that a path with a leading backslash
// and one without give different results: "D:NEW.TXT" becomes D:\WORK\NEW.TXT, but "d:\new.txt"
// becomes D:\NEW.TXT.
TEST(DosPaths, ResolveCaseInsensitivelyRelativeToEachDrivesDirectory) {
  TestDrives t;
  t.Write('C', "DWG/part1.dwg", "p");
  t.Write('C', "DWG/OLD/x.dwg", "x");
  t.MakeFolder('C', "Acad");
  t.MakeFolder('D', "WORK");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  ASSERT_TRUE(t.drives.ChangeDirectory("D:\\WORK"));
  // Three rules run through the table. Names are cut to eight and three characters, so
  // VERYLONGNAME.DWGX becomes VERYLONG.DWG. A missing last part still resolves, with exists false,
  // so that new files can be named; a missing or non-directory part before it is refused. Going up
  // from the root stays at the root.
  const PathCase cases[] = {
      {"C:\\DWG\\PART1.dwg", "C:\\DWG\\PART1.DWG", true},
      {"c:/dwg/part1.dwg", "C:\\DWG\\PART1.DWG", true},
      {"C:PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {"PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {"..\\DWG\\PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {"\\DWG\\..\\DWG\\PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {".\\PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {"\\..\\..\\DWG\\PART1.DWG", "C:\\DWG\\PART1.DWG", true},
      {"OLD\\X.DWG", "C:\\DWG\\OLD\\X.DWG", true},
      {"C:\\ACAD", "C:\\ACAD", true},
      {"C:\\", "C:\\", true},
      {"..", "C:\\", true},
      {"VERYLONGNAME.DWGX", "C:\\DWG\\VERYLONG.DWG", false},
      {"NAME.", "C:\\DWG\\NAME", false},
      {"D:NEW.TXT", "D:\\WORK\\NEW.TXT", false},
      {"d:\\new.txt", "D:\\NEW.TXT", false},
      {"A..B", "", false},
      {"A.B.C", "", false},
      {"*.DWG", "", false},
      {"PART?.DWG", "", false},
      {"H:\\X", "", false},
      {"1:\\X", "", false},
      {"\\NOSUCH\\X.DWG", "", false},
      {"PART1.DWG\\X", "", false},
      {"C:\\DWG\\\\X", "", false},
      {"C:\\DWG\\", "", false},
      {"PART 1.DWG", "", false},
      {"a+b.dwg", "", false},
      {".CFG", "", false},
      {"\xC3\xBC.DWG", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    auto resolved = t.drives.Resolve(c.dos);
    if (!*c.resolved) {
      EXPECT_FALSE(resolved) << c.dos;
      // There is no value to look at after a refusal, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(resolved) << c.dos;
    EXPECT_EQ(resolved->DosPath(), c.resolved) << c.dos;
    EXPECT_EQ(resolved->exists, c.exists) << c.dos;
  }
  auto part = t.drives.Resolve("C:\\DWG\\PART1.DWG");
  ASSERT_TRUE(part);
  // DosPath() is in capitals, but hostName keeps the spelling found on the host, which a
  // case-sensitive file system needs to open the file.
  EXPECT_EQ(part->hostName, "part1.dwg");
  EXPECT_EQ(part->HostPath(), t.Host('C', "DWG/part1.dwg").string());
  auto fresh = t.drives.Resolve("C:\\DWG\\New.Dat");
  ASSERT_TRUE(fresh);
  // Nothing on the host matches yet, so the host path takes the caller's own spelling, New.Dat,
  // for the file that may be made.
  EXPECT_EQ(fresh->HostPath(), t.Host('C', "DWG/New.Dat").string());
}

TEST(DosPaths, ChangeDirectoryKeepsEachDrivesOwnDirectory) {
  TestDrives t;
  t.MakeFolder('C', "DWG/OLD");
  t.MakeFolder('D', "work");
  t.Write('C', "DWG/file.txt", "");
  EXPECT_TRUE(t.drives.ChangeDirectory("D:\\WORK"));
  // Changing the directory of D leaves C as the current drive; the two are separate pieces of
  // state.
  EXPECT_EQ(t.drives.CurrentDrive(), 'C');
  EXPECT_EQ(t.drives.CurrentDirectory('D'), "\\WORK");
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\");
  EXPECT_TRUE(t.drives.ChangeDirectory("dwg"));
  // A trailing backslash is accepted here, although Resolve refuses "C:\DWG\" in the table above.
  EXPECT_TRUE(t.drives.ChangeDirectory("OLD\\"));
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\DWG\\OLD");
  EXPECT_EQ(t.drives.CurrentHostDirectory('C'), t.Host('C', "DWG/OLD").string());
  // Refused: a file, a missing directory, a malformed path, an unmapped drive.
  for (const char* bad : {"C:\\DWG\\FILE.TXT", "\\NOSUCH", "C:\\DWG\\\\OLD", "Q:\\", "*", ""}) {
    EXPECT_FALSE(t.drives.ChangeDirectory(bad)) << bad;
    // A refused change must leave the old directory in force, so the same value is expected after
    // every bad path.
    EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\DWG\\OLD") << bad;
  }
  EXPECT_TRUE(t.drives.ChangeDirectory("..\\.."));
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\");
  // Already at the root, going up twice more succeeds and stays there.
  EXPECT_TRUE(t.drives.ChangeDirectory("C:\\..\\.."));
  EXPECT_EQ(t.drives.CurrentDirectory('C'), "\\");
  EXPECT_FALSE(t.drives.CurrentDirectory('Q'));
}

TEST(DosPaths, ADirectoryOfSixtyFiveCharactersIsRefused) {
  TestDrives t;
  // 5 x "\AAAAAAAA" + "\ABCDEFGH.IJK" = 58 characters.
  const std::string base = "AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/AAAAAAAA/ABCDEFGH.IJK";
  t.MakeFolder('C', base + "/ABCDE");   // 64
  t.MakeFolder('C', base + "/ABCDEF");  // 65
  std::string dos = "C:\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\AAAAAAAA\\ABCDEFGH.IJK";
  // The limit counts the leading backslash but not the "C:": 58 characters and the six of "\ABCDE"
  // make 64, the longest directory allowed. One more letter makes 65.
  EXPECT_TRUE(t.drives.ChangeDirectory(dos + "\\ABCDE"));
  // value_or turns a missing directory into a size of 0, so the check fails instead of reading an
  // empty optional.
  EXPECT_EQ(t.drives.CurrentDirectory('C').value_or("").size(), 64u);
  EXPECT_FALSE(t.drives.ChangeDirectory(dos + "\\ABCDEF"));
  EXPECT_EQ(t.drives.CurrentDirectory('C').value_or("").size(), 64u);
}

// ---------------------------------------------------------------------------
// What a listing shows.

std::vector<std::string> Names(const platform::Search& search) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < search.Count(); ++i) names.push_back(search[i].name);
  return names;
}

// How many entries a search found; none when it could not search at all.
std::optional<std::size_t> Found(const std::optional<platform::Search>& search) {
  // Callers compare the result with a plain number. An empty optional equals no number, so a
  // search that failed cannot pass for one that found nothing.
  if (!search) return std::nullopt;
  return search->Count();
}

TEST(DosListings, SymlinksAreFollowedOnlyInsideTheDrive) {
  // Listings read afresh, and listings kept, so that a link is opened from
  // its directory's kept descriptor.
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept);
    TestDrives t;
    if (kept) t.drives.SetSettledAge(0);
    t.Write('C', "DWG/part1.dwg", "p");
    t.Write('C', "ACAD/inside.dwg", "i");
    t.Write('D', "far.dwg", "f");
    namespace fs = std::filesystem;
    const auto dwg = t.Host('C', "DWG");
    // A relative target is taken from the folder that holds the link, so "../ACAD" stays on the
    // drive, while "../../D/far.dwg" below climbs out of it.
    fs::create_directory_symlink("../ACAD", dwg / "INNER");
    fs::create_symlink(t.Host('C', "DWG/part1.dwg"), dwg / "ABS.DWG");  // absolute, inside
    fs::create_directory_symlink(t.Host('D'), dwg / "OUT");
    fs::create_symlink("../../D/far.dwg", dwg / "ESC.DWG");
    fs::create_symlink("nowhere.dwg", dwg / "BROKEN.DWG");
    fs::create_symlink("LOOP.DWG", dwg / "LOOP.DWG");
    // UP leads to the drive's root and SELF to DWG itself. Both stay inside the drive, but
    // following them would allow endless paths such as UP\DWG\UP\DWG, so they are neither listed
    // nor entered.
    fs::create_directory_symlink("..", dwg / "UP");
    fs::create_directory_symlink(".", dwg / "SELF");
    // Opening a FIFO can block until another process opens its other end, so the map has to turn
    // it away rather than treat it as a file.
    ASSERT_EQ(mkfifo((dwg / "PIPE.DWG").c_str(), 0644), 0);

    auto all = t.drives.Find("C:\\DWG\\*.*", platform::kAttributeDirectory);
    ASSERT_TRUE(all);
    EXPECT_EQ(Names(*all), (std::vector<std::string>{"ABS.DWG", "INNER", "PART1.DWG"}));
    // Entries are sorted by name, so index 1 is INNER; a link to a folder counts as a directory.
    EXPECT_TRUE((*all)[1].directory);
    EXPECT_TRUE(t.drives.ChangeDirectory("C:\\DWG\\INNER"));
    auto inner = t.drives.Find("*.DWG", 0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(Names(*inner), (std::vector<std::string>{"INSIDE.DWG"}));
    for (const char* out : {"C:\\DWG\\OUT", "C:\\DWG\\UP", "C:\\DWG\\SELF"})
      EXPECT_FALSE(t.drives.ChangeDirectory(out)) << out;
    // Here the outside link stands in the middle of the path, so the whole path is refused.
    // ESC.DWG below is the last part, so it resolves like a name that is not there yet.
    EXPECT_FALSE(t.drives.Resolve("C:\\DWG\\OUT\\FAR.DWG"));
    auto escaping = t.drives.Resolve("C:\\DWG\\ESC.DWG");
    ASSERT_TRUE(escaping);
    EXPECT_FALSE(escaping->exists);
    EXPECT_FALSE(t.drives.Open("C:\\DWG\\ESC.DWG", DriveMap::OpenMode::Read).IsOpen());
    // The FIFO is neither listed nor opened, nor replaced by a new file.
    EXPECT_FALSE(t.drives.Open("C:\\DWG\\PIPE.DWG", DriveMap::OpenMode::Replace).IsOpen());
  }
}

// One twin keeps the DOS name whatever the order; the others are reached
// under aliases of their own.
TEST(DosListings, OfCaseTwinsOneKeepsTheNameWhateverTheOrder) {
  // In each case the name shown is the first by byte value: "Plan.dwg" comes before "pLAN.DWG" and
  // "plan.dwg" because P is 0x50 and p is 0x70. The test needs a case-sensitive host file system,
  // as otherwise the twins would be one file and the count below would be too low.
  struct Case {
    std::vector<const char*> hostNames;
    const char* visible;
  };
  const Case cases[] = {
      {{"a.dwg", "A.DWG"}, "A.DWG"},
      {{"A.DWG", "a.dwg"}, "A.DWG"},
      {{"a.dwg", "A.dwg"}, "A.dwg"},
      {{"A.dwg", "a.dwg"}, "A.dwg"},
      {{"pLAN.DWG", "plan.dwg", "Plan.dwg"}, "Plan.dwg"},
  };
  for (const auto& c : cases) {
    TestDrives t;
    // Each file holds its own host name, so reading it back shows which twin a DOS name led to.
    for (const char* name : c.hostNames) t.Write('C', name, name);
    auto search = t.drives.Find("C:\\*.*", 0);
    ASSERT_TRUE(search);
    ASSERT_EQ(search->Count(), c.hostNames.size()) << c.visible;
    const std::string name = platform::DosNameOf(c.visible);
    for (std::size_t i = 0; i < search->Count(); ++i) {
      const platform::DirEntry& entry = (*search)[i];
      // Comparing two truth values demands both directions: the visible twin has the plain DOS
      // name, and no other twin has it.
      EXPECT_EQ(entry.name == name, entry.hostName == c.visible) << entry.name << "=" << entry.hostName;
      EXPECT_EQ(entry.aliased, entry.hostName != c.visible) << entry.hostName;
      EXPECT_EQ(t.drives.Open("C:\\" + entry.name, DriveMap::OpenMode::Read).ReadAll(), entry.hostName);
    }
    // Writing the DOS name writes the twin that holds it; the others stay.
    platform::HostFile file = t.drives.Open("C:\\" + name, DriveMap::OpenMode::Replace);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Close());
    // Read back through the host names, exactly one file may have changed. The string_view makes
    // the comparison go by text and not by pointer.
    for (const char* name : c.hostNames)
      EXPECT_EQ(t.Read('C', name), std::string_view(name) == c.visible ? "new" : name) << name;
  }
}

TEST(DosListings, NewFilesKeepTheirSpellingAndAreFoundInAnyCase) {
  TestDrives t;
  EXPECT_TRUE(t.drives.Open("C:\\TAMLIN\\TaBatch.bat", DriveMap::OpenMode::Replace).IsOpen());
  EXPECT_TRUE(t.Exists('C', "TAMLIN/TaBatch.bat"));
  // Append under another spelling must find TaBatch.bat. On a case-sensitive host, passing the
  // name straight through would make a second file, which the entry count of 1 below rules out.
  platform::HostFile more = t.drives.Open("C:\\TAMLIN\\TABATCH.BAT", DriveMap::OpenMode::Append);
  ASSERT_TRUE(more.IsOpen());
  ASSERT_TRUE(more.Write("x"));
  ASSERT_TRUE(more.Close());
  EXPECT_EQ(t.Read('C', "TAMLIN/TaBatch.bat"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.Host('C', "TAMLIN")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(DosListings, AttributesComeFromTheModeBits) {
  TestDrives t;
  t.Write('D', "rw.txt", "12345");
  t.Write('D', "ro.txt", "");
  t.MakeFolder('D', "open");
  t.MakeFolder('D', "locked");
  // The link is expected to show the attributes of the file it leads to, here those of rw.txt.
  std::filesystem::create_symlink("rw.txt", t.Host('D', "link.txt"));
  chmod(t.Host('D', "ro.txt").c_str(), 0444);
  chmod(t.Host('D', "locked").c_str(), 0555);
  auto search = t.drives.Find("D:\\*.*", platform::kAttributeDirectory);
  ASSERT_TRUE(search);
  ASSERT_EQ(Names(*search), (std::vector<std::string>{"LINK.TXT", "LOCKED", "OPEN", "RO.TXT", "RW.TXT"}));
  // The values are DOS attribute bits in the order of the sorted names: 0x20 archive, 0x10
  // directory, 0x01 read-only. RO.TXT has 0x20 + 0x01 = 0x21, while LOCKED stays at 0x10, so a
  // missing write bit does not mark a directory read-only.
  const std::uint8_t expected[] = {0x20, 0x10, 0x10, 0x21, 0x20};
  for (std::size_t i = 0; i < search->Count(); ++i) {
    auto details = search->Details(i);
    ASSERT_TRUE(details) << (*search)[i].name;
    EXPECT_EQ(details->attribute, expected[i]) << (*search)[i].name;
  }
  const auto rw = search->Details(4);
  ASSERT_TRUE(rw);
  EXPECT_EQ(rw->size, 5u);
  // Without the directory bit in the mask, directories are not found.
  auto files = t.drives.Find("D:\\*.*", platform::kAttributeHidden | platform::kAttributeSystem);
  ASSERT_TRUE(files);
  EXPECT_EQ(Names(*files), (std::vector<std::string>{"LINK.TXT", "RO.TXT", "RW.TXT"}));
  chmod(t.Host('D', "locked").c_str(), 0755);
}

TEST(DosListings, ASearchIsASnapshot) {
  TestDrives t;
  for (const char* name : {"A.BAK", "B.BAK", "C.BAK"}) t.Write('C', name, "");
  auto search = t.drives.Find("C:\\*.BAK", 0);
  ASSERT_TRUE(search);
  ASSERT_EQ(search->Count(), 3u);
  // The indexes hold while files vanish, because the search does not shrink with the directory. A
  // delete loop over "*.BAK" relies on that.
  for (std::size_t i = 0; i < search->Count(); ++i) EXPECT_TRUE(t.drives.Delete("C:\\" + (*search)[i].name));
  EXPECT_EQ(Names(*search), (std::vector<std::string>{"A.BAK", "B.BAK", "C.BAK"}));
  // The names belong to the snapshot, but Details asks the host at the time of the call and so
  // comes back empty.
  EXPECT_FALSE(search->Details(0));  // gone from the host
  // Zero, not an empty optional: the directory was searched and held no match.
  EXPECT_EQ(Found(t.drives.Find("C:\\*.BAK", 0)), 0u);
}

TEST(DosListings, AnUnreadableDirectoryIsVisibleButFindsNothing) {
  // Without the owner's read or search bit: the mode bits decide, for root too.
  for (const mode_t mode : {0333, 0666, 0000}) {
    TestDrives t;
    // The contents have to be made before the chmod, which would keep an ordinary user from adding
    // them.
    t.Write('C', "SECRET/plan.dwg", "");
    t.MakeFolder('C', "SECRET/INNER");
    chmod(t.Host('C', "SECRET").c_str(), mode);
    auto root = t.drives.Find("C:\\*.*", platform::kAttributeDirectory);
    ASSERT_TRUE(root);
    EXPECT_EQ(Names(*root), (std::vector<std::string>{"SECRET", "TAMLIN"})) << std::oct << mode;
    EXPECT_TRUE(t.drives.ChangeDirectory("C:\\SECRET"));
    auto inside = t.drives.Find("*.*", platform::kAttributeDirectory);
    // The search itself succeeds and is empty, unlike the search of a removed directory, which
    // returns nothing at all.
    ASSERT_TRUE(inside);
    EXPECT_TRUE(inside->Empty()) << std::oct << mode;
    EXPECT_FALSE(t.drives.ChangeDirectory("C:\\SECRET\\INNER")) << std::oct << mode;
  }
}

TEST(DosListings, ConsecutiveSearchesShareOneReadUntilTheDirectoryChanges) {
  TestDrives t;
  t.drives.SetSettledAge(-60'000);  // every directory counts as settled
  t.Write('C', "DWG/a.dwg", "");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  // The counter is taken after ChangeDirectory, so that reads made while resolving the path do not
  // count.
  const auto before = t.drives.DirectoryReads();
  EXPECT_EQ(Found(t.drives.Find("*.DWG", 0)), 1u);
  // The three searches differ in pattern and mask but share one read, so the listing kept is the
  // whole directory and each search filters it.
  EXPECT_EQ(Found(t.drives.Find("*.*", platform::kAttributeDirectory)), 1u);
  EXPECT_EQ(Found(t.drives.Find("A.DWG", 0)), 1u);
  EXPECT_EQ(t.drives.DirectoryReads(), before + 1);
  // A change on the host shows as a new modification time.
  t.Write('C', "DWG/b.dwg", "");
  // The first element is the access time, left alone by UTIME_OMIT; the second sets the
  // modification time to a fixed value. Without it, the write might fall in the same clock step as
  // the listing and leave the time looking unchanged.
  timespec times[2] = {{0, UTIME_OMIT}, {631152000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, t.Host('C', "DWG").c_str(), times, 0), 0);
  EXPECT_EQ(Found(t.drives.Find("*.DWG", 0)), 2u);
  EXPECT_EQ(t.drives.DirectoryReads(), before + 2);
  // Our own changes are seen at once.
  EXPECT_TRUE(t.drives.Delete("A.DWG"));
  EXPECT_EQ(Found(t.drives.Find("*.DWG", 0)), 1u);
}

TEST(DosListings, OwnChangesKeepTheListingWithoutReadingAgain) {
  TestDrives t;
  t.drives.SetSettledAge(-60'000);
  t.Write('C', "DWG/a.dwg", "");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  // This search loads the listing while the directory counts as settled; everything up to the next
  // host change must be served from it.
  ASSERT_EQ(Found(t.drives.Find("*.*", 0)), 1u);
  t.drives.SetSettledAge(60'000);  // the changes below come in quick succession
  const auto before = t.drives.DirectoryReads();
  // A search taken before the changes keeps what it saw.
  const auto earlier = t.drives.Find("*.*", 0);
  ASSERT_TRUE(earlier);
  using Mode = DriveMap::OpenMode;
  // Each new file must be entered in the kept listing at its sorted place and in capitals, while
  // its host spelling stays as typed.
  for (const char* name : {"TaB1.scr", "TaP1.scr", "z.txt"}) {
    EXPECT_TRUE(t.drives.Open(name, Mode::Replace).IsOpen()) << name;
  }
  EXPECT_TRUE(t.drives.Delete("A.DWG"));
  auto now = t.drives.Find("*.*", 0);
  ASSERT_TRUE(now);
  EXPECT_EQ(Names(*now), (std::vector<std::string>{"TAB1.SCR", "TAP1.SCR", "Z.TXT"}));
  // The kept listing has changed since, so an earlier search must not see those changes through
  // it.
  EXPECT_EQ(Names(*earlier), (std::vector<std::string>{"A.DWG"}));
  EXPECT_EQ(t.drives.DirectoryReads(), before);
  // A new file found again by another spelling is the one just made.
  EXPECT_FALSE(t.drives.Open("tab1.SCR", Mode::CreateNew).IsOpen());
  // Someone else's change after ours is still seen.
  t.Write('C', "DWG/other.dwg", "");
  timespec times[2] = {{0, UTIME_OMIT}, {631152000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, t.Host('C', "DWG").c_str(), times, 0), 0);
  // A.DWG was deleted above, so OTHER.DWG is the single match. The new modification time costs
  // exactly one read.
  EXPECT_EQ(Found(t.drives.Find("*.DWG", 0)), 1u);
  EXPECT_EQ(t.drives.DirectoryReads(), before + 1);
}

// The other twin shows under an alias while PART1.DWG holds the name, and
// takes the name once PART1.DWG is gone.
TEST(DosListings, DeletingTheVisibleTwinShowsTheOther) {
  TestDrives t;
  // With every directory counted as settled, the listing is kept, so the delete below has to hand
  // the name over within it.
  t.drives.SetSettledAge(-60'000);
  t.Write('C', "DWG/PART1.DWG", "upper");
  t.Write('C', "DWG/part1.dwg", "lower");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  auto before = t.drives.Find("*.*", 0);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->Count(), 2u);
  EXPECT_EQ((*before)[0].name, "PART1.DWG");
  EXPECT_EQ((*before)[0].hostName, "PART1.DWG");
  // The lower-case twin comes second by bytes and has to give way. Its expected name is computed
  // with AliasOf, so the test does not depend on how an alias is spelled.
  EXPECT_EQ((*before)[1].name, platform::AliasOf("part1.dwg", 1));
  EXPECT_EQ((*before)[1].hostName, "part1.dwg");
  EXPECT_TRUE(t.drives.Delete("PART1.DWG"));
  auto after = t.drives.Find("*.*", 0);
  ASSERT_TRUE(after);
  ASSERT_EQ(after->Count(), 1u);
  EXPECT_EQ((*after)[0].hostName, "part1.dwg");
  // The same DOS name now leads to the other host file, which its content confirms.
  platform::HostFile other = t.drives.Open("PART1.DWG", DriveMap::OpenMode::Read);
  ASSERT_TRUE(other.IsOpen());
  EXPECT_EQ(other.ReadAll(), "lower");
}

// Changing the settled age takes the place of waiting: a large value makes the directory look
// freshly changed, a negative one makes it look long at rest.
TEST(DosListings, AListingKeptThroughOwnChangesIsReadAgainOnceTheDirectorySettles) {
  TestDrives t;
  t.drives.SetSettledAge(-60'000);
  t.Write('C', "DWG/a.dwg", "");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  ASSERT_EQ(Found(t.drives.Find("*.*", 0)), 1u);
  // Until the directory has stood still the kept listing serves our own
  // searches; a change by someone else in the same clock step of a coarse
  // file system would not show in the directory's times.
  t.drives.SetSettledAge(60'000);
  const auto before = t.drives.DirectoryReads();
  EXPECT_TRUE(t.drives.Open("new.txt", DriveMap::OpenMode::Replace).IsOpen());
  // The count of 2 includes new.txt although nothing was read, so the map added it to the listing
  // itself.
  EXPECT_EQ(Found(t.drives.Find("*.*", 0)), 2u);
  EXPECT_EQ(t.drives.DirectoryReads(), before);
  // Once it has, the listing is taken from the directory again, and then kept.
  t.drives.SetSettledAge(-60'000);
  EXPECT_EQ(Found(t.drives.Find("*.*", 0)), 2u);
  EXPECT_EQ(t.drives.DirectoryReads(), before + 1);
  // The listing now comes from a settled directory, so this search costs no further read.
  EXPECT_EQ(Found(t.drives.Find("*.*", 0)), 2u);
  EXPECT_EQ(t.drives.DirectoryReads(), before + 1);
}

TEST(DosListings, DirectoriesThatJustChangedAreReadEachTime) {
  TestDrives t;  // fresh folders: none has stood still long enough
  t.Write('C', "a.dwg", "");
  EXPECT_EQ(Found(t.drives.Find("C:\\*.DWG", 0)), 1u);
  t.Write('C', "b.dwg", "");
  EXPECT_EQ(Found(t.drives.Find("C:\\*.DWG", 0)), 2u);
  // This removal goes past the map, which can learn of it only by reading the directory again.
  std::filesystem::remove(t.Host('C', "a.dwg"));
  EXPECT_EQ(Found(t.drives.Find("C:\\*.DWG", 0)), 1u);
}

TEST(DosListings, ARemovedCurrentDirectoryIsNotListedFromMemory) {
  TestDrives t;
  t.drives.SetSettledAge(-60'000);
  t.Write('C', "DWG/a.dwg", "");
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\DWG"));
  ASSERT_EQ(Found(t.drives.Find("*.DWG", 0)), 1u);
  std::filesystem::remove_all(t.Host('C', "DWG"));
  // The kept listing still holds one match, so returning it would show files that are gone. The
  // search has to fail because its directory no longer exists.
  EXPECT_FALSE(t.drives.Find("*.DWG", 0));
  // The current directory is remembered as a DOS path, so the new folder takes its place even with
  // a different host spelling.
  t.Write('C', "dwg/b.dwg", "");  // a new folder of the same DOS name
  auto again = t.drives.Find("*.DWG", 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(Names(*again), (std::vector<std::string>{"B.DWG"}));
}

// ---------------------------------------------------------------------------
// Files.

TEST(DosFiles, ReadOnlyFilesAndWriteProtectedDirectoriesRefuseChanges) {
  TestDrives t;
  t.Write('C', "RO.TXT", "keep");
  chmod(t.Host('C', "RO.TXT").c_str(), 0444);
  using Mode = DriveMap::OpenMode;
  EXPECT_FALSE(t.drives.Open("C:\\RO.TXT", Mode::Replace).IsOpen());
  EXPECT_FALSE(t.drives.Open("C:\\RO.TXT", Mode::Append).IsOpen());
  // On the host, deleting depends on the folder's permissions and not the file's, so the map has
  // to apply this DOS rule itself.
  EXPECT_FALSE(t.drives.Delete("C:\\RO.TXT"));
  EXPECT_EQ(t.drives.Open("C:\\RO.TXT", Mode::Read).ReadAll(), "keep");
  EXPECT_EQ(t.Read('C', "RO.TXT"), "keep");

  t.Write('C', "LOCKED/IN.TXT", "in");
  // The folder can be read and searched but not written, so making and deleting entries in it must
  // fail, while IN.TXT stays readable.
  chmod(t.Host('C', "LOCKED").c_str(), 0555);
  EXPECT_FALSE(t.drives.Open("C:\\LOCKED\\NEW.TXT", Mode::Replace).IsOpen());
  EXPECT_FALSE(t.drives.Open("C:\\LOCKED\\NEW.TXT", Mode::CreateNew).IsOpen());
  EXPECT_FALSE(t.drives.Delete("C:\\LOCKED\\IN.TXT"));
  EXPECT_FALSE(t.drives.MakeDirectory("C:\\LOCKED\\SUB"));
  EXPECT_FALSE(t.Exists('C', "LOCKED/NEW.TXT"));
  EXPECT_EQ(t.Read('C', "LOCKED/IN.TXT"), "in");
  // An ordinary user cannot remove IN.TXT from a folder without write permission, so it is given
  // back before the test ends.
  chmod(t.Host('C', "LOCKED").c_str(), 0755);
}

TEST(DosFiles, CreateNewFailsOnAnyTwinAndLeavesItAlone) {
  TestDrives t;
  t.Write('C', "like-wow.man", "mine");
  // The host alone would not refuse this: like-wow.man and LIKE-WOW.MAN are different names on a
  // case-sensitive file system. The clash shows only when names are compared the DOS way.
  EXPECT_FALSE(t.drives.Open("C:\\LIKE-WOW.MAN", DriveMap::OpenMode::CreateNew).IsOpen());
  EXPECT_EQ(t.Read('C', "like-wow.man"), "mine");
  EXPECT_FALSE(t.Exists('C', "LIKE-WOW.MAN"));
}

TEST(DosFiles, RenameNeverOverwritesUnlessAskedTo) {
  TestDrives t;
  t.Write('C', "TAMLIN/NEW.$$$", "new");
  t.Write('C', "TAMLIN/test.cfg", "old");
  // The target exists as test.cfg, so the rename must be refused although the host has no file
  // spelled TEST.CFG.
  EXPECT_FALSE(t.drives.Rename("C:\\TAMLIN\\NEW.$$$", "C:\\TAMLIN\\TEST.CFG"));
  EXPECT_EQ(t.Read('C', "TAMLIN/test.cfg"), "old");
  // The third argument allows replacing. The new content goes under the existing spelling, so
  // test.cfg and TEST.CFG do not end up side by side.
  EXPECT_TRUE(t.drives.Rename("C:\\TAMLIN\\NEW.$$$", "C:\\TAMLIN\\TEST.CFG", true));
  EXPECT_EQ(t.Read('C', "TAMLIN/test.cfg"), "new");  // the existing twin is replaced
  EXPECT_FALSE(t.Exists('C', "TAMLIN/NEW.$$$"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/TEST.CFG"));
  // No twin of the target exists this time, so the caller's spelling is used.
  EXPECT_TRUE(t.drives.Rename("C:\\TAMLIN\\TEST.CFG", "C:\\TAMLIN\\Other.cfg"));
  EXPECT_EQ(t.Read('C', "TAMLIN/Other.cfg"), "new");
  EXPECT_FALSE(t.drives.Rename("C:\\TAMLIN\\OTHER.CFG", "D:\\OTHER.CFG"));  // another drive
  ASSERT_EQ(mkfifo(t.Host('C', "TAMLIN/PIPE.CFG").c_str(), 0644), 0);
  // Permission to replace covers ordinary files and not a FIFO, and the refused rename leaves its
  // source in place.
  EXPECT_FALSE(t.drives.Rename("C:\\TAMLIN\\OTHER.CFG", "C:\\TAMLIN\\PIPE.CFG", true));
  EXPECT_EQ(t.Read('C', "TAMLIN/Other.cfg"), "new");
}

TEST(DosFiles, DirectoriesAreMadeAndRemovedButNotTheCurrentOne) {
  TestDrives t;
  EXPECT_TRUE(t.drives.MakeDirectory("C:\\Work"));
  EXPECT_TRUE(std::filesystem::is_directory(t.Host('C', "Work")));
  // The folder exists as Work, so the DOS name is taken, for a directory here and for a file in
  // the next check.
  EXPECT_FALSE(t.drives.MakeDirectory("C:\\WORK"));
  EXPECT_FALSE(t.drives.Open("C:\\WORK", DriveMap::OpenMode::Replace).IsOpen());
  ASSERT_TRUE(t.drives.ChangeDirectory("C:\\WORK"));
  EXPECT_FALSE(t.drives.RemoveDirectory("C:\\WORK"));
  // The current directory of the drive is protected, so it must be left before it can be removed.
  ASSERT_TRUE(t.drives.ChangeDirectory("\\"));
  EXPECT_TRUE(t.drives.RemoveDirectory("C:\\WORK"));
  EXPECT_FALSE(t.Exists('C', "Work"));
  // NUL is a DOS device name, so it cannot be made as a file on a drive.
  EXPECT_FALSE(t.drives.Open("C:\\NUL", DriveMap::OpenMode::Replace).IsOpen());
}

// ---------------------------------------------------------------------------
// Settings and the state handed to a child.


TEST(DriveSettings, DefaultsGiveTheDataDirectoryAndTheHome) {
  TestDrives t;
  Environment env;
  const auto home = t.Root() / "home";
  std::filesystem::create_directories(home / "Work");
  env.Set("HOME", home.string());
  env.Set("XDG_DATA_HOME", (t.Root() / "xdg").string());
  // FromEnvironment looks at the variables and the working directory when it is called, so both
  // are set first. This folder lies in neither drive, which makes the map start at the root of C.
  ASSERT_EQ(chdir(t.Root().c_str()), 0);
  auto map = DriveMap::FromEnvironment();
  EXPECT_EQ(map.Letters(), "CD");
  EXPECT_EQ(map.HostRoot('C'), (t.Root() / "xdg/tamlin").string());
  // The folder was not made by the test, so building the map must have created it.
  EXPECT_TRUE(std::filesystem::is_directory(t.Root() / "xdg/tamlin"));
  EXPECT_EQ(map.HostRoot('D'), home.string());
  EXPECT_EQ(map.ProgramDirectory(), "C:\\");
  EXPECT_EQ(map.ProgramPathName(), "C:\\TAMLIN.EXE");
  EXPECT_EQ(map.CurrentDrive(), 'C');
  EXPECT_EQ(map.CurrentDirectory('C'), "\\");

  // Started inside a drive: there.
  ASSERT_EQ(chdir((home / "Work").c_str()), 0);
  auto inHome = DriveMap::FromEnvironment("TAMSEL.EXE");
  EXPECT_EQ(inHome.CurrentDrive(), 'D');
  EXPECT_EQ(inHome.CurrentDirectory('D'), "\\WORK");
  // The data directory lies inside the home: the innermost drive wins.
  ASSERT_EQ(chdir((t.Root() / "xdg/tamlin").c_str()), 0);
  env.Set("XDG_DATA_HOME", (home / ".local/share").string());
  std::filesystem::create_directories(home / ".local/share/tamlin/DWG");
  ASSERT_EQ(chdir((home / ".local/share/tamlin/DWG").c_str()), 0);
  auto inData = DriveMap::FromEnvironment();
  EXPECT_EQ(inData.CurrentDrive(), 'C');
  // This folder can be reached from both roots: from the home as .local/share/tamlin/DWG and from
  // the data directory as DWG. Taking the deeper root gives C:\DWG.
  EXPECT_EQ(inData.CurrentDirectory('C'), "\\DWG");
  // XDG_DATA_HOME unset: ~/.local/share.
  env.Unset("XDG_DATA_HOME");
  EXPECT_EQ(DriveMap::FromEnvironment().HostRoot('C'), (home / ".local/share/tamlin").string());
}

TEST(DriveSettings, TheStateDirectoryFollowsXdgStateHome) {
  struct Case {
    const char* stateHome;
    const char* home;
    const char* directory;
  } cases[] = {
      {"/x/state", "/h", "/x/state/tamlin"},
      {"", "/h", "/h/.local/state/tamlin"},
      {"relative/state", "/h", "/h/.local/state/tamlin"},
  };
  // An absolute state home is used as it stands. An empty or relative one falls back to
  // .local/state in the home, so the result never depends on the working directory. The data
  // directory comes from dataHome alone and is the same in all three cases.
  for (const auto& c : cases) {
    platform::DriveSettings settings;
    settings.stateHome = c.stateHome;
    settings.home = c.home;
    settings.dataHome = "/d";
    EXPECT_EQ(settings.StateDirectory(), c.directory) << c.stateHome;
    EXPECT_EQ(settings.DataDirectory(), "/d/tamlin");
  }
}

TEST(DriveSettings, AChildStartsWhereItsParentWas) {
  TestDrives t;
  Environment env;
  env.Set("HOME", t.Root().string());
  env.Set("TAMLIN_DRIVE_C", t.Host('C').string());
  // An empty value removes the drive that would otherwise default to the home, which is why the
  // letters are "CE".
  env.Set("TAMLIN_DRIVE_D", "");
  env.Set("TAMLIN_DRIVE_E", t.Host('D').string());
  env.Set("TAMLIN_PROGRAM_DIR", "c:\\Tools\\Tamlin");
  t.MakeFolder('D', "SUB");
  auto parent = DriveMap::FromEnvironment();
  EXPECT_EQ(parent.Letters(), "CE");
  EXPECT_EQ(parent.ProgramDirectory(), "C:\\TOOLS\\TAMLIN");
  EXPECT_FALSE(std::filesystem::exists(t.Host('C', "Tools"))) << "made only by the program that works there";
  // This has to come before the change to C:\TOOLS, which does not exist until the program
  // directory is made.
  ASSERT_TRUE(parent.MakeProgramDirectory());
  EXPECT_TRUE(std::filesystem::is_directory(t.Host('C', "Tools/Tamlin"))) << "with the setting's spelling";
  ASSERT_TRUE(parent.ChangeDirectory("E:\\SUB"));
  ASSERT_TRUE(parent.ChangeDirectory("C:\\TOOLS"));
  // The letter is accepted in lower case and handed on as a capital E.
  ASSERT_TRUE(parent.SetCurrentDrive('e'));
  const auto settings = parent.Environment();
  for (const auto& setting : settings) SCOPED_TRACE(setting);
  // The directories of all drives travel in one variable, separated by semicolons, because a child
  // also needs those of drives that are not current.
  EXPECT_NE(std::find(settings.begin(), settings.end(), "TAMLIN_CURRENT_DIRS=C:\\TOOLS;E:\\SUB"), settings.end());
  EXPECT_NE(std::find(settings.begin(), settings.end(), "TAMLIN_CURRENT_DRIVE=E"), settings.end());

  // Applying the settings before building the second map imitates starting a child process: all it
  // learns of the parent comes through these variables.
  env.Apply(settings);
  auto child = DriveMap::FromEnvironment();
  EXPECT_EQ(child.Letters(), "CE");
  EXPECT_EQ(child.HostRoot('C'), t.Host('C').string());
  EXPECT_EQ(child.HostRoot('E'), t.Host('D').string());
  EXPECT_EQ(child.CurrentDrive(), 'E');
  EXPECT_EQ(child.CurrentDirectory('E'), "\\SUB");
  EXPECT_EQ(child.CurrentDirectory('C'), "\\TOOLS");
  EXPECT_EQ(child.ProgramDirectory(), "C:\\TOOLS\\TAMLIN");
}

TEST(DriveSettings, HostPathsMapBackToDosPathsWhenDosCanSeeThem) {
  TestDrives t;
  t.MakeFolder('C', "DWG/Old");
  t.MakeFolder('C', "Long Name");
  EXPECT_EQ(t.drives.DosPathOfHost(t.Host('C', "DWG/Old").string()), "C:\\DWG\\OLD");
  EXPECT_EQ(t.drives.DosPathOfHost(t.Host('D').string()), "D:\\");
  t.MakeFolder('C', "Long Name/.hidden");
  // The blank is dropped and the remaining LONGNAME has exactly eight characters, so it needs no
  // alias with a tilde.
  EXPECT_EQ(t.drives.DosPathOfHost(t.Host('C', "Long Name").string()), "C:\\LONGNAME");
  // Names that begin with a dot are not shown to DOS, so there is no path to give, although the
  // folder lies on drive C.
  EXPECT_FALSE(t.drives.DosPathOfHost(t.Host('C', "Long Name/.hidden").string()));
  // The folder above both drives belongs to neither of them.
  EXPECT_FALSE(t.drives.DosPathOfHost(t.Root().string()));
}

}  // namespace
