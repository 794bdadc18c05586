// Benchmark support: what the kernel counted for a process (CPU time and
// context switches, its wake-ups), and percentiles of measured times.
#pragma once

#include <sys/types.h>

#include <algorithm>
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
