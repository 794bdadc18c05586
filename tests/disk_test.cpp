/*
 * Runs the disk services on drives set up by TestDrives, mostly giving them DOS-style specs and
 * comparing what they return, or write into the caller's record or name buffers, with files placed
 * on the host. The current drive and each drive's current directory carry over from one call to
 * the next within a test, so the order of ChangeDrive and ChangeDirectory calls decides what later
 * relative specs mean. The closing test uses HeadlessMachine instead, where there are no drives
 * and the services must fall back to empty results.
 */
#include "services/disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/drives.h"

namespace {

// Builds the buffer ReadFileNames works on: the search spec goes in element 0 and the names come
// back from element 1 on, hence count + 1 elements. The default width of 12 holds the longest DOS
// name, eight characters, a dot and three more.
std::vector<std::string> Blanks(std::string spec, int count, std::size_t width = 12) {
  std::vector<std::string> names(count + 1, std::string(width, ' '));
  names[0] = std::move(spec);
  return names;
}

TEST(DiskDrives, CurrentDriveAndChangeDrive) {
  TestDrives t;
  EXPECT_EQ(CurrentDrive(), 'C');
  for (const char* unchanged : {"", "1", "Q", "q:", ":"}) {
    ChangeDrive(unchanged);
    EXPECT_EQ(CurrentDrive(), 'C') << unchanged;
  }
  ChangeDrive("d");
  EXPECT_EQ(CurrentDrive(), 'D');
  // Just the leading letter matters, as no folder ANYTHING was made. Starting from D makes the
  // return to C visible.
  ChangeDrive("C:\\ANYTHING");
  EXPECT_EQ(CurrentDrive(), 'C');
}

TEST(DiskDrives, DriveExistsForMappedLettersOnlyAndChangesNothing) {
  TestDrives t;
  struct Case {
    const char* drive;
    bool exists;
  };
  const Case cases[] = {{"", false}, {"C", true}, {"c:", true}, {"D", true}, {"E", false}, {"1", false}, {"A", false}};
  for (const auto& c : cases) EXPECT_EQ(DriveExists(c.drive), c.exists) << c.drive;
  EXPECT_EQ(CurrentDrive(), 'C');
  // A mapped drive whose folder is gone still exists: it is not accessed.
  std::filesystem::remove_all(t.Host('D'));
  EXPECT_TRUE(DriveExists("D"));
}

TEST(DiskDrives, DriveWritableCreatesAndRemovesItsTestFile) {
  TestDrives t;
  t.MakeFolder('D', "WORK");
  // This sets D's own directory while C stays current, so a test file left behind by the next call
  // would show up in WORK.
  ChangeDirectory("D:\\WORK");
  EXPECT_TRUE(DriveWritable("d"));
  EXPECT_TRUE(std::filesystem::is_empty(t.Host('D', "WORK")));
  EXPECT_TRUE(DriveWritable(""));  // the current drive, C:, in its root
  EXPECT_FALSE(t.Exists('C', "LIKE-WOW.MAN"));
  EXPECT_FALSE(DriveWritable("Q"));
}

TEST(DiskDrives, DriveWritableLeavesTheUsersTestFileAlone) {
  // The lower-case host file stands for the same DOS name, so in both spellings the answer is
  // false even though the folder itself can be written to.
  for (const char* name : {"LIKE-WOW.MAN", "like-wow.man"}) {
    TestDrives t;
    t.Write('C', name, "the user's own");
    EXPECT_FALSE(DriveWritable("C")) << name;
    EXPECT_EQ(t.Read('C', name), "the user's own");
  }
}

TEST(DiskDrives, DriveWritableIsFalseOnAProtectedOrMissingFolder) {
  TestDrives t;
  chmod(t.Host('D').c_str(), 0555);  // mode bits count, for root too
  EXPECT_FALSE(DriveWritable("D"));
  // The mode is put back before the folder is removed, so that the second false comes from the
  // missing folder and not from the mode bits.
  chmod(t.Host('D').c_str(), 0755);
  std::filesystem::remove_all(t.Host('D'));
  EXPECT_FALSE(DriveWritable("D"));
}

TEST(DiskDirectories, CurrentDirectoryAndChangeDirectory) {
  TestDrives t;
  t.MakeFolder('C', "ACAD/DWG");
  EXPECT_EQ(CurrentDirectory(""), "\\");
  EXPECT_EQ(CurrentDirectory("C"), "\\");
  ChangeDirectory("\\acad\\dwg");
  EXPECT_EQ(CurrentDirectory("c"), "\\ACAD\\DWG");
  // A path with a drive letter changes that drive's directory and leaves the current drive alone;
  // the next lines check both halves.
  ChangeDirectory("D:\\");
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurrentDirectory("D"), "\\");
  // A refused change must leave the old directory whole. The third path climbs back to the root
  // before it fails, so stopping halfway would show as "\\" here.
  for (const char* missing : {"\\NOSUCH", "", "C:\\ACAD\\DWG\\..\\..\\NOSUCH", "Q:\\"}) {
    ChangeDirectory(missing);
    EXPECT_EQ(CurrentDirectory(""), "\\ACAD\\DWG") << missing;
  }
  ChangeDirectory(std::string(65, 'A'));  // over 64 characters: not even looked at
  EXPECT_EQ(CurrentDirectory(""), "\\ACAD\\DWG");
  // An unmapped drive gives an empty string, which differs from the "\\" of a drive in its root.
  EXPECT_EQ(CurrentDirectory("Q"), "");
}

