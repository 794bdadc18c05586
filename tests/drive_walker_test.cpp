#include "platform/drives/drive_walker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "drawings/drive_scan.h"
#include "platform/drives/dos_names.h"
#include "services/disk.h"
#include "tests/birth_order.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Host names of every kind the drive map knows: plain 8.3 names in either
// case (so that case twins of files and directories occur), drawings in three
// spellings, names DOS sees under aliases (long, dotted, blank, device,
// non-ASCII) and a dot-file it never sees.
const char* const kNames[] = {
    "dwg",  "DWG",   "Dwg",      "plan",  "PLAN",   "a",     "b1",    "old",      "OLD",    "x.dwg",
    "X.DWG", "site.Dwg", "s1.dwg", "S1.DWG", "d-1",  "d_2",   "ab.dw", "q.dwgx",   "~tmp",   "9.DWG",
    "f.t",  "readme.txt", "z",   "Z",     "sub",    "e1",    "e2",    "e3",       "e4",     "e5",
    // aliases and a hidden name from here on
    ".hidden", "long name", "toolongname.dwg", "a.b.dwg", "con", "nul.dwg", "caf\xC3\xA9",
};
constexpr std::size_t kVisibleNames = 30;

// A generated tree on drive D: with twins, invisible names, directories that
// cannot be searched, symlinks inside the drive and out of it, broken ones, a
// loop, FIFOs, a directory too big for one read, and paths past 64 characters.
class Tree {
 public:
  Tree(TestDrives& t, unsigned seed, int depth, int fanout) : t_(t), rng_(seed), root_(t.Host('D')) {
    directories_.push_back(root_);
    for (const char* top : {"ONE", "two"}) {
      fs::create_directory(root_ / top);
      Build(root_ / top, 1, depth, fanout);
    }
    // Links are made once the tree stands: to leaves, so that no link adds
    // more than a little to the walk.
    std::uniform_int_distribution<std::size_t> pick(0, directories_.size() - 1);
    for (int i = 0; i < 40 && !leaves_.empty(); ++i) {
      const fs::path& from = directories_[pick(rng_)];
      const fs::path to = leaves_[rng_() % leaves_.size()];
      std::error_code ignored;
      switch (rng_() % 5) {
        case 0:
        case 1:
          fs::create_directory_symlink(to, from / Name(), ignored);  // inside the drive
          break;
        case 2:
          fs::create_directory_symlink(t_.Root() / "C", from / Name(), ignored);  // out of it
          break;
        case 3:
          fs::create_symlink(from / "missing", from / Name(), ignored);  // broken
          break;
        default:
          fs::create_directory_symlink(from, from / Name(), ignored);  // back to where it is
          break;
      }
    }
    // Two directories that lead into each other: only the 64-character limit
    // ends that walk.
    fs::create_directories(root_ / "LOOP/A");
    fs::create_directories(root_ / "LOOP/B");
    t_.Write('D', "LOOP/B/IN.DWG", "");
    fs::create_directory_symlink(root_ / "LOOP/B", root_ / "LOOP/A/TOB");
    fs::create_directory_symlink(root_ / "LOOP/A", root_ / "LOOP/B/TOA");
    // A drawing file through a link, and one past the 64-character limit.
    t_.Write('D', "LINKS/REAL/R.DWG", "");
    fs::create_symlink(root_ / "LINKS/REAL/R.DWG", root_ / "LINKS/L.DWG");
    std::string deep = "DEEP";
    while (deep.size() < 60) deep += "/ABCDEFG";
    t_.Write('D', deep + "/IN.DWG", "");
    t_.Write('D', deep + "/PAST64/OUT.DWG", "");
    // Too many entries for one read of 64 KiB, drawings here and there below.
    for (int i = 0; i < 2500; ++i) {
      const std::string path = "BIG/B" + std::to_string(i);
      i % 10 == 0 ? t_.Write('D', path + "/P.DWG", "") : t_.MakeFolder('D', path);
    }
    mkfifo((root_ / "BIG/PIPE.DWG").c_str(), 0644);
    for (const auto& [path, mode] : locked_) chmod(path.c_str(), mode);
  }

