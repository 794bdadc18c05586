// The host programs ACAD has do the work (Node.js for the DWG reader,
// LibreCAD for the rendering), each run under a time limit: a damaged drawing
// can make one wait for ever, and a night's batch must go on. What a program
// writes goes to a log in the work folder; its last line tells why it failed.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class InterruptCatcher;
}

namespace outside {

struct HelperRun {
  std::string program;                   // host path
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // NAME=value over ours
  std::string workingDirectory;
  std::string logPath;                   // standard output and error go here
  std::chrono::seconds limit{120};
};

struct HelperOutcome {
  enum class Kind { Exited, TimedOut, Stopped, NotStarted };
  Kind kind = Kind::NotStarted;
  int status = -1;     // exit status, 128 + signal for one a signal ended
  int signal = 0;      // the signal that ended it, or 0
  std::string reason;  // NotStarted: why; otherwise the log's last line
  bool Succeeded() const { return kind == Kind::Exited && status == 0; }
};

// How one step of a plot went: nothing in problem when it did what it
// should; a signal in stopSignal when Ctrl+C, a hang-up or SIGTERM stopped it.
struct StepResult {
  std::string problem;
  int stopSignal = 0;
  bool Ok() const { return problem.empty() && stopSignal == 0; }
  static StepResult Failed(std::string why) { return StepResult{std::move(why), 0}; }
  static StepResult Stopped(int signal) { return StepResult{"", signal}; }
};

// Runs the program and waits for it for at most its limit. A Ctrl+C, hang-up
// or SIGTERM that the catcher has noted ends it at once (Kind::Stopped, the
// signal in signal), before it starts or while it runs.
HelperOutcome RunHelper(const HelperRun& run, const platform::InterruptCatcher& catcher);

// The last line of a log with something in it but blanks, cut to 200
// characters; empty when there is none.
std::string LastLogLine(const std::string& path);

}  // namespace outside