TEST(DiskDirectories, ProgramPathNameAndVersion) {
  TestDrives t;
  EXPECT_EQ(ProgramPathName(), "C:\\TAMLIN\\TAMLIN.EXE");
  EXPECT_EQ(DosVersion(), 330);
}

TEST(DiskSearches, FilesAreCountedAndNamedInSearchOrder) {
  TestDrives t;
  t.Write('C', "DWG/plan.dwg", "1");
  t.Write('C', "DWG/AB.DWG", "2");
  t.Write('C', "DWG/notes.txt", "3");
  t.Write('C', "DWG/Long name.dwg", "4");
  // This folder's name fits *.dwg but must not be counted: that pattern finds three files, and *.*
  // finds four by adding notes.txt.
  t.MakeFolder('C', "DWG/OLD.DWG");
  chmod(t.Host('C', "DWG/AB.DWG").c_str(), 0444);  // read-only files count too
  ChangeDirectory("C:\\DWG");
  // The long name counts under its alias.
  EXPECT_EQ(CountFiles("*.dwg"), 3);
  EXPECT_TRUE(FileExists("*.dwg"));
  EXPECT_EQ(CountFiles("*.*"), 4);
  EXPECT_EQ(CountFiles("C:\\DWG\\PLAN.DWG"), 1);
  EXPECT_EQ(CountFiles("C:\\DWG\\LONGNAME.DWG"), 1);
  EXPECT_EQ(CountFiles("D:*.DWG"), 0);
  auto names = Blanks("*.dwg", 3);
  ReadFileNames(names);
  // Names come back sorted by their DOS form and padded with blanks to 12 characters, so AB.DWG
  // gets six blanks and LONGNAME.DWG none.
  EXPECT_EQ(names[1], "AB.DWG      ");
  EXPECT_EQ(names[2], "LONGNAME.DWG");
  EXPECT_EQ(names[3], "PLAN.DWG    ");
  // From another drive, by a full path.
  ChangeDrive("D");
  auto again = Blanks("c:\\dwg\\*.*", 4);
  ReadFileNames(again);
  EXPECT_EQ(again[4], "PLAN.DWG    ");
}

