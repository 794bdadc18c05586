// Times the searches the program leans on: CountFiles + ReadFileNames over a
// directory of 10 000 drawings, and a walk over a generated tree of about
// 100 000 directories made of the calls the start-up scan makes
// (ChangeDirectory, CurrentDirectory, CountFiles, CountSubdirectories,
// ReadSubdirectoryNames), against `find DIR -type f -iname '*.dwg'` on the same
// tree in the same run. Goal: a walk / find ratio under 1.0 (the scan that is
// built on this must reach 0.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/tree_generator.h"
#include "platform/drives/drive_map.h"
#include "platform/host/host_file.h"
#include "platform/host/program_runner.h"
#include "services/disk.h"
#include "services/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// find's own run over the tree, its output thrown away; false when there is no find.
bool RunFind(const std::string& tree) {
  const auto find = platform::FindHostProgram("find");
  if (!find) return false;
  platform::HostFile discard = platform::HostFile::Discard();
  platform::ProgramRun run;
  run.program = *find;
  run.arguments = {tree, "-type", "f", "-iname", "*.dwg"};
  run.environment = platform::EnvironmentWith({});
  run.outputFd = discard.Descriptor();
  std::string whyNot;
  return platform::RunProgram(run, whyNot) == 0;
}

long walkDirectories = 0;
long walkDrawingDirectories = 0;

// The walk of the start-up scan: counted before anything below it, every
// change by an absolute path.
void Walk() {
  ++walkDirectories;
  std::string d = CurrentDirectory("");
  if (CountFiles("*.dwg") > 0) ++walkDrawingDirectories;
  const int n = CountSubdirectories("*.*");
  if (n <= 0) return;
  std::vector<std::string> names(n, std::string(12, ' '));
  ReadSubdirectoryNames("*.*", names);
  const std::string base = d == "\\" ? "" : d;
  for (auto& name : names) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    ChangeDirectory(base + "\\" + name);
    Walk();
  }
}

// make-tree ROOT FANOUT DEPTH FILES_PER_LEAF ONE_IN: a tree for the walk alone.
int MakeTree(char** argv) {
  const auto counts =
      GenerateTree(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (!counts) {
    std::printf("cannot make the tree at %s (it must not exist yet)\n", argv[2]);
    return 1;
  }
  std::printf("dirs=%ld files=%ld dwg=%ld\n", counts->directories, counts->files, counts->drawings);
  return 0;
}

// Only the walk, over a tree made before (for profiling).
int WalkOnly(const char* root) {
  platform::DriveMap drives;
  drives.MapDrive('D', root);
  drives.SetCurrentDrive('D');
  AttachPlatform(platform::Platform{nullptr, nullptr, &drives, nullptr});
  const auto start = Clock::now();
  ChangeDirectory("\\");
  Walk();
  std::printf("walk of %ld directories (%ld with drawings): %.3f s\n", walkDirectories, walkDrawingDirectories,
              Seconds(start));
  return 0;
}

// The flat directory of 10 000 drawings and the tree, in work; false when the
// tree cannot be made.
bool MakeWork(const std::filesystem::path& work, const std::string& tree) {
  std::filesystem::create_directories(work / "flat");
  for (int i = 0; i < 10000; ++i) {
    std::string name = "D";
    name.append(std::to_string(i)).append(".DWG");
    std::ofstream(work / "flat" / name);
  }
  const auto counts = GenerateTree(tree, 10, 5, 2, 50);
  if (!counts) {
    std::printf("cannot make the tree at %s\n", tree.c_str());
    return false;
  }
  std::printf("tree: %ld directories, %ld files, %ld drawings\n", counts->directories, counts->files,
              counts->drawings);
  std::fflush(stdout);
  // Listings are kept only for directories that have stood still a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  return true;
}

// The count and names of the current directory's drawings; the count.
int ListDrawings(std::vector<std::string>& names) {
  const int count = CountFiles("*.dwg");
  names.assign(count + 1, std::string(12, ' '));
  names[0] = "*.dwg";
  ReadFileNames(names);
  return count;
}

// CountFiles + ReadFileNames on drive C's 10 000 drawings, read afresh, from
// the kept listing, and with every search reading the directory; false on a
// wrong result.
bool TimeFlatListing(platform::DriveMap& drives) {
  double best = 1e9, first = 0;
  std::vector<std::string> names;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    const int count = ListDrawings(names);
    const double took = Seconds(start);
    if (round == 0) {
      first = took;
    } else {
      best = std::min(best, took);
    }
    if (count != 10000 || names[count].find(".DWG") == std::string::npos) {
      std::printf("wrong result: %d files\n", count);
      return false;
    }
  }
  std::printf("CountFiles + ReadFileNames, 10000 drawings: %.2f ms read afresh, %.2f ms from the kept listing\n",
              first * 1000, best * 1000);
  drives.SetSettledAge(1'000'000'000);  // keep nothing: every search reads the directory
  drives.Forget();
  const auto start = Clock::now();
  for (int round = 0; round < 5; ++round) ListDrawings(names);
  std::printf("the same with every search reading the directory: %.2f ms\n", Seconds(start) * 1000 / 5);
  return true;
}

// The walk of the start-up scan against find over the same tree, the best of
// three rounds each; false when find did not run.
bool TimeWalkAgainstFind(const std::string& tree) {
  double bestFind = 1e9, bestWalk = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    if (!RunFind(tree)) {
      std::printf("find did not run\n");
      return false;
    }
    bestFind = std::min(bestFind, Seconds(start));

    platform::DriveMap fresh;  // nothing cached from the round before
    fresh.MapDrive('D', tree);
    fresh.SetCurrentDrive('D');
    AttachPlatform(platform::Platform{nullptr, nullptr, &fresh, nullptr});
    walkDirectories = walkDrawingDirectories = 0;
    start = Clock::now();
    ChangeDirectory("\\");
    Walk();
    bestWalk = std::min(bestWalk, Seconds(start));
    AttachPlatform(platform::Platform{});
  }
  std::printf("walk of %ld directories (%ld with drawings): %.3f s; find: %.3f s; ratio %.2f (goal under 1.0)\n",
              walkDirectories, walkDrawingDirectories, bestWalk, bestFind, bestWalk / bestFind);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "make-tree") return MakeTree(argv);
  if (argc == 2) return WalkOnly(argv[1]);
  const auto work = std::filesystem::temp_directory_path() / ("tamlin-disk-bench-" + std::to_string(getpid()));
  const std::string tree = (work / "tree").string();
  if (!MakeWork(work, tree)) return 1;

  platform::DriveMap drives;
  drives.MapDrive('C', (work / "flat").string());
  drives.MapDrive('D', tree);
  drives.SetCurrentDrive('C');
  AttachPlatform(platform::Platform{nullptr, nullptr, &drives, nullptr});
  if (!TimeFlatListing(drives)) return 1;
  if (!TimeWalkAgainstFind(tree)) return 1;
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  return 0;
}
