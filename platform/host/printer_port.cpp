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
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/host/cups_queue.h"
#include "platform/host/help_text.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/page_printer.h"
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

// How often a command that is ending is looked at, for the bytes it reads.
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

PrinterPort::PrinterPort(std::string setting, std::string spoolDirectory)
    : setting_(PrinterSetting::Parse(std::move(setting))),
      spoolDirectory_(spoolDirectory.empty() ? PrinterStateDirectory() : std::move(spoolDirectory)),
      timeoutMs_(PrinterTimeLimitSeconds() * 1000) {
  if (setting_.kind == Kind::PdfPages && !setting_.path.empty()) {
    pages_ = std::make_unique<PagePrinter>(LockKey(), spoolDirectory_, std::make_unique<PdfFolder>(setting_.path));
  } else if (setting_.kind == Kind::PrintQueue) {
    if (auto queue = CupsQueue::FromSetting(setting_.path)) {
      setting_.path = queue->Uri();
      pages_ = std::make_unique<PagePrinter>(LockKey(), spoolDirectory_, std::move(queue));
    }
  }
}

PrinterPort::~PrinterPort() { Close(); }
PrinterPort::PrinterPort(PrinterPort&&) noexcept = default;
PrinterPort& PrinterPort::operator=(PrinterPort&& other) noexcept {
  if (this != &other) {
    // The old output ends before the new one takes its place.
    Close();
    setting_ = std::move(other.setting_);
    output_ = std::move(other.output_);
    command_ = std::move(other.command_);
    failed_ = other.failed_;
    makeDirectory_ = other.makeDirectory_;
    pages_ = std::move(other.pages_);
    spoolDirectory_ = std::move(other.spoolDirectory_);
    problem_ = std::move(other.problem_);
    timeoutMs_ = other.timeoutMs_;
    timedOut_ = other.timedOut_;
    taken_ = other.taken_;
  }
  return *this;
}

std::string PrinterPort::DefaultSetting() { return DataDirectory() + "/LPT1.PRN"; }

std::string PrinterPort::SettingHelp() {
  return HelpEntry("TAMLIN_LPT1",
                   "the printer: a device such as /dev/usb/lp0, a file the output is appended to (in an "
                   "existing directory), |command args (no shell), or a page printer that makes PDF pages: "
                   "pdf:FOLDER (a file a page), cups:QUEUE or ipp://HOST[:PORT]/printers/QUEUE (a job a page) "
                   "(default the file LPT1.PRN in the data directory)") +
         HelpEntry("TAMLIN_PRINTER_TIMEOUT",
                   "seconds the printer may take no byte before a print fails with a printer time-out (a "
                   "device, a FIFO or a command that stops taking bytes), and a page printer waits for its "
                   "print server to answer or a job to get on, 1 to 86400 (default 60)");
}

PrinterPort PrinterPort::FromEnvironment() {
  const char* value = std::getenv("TAMLIN_LPT1");
  if (value && *value) return PrinterPort(value);
  PrinterPort port(DefaultSetting());
  // The data directory is made with drive C: only while C: is the default;
  // the printer's file needs it whatever C: is.
  port.makeDirectory_ = true;
  return port;
}

std::string PrinterPort::Destination() const {
  switch (setting_.kind) {
    case Kind::File:
      return "the file " + setting_.path;
    case Kind::Device:
      return "the device " + setting_.text;
    case Kind::Command:
      return "the command " + setting_.text.substr(setting_.text.find('|') + 1);
    case Kind::PdfPages:
    case Kind::PrintQueue:
      return pages_ ? pages_->Describe() : setting_.text;
  }
  return setting_.text;
}

std::string PrinterPort::LockKey() const {
  switch (setting_.kind) {
    case Kind::Command: {
      std::string line = "|";
      for (const std::string& word : setting_.words) line += (line.size() > 1 ? " " : "") + word;
      return line;
    }
    case Kind::PdfPages:
      return "pdf:" + setting_.path;
    case Kind::PrintQueue:
      return setting_.path;
    case Kind::Device:
    case Kind::File: {
      // The same file however it is reached (a link, a relative path).
      std::error_code error;
      const auto canonical = std::filesystem::weakly_canonical(setting_.path, error);
      return error ? setting_.path : canonical.string();
    }
  }
  return setting_.text;
}

std::vector<std::string> PrinterPort::Environment() const {
  switch (setting_.kind) {
    case Kind::Command:
    case Kind::PrintQueue:
      return {"TAMLIN_LPT1=" + setting_.text};
    case Kind::PdfPages:
      return {"TAMLIN_LPT1=pdf:" + setting_.path};
    default:
      return {"TAMLIN_LPT1=" + setting_.path};
  }
}

