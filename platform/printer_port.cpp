/*
 * Sends printer output to one of three places, chosen once from a setting string: a file, a
 * character device, or the standard input of a spawned command. Write opens the output on first
 * use through OpenOutput and keeps it in fd_, with a command's process in child_, until Close ends
 * both and reports whether all went well. A failed write sets failed_, which makes later writes
 * fail until Close. Status and ProbeCharacter work with or without an open output; for a file or
 * device that is not open they use a short-lived descriptor of their own.
 */
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/drive_map.h"

extern char** environ;

namespace platform {

namespace {

// Splits at blanks alone: quotes and backslashes stay ordinary characters, since no shell reads
// the command. Runs of blanks give no empty words.
std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

// The program of a command as posix_spawnp would find it.
bool ProgramFound(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t i = 0;
  // Runs up to and including the size so that an empty last entry counts: "/bin:" tries /bin, then
  // the current directory.
  while (i <= dirs.size()) {
    auto j = dirs.find(':', i);
    if (j == std::string_view::npos) j = dirs.size();
    std::string dir(dirs.substr(i, j - i));
    if (dir.empty()) dir = std::string(".");
    dir += '/';
    dir += program;
    if (IsExecutableFile(dir)) return true;
    i = j + 1;
  }
  return false;
}

}  // namespace

// The error and acknowledge lines are active low, so their status bits are set when the line's bit
// is clear. Lines with LP_PSELECD, LP_PERRORP, LP_PACK and LP_PBUSY set give just selected and not
// busy.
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

// A write that cannot raise SIGPIPE: the signal is ignored for the moment of
// the write, so a printer command that went away gives EPIPE instead of ending
// the program, and whatever handling the program had is put back.
ssize_t WriteQuietly(int fd, const char* data, std::size_t size) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  const ssize_t written = write(fd, data, size);
  // Restoring the handler may change errno, and the callers still have to tell EINTR or EAGAIN
  // from other errors.
  const int error = errno;
  sigaction(SIGPIPE, &old, nullptr);
  errno = error;
  return written;
}

}  // namespace

PrinterPort::PrinterPort(std::string setting) : setting_(std::move(setting)) {
  std::string_view text = setting_;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // "| lpr -l" gives the words lpr and -l. A bare "|" leaves command_ empty, which Status reports
  // as an error and OpenOutput refuses.
  if (!text.empty() && text.front() == '|') {
    kind_ = Kind::Command;
    command_ = SplitBlanks(text.substr(1));
    return;
  }
  path_ = std::string(text);
  struct stat st {};
  // Under /dev a path is a device even while it is missing (a printer not
  // plugged in), so that no file is ever made there.
  const bool underDev = path_.rfind("/dev/", 0) == 0;
  kind_ = (underDev || (stat(path_.c_str(), &st) == 0 && S_ISCHR(st.st_mode))) ? Kind::Device : Kind::File;
}

PrinterPort::~PrinterPort() { Close(); }

PrinterPort::PrinterPort(PrinterPort&& other) noexcept
    : setting_(std::move(other.setting_)),
      kind_(other.kind_),
      path_(std::move(other.path_)),
      command_(std::move(other.command_)),
      fd_(other.fd_),
      child_(other.child_),
      failed_(other.failed_) {
  // The descriptor and the child now belong to this object; without the reset the other's
  // destructor would close the one and wait for the other.
  other.fd_ = -1;
  other.child_ = -1;
}

PrinterPort& PrinterPort::operator=(PrinterPort&& other) noexcept {
  if (this != &other) {
    // Finishes this port's own output before its fields are overwritten, which for a command means
    // waiting until it exits.
    Close();
    setting_ = std::move(other.setting_);
    kind_ = other.kind_;
    path_ = std::move(other.path_);
    command_ = std::move(other.command_);
    fd_ = other.fd_;
    child_ = other.child_;
    failed_ = other.failed_;
    other.fd_ = -1;
    other.child_ = -1;
  }
  return *this;
}

std::string PrinterPort::DefaultSetting() { return DataDirectory() + "/LPT1.PRN"; }

PrinterPort PrinterPort::FromEnvironment() {
  const char* value = std::getenv("TAMLIN_LPT1");
  return PrinterPort(value && *value ? std::string(value) : DefaultSetting());
}

std::vector<std::string> PrinterPort::Environment() const {
  // The programs a batch starts work in another directory: a relative file
  // must name the same file for them.
  if (kind_ != Kind::Command && !path_.empty() && path_[0] != '/') {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path_, error);
    // With /home/u as the current directory, out.prn is passed on as /home/u/out.prn.
    if (!error) return {"TAMLIN_LPT1=" + absolute.string()};
  }
  return {"TAMLIN_LPT1=" + setting_};
}