TEST(DiskSearches, ReadFileNamesOverwritesTwelveAndStopsAtAShortElement) {
  TestDrives t;
  for (const char* name : {"A.CFG", "B.CFG", "C.CFG"}) t.Write('C', name, "");
  // Element 1 has 16 characters, of which the last four must survive. Element 2 has fewer than 12,
  // so filling ends there and element 3 stays untouched although a third file matches.
  std::vector<std::string> names{"*.cfg", "------------tail", "short", "------------"};
  ReadFileNames(names);
  EXPECT_EQ(names[1], "A.CFG       tail");
  EXPECT_EQ(names[2], "short");
  EXPECT_EQ(names[3], "------------");
  // More matches than room: as many as fit.
  auto two = Blanks("*.cfg", 2);
  ReadFileNames(two);
  EXPECT_EQ(two[2], "B.CFG       ");
  std::vector<std::string> none{"*.cfg"};
  ReadFileNames(none);
  EXPECT_EQ(none.size(), 1u);
}

TEST(DiskSearches, NothingFoundGivesZero) {
  TestDrives t;
  t.Write('C', "PLAN.DWG", "");
  // PLAN.DWG exists so that "*.DWG\\" would find something if its trailing backslash were ignored.
  for (const char* spec : {"*.cfg", "", "\\NOSUCH\\*.*", "Q:*.*", "*.DWG\\", "A..B"}) {
    EXPECT_EQ(CountFiles(spec), 0) << spec;
    EXPECT_FALSE(FileExists(spec)) << spec;
  }
  EXPECT_EQ(CountFiles(std::string(61, 'A') + ".DWG"), 0);  // 65 characters
}

TEST(DiskSearches, SubdirectoriesAreCountedWithoutDotsOrFiles) {
  TestDrives t;
  t.Write('D', "only/a.txt", "");
  t.Write('D', "only/b.txt", "");
  ChangeDirectory("D:\\ONLY");
  EXPECT_EQ(CountSubdirectories("D:*.*"), 0);
  t.MakeFolder('D', "only/Sub2");
  t.MakeFolder('D', "only/SUB1");
  t.MakeFolder('D', "only/.git");
  // Sub2 and SUB1 count; .git does not, since a name with a leading dot gets neither a DOS name
  // nor an alias.
  EXPECT_EQ(CountSubdirectories("D:*.*"), 2);
  EXPECT_EQ(CountSubdirectories("D:SUB1"), 1);
  EXPECT_EQ(CountSubdirectories("D:*.TXT"), 0);
  // These elements start out empty and are still filled, unlike in ReadFileNames, where a short
  // element ends the filling. The vector's size is the limit, as the one-element buffer below
  // shows.
  std::vector<std::string> buffer(2);
  ReadSubdirectoryNames("D:*.*", buffer);
  EXPECT_EQ(buffer[0], "SUB1        ");
  EXPECT_EQ(buffer[1], "SUB2        ");
  std::vector<std::string> small(1);
  ReadSubdirectoryNames("D:*.*", small);
  EXPECT_EQ(small[0], "SUB1        ");
  EXPECT_EQ(CountSubdirectories("C:\\*.*"), 1);  // TAMLIN
}

