/*
 * Checks the text of a DOS directory listing character by character, without touching a disk or a
 * clock. DirEntryLine sets one entry into fixed columns, and FormatDirListing puts the volume and
 * directory lines above such lines and the totals below them. Entries are built by hand with fixed
 * stamps, so the expected strings can be written out in full.
 */
#include "prompt/dir_listing.h"

#include <gtest/gtest.h>

namespace {

using prompt::DirEntryLine;
using prompt::DirListingEntry;
using prompt::FormatDirListing;
using platform::FatStamp;

// Name 8, blank, extension 3, size 9, two blanks, date 8, two blanks, time 6 make the 39 columns.
// Hour 0 shows as 12a and hour 12 as 12p; the year keeps two digits, so 2107 shows as 07.
TEST(DirListing, EntryLines) {
  struct Case {
    DirListingEntry entry;
    const char* line;
  } cases[] = {
      {{"PART1.DWG", false, 12345, FatStamp::Of(1991, 1, 15, 10, 30)}, "PART1    DWG    12345   1-15-91  10:30a"},
      {{"AUTOEXEC.BAT", false, 190, FatStamp::Of(2023, 7, 26, 10, 36)}, "AUTOEXEC BAT      190   7-26-23  10:36a"},
      {{"DOS", true, 0, FatStamp::Of(2023, 7, 26, 10, 5)}, "DOS          <DIR>      7-26-23  10:05a"},
      {{"IBMBIO.COM", false, 8964, FatStamp::Of(1984, 7, 5, 15, 0)}, "IBMBIO   COM     8964   7-05-84   3:00p"},
      {{"A.B", false, 0, FatStamp::Of(2000, 12, 1, 0, 7)}, "A        B          0  12-01-00  12:07a"},
      {{"NOON", false, 999999999, FatStamp::Of(2107, 12, 31, 12, 59)}, "NOON        999999999  12-31-07  12:59p"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirEntryLine(c.entry), c.line) << c.entry.name;
    EXPECT_EQ(DirEntryLine(c.entry).size(), 39u) << c.entry.name;
  }
}

// The long name follows after one blank, its bytes unchanged. The literals are split after \x9A
// because the b and e that follow would be read as more hex digits.
TEST(DirListing, AnAliasedEntryShowsItsLongNameAfterTheColumns) {
  struct Case {
    DirListingEntry entry;
    const char* line;
  } cases[] = {
      {{"A-101~ZA.DWG", false, 12345, FatStamp::Of(1991, 1, 15, 10, 30), "A-101 Floor Plan.dwg"},
       "A-101~ZA DWG    12345   1-15-91  10:30a A-101 Floor Plan.dwg"},
      {{"PROJE~3G", true, 0, FatStamp::Of(2026, 3, 2, 16, 45), "Projects 2026"},
       "PROJE~3G     <DIR>      3-02-26   4:45p Projects 2026"},
      {{"_BERS~9G.DWG", false, 7, FatStamp::Of(2026, 3, 2, 9, 0), "\x9A" "bersicht.dwg"},
       "_BERS~9G DWG        7   3-02-26   9:00a \x9A" "bersicht.dwg"},
      // A name that fits 8.3 and has no long name is as DOS 3.3 shows it.
      {{"PART1.DWG", false, 12345, FatStamp::Of(1991, 1, 15, 10, 30), ""}, "PART1    DWG    12345   1-15-91  10:30a"},
  };
  for (const Case& c : cases) EXPECT_EQ(DirEntryLine(c.entry), c.line) << c.entry.name;
}

TEST(DirListing, WholeListingForOneDrawing) {
  const std::string listing =
      FormatDirListing('C', "C:\\DWG", "", {{"PART1.DWG", false, 12345, FatStamp::Of(1991, 1, 15, 10, 30)}}, 1234567);
  EXPECT_EQ(listing,
            "\r\n"
            " Volume in drive C has no label\r\n"
            " Directory of  C:\\DWG\r\n"
            "\r\n"
            "PART1    DWG    12345   1-15-91  10:30a\r\n"
            "        1 File(s)   1234567 bytes free\r\n");
  // The path starts at the 16th character of the third line.
  const std::size_t third = listing.find("\r\n", listing.find("\r\n") + 2) + 2;
  // The text opens with a line break, so the second break ends the volume line. The 15 characters
  // up to the path are at offsets 0 to 14.
  EXPECT_EQ(listing.substr(third + 15, 6), "C:\\DWG");
}

TEST(DirListing, LabelNotFoundAndHugeDisks) {
  // The label is padded to 11 characters. With no entries, "File not found" replaces the totals
  // line.
  EXPECT_EQ(FormatDirListing('D', "D:\\", "DRAWINGS", {}, 0),
            "\r\n Volume in drive D is DRAWINGS   \r\n Directory of  D:\\\r\n\r\nFile not found\r\n");
  const std::string big = FormatDirListing('C', "C:\\", "", {{"X", false, 1, FatStamp::Of(1991, 1, 1, 0, 0)}, {"Y", true, 0, {}}},
                                           5'000'000'000'000ull);
  // The directory counts as a file in the total, and free space is capped at nine digits to keep
  // its column.
  EXPECT_NE(big.find("\r\n        2 File(s) 999999999 bytes free\r\n"), std::string::npos) << big;
}

}  // namespace
