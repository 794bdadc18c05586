// Runs the clockwise wipe on the real clock with a console that sleeps in poll()
// like the terminal's, and prints how long the sweep takes, how many frames it
// shows and the CPU it uses. Goal: about half a second (0.4 to 0.55 s), at least
// 8 frames, and the CPU time a small part of it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/idle_console.h"
#include "platform/host/clock.h"
#include "services/machine.h"
#include "services/screen.h"
#include "ui/wipes.h"

namespace {

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main() {
  IdleConsole console;
  platform::RealClock clock;
  AttachPlatform({&console, &clock, nullptr, nullptr});
  std::vector<ScreenCell> image(kScreenRows * kScreenColumns);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<ScreenCell>(0x1F00 | ('A' + i % 26));
  constexpr int kRuns = 5;
  double wallTotal = 0;
  double cpuTotal = 0;
  long framesTotal = 0;
  for (int run = 0; run < kRuns; ++run) {
    ClearScreenArea(1, 1, kScreenRows, kScreenColumns, 7);
    const long frames0 = console.frames;
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = CpuMs();
    ClockWipe(image, 0);
    cpuTotal += CpuMs() - cpu0;
    wallTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    framesTotal += console.frames - frames0;
  }
  std::printf("clock wipe, %d runs: %.0f ms each, %.1f frames each, cpu %.2f ms each (goal 400-550 ms, >= 8 frames)\n",
              kRuns, wallTotal / kRuns, static_cast<double>(framesTotal) / kRuns, cpuTotal / kRuns);
  return 0;
}