TEST(DiskSearches, GetFileInfoGivesTheFatFields) {
  TestDrives t;
  t.Write('C', "DWG/PLAN.DWG", std::string(70000, 'x'));
  t.Write('C', "DWG/RO.DWG", "");
  chmod(t.Host('C', "DWG/RO.DWG").c_str(), 0444);
  tm local{};
  // tm counts years from 1900 and months from 0, so 91 and 3 mean April 1991; tm_isdst of -1
  // leaves it to mktime to work out summer time.
  local.tm_year = 91, local.tm_mon = 3, local.tm_mday = 14;
  local.tm_hour = 13, local.tm_min = 45, local.tm_sec = 31, local.tm_isdst = -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, t.Host('C', "DWG/PLAN.DWG").c_str(), times, 0), 0);
  FileInfoRecord r;
  GetFileInfo("C:\\DWG\\PLAN.DWG", r);
  EXPECT_EQ(r.year, 1991);
  EXPECT_EQ(r.month, 4);
  EXPECT_EQ(r.day, 14);
  EXPECT_EQ(r.hour, 13);
  EXPECT_EQ(r.minute, 45);
  // FAT keeps seconds in steps of two, so the 31 set above reads back as 30.
  EXPECT_EQ(r.second, 30);
  // The size is split into 16-bit halves: 70000 is 1 * 65536 + 4464.
  EXPECT_EQ(r.sizeLow, 70000 - 65536);
  EXPECT_EQ(r.sizeHigh, 1);
  EXPECT_EQ(r.attribute, 0x20);
  GetFileInfo("C:\\DWG\\RO.DWG", r);
  // The archive bit 0x20 is joined by the read-only bit 0x01, which follows from the host mode
  // 0444.
  EXPECT_EQ(r.attribute, 0x21);
  EXPECT_EQ(r.sizeLow, 0);
  GetFileInfo("C:\\DWG", r);
  EXPECT_EQ(r.attribute, 0x10);
  // Nothing matches: the year becomes 0, the rest stays.
  r.month = 7;
  GetFileInfo("C:\\DWG\\NONE.DWG", r);
  EXPECT_EQ(r.year, 0);
  EXPECT_EQ(r.month, 7);
  // An empty or over-long spec changes nothing at all.
  r.year = 1234;
  GetFileInfo("", r);
  GetFileInfo(std::string(65, 'A'), r);
  EXPECT_EQ(r.year, 1234);
}

TEST(DiskNames, ValidFileNameFollowsTheRules) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Names are judged by their text alone, so Z: passes without any drives set up. Parts longer
  // than eight and three characters pass as well; the length limit is 64 for the whole string.
  const Case cases[] = {
      {"PLOT14.CFG", true},
      {"C:\\ACAD\\DWG\\PART1.DWG", true},
      {"Z:NAME.TXT", true},
      {"z:name", true},
      {"VERYLONGNAME.EXTENSION", true},
      {"\\ROOT\\FILE", true},
      {"..X", false},
      {"NAME\xE9.DWG", true},
      {std::string(64, 'A'), true},
      {"", false},
      {std::string(65, 'A'), false},
      {"NAME.EXT.", false},
      {".NAME", false},
      {"C:.NAME", false},
      {"C:\\DWG\\.X", false},
      {"C:", false},
      {"C:\\DWG\\", false},
      {"C:\\\\DWG", false},
      {"1:NAME", false},
      {"AB:NAME", false},
      {"A:B:C", false},
      {"NA ME", false},
      {"*.DWG", false},
      {"NAME?.DWG", false},
      {"A+B", false},
      {"A,B", false},
      {"A\tB", false},
      {"A/B", false},
      {"A\"B", false},
      {"[A]", false},
      {"A|B", false},
      {"A<B", false},
      {"A>B", false},
      {"A=B", false},
      {"A;B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidFileName(c.name), c.valid) << c.name;
}

TEST(DiskPrinter, ReadyWhenTheFileCanBeOpenedAndNothingIsPrinted) {
  TestDrives t;
  EXPECT_TRUE(PrinterReady(1));
  EXPECT_EQ(t.Printed(), "");
  EXPECT_FALSE(PrinterReady(2));
}

TEST(DiskServices, WithoutDrivesEveryOperationGivesItsEmptyResult) {
  HeadlessMachine machine;
  EXPECT_EQ(CurrentDrive(), 0);
  EXPECT_EQ(CurrentDirectory(""), "");
  EXPECT_EQ(CountFiles("*.*"), 0);
  EXPECT_FALSE(DriveExists("C"));
  EXPECT_FALSE(DriveWritable("C"));
  EXPECT_EQ(ProgramPathName(), "");
  EXPECT_FALSE(PrinterReady(1));
  FileInfoRecord r;
  // A non-zero year is set first so that the 0 expected below can only come from the call.
  r.year = 5;
  GetFileInfo("*.*", r);
  EXPECT_EQ(r.year, 0);
}

}  // namespace
