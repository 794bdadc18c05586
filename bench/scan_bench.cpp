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
#include <sys/resource.h>
#include <sys/stat.h>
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

#include "bench/process_counters.h"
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
  const ProgramTimes times = TimeProgram(std::move(args), environ);
  return Sample{times.wall, times.cpu};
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

struct Options {
  std::string tree;
  int rounds = 0;  // 0: each tree's own
  int walkOnly = 0;
};

bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--tree") && i + 1 < argc) {
      options.tree = argv[++i];
    } else if (!std::strcmp(argv[i], "--walk") && i + 1 < argc) {
      options.walkOnly = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: scan_bench [--tree DIR [--walk THREADS]] [--rounds N]\n");
      return false;
    }
  }
  return true;
}

// The drive walker alone, once, on a tree made before (for profiling).
int WalkOnly(const std::string& tree, int threads) {
  platform::DriveMap drives;
  drives.MapDrive('D', tree);
  drives.SetCurrentDrive('D');
  std::size_t found = 0;
  int taken = 0;
  const Sample s = RunHere([&] {
    platform::WalkOptions options;
    options.threads = threads;
    options.threadsTaken = &taken;
    found = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", options).size();
  });
  std::printf("%zu directories with drawings: %.3f s, cpu %.3f s, %d threads\n", found, s.wall, s.cpu, taken);
  return 0;
}

