/*
 * Runs one host program under a time limit and sorts what happened into an outcome. The child
 * reads from /dev/null and writes both its streams to a log that is emptied first; once it is
 * over, the log's last line becomes the reason. A signal noted by the catcher outranks a time-out.
 */
#include "outside/helper_program.h"

#include <fcntl.h>

#include <fstream>

#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/program_runner.h"

namespace outside {

HelperOutcome RunHelper(const HelperRun& run, const platform::InterruptCatcher& catcher) {
  HelperOutcome outcome;
  if (catcher.Signal() != 0) {
    outcome.kind = HelperOutcome::Kind::Stopped;
    outcome.signal = catcher.Signal();
    return outcome;
  }
  const platform::FileDescriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const platform::FileDescriptor log(::open(run.logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  // The kind stays NotStarted on this and the other early returns below, with the cause in reason.
  if (!input.IsOpen() || !log.IsOpen()) {
    outcome.reason = "cannot open its log " + run.logPath;
    return outcome;
  }
  platform::ProgramRun program;
  program.program = run.program;
  program.arguments = run.arguments;
  program.workingDirectory = run.workingDirectory;
  program.environment = platform::EnvironmentWith(run.environment);
  program.inputFd = input.Get();
  program.outputFd = log.Get();
  // The same descriptor as the output: both streams share one file position, so neither writes
  // over the other.
  program.errorFd = log.Get();
  std::string whyNot;
  auto child = platform::StartProgram(program, whyNot);
  if (!child) {
    outcome.reason = whyNot;
    return outcome;
  }
  bool timedOut = false;
  // A signal that came while it started: no time given to it.
  const auto limit = catcher.Signal() != 0 ? std::chrono::milliseconds(0) : std::chrono::milliseconds(run.limit);
  const auto status = child->WaitAtMost(limit, timedOut, whyNot, &outcome.signal,
                                        [&catcher] { return catcher.Signal() != 0; });
  if (!status) {
    outcome.reason = whyNot;
    return outcome;
  }
  outcome.status = *status;
  outcome.reason = LastLogLine(run.logPath);
  // The catcher is asked before timedOut is: with a limit of 0 after an early signal both may
  // hold, and the caller must see Stopped.
  if (catcher.Signal() != 0) {
    outcome.kind = HelperOutcome::Kind::Stopped;
    outcome.signal = catcher.Signal();
  } else {
    outcome.kind = timedOut ? HelperOutcome::Kind::TimedOut : HelperOutcome::Kind::Exited;
  }
  return outcome;
}

std::string LastLogLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  }
  for (char& c : last)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  // The cut counts bytes and the dots come on top, so the result has at most 203.
  if (last.size() > 200) last = last.substr(0, 200) + "...";
  return last;
}

}  // namespace outside
