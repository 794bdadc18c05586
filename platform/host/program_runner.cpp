#include "platform/host/program_runner.h"

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/host/dos_letters.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/help_text.h"
#include "tamlin_version.h"

extern char** environ;

namespace platform {

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (DosUpper(a[i]) != DosUpper(b[i])) return false;
  return true;
}

bool ExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 &&
         ::access(path.c_str(), X_OK) == 0;
}

// The parts of a ":"-separated list of directories; keepEmpty gives an empty
// part as "." (ours), as a shell takes it in PATH.
std::vector<std::string> SplitColons(std::string_view text, bool keepEmpty = false) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string_view part = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
    if (!part.empty()) {
      parts.emplace_back(part);
    } else if (keepEmpty) {
      parts.emplace_back(".");
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return parts;
}

// The child starts with the usual signal handling whatever ours is (the
// terminal console blocks and ignores some, and we ignore SIGXFSZ).
void SetDefaultSignals(posix_spawnattr_t& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGXFSZ})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

bool ValidProgramName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (const char c : name)
    if (ForbiddenInName(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (got <= 0) return ".";
  path.resize(static_cast<std::size_t>(got));
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string InstalledDataDirectory() {
  return (std::filesystem::path(ExecutableDirectory()) / kTamlinDataFromPrograms).lexically_normal().string();
}

std::string ProgramSearchPathHelp() {
  return HelpEntry("TAMLIN_PATH",
                   "host directories searched for the programs a batch line names, separated by ':', each "
                   "one existing (default the directory of these programs, then PATH)");
}

std::string ProgramSearchPathProblem(std::string_view value) {
  for (const std::string& directory : SplitColons(value)) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return directory + " is not a directory";
  }
  return {};
}

std::vector<std::string> ProgramSearchPath() {
  if (const char* setting = std::getenv("TAMLIN_PATH"); setting != nullptr && *setting != '\0')
    return SplitColons(setting);
  std::vector<std::string> directories{ExecutableDirectory()};
  if (const char* path = std::getenv("PATH"); path != nullptr) {
    for (std::string& directory : SplitColons(path)) directories.push_back(std::move(directory));
  }
  return directories;
}

std::optional<std::string> FindProgram(std::string_view name, const std::vector<std::string>& directories) {
  if (!ValidProgramName(name)) return std::nullopt;
  for (const std::string& directory : directories) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) continue;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(dir)) {
      if (EqualNoCase(entry->d_name, name) && ExecutableFile(directory + "/" + entry->d_name))
        matches.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (matches.empty()) continue;
    std::sort(matches.begin(), matches.end());
    const auto exact = std::find(matches.begin(), matches.end(), name);
    // The program starts in another working directory: a relative directory
    // would be looked up again from there and name some other file.
    std::string found = directory + "/" + (exact != matches.end() ? *exact : matches.front());
    if (found.front() != '/') {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(found, error);
      if (error) continue;
      found = absolute.string();
    }
    return found;
  }
  return std::nullopt;
}

std::optional<std::string> FindHostProgram(std::string_view command) {
  if (command.empty()) return std::nullopt;
  if (command.find('/') != std::string_view::npos) {
    const std::string path(command);
    return ExecutableFile(path) ? std::optional<std::string>(path) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  for (const std::string& directory : SplitColons(path ? path : "/usr/local/bin:/usr/bin:/bin", true)) {
    std::string candidate = directory + "/" + std::string(command);
    if (ExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> SplitOnBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

void TakeFileSizeLimitAsFullDisk() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::set<std::string> names;
  for (const std::string& entry : overrides) names.insert(entry.substr(0, entry.find('=')));
  std::vector<std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (names.count(text.substr(0, text.find('='))) == 0) out.push_back(text);
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

ChildProcess::~ChildProcess() {
  std::string ignored;
  if (Running()) Wait(ignored);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    std::string ignored;
    if (Running()) Wait(ignored);
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

std::optional<int> ChildProcess::Wait(std::string& whyNot, int* endedBySignal) {
  if (endedBySignal != nullptr) *endedBySignal = 0;
  if (!Running()) {
    whyNot = "no program is running";
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      whyNot = std::strerror(errno);
      return std::nullopt;
    }
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (endedBySignal != nullptr) *endedBySignal = WTERMSIG(status);
    return 128 + WTERMSIG(status);
  }
  return status;
}

std::optional<int> ChildProcess::WaitAtMost(std::chrono::milliseconds limit, bool& timedOut, std::string& whyNot,
                                            int* endedBySignal, const std::function<bool()>& giveUp) {
  timedOut = false;
  if (!Running()) return Wait(whyNot, endedBySignal);
  const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  if (!process.IsOpen()) {
    // Never an unbounded wait instead: the program is ended.
    const std::string reason = std::string("cannot wait with a time limit: ") + std::strerror(errno);
    ::kill(pid_, SIGKILL);
    Wait(whyNot);
    whyNot = reason;
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{process.Get(), POLLIN, 0};
    const int n = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)))
                                   : 0;
    if (n > 0) break;
    if (n < 0 && errno == EINTR) {
      if (!giveUp || !giveUp()) continue;
      ::kill(pid_, SIGKILL);
      break;
    }
    if (n < 0) {
      const std::string reason = std::string("cannot wait with a time limit: ") + std::strerror(errno);
      ::kill(pid_, SIGKILL);
      Wait(whyNot);
      whyNot = reason;
      return std::nullopt;
    }
    timedOut = true;
    ::kill(pid_, SIGKILL);
    break;
  }
  return Wait(whyNot, endedBySignal);
}

std::optional<ChildProcess> StartProgram(const ProgramRun& run, std::string& whyNot) {
  std::vector<char*> argv;
  std::string argv0 = run.program;
  argv.push_back(argv0.data());
  std::vector<std::string> arguments = run.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = run.environment;
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());
  if (run.inputFd >= 0 && run.inputFd != STDIN_FILENO)
    posix_spawn_file_actions_adddup2(&actions, run.inputFd, STDIN_FILENO);
  if (run.outputFd >= 0 && run.outputFd != STDOUT_FILENO)
    posix_spawn_file_actions_adddup2(&actions, run.outputFd, STDOUT_FILENO);
  if (run.errorFd >= 0 && run.errorFd != STDERR_FILENO)
    posix_spawn_file_actions_adddup2(&actions, run.errorFd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  SetDefaultSignals(attributes);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    whyNot = std::strerror(failed);
    return std::nullopt;
  }
  return ChildProcess(pid);
}

std::optional<int> RunProgram(const ProgramRun& run, std::string& whyNot, int* endedBySignal) {
  if (endedBySignal != nullptr) *endedBySignal = 0;
  // Ignored from before the start, so a Ctrl+C that comes at once does not
  // end us instead of the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
  ::sigaction(SIGINT, &ignore, &oldInterrupt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  std::optional<int> status;
  if (auto child = StartProgram(run, whyNot)) status = child->Wait(whyNot, endedBySignal);
  ::sigaction(SIGINT, &oldInterrupt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  return status;
}

}  // namespace platform
