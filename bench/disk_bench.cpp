// Times the searches the program leans on: CountFiles + ReadFileNames over a
// directory of 10 000 drawings, and a walk over a generated tree of about
// 100 000 directories made of the calls the start-up scan makes
// (ChangeDirectory, CurrentDirectory, CountFiles, CountSubdirectories,
// ReadSubdirectoryNames), against `find DIR -type f -iname '*.dwg'` on the same
// tree in the same run. Goal: a walk / find ratio under 1.0 (the scan that is
// built on this must reach 0.5).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/drive_map.h"
#include "services/disk.h"
#include "services/machine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int Run(std::vector<std::string> args, bool quiet) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    // Only the walk, over a tree made before (for profiling).
    platform::DriveMap drives;
    drives.MapDrive('D', argv[1]);
    drives.SetCurrentDrive('D');
    AttachPlatform(platform::Platform{nullptr, nullptr, &drives, nullptr});
    const auto start = Clock::now();
    ChangeDirectory("\\");
    Walk();
    std::printf("walk of %ld directories (%ld with drawings): %.3f s\n", walkDirectories, walkDrawingDirectories,
                Seconds(start));
    return 0;
  }
  const auto work = std::filesystem::temp_directory_path() / ("tamlin-disk-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(work / "flat");
  for (int i = 0; i < 10000; ++i) {
    std::string name = "D";
    name.append(std::to_string(i)).append(".DWG");
    std::ofstream(work / "flat" / name);
  }
  const std::string tree = (work / "tree").string();
  const std::string gentree = std::string(TAMLIN_SOURCE_DIR) + "/../shared/tools/gentree.py";
  std::printf("generating the tree with %s\n", gentree.c_str());
  std::fflush(stdout);
  if (Run({"python3", gentree, tree, "10", "5", "2", "50"}, false) != 0) {
    std::printf("gentree.py failed\n");
    return 1;
  }
  // Listings are kept only for directories that have stood still a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));

  platform::DriveMap drives;
  drives.MapDrive('C', (work / "flat").string());
  drives.MapDrive('D', tree);
  drives.SetCurrentDrive('C');
  AttachPlatform(platform::Platform{nullptr, nullptr, &drives, nullptr});

  double best = 1e9, first = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    const int count = CountFiles("*.dwg");
    std::vector<std::string> names(count + 1, std::string(12, ' '));
    names[0] = "*.dwg";
    ReadFileNames(names);
    const double took = Seconds(start);
    if (round == 0) {
      first = took;
    } else {
      best = std::min(best, took);
    }
    if (count != 10000 || names[count].find(".DWG") == std::string::npos) {
      std::printf("wrong result: %d files\n", count);
      return 1;
    }
  }
  std::printf("CountFiles + ReadFileNames, 10000 drawings: %.2f ms read afresh, %.2f ms from the kept listing\n",
              first * 1000, best * 1000);
  drives.SetSettledAge(1'000'000'000);  // keep nothing: every search reads the directory
  drives.Forget();
  auto start = Clock::now();
  for (int round = 0; round < 5; ++round) {
    const int count = CountFiles("*.dwg");
    std::vector<std::string> names(count + 1, std::string(12, ' '));
    names[0] = "*.dwg";
    ReadFileNames(names);
  }
  std::printf("the same with every search reading the directory: %.2f ms\n", Seconds(start) * 1000 / 5);

  double bestFind = 1e9, bestWalk = 1e9;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    Run({"find", tree, "-type", "f", "-iname", "*.dwg"}, true);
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
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  return 0;
}
