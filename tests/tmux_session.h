// Test support: runs one of our programs in an 80 x 25 pane of a private tmux
// server, sends it keys and reads what the pane shows.
#pragma once

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

inline bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

class TmuxSession {
 public:
  // Starts build/bin/<program> with the environment assignments given; the
  // pane's output is copied into a FIFO so the test can sleep until it changes.
  TmuxSession(const std::string& program, const std::string& environment) {
    char dir[] = "/tmp/tamlin-tmux-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    fifo_ = dir_ + "/out";
    mkfifo(fifo_.c_str(), 0600);
    fd_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK);  // also a writer, so no EOF spins
    tmux_ = "tmux -L tamlin-test-" + std::to_string(getpid()) + "-" + program + " -f /dev/null";
    const std::string path = std::string(TAMLIN_BIN_DIR) + "/" + program;
    RunCommand(tmux_ + " new-session -d -x 80 -y 25 " + ShellQuote("read go; " + environment + " exec " + path) +
               " \\; set -g status off \\; pipe-pane -O " + ShellQuote("cat > " + fifo_) + " 2>&1");
    RunCommand(tmux_ + " send-keys Enter");
  }
  ~TmuxSession() {
    RunCommand(tmux_ + " kill-server 2>/dev/null");
    if (fd_ >= 0) close(fd_);
    unlink(fifo_.c_str());
    rmdir(dir_.c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Screen(bool escapes = false) {
    return RunCommand(tmux_ + " capture-pane -p -N" + (escapes ? " -e" : ""));
  }
  // Row 1 is the top line of the pane.
  std::string Line(int row, bool escapes = false) {
    std::string s = Screen(escapes);
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return s.substr(at, s.find('\n', at) - at);
  }
  void Keys(const std::string& keys) { RunCommand(tmux_ + " send-keys " + keys); }

  // Sleeps on the pane's output until the screen satisfies the check; gives
  // up after a generous limit so a broken program fails instead of hanging.
  bool Until(const std::function<bool(const std::string&)>& check) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      if (check(Screen())) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(limit - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd_, &set);
      timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
      if (select(fd_ + 1, &set, nullptr, nullptr, &tv) > 0) {
        char buffer[4096];
        while (read(fd_, buffer, sizeof buffer) > 0) {
        }
      }
    }
  }
  bool UntilText(const std::string& text) {
    return Until([&](const std::string& s) { return Has(s, text); });
  }

 private:
  std::string dir_, fifo_, tmux_;
  int fd_ = -1;
};
