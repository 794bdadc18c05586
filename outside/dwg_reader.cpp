/*
 * Converts a DWG drawing to DXF by running a Node.js script as a helper program, and turns each
 * way the run can end into a StepResult. Node.js and the script are looked for before anything
 * starts, so a missing installation gets its own message. After the run, the outcome's kind is
 * judged first, then its status and signal, and last the DXF file itself.
 */
#include "outside/dwg_reader.h"

#include <sys/stat.h>

#include "platform/host/program_runner.h"

namespace outside {

namespace {

// What the script's exit statuses say (see dwg2dxf.mjs).
constexpr int kUnreadable = 3;

// A directory, a pipe or a file of zero bytes counts as missing. This serves both the script
// before the run and the DXF after it.
bool NonEmptyFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::string WithDetail(std::string text, const std::string& detail) {
  return detail.empty() ? text : text + ": " + detail;
}

}  // namespace

std::string DwgReaderScript() { return platform::InstalledDataDirectory() + "/dwg/dwg2dxf.mjs"; }

StepResult ConvertDwgToDxf(const std::string& dwgPath, const std::string& dxfPath, const std::string& workFolder,
                           std::chrono::seconds limit, const platform::InterruptCatcher& catcher) {
  const auto node = platform::FindHostProgram("node");
  if (!node)
    return StepResult::Failed("Node.js, which reads DWG drawings, is not installed (no node on PATH): "
                              "install the nodejs package");
  const std::string script = DwgReaderScript();
  if (!NonEmptyFile(script))
    return StepResult::Failed("the DWG reader is not installed (no " + script +
                              "): build the programs again with npm at hand");
  HelperRun run;
  run.program = *node;
  // Liftoff alone: the reader's WebAssembly starts in a tenth of the time.
  run.arguments = {"--liftoff-only", script, dwgPath, dxfPath};
  // Node.js takes extra command line options from NODE_OPTIONS, so the run sets it explicitly.
  run.environment = {"HOME=" + workFolder, "NODE_OPTIONS="};
  run.workingDirectory = workFolder;
  run.logPath = workFolder + "/dwg2dxf.log";
  run.limit = limit;
  const HelperOutcome outcome = RunHelper(run, catcher);
  switch (outcome.kind) {
    case HelperOutcome::Kind::NotStarted:
      return StepResult::Failed("Node.js could not be started: " + outcome.reason);
    case HelperOutcome::Kind::Stopped:
      // An interruption keeps its signal and is reported apart from a failure.
      return StepResult::Stopped(outcome.signal);
    case HelperOutcome::Kind::TimedOut:
      return StepResult::Failed("the DWG reader ran past its time limit of " + std::to_string(limit.count()) +
                                " s and was stopped");
    case HelperOutcome::Kind::Exited:
      break;
  }
  // Tested before the general status check, which would report a drawing that cannot be read as a
  // failure of the reader itself.
  if (outcome.status == kUnreadable) return StepResult::Failed(WithDetail("the DWG reader cannot read it", outcome.reason));
  if (outcome.signal != 0)
    return StepResult::Failed("the DWG reader failed (ended by signal " + std::to_string(outcome.signal) + ")");
  if (outcome.status != 0)
    return StepResult::Failed(
        WithDetail("the DWG reader failed (exit status " + std::to_string(outcome.status) + ")", outcome.reason));
  // Exit status 0 alone is not enough: the run must also have left a DXF with content.
  if (!NonEmptyFile(dxfPath)) return StepResult::Failed("the DWG reader made no DXF of it");
  return {};
}

}  // namespace outside
