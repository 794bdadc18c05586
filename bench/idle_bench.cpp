// Polls the keyboard the way the menus do, for 10 seconds with no input, on the
// real clock and a console that sleeps in poll() like the terminal's, and prints
// the CPU time and the wake-ups a second. Goal: under 0.5 % of a core and under
// 5 wake-ups a second.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/idle_console.h"
#include "platform/host/clock.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/screen.h"

namespace {

double CpuSeconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields after the command name start with the state, field 3.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long Wakeups() {
  std::ifstream schedstat("/proc/self/schedstat");
  long long run = 0, wait = 0, slices = 0;
  schedstat >> run >> wait >> slices;
  return static_cast<long>(slices);
}

}  // namespace

int main() {
  IdleConsole console;
  platform::RealClock clock;
  AttachPlatform({&console, &clock, nullptr, nullptr});
  PrintAt("idle", 1, 1, 7);
  constexpr double kSeconds = 10.0;
  const auto start = clock.MonotonicMs();
  const double cpu0 = CpuSeconds();
  const long wake0 = Wakeups();
  long polls = 0;
  while (clock.MonotonicMs() - start < kSeconds * 1000) {
    InKey();
    ++polls;
  }
  const double elapsed = static_cast<double>(clock.MonotonicMs() - start) / 1000.0;
  const double cpu = CpuSeconds() - cpu0;
  const double wakeups = static_cast<double>(Wakeups() - wake0) / elapsed;
  std::printf("keyboard poll idle %.1f s: %ld polls, cpu %.3f%% of a core, %.1f wake-ups/s (goal < 0.5%%, < 5/s)\n",
              elapsed, polls, 100.0 * cpu / elapsed, wakeups);
  return 0;
}