int PrinterPort::Status() {
  switch (kind_) {
    case Kind::Command:
      // Only looks the program up; the command is not started to find out.
      return ProgramFound(command_.empty() ? std::string() : command_[0]) ? kPrinterSelected | kPrinterNotBusy
                                                                          : kPrinterIoError | kPrinterTimeOut;
    case Kind::File: {
      if (fd_ >= 0) return failed_ ? kPrinterIoError : kPrinterSelected | kPrinterNotBusy;
      // This creates a missing file, so the answer also covers whether the directory allows it.
      // O_NONBLOCK keeps a FIFO without a reader from blocking the check.
      const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
      if (fd < 0) return kPrinterIoError | kPrinterTimeOut;
      struct stat st {};
      // Root can open a file whose owner has no write permission, so the mode bit is tested
      // besides the successful open.
      const bool ok = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) &&
                      (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR));
      close(fd);
      return ok ? kPrinterSelected | kPrinterNotBusy : kPrinterIoError;
    }
    case Kind::Device: {
      const int fd = fd_ >= 0 ? fd_ : open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return kPrinterIoError | kPrinterTimeOut;
      int lines = 0;
      int status;
      if (ioctl(fd, LPGETSTATUS, &lines) == 0) {
        status = PrinterStatusFromLines(lines);
      } else {
        status = kPrinterSelected | kPrinterNotBusy;  // the driver keeps its status to itself
      }
      if (fd != fd_) close(fd);
      return status;
    }
  }
  return kPrinterIoError;
}

// On a ready device this really sends the character; for a file or command it is just Status and
// nothing is written.
int PrinterPort::ProbeCharacter(std::uint8_t character) {
  const int status = Status();
  if (kind_ != Kind::Device || !PrinterStatusReady(status)) return status;
  const int fd = fd_ >= 0 ? fd_ : open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return kPrinterIoError | kPrinterTimeOut;
  const char byte = static_cast<char>(character);
  const ssize_t written = WriteQuietly(fd, &byte, 1);
  const int error = errno;
  if (fd != fd_) close(fd);
  if (written == 1) return status;
  // EAGAIN means the device took nothing just now, so the time-out is added to the status read
  // before; other failures count as an I/O error.
  return (written < 0 && error == EAGAIN) ? (status | kPrinterTimeOut) : (kPrinterIoError | kPrinterTimeOut);
}

bool PrinterPort::OpenOutput() {
  if (fd_ >= 0) return true;
  // A new opening starts with a clean mark, so after a failed open the next Write tries again.
  failed_ = false;
  switch (kind_) {
    case Kind::File:
      fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
      return fd_ >= 0;
    case Kind::Device:
      fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      return fd_ >= 0;
    case Kind::Command: {
      if (command_.empty()) return false;
      int pipeFds[2];
      // Close-on-exec keeps the command from inheriting the write end, which would stop it from
      // ever seeing the end of its input. The copy made by dup2 as its standard input stays open.
      if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
      posix_spawnattr_t attributes;
      posix_spawnattr_init(&attributes);
      // The command starts with the usual signal handling, whatever ours is.
      sigset_t defaults, none;
      sigemptyset(&defaults);
      sigaddset(&defaults, SIGPIPE);
      sigaddset(&defaults, SIGINT);
      sigaddset(&defaults, SIGTERM);
      sigaddset(&defaults, SIGHUP);
      sigemptyset(&none);
      posix_spawnattr_setsigdefault(&attributes, &defaults);
      posix_spawnattr_setsigmask(&attributes, &none);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
      std::vector<char*> argv;
      for (auto& word : command_) argv.push_back(word.data());
      argv.push_back(nullptr);
      pid_t pid = -1;
      const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attributes);
      // With the read end held only by the command's side, a write after it has gone gives EPIPE.
      close(pipeFds[0]);
      if (spawned != 0) {
        close(pipeFds[1]);
        return false;
      }
      child_ = pid;
      fd_ = pipeFds[1];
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
  // After a write error fd_ stays open, so OpenOutput succeeds without clearing the mark and this
  // test refuses the bytes.
  if (failed_) return false;
  while (!bytes.empty()) {
    const ssize_t written = WriteQuietly(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest. On failure some may
    // already be out.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool PrinterPort::Close() {
  bool ok = !failed_;
  // The pipe must be closed before the wait below: a command that reads to the end of its input
  // would otherwise never exit.
  if (fd_ >= 0) {
    if (close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  if (child_ > 0) {
    int status = 0;
    pid_t done;
    do {
      done = waitpid(child_, &status, 0);
    } while (done < 0 && errno == EINTR);
    // A command that was killed by a signal or exited with a nonzero code makes the whole output
    // count as failed.
    if (done != child_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    child_ = -1;
  }
  // Leaves the port ready for use again: the next Write opens the output anew, and a second Close
  // returns true.
  failed_ = false;
  return ok;
}

}  // namespace platform
