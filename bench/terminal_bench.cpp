// The terminal console on a pty, measured: bytes for the first full screen,
// for moving a 30-cell highlight bar one row, for opening and closing a box of
// 10 rows; the time from a key's bytes to the last byte of the frame that
// answers it; CPU and wake-ups while the program idles 10 seconds.
// Goals: at most what ncurses writes for the same changes (about 4.6 KB,
// 148 B, 760 B and 870 B), key to frame p99 under 5 ms, idle under 0.5 % of a
// core and under 5 wake-ups a second.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_counters.h"
#include "tests/pty_child.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_session.h"

namespace {

using platform::Page;

void Put(Page& page, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= 80; ++i)
    page.cells[(row - 1) * 80 + column - 1 + i] =
        static_cast<std::uint16_t>((attribute << 8) | static_cast<unsigned char>(text[i]));
}

void Fill(Page& page, int top, int left, int bottom, int right, std::uint8_t glyph, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) page.cells[(r - 1) * 80 + c - 1] = static_cast<std::uint16_t>((attribute << 8) | glyph);
}

void Frame(Page& page, int top, int left, int bottom, int right, bool double_, std::uint8_t attribute) {
  const std::uint8_t h = double_ ? 0xCD : 0xC4, v = double_ ? 0xBA : 0xB3;
  Fill(page, top, left, bottom, right, ' ', attribute);
  Fill(page, top, left, top, right, h, attribute);
  Fill(page, bottom, left, bottom, right, h, attribute);
  Fill(page, top, left, bottom, left, v, attribute);
  Fill(page, top, right, bottom, right, v, attribute);
  Put(page, top, left, std::string(1, static_cast<char>(double_ ? 0xC9 : 0xDA)), attribute);
  Put(page, top, right, std::string(1, static_cast<char>(double_ ? 0xBB : 0xBF)), attribute);
  Put(page, bottom, left, std::string(1, static_cast<char>(double_ ? 0xC8 : 0xC0)), attribute);
  Put(page, bottom, right, std::string(1, static_cast<char>(double_ ? 0xBC : 0xD9)), attribute);
}

// The sample screen: a shaded desktop, menu and status bars, a 60 x 17
// window with a shadow and a 14-row list, an input field; optionally a
// 20 x 10 pull-down box over it.
Page Sample(int highlight, bool box) {
  Page page;
  Fill(page, 1, 1, 25, 80, 0xB0, 0x17);
  Fill(page, 1, 1, 1, 80, ' ', 0x70);
  Put(page, 1, 2, " File   Drawings   Plot   Options   Help", 0x70);
  Fill(page, 25, 1, 25, 80, ' ', 0x70);
  Put(page, 25, 2, "F1 Help  F2 Mark  F10 Menu  Esc Quit", 0x70);
  Frame(page, 4, 10, 20, 69, true, 0x1F);
  Put(page, 4, 33, " Drawings ", 0x1E);
  for (int r = 5; r <= 21; ++r) page.cells[(r - 1) * 80 + 70 - 1] = (page.cells[(r - 1) * 80 + 70 - 1] & 0xFF) | 0x0800;
  for (int c = 11; c <= 70; ++c) page.cells[(21 - 1) * 80 + c - 1] = (page.cells[(21 - 1) * 80 + c - 1] & 0xFF) | 0x0800;
  for (int i = 0; i < 14; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, " PART%02d.DWG   %6d  1-15-91 ", i + 1, 10000 + i * 731);
    Put(page, 5 + i, 12, name, i == highlight ? 0x70 : 0x1F);
  }
  Put(page, 19, 12, "Name:", 0x1F);
  Put(page, 19, 18, std::string(30, ' '), 0x70);
  if (box) {
    Frame(page, 2, 8, 11, 27, false, 0x70);
    const char* items[] = {"Open...", "Save", "Save as...", "Print", "Plot all", "Options", "About", "Exit"};
    for (int i = 0; i < 8; ++i) Put(page, 3 + i, 10, items[i], i == 0 ? 0x0F : 0x70);
  }
  page.cursorVisible = false;
  return page;
}

