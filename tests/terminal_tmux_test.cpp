// The terminal console end to end: a test program under tmux draws boxes and
// echoes key codes; the screen tmux sees and the codes of the keys it sends
// are checked.
#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  pclose(p);
  return out;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Tmux {
 public:
  // Starts the program in an 80 x 25 pane of a private server; the pane's
  // output is copied into a FIFO so the test can sleep until it changes.
  explicit Tmux(const std::string& environment) {
    char dir[] = "/tmp/tamlin-tmux-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    fifo_ = dir_ + "/out";
    mkfifo(fifo_.c_str(), 0600);
    fd_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK);  // also a writer, so no EOF spins
    tmux_ = "tmux -L tamlin-test-" + std::to_string(getpid()) + " -f /dev/null";
    const std::string program = std::string(TAMLIN_BIN_DIR) + "/keyecho";
    Run(tmux_ + " new-session -d -x 80 -y 25 " + Quote("read go; " + environment + " exec " + program) +
        " \\; set -g status off \\; pipe-pane -O " + Quote("cat > " + fifo_) + " 2>&1");
    Run(tmux_ + " send-keys Enter");
  }
  ~Tmux() {
    Run(tmux_ + " kill-server 2>/dev/null");
    if (fd_ >= 0) close(fd_);
    unlink(fifo_.c_str());
    rmdir(dir_.c_str());
  }

  std::string Screen(bool escapes = false) { return Run(tmux_ + " capture-pane -p -N" + (escapes ? " -e" : "")); }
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
  void Keys(const std::string& keys) { Run(tmux_ + " send-keys " + keys); }

  // Sleeps on the pane's output until the screen satisfies the check; gives
  // up after a generous limit so a broken program fails instead of hanging.
  bool Until(const std::function<bool(const std::string&)>& check) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      if (check(Screen())) return true;
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(limit - std::chrono::steady_clock::now());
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

 private:
  std::string dir_, fifo_, tmux_;
  int fd_ = -1;
};

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST(TerminalTmux, BoxesColoursAndKeys) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux("TERM=tmux-256color TAMLIN_ESCDELAY=25");
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "READY"); })) << tmux.Screen();
  EXPECT_EQ(tmux.Line(2), " \u250C" + [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "\u2500";
    return s;
  }() + "\u2510   \u2554" + [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "\u2550";
    return s;
  }() + "\u2557                  ");
  EXPECT_TRUE(Has(tmux.Line(10), "\u2591\u2592\u2593\u2588 shades"));
  EXPECT_TRUE(Has(tmux.Line(12), "display type 7 mouse"));
  const std::string colours = tmux.Line(2, true);
  EXPECT_TRUE(Has(colours, "97m\x1b[44m\u250C")) << colours;  // bright white on blue
  EXPECT_TRUE(Has(colours, "93m\x1b[41m\u2554")) << colours;  // yellow on red
  const std::string styles = tmux.Line(10, true);
  EXPECT_TRUE(Has(styles, "30m\x1b[47mreverse")) << styles;
  EXPECT_TRUE(Has(styles, "\x1b[5m")) << styles;  // blink
  EXPECT_TRUE(Has(styles, "92mblinking")) << styles;

  const struct {
    const char* key;
    const char* code;
  } keys[] = {{"F1", "-59"}, {"C-Left", "-115"}, {"M-c", "-46"}, {"BTab", "-15"}, {"Escape", "27"},
              {"F10", "-68"}, {"C-Right", "-116"}, {"C-End", "-117"}, {"Home", "-71"}, {"DC", "-83"},
              {"M-r", "-19"}, {"BSpace", "8"}, {"Enter", "13"}, {"Tab", "9"}, {"x", "120"}};
  for (const auto& k : keys) {
    tmux.Keys(k.key);
    const std::string want = std::string("KEY ") + k.code + " ";
    EXPECT_TRUE(tmux.Until([&](const std::string& s) { return Has(s, want); })) << k.key << "\n" << tmux.Screen();
  }
  // Every key came once, in order.
  EXPECT_TRUE(Has(tmux.Line(21), "KEYS -59 -115 -46 -15 27 -68 -116 -117 -71 -83 -19 8 13 9 120")) << tmux.Line(21);
  tmux.Keys("q");
}

TEST(TerminalTmux, MonochromeTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux("TERM=vt100 COLORTERM=");
  ASSERT_TRUE(tmux.Until([](const std::string& s) { return Has(s, "READY"); })) << tmux.Screen();
  EXPECT_TRUE(Has(tmux.Line(12), "display type 6 no mouse"));
  const std::string styles = tmux.Line(10, true);
  EXPECT_TRUE(Has(styles, "\x1b[0;7m")) << styles;
  EXPECT_LT(styles.find("\x1b[0;7m"), styles.find("reverse")) << styles;
  EXPECT_TRUE(Has(styles, "\x1b[1;5mblinking")) << styles;  // bright as bold, and blinking
  EXPECT_EQ(styles.find("47m"), std::string::npos) << styles;  // no colour codes at all
  tmux.Keys("q");
}

}  // namespace
