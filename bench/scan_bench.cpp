// Times the start-up scan's walk over a tree of 111,111 directories (fan-out
// 10, depth 5, two files per leaf, a drawing in about one leaf in 50) and over
// one of 555,556 (five such trees under one folder) against
// `find TREE -type f -iname '*.dwg'`, bfs and fd where they are installed, all
// in the same run, rounds interleaved, medians of wall and processor time.
// Goals on each tree: the drive walker on one thread at most 0.45 of find's
// wall time; with the threads it chooses at most 0.15 of find's wall time and
// no more processor time than find.
//
//   scan_bench               generates both trees in a temporary folder
//   scan_bench --tree DIR    walks a tree made before (DIR is left as it is)
//   scan_bench --rounds N    rounds after the warm-up (default 7; 5 on the larger tree)
//   scan_bench --tree DIR --walk N   only the drive walker on N threads, once
//                            (for profiling)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/tree_generator.h"
#include "drawings/drive_scan.h"
#include "platform/drives/drive_map.h"
#include "platform/drives/drive_walker.h"
#include "platform/host/program_runner.h"
#include "services/machine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The counts of a tree made elsewhere.
TreeCounts Count(const std::string& tree) {
  TreeCounts counts{1, 0, 0};
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (entry.is_directory()) {
      ++counts.directories;
    } else {
      ++counts.files;
      std::string name = entry.path().filename().string();
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dwg") == 0) ++counts.drawings;
    }
  }
  return counts;
}

struct Sample {
  double wall = 0;
  double cpu = 0;  // user + system, all threads
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A program with its output thrown away; its processor time from wait4.
Sample RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  Sample sample;
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.wall = Since(start);
    sample.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  }
  posix_spawn_file_actions_destroy(&actions);
  return sample;
}

// Work in this process, its threads included.
Sample RunHere(const std::function<void()>& work) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  work();
  Sample sample;
  sample.wall = Since(start);
  getrusage(RUSAGE_SELF, &after);
  sample.cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_stime);
  return sample;
}