 private:
  // Mostly names DOS sees, so that the tree it sees is large.
  std::string Name() { return kNames[rng_() % (rng_() % 5 == 0 ? std::size(kNames) : kVisibleNames)]; }

  void Build(const fs::path& at, int level, int depth, int fanout) {
    directories_.push_back(at);
    const int entries = fanout + static_cast<int>(rng_() % 5);
    bool sub = false;
    for (int i = 0; i < entries; ++i) {
      const fs::path path = at / Name();
      std::error_code exists;
      if (fs::exists(fs::symlink_status(path, exists))) continue;
      const unsigned kind = rng_() % 8;
      if (level < depth && kind < 4) {
        fs::create_directory(path);
        sub = true;
        Build(path, level + 1, depth, fanout);
        // Without read, without search, without both.
        static constexpr mode_t kLocked[] = {0333, 0666, 0000};
        if (rng_() % 25 == 0) locked_.push_back({path, kLocked[rng_() % 3]});
      } else if (kind == 7) {
        mkfifo(path.c_str(), 0644);
      } else {
        std::ofstream(path).put('x');
      }
    }
    if (!sub) leaves_.push_back(at);
  }

  TestDrives& t_;
  std::mt19937 rng_;
  fs::path root_;
  std::vector<fs::path> directories_;
  std::vector<fs::path> leaves_;
  std::vector<std::pair<fs::path, mode_t>> locked_;
};

// The walk through the per-directory services, from D:\, in walk order. The
// listings of the fresh tree are kept from one search to the next, as those of
// a settled one would be, or each step into BIG would read it again.
Texts ServicesWalk(TestDrives& t, const char* pattern = "*.dwg") {
  t.drives.SetSettledAge(0);
  ChangeDrive("D");
  ChangeDirectory("\\");
  int count = 0;
  Texts found;
  WalkDirectory("D:", pattern, count, found, true);
  for (auto& directory : found) directory.erase(0, 2);
  return found;
}

TEST(DriveWalker, GivesWhatTheWalkThroughTheServicesGives) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TestDrives t;
    Tree tree(t, seed, 6, 6);
    const Texts expected = ServicesWalk(t);
    ASSERT_GT(expected.size(), 10u);
    std::vector<long> searched;
    for (int threads : {1, 4}) {
      t.drives.ChangeDirectory("D:\\");
      long last = 0;
      const Texts found = platform::FindDirectoriesWithFiles(t.drives, 'D', "*.dwg", threads, [&](long n) {
        EXPECT_GE(n, last);
        last = n;
      });
      EXPECT_EQ(found, expected) << threads << " threads";
      searched.push_back(last);
    }
    // However many threads walk, every directory is counted once; the tree is
    // large enough for the helpers to start.
    EXPECT_EQ(searched[0], searched[1]);
    EXPECT_GT(searched[0], 600);
  }
}

TEST(DriveWalker, HandsSubtreesToItsHelpersOnALargeTree) {
  TestDrives t;
  // Wide enough to start the helpers, with drawings here and there.
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 30; ++j) {
      const std::string path = "T" + std::to_string(i) + "/U" + std::to_string(j);
      t.MakeFolder('D', path);
      if ((i * 31 + j) % 7 == 0) t.Write('D', path + "/P.DWG", "");
    }
  }
  const Texts expected = ServicesWalk(t);
  for (int round = 0; round < 5; ++round) {
    t.drives.ChangeDirectory("D:\\");
    long last = 0;
    const Texts found = platform::FindDirectoriesWithFiles(t.drives, 'D', "*.DWG", 6, [&](long n) { last = n; });
    EXPECT_EQ(found, expected);
    EXPECT_EQ(last, 1 + 30 + 900);  // D:\ and every directory below it
  }
}