int PrinterPort::Status() {
  switch (setting_.kind) {
    case Kind::PdfPages:
    case Kind::PrintQueue: {
      if (!pages_) return kPrinterIoError | kPrinterTimeOut;
      problem_ = pages_->DestinationProblem();
      return problem_.empty() ? kPrinterSelected | kPrinterNotBusy : kPrinterIoError | kPrinterTimeOut;
    }
    case Kind::Command:
      return FindHostProgram(setting_.words.empty() ? std::string() : setting_.words[0])
                 ? kPrinterSelected | kPrinterNotBusy
                 : kPrinterIoError | kPrinterTimeOut;
    case Kind::File: {
      if (output_.IsOpen()) return failed_ ? kPrinterIoError : kPrinterSelected | kPrinterNotBusy;
      const FileDescriptor file = OpenFileForAppending(setting_.path, makeDirectory_);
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
      if (!output_.IsOpen())
    probe = FileDescriptor(open(setting_.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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
  if (setting_.kind != Kind::Device || !PrinterStatusReady(status)) return status;
  FileDescriptor probe;
  if (!output_.IsOpen())
    probe = FileDescriptor(open(setting_.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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
  switch (setting_.kind) {
    case Kind::PdfPages:
    case Kind::PrintQueue: {
      // What a program writes to the descriptor is gathered in a file of
      // our own and given to the page printer at the end.
      if (!pages_) return false;
      std::error_code error;
      std::filesystem::create_directories(spoolDirectory_, error);
      output_ = FileDescriptor(open(spoolDirectory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
      return output_.IsOpen();
    }
    case Kind::File:
      output_ = OpenFileForAppending(setting_.path, makeDirectory_);
      return output_.IsOpen();
    case Kind::Device:
      // A device busy for good never holds us up in open(), and its writes
      // wait only as long as the time-out.
      output_ = FileDescriptor(open(setting_.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
      return output_.IsOpen();
    case Kind::Command: {
      if (setting_.words.empty()) return false;
      const auto program = FindHostProgram(setting_.words[0]);
      if (!program) return false;
      FileDescriptor input;
      FileDescriptor feed;
      if (!MakePipe(input, feed)) return false;
      ProgramRun run;
      run.program = *program;
      run.arguments.assign(setting_.words.begin() + 1, setting_.words.end());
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

bool PrinterPort::Write(std::string_view bytes) {
  if (pages_) {
    if (pages_->Write(bytes)) return true;
    problem_ = pages_->Problem();
    return false;
  }
  if (setting_.kind == Kind::PrintQueue || setting_.kind == Kind::PdfPages) {
    problem_ = setting_.Problem();
    return false;
  }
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
    const int look = static_cast<int>(std::min<std::int64_t>(left, kCommandLookMs));
    if (const auto status = command_.WaitUpTo(look, whyNot)) return *status == 0;
    if (!whyNot.empty()) return false;
    // Each byte it reads is progress: the time-out counts from the last.
    if (const int now = Unread(leftOver); now < unread) {
      unread = now;
      deadline = SteadyMs() + timeoutMs_;
    }
  }
}

bool PrinterPort::ClosePages() {
  bool ok = true;
  if (output_.IsOpen()) {
    // What the programs wrote to the descriptor.
    std::string gathered;
    char chunk[1 << 16];
    for (off_t at = 0;;) {
      const ssize_t got = pread(output_.Get(), chunk, sizeof chunk, at);
      if (got <= 0) break;
      gathered.append(chunk, static_cast<std::size_t>(got));
      at += got;
    }
    output_.Close();
    if (!gathered.empty() && !pages_->Write(gathered)) ok = false;
  }
  if (!pages_->Close()) ok = false;
  if (!ok) problem_ = pages_->Problem();
  return ok;
}

std::string PrinterPort::Problem() const {
  if (!problem_.empty()) return problem_;
  if (timedOut_) {
    const std::string time =
        timeoutMs_ % 1000 == 0 ? std::to_string(timeoutMs_ / 1000) + " s" : std::to_string(timeoutMs_) + " ms";
    return "printer time-out: " + Destination() + " took no byte for " + time;
  }
  return "cannot write to " +
         (setting_.kind == Kind::Command || setting_.path.empty() ? setting_.text : setting_.path);
}

std::string PrinterPort::BeginBatch() {
  if (!pages_) return {};
  pages_->ClearJournal();
  std::string said;
  if (!pages_->FinishPage()) {
    said = "The printer's unfinished page from before could not be printed (" + pages_->Problem() +
           ") and was let go.";
    pages_->DropPage();
  } else if (const auto pages = pages_->PagesInJournal(); !pages.empty()) {
    said = "The printer's unfinished page from before was finished: " + pages.front() + ".";
  }
  pages_->Close();
  pages_->ClearJournal();
  return said;
}

PrinterPort::BatchEnd PrinterPort::EndBatch() {
  BatchEnd end;
  if (!pages_) return end;
  if (!pages_->FinishPage()) end.problem = pages_->Problem();
  pages_->Close();
  end.pages = pages_->PagesInJournal();
  // Pages in a folder go by their file names: the folder is named before them.
  const std::string folder = setting_.path + "/";
  if (setting_.kind == Kind::PdfPages)
    for (std::string& page : end.pages)
      if (page.rfind(folder, 0) == 0) page.erase(0, folder.size());
  return end;
}

bool PrinterPort::Close() {
  if (pages_) return ClosePages();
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
