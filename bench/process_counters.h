// Benchmark support: what the kernel counted for a process (CPU time and
// context switches, its wake-ups), a program timed as it runs, and
// percentiles of measured times.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ProcessCounters {
  long ticks = 0;     // user and system time, in clock ticks
  long switches = 0;  // voluntary and involuntary context switches
};

inline ProcessCounters ReadProcessCounters(pid_t pid) {
  ProcessCounters c;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::string f;
  // Fields after the command name start with the state, field 3; 14 and 15
  // are the user and system times.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) c.ticks += std::stol(f);
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) c.switches += std::stol(line.substr(24));
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) c.switches += std::stol(line.substr(27));
  }
  return c;
}

inline double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

// A program's run: its wall time, the processor time the kernel counted for
// it (user and system, all its threads), and whether it ended with status 0.
struct ProgramTimes {
  double wall = 0;
  double cpu = 0;
  bool succeeded = false;
};

// Runs args (the first a path) with envp as its environment, in directory
// (empty: ours), its standard output thrown away, and waits for it.
inline ProgramTimes TimeProgram(std::vector<std::string> args, char** envp, const std::string& directory = "") {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  ProgramTimes times;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    times.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return times;
}
