#include "platform/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/host/interrupt_catcher.h"
#include "platform/host/user_directories.h"

namespace platform {

int PrinterStatusFromLines(int lines) {
  int status = 0;
  if (lines & LP_PSELECD) status |= kPrinterSelected;
  if (lines & LP_POUTPA) status |= kPrinterOutOfPaper;
  if (!(lines & LP_PERRORP)) status |= kPrinterIoError;
  if (!(lines & LP_PACK)) status |= kPrinterAcknowledge;
  if (lines & LP_PBUSY) status |= kPrinterNotBusy;  // the busy line is inverted
  return status;
}

namespace {

// While it lives SIGPIPE is ignored, so a printer command that went away gives
// EPIPE instead of ending the program; whatever handling the program had is
// put back after.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() {
    const int error = errno;
    sigaction(SIGPIPE, &old_, nullptr);
    errno = error;
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

constexpr int kLongestTimeoutSeconds = 86400;
// How long a command that has taken everything is looked at again while it ends.
constexpr int kCommandLookMs = 250;
// How soon a device that said it had room and then took nothing is asked again.
constexpr int kRetryMs = 50;

std::int64_t SteadyMs() {
  timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Bytes still in a pipe, as a reader of it sees them.
int Unread(int fd) {
  int unread = 0;
  return fd >= 0 && ioctl(fd, FIONREAD, &unread) == 0 ? unread : 0;
}

// Under /dev a missing name is a device that is not plugged in, so that no
// file is ever made there; /dev/shm holds files like any folder.
bool DeviceFolder(const std::string& path) {
  return path.rfind("/dev/", 0) == 0 && path.rfind("/dev/shm/", 0) != 0;
}

// Opens the file printer for appending without ever blocking: a FIFO with no
// reader fails at once (ENXIO) instead of waiting for one. It stays
// non-blocking, so that a FIFO whose reader stopped reading times out.
FileDescriptor OpenFileForAppending(const std::string& path, bool makeDirectory) {
  const auto open = [&] {
    return FileDescriptor(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  };
  FileDescriptor file = open();
  if (!file.IsOpen() && errno == ENOENT && makeDirectory) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    file = open();
  }
  return file;
}

}  // namespace

PrinterPort::PrinterPort(std::string setting) : setting_(std::move(setting)) {
  std::string_view text = setting_;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '|') {
    kind_ = Kind::Command;
    words_ = SplitOnBlanks(text.substr(1));
    return;
  }
  // Made absolute once: the programs a batch starts work in other
  // directories, and what is told to the user is the file really written.
  std::error_code error;
  const auto absolute = std::filesystem::absolute(std::string(text), error);
  path_ = error ? std::string(text) : absolute.string();
  // What the path is decides, not where it lies.
  struct stat st {};
  if (stat(path_.c_str(), &st) == 0) {
    kind_ = S_ISCHR(st.st_mode) ? Kind::Device : Kind::File;
  } else {
    kind_ = DeviceFolder(path_) ? Kind::Device : Kind::File;
  }
}

std::string PrinterPort::DefaultSetting() { return DataDirectory() + "/LPT1.PRN"; }

std::string PrinterPort::SettingHelp() {
  return "  TAMLIN_LPT1                       the printer: a device such as /dev/usb/lp0, a file the\n"
         "                                    output is appended to (in an existing directory), or\n"
         "                                    |command args (no shell) (default the file LPT1.PRN in\n"
         "                                    the data directory)\n"
         "  TAMLIN_PRINTER_TIMEOUT            seconds the printer may take no byte before a print\n"
         "                                    fails with a printer time-out, 1 to 86400 (default 60)\n";
}

std::optional<int> PrinterPort::TimeoutSeconds(std::string_view value) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > kLongestTimeoutSeconds)
    return std::nullopt;
  return seconds;
}

std::string PrinterPort::TimeoutProblem(std::string_view value) {
  return TimeoutSeconds(value) ? "" : "not a whole number of seconds from 1 to 86400";
}