TEST(DriveWalker, StartsAtTheCurrentDirectoryAndTakesOnlyNamePatterns) {
  TestDrives t;
  t.Write('C', "DWG/A.DWG", "");
  t.Write('C', "DWG/OLD/B.DWG", "");
  t.Write('C', "DWG/OLD/NOTES.TXT", "");
  t.Write('C', "ROOT.DWG", "");
  ChangeDirectory("C:\\DWG");
  const auto none = [](long) {};
  EXPECT_EQ(FindDirectoriesWithFiles("*.dwg", none), (Texts{"\\DWG", "\\DWG\\OLD"}));
  EXPECT_EQ(FindDirectoriesWithFiles("NOTES.*", none), (Texts{"\\DWG\\OLD"}));
  EXPECT_EQ(FindDirectoriesWithFiles("*.cfg", none), Texts{});
  for (const char* spec : {"C:\\*.dwg", "DWG\\*.dwg", "", "..", "*.dwg\\"})
    EXPECT_FALSE(FindDirectoriesWithFiles(spec, none)) << spec;
  ChangeDirectory("C:\\");
  EXPECT_EQ(FindDirectoriesWithFiles("*.dwg", none), (Texts{"\\", "\\DWG", "\\DWG\\OLD"}));
}

// Long names as every search sees them: aliases settled against real names and
// against each other, and the 64 characters counted on the aliased path. In
// Sheets, "Floor Plan (copy 1068).dwg" keeps FLOOR~01.DWG and "Floor Plan
// (copy 1247).dwg" shows as FLOO~SMX.DWG; a real folder proj2026 takes the
// first alias of "Projects 2026", which shows as its second.
TEST(DriveWalker, SeesLongNamesAsEverySearchDoes) {
  TestDrives t;
  t.Write('D', "Projects 2026/Ground floor/A-101 Floor Plan.dwg", "");
  t.Write('D', "Projects 2026/Ground floor/notes on the plan.txt", "");
  t.Write('D', "proj2026/readme.txt", "");
  t.Write('D', "Sheets/Floor Plan (copy 1068).dwg", "");
  t.Write('D', "Sheets/Floor Plan (copy 1247).dwg", "");
  t.Write('D', "Sheets/Sub folder/Floor Plan (copy 1247).dwg", "");
  std::string deep;
  for (int level = 0; level < 8; ++level) {
    deep += (deep.empty() ? "" : "/") + std::string("Level ") + std::to_string(level) + " of the project folders";
    t.Write('D', deep + "/A drawing at this level.dwg", "");
  }
  for (const char* pattern : {"*.dwg", "FLOO~*.DWG", "FLOOR~*.DWG", "A*.*", "*.txt"}) {
    const Texts expected = ServicesWalk(t, pattern);
    for (int threads : {1, 4}) {
      t.drives.ChangeDirectory("D:\\");
      const Texts found = platform::FindDirectoriesWithFiles(t.drives, 'D', pattern, threads, [](long) {});
      EXPECT_EQ(found, expected) << pattern << ", " << threads << " threads";
    }
  }
  // What the walk must have seen for that to hold.
  ChangeDirectory("D:\\");
  // Alone in its folder, "Floor Plan (copy 1247).dwg" has its first alias.
  EXPECT_EQ(ServicesWalk(t, "FLOO~*.DWG"), (Texts{"\\SHEETS"}));
  EXPECT_EQ(ServicesWalk(t, "FLOOR~*.DWG"), (Texts{"\\SHEETS", "\\SHEETS\\" + platform::AliasOf("Sub folder")}));
  const Texts drawings = ServicesWalk(t, "*.dwg");
  EXPECT_EQ(drawings.size(), 1u + 1u + 1u + 7u) << ::testing::PrintToString(drawings);
  EXPECT_NE(std::find(drawings.begin(), drawings.end(),
                      "\\" + platform::AliasOf("Projects 2026", 1) + "\\" + platform::AliasOf("Ground floor")),
            drawings.end())
      << ::testing::PrintToString(drawings);
}

