/*
 * Checks how a drawing list builds, stores, deletes and takes apart its entries, and how its count
 * is printed on a screen line. An entry is one string: the directory, the name without its
 * extension padded with blanks to nine characters, the byte \xB3, a blank and the configuration
 * without its extension. Entries are numbered from 1. SplitEntry and EntryTail read back the
 * layout that AppendDrawing writes.
 */
#include "drawings/drawing_list.h"

#include <gtest/gtest.h>

#include "tests/headless.h"

namespace {

struct AppendCase {
  const char* directory;
  const char* fileName;
  const char* configuration;
  std::string entry;
};

TEST(DrawingListTest, AppendBuildsTheEntryText) {
  const AppendCase cases[] = {
      {"C:\\DWG\\", "PART1.DWG", "PLOT14.CFG", "C:\\DWG\\PART1    \xB3 PLOT14"},
      {"D:\\", "PLAN.DWG", "WIDE.CFG", "D:\\PLAN     \xB3 WIDE"},
      // Eight characters: the separator follows at once.
      {"C:\\A\\B\\", "ABCDEFGH.DWG", "N.CFG", "C:\\A\\B\\ABCDEFGH \xB3 N"},
      // Blanks around the listed name are dropped before the extension goes.
      {"C:\\DWG\\", "  X.DWG   ", "PLOT14.CFG", "C:\\DWG\\X        \xB3 PLOT14"},
  };
  for (const auto& c : cases) {
    DrawingList list;
    AppendDrawing(list, c.directory, c.fileName, c.configuration);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entry(1), c.entry);
  }
}

TEST(DrawingListTest, AppendKeepsOrderAndDuplicates) {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "A.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "A.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "B.CFG");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Entry(1), list.Entry(2));
  EXPECT_EQ(SplitEntry(list.Entry(3)).configuration, "B");
}

TEST(DrawingListTest, DeleteClosesTheGap) {
  DrawingList list{{"one", "two", "three"}, {}};
  DeleteDrawing(list, 2);
  EXPECT_EQ(list.entries, (std::vector<std::string>{"one", "three"}));
  // Two entries are left, so 0 and 3 lie just outside the valid range of 1 to 2 and must change
  // nothing.
  DeleteDrawing(list, 0);
  DeleteDrawing(list, 3);
  EXPECT_EQ(list.Count(), 2);
  // The second call removes what was entry 2, because the first one moved it up to 1.
  DeleteDrawing(list, 1);
  DeleteDrawing(list, 1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(DrawingListTest, SplitEntryTrimsBothParts) {
  struct Case {
    std::string entry;
    std::string drawing;
    std::string configuration;
  };
  // The third entry gives its length of 20 because it holds zero bytes, at which a plain literal
  // would end; they are trimmed like blanks. Writing "\xB3" "B" in two pieces keeps the B from
  // being read as another hex digit.
  const Case cases[] = {
      {"C:\\DWG\\PART1    \xB3 PLOT14", "C:\\DWG\\PART1", "PLOT14"},
      {"D:\\PLAN     \xB3 WIDE", "D:\\PLAN", "WIDE"},
      {std::string("C:\\X\0\0  \xB3  \0NARROW \0", 20), "C:\\X", "NARROW"},
      // Only the first separator splits.
      {"C:\\Y \xB3 A\xB3" "B", "C:\\Y", "A\xB3" "B"},
  };
  for (const auto& c : cases) {
    const EntryParts parts = SplitEntry(c.entry);
    EXPECT_EQ(parts.drawing, c.drawing);
    EXPECT_EQ(parts.configuration, c.configuration);
  }
}

TEST(DrawingListTest, EntryTailIsAfterTheLastBackslash) {
  EXPECT_EQ(EntryTail("C:\\DWG\\PART1    \xB3 PLOT14"), "PART1    \xB3 PLOT14");
  EXPECT_EQ(EntryTail("D:\\PLAN     \xB3 WIDE"), "PLAN     \xB3 WIDE");
}

TEST(DrawingListTest, TotalLineIsCentredRoundingHalfToEven) {
  HeadlessMachine machine;
  DrawingList list;
  AppendDrawing(list, "C:\\", "A.DWG", "P.CFG");
  PrintAt(std::string(80, '#'), 3, 1, 7);
  ShowTotalFiles(list, 3, 30);
  // 28 characters from column 26.
  EXPECT_EQ(ScreenLine(3), std::string(25, '#') + "Total Files in List = 1     " + std::string(27, '#'));
  EXPECT_EQ(AttributeAt(3, 26), 30);
  EXPECT_EQ(AttributeAt(3, 53), 30);
  // The text covers columns 26 to 53, so column 54 still has the attribute 7 of the line printed
  // before it.
  EXPECT_EQ(AttributeAt(3, 54), 7);

  list.entries.resize(1000, list.Entry(1));
  PrintAt(std::string(80, '#'), 3, 1, 7);
  ShowTotalFiles(list, 3, 30);
  // 31 characters: (80 - 31) / 2 = 24.5 gives column 24.
  EXPECT_EQ(ScreenLine(3), std::string(23, '#') + "Total Files in List = 1000     " + std::string(26, '#'));
}

}  // namespace
