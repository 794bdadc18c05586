// Test and benchmark support: a child process on a fresh 80 x 25 pseudo
// terminal. The child runs a function (which may exec a program) with the
// pty as its controlling terminal and standard streams; this side writes to
// the other end and reads what the child writes, sleeping only on the pty
// (and the child's pidfd), never on a timer. No test framework here, so the
// benchmarks use it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

class PtyChild {
 public:
  using Clock = std::chrono::steady_clock;

  // The child sees TERM=term, no COLORTERM, TAMLIN_ESCDELAY=25 and then the
  // settings ("NAME=VALUE"), and leaves no core dump; body's result is its
  // exit status. Nothing may escape from body into the caller's framework: an
  // exception ends the child the way an uncaught one ends a program.
  explicit PtyChild(std::function<int()> body, const char* term = "xterm-256color",
                    const std::vector<std::string>& settings = {}) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    // The slave side stays open here, for the terminal's modes as this side
    // sees them; those it had are taken before the child can change them.
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0) tcgetattr(slave_, &initial_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      login_tty(slave_);  // the pty becomes the child's terminal and standard streams
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      setenv("TERM", term, 1);
      unsetenv("COLORTERM");
      setenv("TAMLIN_ESCDELAY", "25", 1);
      for (const std::string& setting : settings) {
        const auto equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      }
      const int status = [&]() noexcept { return body(); }();
      std::fflush(nullptr);
      _exit(status);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  void Send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }
  void Resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  pid_t Pid() const { return pid_; }
  int Slave() const { return slave_; }
  const termios& InitialModes() const { return initial_; }
  // Everything the child wrote that was read so far.
  const std::string& Output() const { return output_; }

  // Reads output until it contains the text after position from (returns
  // where it was found, npos after a generous limit or once the child is gone).
  std::size_t ReadUntil(const std::string& text, std::size_t from = 0,
                        std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const auto limit = Clock::now() + within;
    for (;;) {
      const std::size_t at = output_.find(text, from);
      if (at != std::string::npos) return at;
      const int left = MillisecondsUntil(limit);
      if (left <= 0) return std::string::npos;
      if (!WaitReadable(left)) continue;
      if (ReadSome(sizeof buffer_) == 0) return std::string::npos;  // the child is gone
    }
  }
  // The next n bytes the child writes (fewer when it stops writing for
  // within); no byte after them is read.
  std::string ReadExactly(std::size_t n, std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const std::size_t from = output_.size();
    const auto limit = Clock::now() + within;
    while (output_.size() - from < n) {
      const int left = MillisecondsUntil(limit);
      if (left <= 0 || !WaitReadable(left)) break;
      if (ReadSome(n - (output_.size() - from)) == 0) break;
    }
    return output_.substr(from);
  }
  // Reads until nothing has come for quietMs; bytes, how many came; returns
  // the time the last of them came (now when none did).
  Clock::time_point ReadUntilQuiet(int quietMs, std::size_t& bytes) {
    Clock::time_point last = Clock::now();
    bytes = 0;
    while (WaitReadable(quietMs)) {
      const std::size_t got = ReadSome(sizeof buffer_);
      if (got == 0) break;
      bytes += got;
      last = Clock::now();
    }
    return last;
  }
  // True when nothing comes within ms.
  bool Quiet(int ms) { return !WaitReadable(ms); }
  // What the child writes until it ends, then its wait status; a child that
  // has not ended within the limit is killed.
  int Finish(std::chrono::milliseconds within = std::chrono::seconds(20)) {
    // The slave stays open here, so the master never sees an end: sleep on
    // the child's pidfd as well, and take what is left once it is gone.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    const auto limit = Clock::now() + within;
    bool ended = false;
    while (pidfd >= 0 && !ended && Clock::now() < limit) {
      pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd, POLLIN, 0}};
      if (poll(fds, 2, 1000) <= 0) continue;
      if (fds[0].revents & POLLIN) ReadAvailable();
      ended = (fds[1].revents & POLLIN) != 0;
    }
    if (!ended && pidfd >= 0) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    ReadAvailable();
    if (pidfd >= 0) close(pidfd);
    return status;
  }
  // Whatever is there to read now, without waiting.
  void ReadAvailable() {
    while (ReadSome(sizeof buffer_) > 0) {
    }
  }

 private:
  static int MillisecondsUntil(Clock::time_point limit) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
  }
  bool WaitReadable(int ms) {
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }
  // One read of at most limit bytes into the output; 0 when nothing came.
  std::size_t ReadSome(std::size_t limit) {
    const ssize_t n = read(master_, buffer_, limit < sizeof buffer_ ? limit : sizeof buffer_);
    if (n <= 0) return 0;
    output_.append(buffer_, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  termios initial_{};
  bool reaped_ = false;
  std::string output_;
  char buffer_[8192];
};