// A tree of copies times 111,111 directories (and a folder above them when
// more than one) at root, which must not exist yet.
std::optional<TreeCounts> MakeTree(const fs::path& root, int copies) {
  std::printf("generating the tree (%d x 10 5 2 50) ...\n", copies);
  std::fflush(stdout);
  std::error_code error;
  fs::create_directories(root.parent_path(), error);
  if (copies == 1) return GenerateTree(root, 10, 5, 2, 50);
  if (!fs::create_directory(root, error)) return std::nullopt;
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

// How many directories with drawings each of our walks found.
struct Found {
  std::size_t services = 0;
  std::size_t alone = 0;
  std::size_t threads = 0;
  std::vector<int> taken;  // the threads the walker took, each round
};

// find first (the measure of the others), bfs and fd where installed, then
// the walk through the services and the drive walker on one thread and on
// its threads, last. False when find is not installed.
bool AddContenders(std::vector<Contender>& contenders, const std::string& tree, const platform::DriveMap& drives,
                   int threads, Found& found) {
  auto add = [&contenders](std::string name, std::function<Sample()> run) {
    contenders.push_back(Contender{std::move(name), std::move(run), {}, {}});
  };
  const auto find = platform::FindHostProgram("find");
  if (!find) {
    std::printf("find is not installed\n");
    return false;
  }
  add("find", [&tree, find = *find] { return RunProgram({find, tree, "-type", "f", "-iname", "*.dwg"}); });
  if (const auto bfs = platform::FindHostProgram("bfs"))
    add("bfs", [&tree, bfs = *bfs] { return RunProgram({bfs, tree, "-type", "f", "-iname", "*.dwg"}); });
  else
    std::printf("bfs is not installed (make bench installs it when run as root)\n");
  auto fd = platform::FindHostProgram("fdfind");
  if (!fd) fd = platform::FindHostProgram("fd");
  if (fd)
    add("fd (" + std::to_string(std::thread::hardware_concurrency()) + " threads)",
        [&tree, fd = *fd] { return RunProgram({fd, "-HI", "-t", "f", "-e", "dwg", ".", tree}); });
  add("walk through the services", [&tree, &found] {
    return RunHere([&] {
      platform::DriveMap fresh;  // nothing kept from the round before
      fresh.MapDrive('D', tree);
      fresh.SetCurrentDrive('D');
      AttachPlatform(platform::Platform{nullptr, nullptr, &fresh, nullptr});
      int count = 0;
      std::vector<std::string> directories;
      WalkDirectory("D:", "*.dwg", count, directories, true);
      found.services = directories.size();
      AttachPlatform(platform::Platform{});
    });
  });
  const auto none = [](long) {};
  add("drive walker, 1 thread", [&drives, &found, none] {
    return RunHere([&] { found.alone = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", 1, none).size(); });
  });
  add("drive walker, up to " + std::to_string(threads) + " threads", [&drives, &found, threads] {
    return RunHere([&] {
      platform::WalkOptions options;
      options.threads = threads;
      int taken = 0;
      options.threadsTaken = &taken;
      found.threads = platform::FindDirectoriesWithFiles(drives, 'D', "*.dwg", options).size();
      found.taken.push_back(taken);
    });
  });
  return true;
}

// Each contender's medians against find's, and the goals.
void Report(const std::vector<Contender>& contenders, int rounds, int threads, const Found& found) {
  std::printf("directories holding drawings: %zu; medians of %d rounds\n", found.services, rounds);
  const double findWall = Median(contenders[0].wall), findCpu = Median(contenders[0].cpu);
  for (const auto& c : contenders) {
    const double wall = Median(c.wall), cpu = Median(c.cpu);
    std::printf("  %-30s %7.3f s  cpu %7.3f s   ratio to find %.2f  cpu ratio %.2f\n", c.name.c_str(), wall, cpu,
                wall / findWall, cpu / findCpu);
  }
  const auto taken = std::minmax_element(found.taken.begin(), found.taken.end());
  std::printf("  the walker took %d to %d threads of the %d it may\n", *taken.first, *taken.second, threads);
  const auto& alone = contenders[contenders.size() - 2];
  const auto& many = contenders.back();
  const double aloneRatio = Median(alone.wall) / findWall;
  std::printf("one thread: %.2f of find (goal at most 0.45): %s\n", aloneRatio, aloneRatio <= 0.45 ? "met" : "missed");
  const double wallRatio = Median(many.wall) / findWall, cpuRatio = Median(many.cpu) / findCpu;
  std::printf("its threads: %.2f of find's wall time (goal at most 0.15), cpu %.2f of find's (goal at most 1): %s\n",
              wallRatio, cpuRatio, wallRatio <= 0.15 && cpuRatio <= 1.0 ? "met" : "missed");
  std::fflush(stdout);
}

// Every contender on one tree, round after round; false when find is missing
// or a walk of ours found something else than the others.
bool Measure(const std::string& tree, const TreeCounts& counts, int rounds) {
  std::printf("tree: %ld directories, %ld files, %ld drawings\n", counts.directories, counts.files, counts.drawings);
  platform::DriveMap drives;
  drives.MapDrive('D', tree);
  drives.SetCurrentDrive('D');
  const int threads = platform::WalkThreads();
  Found found;
  std::vector<Contender> contenders;
  if (!AddContenders(contenders, tree, drives, threads, found)) return false;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the cache
    for (auto& c : contenders) {
      const Sample s = c.run();
      if (round == 0) continue;
      c.wall.push_back(s.wall);
      c.cpu.push_back(s.cpu);
    }
  }
  if (found.services == 0 || found.alone != found.services || found.threads != found.services) {
    std::printf("wrong result: the services walk found %zu directories, the drive walker %zu and %zu\n",
                found.services, found.alone, found.threads);
    return false;
  }
  Report(contenders, rounds, threads, found);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) return 2;
  if (options.walkOnly > 0 && !options.tree.empty()) return WalkOnly(options.tree, options.walkOnly);
  if (!options.tree.empty())
    return Measure(options.tree, Count(options.tree), options.rounds ? options.rounds : 7) ? 0 : 1;
  const fs::path work = fs::temp_directory_path() / ("tamlin-scan-bench-" + std::to_string(getpid()));
  bool right = true;
  for (const auto& [copies, rounds] : {std::pair{1, 7}, std::pair{5, 5}}) {
    const fs::path tree = work / ("tree" + std::to_string(copies));
    const std::optional<TreeCounts> counts = MakeTree(tree, copies);
    if (!counts) {
      std::printf("the tree could not be made in %s\n", tree.c_str());
      right = false;
      break;
    }
    // The walk through the services keeps listings only of directories that
    // have stood still a moment, as a user's have.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    right = Measure(tree.string(), *counts, options.rounds ? options.rounds : rounds) && right;
    std::error_code ignored;
    fs::remove_all(tree, ignored);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return right ? 0 : 1;
}
