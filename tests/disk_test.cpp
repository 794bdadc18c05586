#include "services/disk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drives.h"

namespace {

TEST(DiskSearches, CountAndReadFileNamesPadToTwelve) {
  TestDrives t;
  t.Write('C', "DWG/plan.dwg", "1");
  t.Write('C', "DWG/AB.DWG", "2");
  t.Write('C', "DWG/notes.txt", "3");
  t.MakeFolder('C', "DWG/OLD.DWG");
  ChangeDirectory("C:\\DWG");
  ASSERT_EQ(CountFiles("*.dwg"), 2);
  std::vector<std::string> names{"*.dwg", std::string(12, ' '), std::string(12, ' ')};
  ReadFileNames(names);
  EXPECT_EQ(names[1], "AB.DWG      ");
  EXPECT_EQ(names[2], "PLAN.DWG    ");
}

}  // namespace
