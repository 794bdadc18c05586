// Tamsel started by hand in a real terminal under tmux: the four-line box in
// the colour set or, with /b, in black on white, and the key that ends it left
// for the shell.
#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A private tmux server running one command in an 80 x 25 pane, in a fresh
// folder that is drive C:.
class TamselPane {
 public:
  explicit TamselPane(const std::string& arguments) {
    char dir[] = "/tmp/tamsel-tmux-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    fifo_ = dir_ + "/out";
    mkfifo(fifo_.c_str(), 0600);
    fd_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK);
    tmux_ = "tmux -L tamsel-test-" + std::to_string(getpid()) + " -f /dev/null";
    const std::string program = std::string(TAMLIN_BIN_DIR) + "/tamsel";
    const std::string command = "read go; cd " + Quote(dir_) + " && TERM=tmux-256color TAMLIN_DRIVE_C=" + Quote(dir_) +
                                " TAMLIN_LPT1=" + Quote(dir_ + "/LPT1.PRN") + " " + program + " " + arguments +
                                "; echo STATUS $?; bash -c 'read -r -n 1 -t 10 k; echo \"SHELL GOT [$k]\"'; sleep 30";
    Run(tmux_ + " new-session -d -x 80 -y 25 " + Quote(command) + " \\; set -g status off \\; pipe-pane -O " +
        Quote("cat > " + fifo_) + " 2>&1");
    Run(tmux_ + " send-keys Enter");
  }
  ~TamselPane() {
    Run(tmux_ + " kill-server 2>/dev/null");
    if (fd_ >= 0) close(fd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Screen(bool escapes = false) { return Run(tmux_ + " capture-pane -p -N" + (escapes ? " -e" : "")); }
  std::string Line(int row, bool escapes = false) {
    const std::string s = Screen(escapes);
    std::size_t at = 0;
    for (int r = 1; r < row && at != std::string::npos; ++r) {
      at = s.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return "";
    return s.substr(at, s.find('\n', at) - at);
  }
  void Keys(const std::string& keys) { Run(tmux_ + " send-keys " + keys); }
  std::string Printed() const {
    std::FILE* f = std::fopen((dir_ + "/LPT1.PRN").c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes += static_cast<char>(c);
    std::fclose(f);
    return bytes;
  }

  // Sleeps on the pane's output until the screen passes the check, for at
  // most 15 seconds.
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

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1 && command -v bash >/dev/null 2>&1") == 0; }

std::string Repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

// The SGR colours of each cell of a screen captured with escapes: tmux writes
// only what changes, so the state runs on across cells and lines.
struct CellColours {
  int foreground = 39;
  int background = 49;
  bool operator==(const CellColours&) const = default;
};

std::vector<std::vector<CellColours>> ColoursOf(const std::string& screen) {
  std::vector<std::vector<CellColours>> rows(1);
  CellColours now;
  for (std::size_t i = 0; i < screen.size();) {
    const unsigned char c = static_cast<unsigned char>(screen[i]);
    if (c == 0x1B && i + 1 < screen.size() && screen[i + 1] == '[') {
      std::size_t end = screen.find_first_of("mABCDHJK", i + 2);
      if (end == std::string::npos) break;
      if (screen[end] == 'm') {
        std::string params = screen.substr(i + 2, end - i - 2);
        if (params.empty()) params = "0";
        std::size_t at = 0;
        while (at <= params.size()) {
          const std::size_t semi = std::min(params.find(';', at), params.size());
          const int n = std::atoi(params.substr(at, semi - at).c_str());
          if (n == 0) now = {};
          else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) now.foreground = n;
          else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) now.background = n;
          at = semi + 1;
        }
      }
      i = end + 1;
    } else if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      // One cell per UTF-8 character.
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(now);
      i += length;
    }
  }
  return rows;
}

std::string Inside(const std::string& text) { return "\u2551 " + text + std::string(35 - text.size(), ' ') + " \u2551"; }

struct BoxCase {
  const char* arguments;
  CellColours frame;
  CellColours text;
};

class TamselTmux : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TamselTmux, RunAloneShowsTheBoxAndLeavesTheKeyForTheShell) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TamselPane pane(GetParam().arguments);
  ASSERT_TRUE(pane.Until([](const std::string& s) { return Has(s, "itself."); })) << pane.Screen();

  const std::string rule = Repeat("\u2550", 37);
  const std::string margin(20, ' ');
  EXPECT_EQ(pane.Line(9), std::string(80, ' '));
  EXPECT_EQ(pane.Line(10).substr(0, 20 + rule.size() + 6), margin + "\u2554" + rule + "\u2557");
  EXPECT_EQ(pane.Line(11).substr(0, 20 + 43), margin + Inside("This program is called by the batch"));
  EXPECT_EQ(pane.Line(12).substr(0, 20 + 43), margin + Inside("program created by 'Tamlin' - It"));
  EXPECT_EQ(pane.Line(13).substr(0, 20 + 43), margin + Inside("serves no purpose when run by"));
  EXPECT_EQ(pane.Line(14).substr(0, 20 + 43), margin + Inside("itself."));
  EXPECT_EQ(pane.Line(15).substr(0, 20 + rule.size() + 6), margin + "\u255A" + rule + "\u255D");

  const auto colours = ColoursOf(pane.Screen(true));
  ASSERT_GE(colours.size(), 15u);
  // Rows and columns from 1: frame cells, the margin blank, the text.
  for (const auto& [row, column] : {std::pair{10, 21}, std::pair{10, 59}, std::pair{12, 21}, std::pair{12, 22},
                                    std::pair{15, 40}}) {
    ASSERT_GE(colours[row - 1].size(), static_cast<std::size_t>(column));
    EXPECT_EQ(colours[row - 1][column - 1], GetParam().frame) << row << "," << column;
  }
  EXPECT_EQ(colours[10][22], GetParam().text);
  EXPECT_EQ(colours[13][28], GetParam().text);

  pane.Keys("x");
  EXPECT_TRUE(pane.Until([](const std::string& s) { return Has(s, "SHELL GOT [x]"); })) << pane.Screen();
  EXPECT_TRUE(Has(pane.Screen(), "STATUS 0"));
  EXPECT_EQ(pane.Printed(), "");
}

INSTANTIATE_TEST_SUITE_P(Colours, TamselTmux,
                         ::testing::Values(
                             // 49: blue on cyan, 48: black on cyan
                             BoxCase{"", {34, 46}, {30, 46}},
                             // 112 for both: black on white
                             BoxCase{"/b", {30, 47}, {30, 47}}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                           return std::string(info.index == 0 ? "ColourSet" : "Monochrome");
                         });

}  // namespace
