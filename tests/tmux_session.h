// Test support: runs one of our programs in an 80 x 25 pane of a private tmux
// server, sends it keys and reads what the pane shows.
#pragma once

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh folder in /tmp for a pane's drive, removed again when the pane
// has gone (a pane's test keeps it as a base before its TmuxSession).
struct DriveFolder {
  DriveFolder() {
    char name[] = "/tmp/tamlin-tmux-XXXXXX";
    dir = mkdtemp(name) ? name : "";
  }
  ~DriveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;
  std::string dir;
};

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

// The path of one of our programs in the build.
inline std::string BuiltProgram(const std::string& name) { return std::string(TAMLIN_BIN_DIR) + "/" + name; }

inline bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

class TmuxSession {
 public:
  // Runs the shell command in the pane once the pane is set up; name keeps the
  // private servers of tests that run at once apart. The pane's output is
  // copied into a FIFO so the test can sleep until it changes.
  TmuxSession(const std::string& command, const std::string& name) {
    char dir[] = "/tmp/tamlin-tmux-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    fifo_ = dir_ + "/out";
    mkfifo(fifo_.c_str(), 0600);
    fd_ = open(fifo_.c_str(), O_RDWR | O_NONBLOCK);  // also a writer, so no EOF spins
    // A server of its own for each session: one that is still going away
    // after the test before must not take the new session's commands.
    static int sessions = 0;
    tmux_ = "tmux -L tamlin-test-" + std::to_string(getpid()) + "-" + name + "-" + std::to_string(++sessions) +
            " -f /dev/null";
    RunCommand(tmux_ + " new-session -d -x 80 -y 25 " + ShellQuote("read go; " + command) +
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
  // The pane's lines from the top of its history to the bottom of the screen.
  std::string History() { return RunCommand(tmux_ + " capture-pane -p -N -S -"); }
  // A value of the pane such as "#{cursor_flag}" (1 while the cursor shows).
  std::string PaneValue(const std::string& format) {
    std::string value = RunCommand(tmux_ + " display-message -p " + ShellQuote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // Every byte the program in the pane wrote so far, escape sequences and all,
  // also those of frames the screen showed only for a moment.
  const std::string& Output() {
    Drain();
    return output_;
  }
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
      if (select(fd_ + 1, &set, nullptr, nullptr, &tv) > 0) Drain();
    }
  }
  bool UntilText(const std::string& text) {
    return Until([&](const std::string& s) { return Has(s, text); });
  }

 private:
  void Drain() {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) output_.append(buffer, static_cast<std::size_t>(got));
  }

  std::string dir_, fifo_, tmux_;
  std::string output_;
  int fd_ = -1;
};

// The SGR colours of each cell of a screen captured with escapes ("37/40" is
// white on black); tmux writes only what changes, so the state runs on across
// cells and lines.
struct CellColours {
  int foreground = 39;
  int background = 49;
  bool operator==(const CellColours&) const = default;
};

struct CapturedCell {
  std::string glyph;  // one UTF-8 character
  CellColours colours;
};

inline std::vector<std::vector<CapturedCell>> CellsOf(const std::string& screen) {
  std::vector<std::vector<CapturedCell>> rows(1);
  CellColours now;
  for (std::size_t i = 0; i < screen.size();) {
    const unsigned char c = static_cast<unsigned char>(screen[i]);
    if (c == 0x1B && i + 1 < screen.size() && screen[i + 1] == '[') {
      const std::size_t end = screen.find_first_of("mABCDHJK", i + 2);
      if (end == std::string::npos) break;
      if (screen[end] == 'm') {
        std::string params = screen.substr(i + 2, end - i - 2);
        if (params.empty()) params = "0";
        std::size_t at = 0;
        while (at <= params.size()) {
          const std::size_t semi = std::min(params.find(';', at), params.size());
          const int n = std::atoi(params.substr(at, semi - at).c_str());
          if (n == 0) {
            now = {};
          } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97) || n == 39) {
            now.foreground = n;
          } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107) || n == 49) {
            now.background = n;
          }
          at = semi + 1;
        }
      }
      i = end + 1;
    } else if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({screen.substr(i, length), now});
      i += length;
    }
  }
  return rows;
}

inline std::vector<std::vector<CellColours>> ColoursOf(const std::string& screen) {
  std::vector<std::vector<CellColours>> rows;
  for (const auto& cells : CellsOf(screen)) {
    rows.emplace_back();
    for (const auto& cell : cells) rows.back().push_back(cell.colours);
  }
  return rows;
}

// Colours of the first cell of text on a captured row, as "fg/bg" SGR numbers;
// "not shown" when the row does not hold the text.
inline std::string ColoursAt(const std::vector<CapturedCell>& row, const std::string& text) {
  std::string glyphs;
  std::vector<std::size_t> cellAt;
  for (std::size_t k = 0; k < row.size(); ++k) {
    cellAt.insert(cellAt.end(), row[k].glyph.size(), k);
    glyphs += row[k].glyph;
  }
  const std::size_t at = glyphs.find(text);
  if (at == std::string::npos) return "not shown";
  const CellColours& c = row[cellAt[at]].colours;
  return std::to_string(c.foreground) + "/" + std::to_string(c.background);
}