// Of "Floor Plan (copy 1068).dwg" and "Floor Plan (copy 1247).dwg", which
// share FLOOR~01.DWG, the older keeps it: in OLD37 the file made first is
// copy 1247, so copy 1068 shows as its second form FLOO~4IT.DWG there; in OLD2
// it is the other way round and copy 1247 shows as FLOO~SMX.DWG.
TEST(DriveWalker, SettlesCollisionsByTheFilesAgeAsEverySearchDoes) {
  TestDrives t;
  const bool births = WriteInBirthOrder(
      {t.Host('D', "OLD37/Floor Plan (copy 1247).dwg"), t.Host('D', "OLD37/Floor Plan (copy 1068).dwg")});
  ASSERT_EQ(births, WriteInBirthOrder({t.Host('D', "OLD2/Floor Plan (copy 1068).dwg"),
                                       t.Host('D', "OLD2/Floor Plan (copy 1247).dwg")}));
  for (const char* pattern : {"FLOO~4IT.DWG", "FLOO~SMX.DWG", "FLOOR~01.DWG"}) {
    const Texts expected = ServicesWalk(t, pattern);
    for (int threads : {1, 4}) {
      t.drives.ChangeDirectory("D:\\");
      const Texts found = platform::FindDirectoriesWithFiles(t.drives, 'D', pattern, threads, [](long) {});
      EXPECT_EQ(found, expected) << pattern << ", " << threads << " threads";
    }
  }
  if (births) {
    EXPECT_EQ(ServicesWalk(t, "FLOO~4IT.DWG"), Texts{"\\OLD37"});
    EXPECT_EQ(ServicesWalk(t, "FLOO~SMX.DWG"), Texts{"\\OLD2"});
  } else {
    std::cout << "[  NOTE    ] the test folder's file system keeps no birth times: byte order alone settles "
                 "the collisions, and that is what is checked\n";
    EXPECT_EQ(ServicesWalk(t, "FLOO~4IT.DWG"), Texts{});
    EXPECT_EQ(ServicesWalk(t, "FLOO~SMX.DWG"), (Texts{"\\OLD2", "\\OLD37"}));
  }
  EXPECT_EQ(ServicesWalk(t, "FLOOR~01.DWG"), (Texts{"\\OLD2", "\\OLD37"}));
}

// A tree wide enough for the helpers to start and keep walking a while:
// D:\W0 ... W59, each with 40 folders, a drawing in every seventh.
void WideTree(TestDrives& t) {
  for (int i = 0; i < 60; ++i) {
    for (int j = 0; j < 40; ++j) {
      const std::string path = "W" + std::to_string(i) + "/V" + std::to_string(j);
      t.MakeFolder('D', path);
      if ((i * 41 + j) % 7 == 0) t.Write('D', path + "/P.DWG", "");
    }
  }
}

