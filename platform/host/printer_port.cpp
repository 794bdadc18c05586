#include "platform/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/host/user_directories.h"
#include "platform/host/help_text.h"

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

// Opens the file printer for appending without ever blocking: a FIFO with no
// reader fails at once (ENXIO) instead of waiting for one. What is written
// afterwards waits as for any file, so O_NONBLOCK goes again.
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
  if (file.IsOpen()) {
    const int flags = fcntl(file.Get(), F_GETFL);
    if (flags >= 0) fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  return file;
}

}  // namespace

std::string PrinterPort::DefaultSetting() { return DataDirectory() + "/LPT1.PRN"; }

std::string PrinterPort::SettingHelp() {
  return HelpEntry("TAMLIN_LPT1",
                   "the printer: a device such as /dev/usb/lp0, a file the output is appended to (in an "
                   "existing directory), or |command args (no shell) (default the file LPT1.PRN in the data "
                   "directory)");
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
      return "the command " + setting_.text.substr(1);
  }
  return setting_.text;
}

std::vector<std::string> PrinterPort::Environment() const {
  return {"TAMLIN_LPT1=" + (setting_.kind == Kind::Command ? setting_.text : setting_.path)};
}

int PrinterPort::Status() {
  switch (setting_.kind) {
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
  switch (setting_.kind) {
    case Kind::File:
      output_ = OpenFileForAppending(setting_.path, makeDirectory_);
      return output_.IsOpen();
    case Kind::Device:
      output_ = FileDescriptor(open(setting_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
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
      return true;
    }
  }
  return false;
}

bool PrinterPort::Write(std::string_view bytes) {
  if (!OpenOutput()) {
    failed_ = true;
    return false;
  }
  if (failed_) return false;
  const SigpipeIgnored quiet;
  if (!WriteAll(output_.Get(), bytes)) failed_ = true;
  return !failed_;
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
    std::string whyNot;
    if (command_.Wait(whyNot) != 0) ok = false;
  }
  int unread = 0;
  if (leftOver.IsOpen() && ioctl(leftOver.Get(), FIONREAD, &unread) == 0 && unread > 0) ok = false;
  failed_ = false;
  return ok;
}

}  // namespace platform
