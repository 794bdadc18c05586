// The tree the disk benchmark walks: its shape follows the arguments, and the
// same arguments make the same tree.
#include "bench/tree_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Paths are taken relative to root, so trees under different roots can compare equal, and the set
// removes the iterator's unspecified order.
std::set<std::string> Paths(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.insert(fs::relative(entry.path(), root));
  return paths;
}

using TreeGenerator = ScratchFolderTest;

TEST_F(TreeGenerator, TheShapeFollowsTheArguments) {
  struct Case {
    // Files are made per leaf, and there are fanout^depth leaves: 3 and 2 give 9 leaves, so 18
    // plain files.
    int fanout, depth, files, oneIn;
    long directories, plainFiles, drawings;
  } cases[] = {
      {3, 2, 2, 1, 1 + 3 + 9, 9 * 2, 9},  // with one in one, every leaf holds a drawing
      {12, 1, 0, 1, 1 + 12, 0, 12},       // names d00 .. d11
      {2, 0, 3, 1, 1, 3, 1},              // the root is the only leaf
  };
  for (const Case& c : cases) {
    // The name holds only fanout and depth, so each case needs its own pair; the checks after the
    // loop reuse these folders.
    const fs::path root = dir / ("t" + std::to_string(c.fanout) + "_" + std::to_string(c.depth));
    const auto counts = GenerateTree(root, c.fanout, c.depth, c.files, c.oneIn);
    ASSERT_TRUE(counts) << root;
    // Starts at 1 because the iterator never yields root itself, while the expected counts include
    // it.
    long directories = 1, files = 0, drawings = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_directory()) {
        ++directories;
        continue;
      }
      ++files;
      const std::string name = entry.path().filename();
      if (name == "plan.dwg" || name == "PLAN.DWG" || name == "Site.Dwg") ++drawings;
    }
    EXPECT_EQ(counts->directories, c.directories);
    EXPECT_EQ(directories, c.directories);
    EXPECT_EQ(drawings, c.drawings);
    EXPECT_EQ(counts->drawings, c.drawings);
    // The reported file count includes drawings: 18 plain and 9 drawings make 27 in the first
    // case.
    EXPECT_EQ(counts->files, files);
    EXPECT_EQ(files - drawings, c.plainFiles);
  }
  EXPECT_TRUE(fs::is_directory(dir / "t12_1" / "d11"));
  EXPECT_TRUE(fs::is_regular_file(dir / "t3_2" / "d02" / "d01" / "f1.txt"));
  EXPECT_EQ(GenerateTree(dir / "t3_2", 1, 1, 1, 1), std::nullopt) << "the root must not exist yet";
}

TEST_F(TreeGenerator, TheSameArgumentsMakeTheSameTree) {
  const auto first = GenerateTree(dir / "a", 4, 3, 1, 5);
  const auto second = GenerateTree(dir / "b", 4, 3, 1, 5);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_GT(first->drawings, 0);
  // Fanout 4 and depth 3 give 64 leaves, so the two bounds rule out both no drawings and one in
  // every leaf.
  EXPECT_LT(first->drawings, 64) << "about one leaf in five";
  // Compares names only, not file contents.
  EXPECT_EQ(Paths(dir / "a"), Paths(dir / "b"));
}

}  // namespace