// A helper that throws stops the walk: the exception comes out on the calling
// thread instead of ending the program, and so does one of the caller's own
// once the helpers run; the next walk goes as ever.
TEST(DriveWalker, AnExceptionOnAnyOfItsThreadsStopsTheWalkAndReachesTheCaller) {
  TestDrives t;
  WideTree(t);
  const Texts expected = ServicesWalk(t);
  for (const bool onHelper : {true, false}) {
    SCOPED_TRACE(onHelper ? "on a helper" : "on the calling thread");
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> helperReads{0};
    std::atomic<long> callerReads{0};
    platform::WalkOptions options;
    options.threads = 4;
    options.beforeReading = [&](const std::string& directory) {
      if (std::this_thread::get_id() != caller) {
        if (onHelper) throw std::runtime_error("helper failed in " + directory);
        ++helperReads;
      } else if (!onHelper && helperReads > 0 && ++callerReads == 200) {
        throw std::runtime_error("caller failed in " + directory);
      }
    };
    t.drives.ChangeDirectory("D:\\");
    try {
      platform::FindDirectoriesWithFiles(t.drives, 'D', "*.dwg", options);
      ADD_FAILURE() << "the walk ended without the exception";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind(onHelper ? "helper failed in " : "caller failed in ", 0), 0u)
          << failure.what();
    }
  }
  t.drives.ChangeDirectory("D:\\");
  EXPECT_EQ(platform::FindDirectoriesWithFiles(t.drives, 'D', "*.dwg", 4, [](long) {}), expected);
}

// What DOS cannot reach is counted and named by its host path: a folder that
// may not be read, the first folder whose DOS path would pass 64 characters,
// a folder and a drawing whose names leave nothing for an alias. Dot-files are
// hidden by design and not counted; nothing is found in or below what was
// passed over.
TEST(DriveWalker, CountsAndNamesWhatItPassesOver) {
  TestDrives t;
  t.Write('D', "PLANS/A.DWG", "");
  t.Write('D', "PLANS/LOCKED/B.DWG", "");
  t.Write('D', "PLANS/ .dwg", "");
  t.Write('D', "PLANS/   /C.DWG", "");
  t.Write('D', "PLANS/.hidden.dwg", "");
  std::string deep = "DEEP";
  while (deep.size() < 60) deep += "/ABCDEFG";
  t.Write('D', deep + "/IN.DWG", "");
  t.Write('D', deep + "/PAST64/OUT.DWG", "");
  ASSERT_EQ(chmod(t.Host('D', "PLANS/LOCKED").c_str(), 0), 0);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    t.drives.ChangeDirectory("D:\\");
    platform::PassedOver passed;
    platform::WalkOptions options;
    options.threads = threads;
    options.passedOver = &passed;
    const Texts found = platform::FindDirectoriesWithFiles(t.drives, 'D', "*.dwg", options);
    std::string deepDos = "\\" + deep;
    std::replace(deepDos.begin(), deepDos.end(), '/', '\\');
    EXPECT_EQ(found, (Texts{deepDos, "\\PLANS"}));
    EXPECT_EQ(passed.unreadable, 1);
    EXPECT_EQ(passed.unreadablePaths, Texts{t.Host('D', "PLANS/LOCKED").string()});
    EXPECT_EQ(passed.tooDeep, 1);
    EXPECT_EQ(passed.tooDeepPaths, Texts{t.Host('D', deep + "/PAST64").string()});
    EXPECT_EQ(passed.unnamed, 2);
    EXPECT_EQ(passed.unnamedPaths, (Texts{t.Host('D', "PLANS/   ").string(), t.Host('D', "PLANS/ .dwg").string()}));
  }
}

// Of case twins one holds the DOS name and the others show under aliases:
// the walk enters every one of the folders, as a search does.
TEST(DriveWalker, EntersEveryCaseTwinOfAFolder) {
  TestDrives t;
  t.Write('D', "plans/A.DWG", "");
  t.Write('D', "PLANS/B.DWG", "");
  t.Write('D', "Plans/notes.txt", "");
  t.Write('D', "Plans/OLD/C.DWG", "");
  const Texts expected = ServicesWalk(t);
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()),
            (std::set<std::string>{"\\PLANS", "\\" + platform::AliasOf("Plans", 1) + "\\OLD",
                                   "\\" + platform::AliasOf("plans", 1)}));
  for (int threads : {1, 4}) {
    t.drives.ChangeDirectory("D:\\");
    EXPECT_EQ(platform::FindDirectoriesWithFiles(t.drives, 'D', "*.dwg", threads, [](long) {}), expected);
  }
}

}  // namespace
