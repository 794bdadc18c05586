// Times a batch of 1 000 program lines run by tamcmd against the same 1 000
// commands run by bash, side by side in one run (alternating, so both meet the
// same machine): what the prompt adds to each line (echo, the program's
// look-up, its start and wait, the report). The program is a copy of
// /bin/true in the last of four search folders, after /usr/local/bin,
// /usr/bin and /bin, as a PATH copied into TAMLIN_PATH would put it. Goal:
// tamcmd at most 1.2 times bash's time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_counters.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000;
constexpr int kRounds = 7;
constexpr double kGoal = 1.2;

std::string OwnDirectory() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path().string();
}

// Runs the program in directory with these settings over ours, its output
// thrown away; the wall time, or a negative one when it did not end with 0.
double Run(std::vector<std::string> args, const std::string& directory, const std::vector<std::string>& settings) {
  std::vector<std::string> environment = settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    bool replaced = false;
    for (const std::string& setting : settings)
      replaced = replaced || text.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
    if (!replaced) environment.push_back(text);
  }
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const ProgramTimes times = TimeProgram(std::move(args), envp.data(), directory);
  return times.succeeded ? times.wall : -1;
}

}  // namespace

int main() {
  const std::string tamcmd = OwnDirectory() + "/tamcmd";
  if (!fs::exists(tamcmd) || !fs::exists("/bin/bash")) {
    std::fprintf(stderr, "program_lines_bench: needs %s and /bin/bash\n", tamcmd.c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "tamlin-lines-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "programs");
  fs::create_directories(root / "c");
  fs::copy_file("/bin/true", root / "programs" / "nop");
  std::ofstream(root / "c" / "LINES.BAT", std::ios::binary) << [] {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += "NOP\r\n";
    return text;
  }();
  std::ofstream(root / "lines.sh", std::ios::binary) << [] {
    std::string text;
    for (int i = 0; i < kLines; ++i) text += "nop\n";
    return text;
  }();
  // The folders have settled, as a search path's folders have in use.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));

  const std::string path = "/usr/local/bin:/usr/bin:/bin:" + (root / "programs").string();
  const std::vector<std::string> prompt = {
      "TAMLIN_DRIVE_C=" + (root / "c").string(), "TAMLIN_PROGRAM_DIR=C:\\", "TAMLIN_PATH=" + path,
      "TAMLIN_LPT1=" + (root / "LPT1.PRN").string(), "XDG_STATE_HOME=" + (root / "state").string()};
  const std::vector<std::string> shell = {"PATH=" + path};
  std::vector<double> ours;
  std::vector<double> bash;
  for (int round = 0; round < kRounds; ++round) {
    bash.push_back(Run({"/bin/bash", (root / "lines.sh").string()}, root.string(), shell));
    ours.push_back(Run({tamcmd, "LINES"}, (root / "c").string(), prompt));
    if (bash.back() < 0 || ours.back() < 0) {
      std::fprintf(stderr, "program_lines_bench: a run failed\n");
      fs::remove_all(root);
      return 1;
    }
  }
  const double ourMedian = Percentile(ours, 0.5);
  const double bashMedian = Percentile(bash, 0.5);
  std::printf("batch of %d program lines (median of %d runs each, side by side):\n", kLines, kRounds);
  std::printf("  tamcmd %.3f s (%.3f ms a line), bash %.3f s (%.3f ms a line)\n", ourMedian, ourMedian * 1000 / kLines,
              bashMedian, bashMedian * 1000 / kLines);
  std::printf("  tamcmd / bash = %.2f (goal <= %.1f)\n", ourMedian / bashMedian, kGoal);
  fs::remove_all(root);
  return 0;
}