// The program side: answers Down, Up, o (box open), c (box closed), q; idles
// the way the keyboard service does, until the next whole second.
int Program() {
  std::string whyNot;
  auto console = platform::TerminalConsole::Open(whyNot);
  if (!console) {
    std::fprintf(stderr, "%s\n", whyNot.c_str());
    return 2;
  }
  int highlight = 0;
  bool box = false;
  console->Present(Sample(highlight, box));
  for (;;) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    console->Wait(1000 - ms % 1000, 15);
    while (auto e = console->NextEvent(15)) {
      if (e->kind != platform::InputEvent::Kind::Key) continue;
      if (e->key.character == 'q') {
        console->KeepPendingInput();
        console->Close();
        return 0;
      }
      if (e->key.scan == 80) highlight = (highlight + 1) % 14;
      if (e->key.scan == 72) highlight = (highlight + 13) % 14;
      if (e->key.character == 'o') box = true;
      if (e->key.character == 'c') box = false;
      console->Present(Sample(highlight, box));
    }
  }
}

}  // namespace

int main() {
  // The same frames as the program will write, to know where each one ends.
  platform::ScreenWriter mirror(platform::ColourMode::Sixteen);
  auto frameBytes = [&](const Page& page) {
    std::string out;
    mirror.Render(page, out);
    return out;
  };

  PtyChild pty(Program);
  const std::string enter = platform::TerminalSession::EnterSequence({});
  const std::string first = enter + frameBytes(Sample(0, false));
  const bool firstSame = pty.ReadExactly(first.size()) == first;
  std::printf("first full screen:      %5zu bytes (goal <= 4606, ncurses on xterm-256color)%s\n", first.size(),
              firstSame ? "" : "  [stream differs from the mirror!]");

  std::vector<double> latencies;
  std::size_t highlightBytes = 0, highlightMoves = 0, openBytes = 0, closeBytes = 0, opens = 0;
  int highlight = 0;
  bool box = false;
  bool same = firstSame;
  for (int i = 0; i < 240; ++i) {
    std::string key;
    if (i % 20 == 18) {
      key = "o";
      box = true;
    } else if (i % 20 == 19) {
      key = "c";
      box = false;
    } else {
      key = "\x1b[B";
      highlight = (highlight + 1) % 14;
    }
    const std::string expect = frameBytes(Sample(highlight, box));
    // Keys come as fast as a key repeat does, above the frame limit's spacing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto sent = std::chrono::steady_clock::now();
    pty.Send(key);
    const std::string frame = pty.ReadExactly(expect.size());
    const auto last = std::chrono::steady_clock::now();
    same = same && frame == expect;
    latencies.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
    if (key == "o") {
      openBytes += frame.size();
      ++opens;
    } else if (key == "c") {
      closeBytes += frame.size();
    } else {
      highlightBytes += frame.size();
      ++highlightMoves;
    }
  }
  const bool quiet = pty.Quiet(50);
  std::printf("highlight bar one row:  %5zu bytes (goal <= 148)\n", highlightBytes / highlightMoves);
  std::printf("box of 10 rows opened:  %5zu bytes (goal <= 760)\n", openBytes / opens);
  std::printf("box of 10 rows closed:  %5zu bytes (goal <= 870)\n", closeBytes / opens);
  std::printf("key to last frame byte: p50 %.3f ms, p99 %.3f ms, max %.3f ms over %zu keys (goal p99 < 5 ms)\n",
              Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0), latencies.size());
  if (!same || !quiet) std::printf("  [the program's frames differ from the mirror's]\n");

  // Idle: let it settle, then 10 seconds without input.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const ProcessCounters before = ReadProcessCounters(pty.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const ProcessCounters after = ReadProcessCounters(pty.Pid());
  const double cpu = 100.0 * static_cast<double>(after.ticks - before.ticks) / (10.0 * sysconf(_SC_CLK_TCK));
  const double wakeups = static_cast<double>(after.switches - before.switches) / 10.0;
  std::printf("idle 10 s:              %.2f %% of a core, %.1f wake-ups a second (goals < 0.5 %%, < 5)\n", cpu, wakeups);

  pty.Send("q");
  const int status = pty.Finish();
  const bool ok = same && quiet && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return ok ? 0 : 1;
}