struct Contender {
  std::string name;
  std::function<Sample()> run;
  std::vector<double> wall;
  std::vector<double> cpu;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The contenders on one tree, round after round; false on a wrong result.
bool Measure(const std::string& tree, const TreeCounts& counts, int rounds) {
  std::printf("tree: %ld directories, %ld files, %ld drawings\n", counts.directories, counts.files, counts.drawings);
  std::fflush(stdout);
  platform::DriveMap drives;
  drives.MapDrive('D', tree);
  drives.SetCurrentDrive('D');
  const int most = platform::WalkThreads();
  std::size_t found = 0, foundAlone = 0, foundThreads = 0;
  std::vector<int> taken;

  std::vector<Contender> contenders;
  auto add = [&contenders](std::string name, std::function<Sample()> run) {
    contenders.push_back(Contender{std::move(name), std::move(run), {}, {}});
  };
  const auto find = platform::FindHostProgram("find");
  if (!find) {
    std::printf("find is not installed\n");
    return false;
  }
  add("find", [&] { return RunProgram({*find, tree, "-type", "f", "-iname", "*.dwg"}); });
  if (const auto bfs = platform::FindHostProgram("bfs"))
    add("bfs", [&tree, bfs = *bfs] { return RunProgram({bfs, tree, "-type", "f", "-iname", "*.dwg"}); });
  else
    std::printf("bfs is not installed (make bench installs it when run as root)\n");
  auto fd = platform::FindHostProgram("fdfind");
  if (!fd) fd = platform::FindHostProgram("fd");
  if (fd)
    add("fd (" + std::to_string(std::thread::hardware_concurrency()) + " threads)",
        [&] { return RunProgram({*fd, "-HI", "-t", "f", "-e", "dwg", ".", tree}); });
  add("walk through the services", [&] {
    return RunHere([&] {
      platform::DriveMap fresh;  // nothing kept from the round before
      fresh.MapDrive('D', tree);
      fresh.SetCurrentDrive('D');
      AttachPlatform(platform::Platform{nullptr, nullptr, &fresh, nullptr});
      int count = 0;
      std::vector<std::string> directories;
      WalkDirectory("D:", "*.dwg", count, directories, true);
      found = directories.size();
      AttachPlatform(platform::Platform{});
    });
  });
  add("drive walker, 1 thread", [&] {
    return RunHere([&] { foundAlone = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", 1, {}).size(); });
  });
  add("drive walker, up to " + std::to_string(most) + " threads", [&] {
    return RunHere([&] {
      platform::WalkOptions options;
      options.threads = most;
      int threads = 0;
      options.threadsTaken = &threads;
      foundThreads = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", options).size();
      taken.push_back(threads);
    });
  });

  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the cache
    for (auto& c : contenders) {
      const Sample s = c.run();
      if (round == 0) continue;
      c.wall.push_back(s.wall);
      c.cpu.push_back(s.cpu);
    }
  }
  if (found == 0 || foundAlone != found || foundThreads != found) {
    std::printf("wrong result: the services walk found %zu directories, the drive walker %zu and %zu\n", found,
                foundAlone, foundThreads);
    return false;
  }
  std::printf("directories holding drawings: %zu; medians of %d rounds\n", found, rounds);
  const double findWall = Median(contenders[0].wall), findCpu = Median(contenders[0].cpu);
  for (const auto& c : contenders) {
    const double wall = Median(c.wall), cpu = Median(c.cpu);
    std::printf("  %-30s %7.3f s  cpu %7.3f s   ratio to find %.2f  cpu ratio %.2f\n", c.name.c_str(), wall, cpu,
                wall / findWall, cpu / findCpu);
  }
  std::sort(taken.begin(), taken.end());
  std::printf("  the walker took %d to %d threads (of at most %d)\n", taken.front(), taken.back(), most);
  const auto& alone = contenders[contenders.size() - 2];
  const auto& many = contenders.back();
  const double aloneRatio = Median(alone.wall) / findWall;
  std::printf("one thread: %.2f of find (goal at most 0.45): %s\n", aloneRatio, aloneRatio <= 0.45 ? "met" : "missed");
  const double manyRatio = Median(many.wall) / findWall, manyCpu = Median(many.cpu) / findCpu;
  std::printf("its threads: %.2f of find's wall time (goal at most 0.15), cpu %.2f of find's (goal at most 1): %s\n",
              manyRatio, manyCpu, manyRatio <= 0.15 && manyCpu <= 1.0 ? "met" : "missed");
  std::fflush(stdout);
  return true;
}

// A tree of about copies times 111,111 directories under root, made afresh.
std::optional<TreeCounts> MakeTree(const fs::path& root, int copies) {
  if (copies == 1) return GenerateTree(root, 10, 5, 2, 50);
  if (!fs::create_directories(root)) return std::nullopt;
  TreeCounts counts{1, 0, 0};
  for (int i = 0; i < copies; ++i) {
    const auto made = GenerateTree(root / ("t" + std::to_string(i)), 10, 5, 2, 50);
    if (!made) return std::nullopt;
    counts.directories += made->directories;
    counts.files += made->files;
    counts.drawings += made->drawings;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tree;
  int rounds = 0;
  int walkOnly = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
      tree = argv[++i];
    } else if (!std::strcmp(argv[i], "--walk") && i + 1 < argc) {
      walkOnly = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: scan_bench [--tree DIR [--walk THREADS]] [--rounds N]\n");
      return 2;
    }
  }
  if (walkOnly > 0 && !tree.empty()) {
    platform::DriveMap drives;
    drives.MapDrive('D', tree);
    drives.SetCurrentDrive('D');
    std::size_t found = 0;
    int taken = 0;
    const Sample s = RunHere([&] {
      platform::WalkOptions options;
      options.threads = walkOnly;
      options.threadsTaken = &taken;
      found = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", options).size();
    });
    std::printf("%zu directories with drawings: %.3f s, cpu %.3f s, %d threads\n", found, s.wall, s.cpu, taken);
    return 0;
  }
  if (!tree.empty()) return Measure(tree, Count(tree), rounds > 0 ? rounds : 7) ? 0 : 1;
  const fs::path work = fs::temp_directory_path() / ("tamlin-scan-bench-" + std::to_string(getpid()));
  bool right = true;
  for (const auto& [copies, defaultRounds] : {std::pair{1, 7}, std::pair{5, 5}}) {
    const fs::path root = work / ("tree" + std::to_string(copies));
    std::printf("generating the tree (%d x 10 5 2 50) ...\n", copies);
    std::fflush(stdout);
    const auto made = MakeTree(root, copies);
    if (!made) {
      std::printf("the tree could not be made in %s\n", root.c_str());
      right = false;
      break;
    }
    // The walk through the services keeps listings only of directories that
    // have stood still a moment, as a user's have.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    right = Measure(root.string(), *made, rounds > 0 ? rounds : defaultRounds) && right;
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return right ? 0 : 1;
}
