// Tamlin itself (build-bench/bin/tamlin) on a pty, on the demo drives: the time
// from a Down key in the open Configuration menu to the last byte of the frame
// that answers it, and CPU and wake-ups while it idles 10 seconds at the main
// menu. Goals: p99 under 5 ms; under 0.5 % of a core and under 5 wake-ups a
// second.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_counters.h"
#include "tests/pty_child.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Tamlin on the pty, on the demo drives, started in D:\.
PtyChild StartTamlin(const fs::path& program, const fs::path& demo) {
  const std::vector<std::string> settings = {
      "TAMLIN_DRIVE_C=" + (demo / "C").string(), "TAMLIN_DRIVE_D=" + (demo / "D").string(),
      "TAMLIN_PROGRAM_DIR=C:\\TAMLIN", "TAMLIN_LPT1=" + (demo / "LPT1.PRN").string()};
  return PtyChild(
      [program, demo] {
        if (chdir((demo / "D").c_str()) != 0) return 126;
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        return 127;
      },
      "xterm-256color", settings);
}

// Milliseconds into the current second of the wall clock, which the program's
// clock follows.
int MillisecondsIntoSecond() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

}  // namespace

int main() {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path program = bin / "tamlin";
  const fs::path demo = fs::temp_directory_path() / ("tamlin-bench-demo-" + std::to_string(getpid()));
  const std::string layout = "sh '" + std::string(TAMLIN_SOURCE_DIR) + "/tools/demo.sh' layout '" + demo.string() + "' '" +
                             bin.string() + "'";
  if (std::system(layout.c_str()) != 0) return 1;

  PtyChild pty = StartTamlin(program, demo);
  const auto within = std::chrono::seconds(20);
  bool ok = pty.ReadUntil("CONTINUE", 0, within) != std::string::npos;
  pty.Send(" ");
  ok = ok && pty.ReadUntil("Imperial", 0, within) != std::string::npos;  // the status panel under the open menu
  std::size_t bytes = 0;
  pty.ReadUntilQuiet(200, bytes);

  // Down in the open menu, away from the clock's whole second.
  std::vector<double> latencies;
  std::size_t frameBytes = 0;
  for (int i = 0; ok && i < 200; ++i) {
    while (MillisecondsIntoSecond() < 50 || MillisecondsIntoSecond() > 850)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto sent = Clock::now();
    pty.Send("\x1b[B");
    const auto last = pty.ReadUntilQuiet(25, bytes);
    if (bytes == 0) continue;
    frameBytes += bytes;
    latencies.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
  }
  if (!latencies.empty()) {
    std::printf("tamlin: Down in the open menu, key to last frame byte: p50 %.3f ms, p99 %.3f ms, max %.3f ms "
                "over %zu keys, %zu bytes a frame (goal p99 < 5 ms)\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0),
                latencies.size(), frameBytes / latencies.size());
  }

  std::this_thread::sleep_for(std::chrono::seconds(1));
  const ProcessCounters before = ReadProcessCounters(pty.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const ProcessCounters after = ReadProcessCounters(pty.Pid());
  const double cpu = 100.0 * static_cast<double>(after.ticks - before.ticks) / (10.0 * sysconf(_SC_CLK_TCK));
  const double wakeups = static_cast<double>(after.switches - before.switches) / 10.0;
  std::printf("tamlin: idle at the main menu 10 s: %.2f %% of a core, %.1f wake-ups a second (goals < 0.5 %%, < 5)\n",
              cpu, wakeups);

  // Leave through the Quit menu: Left wraps to it, End is "Exit to Dos".
  pty.Send("\x1b[D");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  pty.Send("\x1b[F\r");
  // One that has not ended within 10 s is killed, and the run fails.
  const int status = pty.Finish(std::chrono::seconds(10));
  fs::remove_all(demo);
  ok = ok && latencies.size() == 200 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::printf("tamlin: the run did not go as planned (%zu frames measured)\n", latencies.size());
  return ok ? 0 : 1;
}