std::string PrinterPort::SettingProblem(std::string_view value) {
  const PrinterPort port{std::string(value)};
  if (port.kind_ == Kind::Command) return port.words_.empty() ? "no command after |" : "";
  if (port.kind_ == Kind::Device) return {};
  struct stat st {};
  if (::stat(port.path_.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? port.path_ + " is a directory" : "";
  const std::filesystem::path parent = std::filesystem::path(port.path_).parent_path();
  if (!parent.empty() && (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return parent.string() + " is not a directory";
  return {};
}

PrinterPort PrinterPort::FromEnvironment() {
  const char* value = std::getenv("TAMLIN_LPT1");
  PrinterPort port(value && *value ? std::string(value) : DefaultSetting());
  // The data directory is made with drive C: only while C: is the default;
  // the printer's file needs it whatever C: is.
  port.makeDirectory_ = !(value && *value);
  if (const char* timeout = std::getenv("TAMLIN_PRINTER_TIMEOUT"); timeout && *timeout) {
    if (const auto seconds = TimeoutSeconds(timeout)) port.timeoutMs_ = *seconds * 1000;
  }
  return port;
}

std::string PrinterPort::Destination() const {
  switch (kind_) {
    case Kind::File:
      return "the file " + path_;
    case Kind::Device:
      return "the device " + setting_;
    case Kind::Command:
      return "the command " + setting_.substr(1);
  }
  return setting_;
}

std::vector<std::string> PrinterPort::Environment() const {
  return {"TAMLIN_LPT1=" + (kind_ == Kind::Command ? setting_ : path_)};
}

int PrinterPort::Status() {
  switch (kind_) {
    case Kind::Command:
      return FindHostProgram(words_.empty() ? std::string() : words_[0]) ? kPrinterSelected | kPrinterNotBusy
                                                                         : kPrinterIoError | kPrinterTimeOut;
    case Kind::File: {
      if (output_.IsOpen()) return failed_ ? kPrinterIoError : kPrinterSelected | kPrinterNotBusy;
      const FileDescriptor file = OpenFileForAppending(path_, makeDirectory_);
      if (!file.IsOpen()) return kPrinterIoError | kPrinterTimeOut;
      struct stat st {};
      // A FIFO that opened has a reader.
      const bool ok = fstat(file.Get(), &st) == 0 &&
                      (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) &&
                      (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR));
      return ok ? kPrinterSelected | kPrinterNotBusy : kPrinterIoError;
    }
    case Kind::Device: {
      FileDescriptor probe;
      if (!output_.IsOpen()) probe = FileDescriptor(open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
      const int fd = output_.IsOpen() ? output_.Get() : probe.Get();
      if (fd < 0) return kPrinterIoError | kPrinterTimeOut;
      int lines = 0;
      if (ioctl(fd, LPGETSTATUS, &lines) == 0) return PrinterStatusFromLines(lines);
      return kPrinterSelected | kPrinterNotBusy;  // the driver keeps its status to itself
    }
  }
  return kPrinterIoError;
}

int PrinterPort::ProbeCharacter(std::uint8_t character) {
  const int status = Status();
  if (kind_ != Kind::Device || !PrinterStatusReady(status)) return status;
  FileDescriptor probe;
  if (!output_.IsOpen()) probe = FileDescriptor(open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  const int fd = output_.IsOpen() ? output_.Get() : probe.Get();
  if (fd < 0) return kPrinterIoError | kPrinterTimeOut;
  const char byte = static_cast<char>(character);
  const SigpipeIgnored quiet;
  // A printer that does not take the byte at once has timed out.
  if (WriteAll(fd, std::string_view(&byte, 1), 0)) return status;
  return errno == EAGAIN ? (status | kPrinterTimeOut) : (kPrinterIoError | kPrinterTimeOut);
}

bool PrinterPort::OpenOutput() {
  if (output_.IsOpen()) return true;
  failed_ = false;
  timedOut_ = false;
  taken_ = 0;
  switch (kind_) {
    case Kind::File:
      output_ = OpenFileForAppending(path_, makeDirectory_);
      return output_.IsOpen();
    case Kind::Device:
      // A device busy for good never holds us up in open(), and its writes
      // wait only as long as the time-out.
      output_ = FileDescriptor(open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
      return output_.IsOpen();
    case Kind::Command: {
      if (words_.empty()) return false;
      const auto program = FindHostProgram(words_[0]);
      if (!program) return false;
      FileDescriptor input;
      FileDescriptor feed;
      if (!MakePipe(input, feed)) return false;
      ProgramRun run;
      run.program = *program;
      run.arguments.assign(words_.begin() + 1, words_.end());
      run.environment = EnvironmentWith({});
      run.inputFd = input.Get();
      std::string whyNot;
      auto started = StartProgram(run, whyNot);
      if (!started) return false;
      command_ = std::move(*started);
      output_ = std::move(feed);
      const int flags = fcntl(output_.Get(), F_GETFL);
      if (flags >= 0) fcntl(output_.Get(), F_SETFL, flags | O_NONBLOCK);
      return true;
    }
  }
  return false;
}

std::string PrinterPort::TimeOutText() const {
  const int ms = timeoutMs_;
  const std::string time = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  return "printer time-out: " + Destination() + " took no byte for " + time;
}

bool PrinterPort::Write(std::string_view bytes) {
  if (!OpenOutput()) {
    failed_ = true;
    return false;
  }
  if (failed_) return false;
  const SigpipeIgnored quiet;
  if (!Send(bytes)) failed_ = true;
  return !failed_;
}

bool PrinterPort::Send(std::string_view bytes) {
  const int fd = output_.Get();
  std::int64_t deadline = SteadyMs() + timeoutMs_;
  bool saidReady = false;  // the last wait said there was room
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      taken_ += static_cast<std::uint64_t>(written);
      bytes.remove_prefix(static_cast<std::size_t>(written));
      deadline = SteadyMs() + timeoutMs_;
      saidReady = false;
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (NotedStopSignal() != 0) {
      errno = EINTR;
      return false;
    }
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0) {
      timedOut_ = true;
      errno = ETIMEDOUT;
      return false;
    }
    // A driver that says it has room and then takes nothing (one without a
    // poll of its own) is asked again a little later, not at once.
    pollfd room{fd, POLLOUT, 0};
    const int ready = saidReady ? PollUnlessStopped(nullptr, 0, static_cast<int>(std::min<std::int64_t>(left, kRetryMs)))
                                : PollUnlessStopped(&room, 1, static_cast<int>(left));
    saidReady = !saidReady && ready > 0;
    if (ready < 0 && errno != EINTR) return false;
  }
  return true;
}

bool PrinterPort::AwaitCommand(int leftOver) {
  int unread = Unread(leftOver);
  std::int64_t deadline = SteadyMs() + timeoutMs_;
  for (;;) {
    const std::int64_t left = deadline - SteadyMs();
    if (left <= 0 || NotedStopSignal() != 0) {
      timedOut_ = left <= 0;
      command_.End(kStopGraceMs);
      return false;
    }
    std::string whyNot;
    if (const auto status = command_.WaitAtMost(static_cast<int>(std::min<std::int64_t>(left, kCommandLookMs)), whyNot))
      return *status == 0;
    if (!whyNot.empty()) return false;
    // Each byte it reads is progress: the time-out counts from the last.
    if (const int now = Unread(leftOver); now < unread) {
      unread = now;
      deadline = SteadyMs() + timeoutMs_;
    }
  }
}

bool PrinterPort::Close() {
  bool ok = !failed_;
  // A command may end with success before it has read all it was given
  // (|true, |head -c 10): what it left in the pipe was not printed. A reader
  // of our own, opened on the pipe before our end closes, sees what is left
  // once the command has ended; it does not hold back the command's end of
  // input, which comes when the last writer closes.
  FileDescriptor leftOver;
  if (command_.Running() && output_.IsOpen()) {
    const std::string pipe = "/proc/self/fd/" + std::to_string(output_.Get());
    leftOver = FileDescriptor(open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  }
  if (!output_.Close()) ok = false;
  if (command_.Running()) {
    if (timedOut_) {
      // It took nothing for the time-out already: no second wait.
      command_.End(kStopGraceMs);
      ok = false;
    } else if (!AwaitCommand(leftOver.Get())) {
      ok = false;
    }
  }
  if (const int unread = Unread(leftOver.Get()); unread > 0) {
    ok = false;
    taken_ -= std::min<std::uint64_t>(taken_, static_cast<std::uint64_t>(unread));
  }
  failed_ = false;
  return ok;
}

}  // namespace platform
