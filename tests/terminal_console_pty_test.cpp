// The terminal console on a pseudo terminal: the program side runs in a child
// process whose controlling terminal is the pty (tests/pty_child.h), the test
// reads and writes the other side.
#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/host/clock.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/screen.h"
#include "tests/pty_child.h"
#include "tests/terminal_bytes.h"
#include "tests/vterm_terminal.h"

namespace {

using platform::InputEvent;
using platform::Page;
using platform::TerminalConsole;

void Put(Page& page, int row, int column, const std::string& text, std::uint8_t attribute = 0x07) {
  for (std::size_t i = 0; i < text.size(); ++i)
    page.cells[(row - 1) * 80 + column - 1 + i] = static_cast<std::uint16_t>((attribute << 8) | static_cast<unsigned char>(text[i]));
}

Page Blank() {
  Page page;
  for (auto& cell : page.cells) cell = 0x0720;
  return page;
}

// Recursion without end, to overflow the stack.
int Deeper(int n) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(n);
  if (n < 0) return 0;
  return Deeper(n + 1) + frame[0];
}

// The program side used by most tests: shows HELLO and, for each key, its
// code; q closes the console and ends with status 0.
int EchoKeys(TerminalConsole& console) {
  Page page = Blank();
  Put(page, 1, 1, "HELLO");
  console.Present(page);
  int count = 0;
  for (;;) {
    console.Wait(60 * 1000, 15);
    while (auto e = console.NextEvent(15)) {
      if (e->kind == InputEvent::Kind::Key) {
        const int code = e->key.character ? e->key.character : -e->key.scan;
        if (code == 'q') {
          console.Close();
          return 0;
        }
        if (code == 'e') std::fputs("held error text\n", stderr);
        if (code == 'x') throw std::runtime_error("unexpected");
        if (code == 'c') raise(SIGSEGV);
        if (code == 's') count += Deeper(0);
        Put(page, 3 + (count++ % 20), 1, "KEY " + std::to_string(code) + "   ");
        Put(page, 24, 1, "LOCKS " + std::to_string(console.LockKeys()) + " ");
      } else if (e->kind == InputEvent::Kind::Mouse) {
        Put(page, 2, 1,
            "MOUSE " + std::to_string(e->mouse.row) + " " + std::to_string(e->mouse.column) + " " +
                std::to_string(e->mouse.buttons) + "   ");
      }
      console.Present(page);
    }
  }
}

int RunEcho() {
  std::string whyNot;
  auto console = TerminalConsole::Open(whyNot);
  if (!console) {
    std::fprintf(stderr, "%s\n", whyNot.c_str());
    return 2;
  }
  return EchoKeys(*console);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

const std::string& kLeave = kTerminalLeave;
const std::string& kEnter = kTerminalEnter;

TEST(TerminalConsole, NoTerminalIsRefusedInOneLine) {
  auto settings = [](std::string term, std::string device = "/dev/null", bool standardTty = false) {
    platform::TerminalSettings s;
    s.term = std::move(term);
    s.device = std::move(device);
    s.requireStandardTty = standardTty;
    return s;
  };
  const struct {
    const char* name;
    platform::TerminalSettings settings;
    std::string reason;
  } cases[] = {
      {"TERM unset", settings(""), "TERM is not set"},
      {"TERM dumb", settings("dumb"), "TERM=dumb"},
      {"no such device", settings("xterm", "/nonexistent/tty"), "cannot open the terminal /nonexistent/tty"},
      {"not a terminal", settings("xterm", "/dev/null"), "/dev/null is not a terminal"},
  };
  for (const auto& c : cases) {
    std::string whyNot;
    EXPECT_EQ(TerminalConsole::Open(c.settings, whyNot), nullptr) << c.name;
    EXPECT_NE(whyNot.find(c.reason), std::string::npos) << c.name << ": " << whyNot;
    EXPECT_EQ(whyNot.find('\n'), std::string::npos) << c.name;
  }
}

TEST(TerminalConsole, TestProgramWithoutTerminalExitsWithStatusTwo) {
  const std::string command = std::string(TAMLIN_BIN_DIR) + "/keyecho </dev/null 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[512] = {};
  std::string out;
  while (std::fgets(line, sizeof line, p)) out += line;
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(out, "keyecho: standard input is not a terminal\n");
}

TEST(TerminalConsole, DrawsTakesKeysAndGivesTheTerminalBack) {
  PtyChild child(RunEcho);
  const termios& before = child.InitialModes();
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  const std::size_t entered = child.Output().find(kEnter);
  EXPECT_NE(entered, std::string::npos);
  EXPECT_LT(entered, child.Output().find("HELLO"));
  termios running{};
  tcgetattr(child.Slave(), &running);
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(running.c_iflag & (ICRNL | IXON), 0u);

  const struct {
    std::string bytes;
    std::string shown;
  } keys[] = {{"\x1bOP", "KEY -59"}, {"\x1b[1;5D", "KEY -115"}, {"\x1b" "c", "KEY -46"}, {"\x1b[Z", "KEY -15"},
              {"\x03", "KEY 3"},     {"\x1a", "KEY 26"},       {"\xc3\xa9", "KEY 130"}};
  std::size_t from = 0;
  for (const auto& k : keys) {
    child.Send(k.bytes);
    from = child.ReadUntil(k.shown, from);
    ASSERT_NE(from, std::string::npos) << k.shown;
  }
  // A lone Esc counts after the delay.
  child.Send("\x1b");
  ASSERT_NE(child.ReadUntil("KEY 27", from), std::string::npos);
  // A quick click: press and release in one read are two events.
  child.Send("\x1b[<0;11;6M\x1b[<0;11;6m");
  ASSERT_NE(child.ReadUntil("MOUSE 6 11 0"), std::string::npos);
  // Error text while the screen is up waits until it is gone.
  child.Send("e");
  ASSERT_NE(child.ReadUntil("KEY 101"), std::string::npos);
  EXPECT_EQ(child.Output().find("held error text"), std::string::npos);

  child.Send("q");
  ASSERT_NE(child.ReadUntil("\x1b[6n"), std::string::npos);
  child.Send("\x1b[25;80R");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Mouse off first, then the cursor-position fence, then the rest.
  const std::string& out = child.Output();
  const std::size_t fence = out.rfind("\x1b[6n");
  ASSERT_NE(fence, std::string::npos);
  EXPECT_LT(out.rfind("\x1b[?1000l", fence), fence);
  const std::string held = "held error text\r\n";  // written with the modes as they were
  ASSERT_GE(out.size(), kLeave.size() + held.size());
  EXPECT_EQ(out.substr(out.size() - kLeave.size() - held.size()), kLeave + held);
  termios after{};
  tcgetattr(child.Slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(TerminalConsole, KittyKeyboardProtocolWhenTheTerminalHasIt) {
  PtyChild child(RunEcho);
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  EXPECT_NE(child.Output().find("\x1b[?u"), std::string::npos);  // the question
  child.Send("\x1b[?0u");                                        // the answer
  const std::size_t on = child.ReadUntil("\x1b[>1u");
  ASSERT_NE(on, std::string::npos);
  child.Send("\x1b[1;65D");
  ASSERT_NE(child.ReadUntil("LOCKS 64", on), std::string::npos) << child.Output().substr(on);
  child.Send("\x1b[27u");  // Esc without the delay
  ASSERT_NE(child.ReadUntil("KEY 27", on), std::string::npos);
  child.Send("q");
  ASSERT_NE(child.ReadUntil("\x1b[6n", on), std::string::npos);
  child.Send("\x1b[25;80R");
  EXPECT_TRUE(WIFEXITED(child.Finish()));
  const std::string& out = child.Output();
  // Switched off again before the main screen is back.
  const std::size_t off = out.rfind("\x1b[<u");
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(off, out.rfind("\x1b[?1049l"));
}

TEST(TerminalConsole, PastedKeysOnlyWhileTheTypeAheadHasRoom) {
  PtyChild child([] {
    std::string whyNot;
    auto console = TerminalConsole::Open(whyNot);
    if (!console) return 2;
    Page page = Blank();
    Put(page, 1, 1, "READY");
    console->Present(page);
    std::string got;
    if (!console->Wait(10000, 15)) return 3;
    // A full type-ahead takes no pasted key, and waiting does not pretend one came.
    const bool heldBack = !console->NextEvent(0) && !console->Wait(50, 0);
    while (got.size() < 4) {
      if (auto e = console->NextEvent(1)) {
        got += static_cast<char>(e->key.character);
      } else {
        console->Wait(1000, 1);
      }
    }
    Put(page, 2, 1, (heldBack ? "HELD " : "NOT HELD ") + got);
    console->Present(page);
    console->KeepPendingInput();
    console->Close();
    return 0;
  });
  ASSERT_NE(child.ReadUntil("READY"), std::string::npos);
  child.Send("\x1b[200~abc\x1b[201~z");
  EXPECT_NE(child.ReadUntil("HELD abcz"), std::string::npos) << child.Output();
  EXPECT_TRUE(WIFEXITED(child.Finish()));
}

TEST(TerminalConsole, ExitDrainsInputUpToTheFence) {
  PtyChild child(RunEcho);
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  child.Send("q");
  ASSERT_NE(child.ReadUntil("\x1b[6n"), std::string::npos);
  // Late input, then the terminal's answer to the fence.
  child.Send("late keys\x1b[<0;5;5M\x1b[25;80R");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  int pending = -1;
  ioctl(child.Slave(), FIONREAD, &pending);
  EXPECT_EQ(pending, 0);
}

TEST(TerminalConsole, KeptInputStaysForTheShell) {
  PtyChild child([] {
    std::string whyNot;
    auto console = TerminalConsole::Open(whyNot);
    if (!console) return 2;
    Page page = Blank();
    Put(page, 1, 1, "WAITING");
    console->Present(page);
    console->WaitForInputWithoutReading();
    console->KeepPendingInput();
    console->Close();
    return 0;
  });
  ASSERT_NE(child.ReadUntil("WAITING"), std::string::npos);
  // Mouse reporting is off while it waits: only a key ends the wait.
  ASSERT_NE(child.ReadUntil("\x1b[?1000l"), std::string::npos);
  child.Send("k");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(child.Output().find("\x1b[6n"), std::string::npos);
  int pending = 0;
  ioctl(child.Slave(), FIONREAD, &pending);
  EXPECT_EQ(pending, 1);
}

TEST(TerminalConsole, HeldFrameIsFlushedByTheNextWait) {
  PtyChild child([] {
    std::string whyNot;
    auto console = TerminalConsole::Open(whyNot);
    if (!console) return 2;
    Page page = Blank();
    // Frames far faster than the terminal needs: only some go out, the last
    // always.
    for (int i = 0; i < 500; ++i) {
      // Every frame rewrites the whole first row.
      Put(page, 1, 1, i == 499 ? std::string(80, 'L') + "" : std::string(80, i % 2 ? 'A' : 'B'));
      console->Present(page);
    }
    console->Wait(5000, 15);  // returns on the key, after the held frame went out
    console->KeepPendingInput();
    return 0;
  });
  ASSERT_NE(child.ReadUntil(std::string(80, 'L')), std::string::npos);
  const auto& out = child.Output();
  const auto frames = (std::count(out.begin(), out.end(), 'A') + std::count(out.begin(), out.end(), 'B')) / 80;
  EXPECT_LT(frames, 250);  // most frames were held back and replaced
  child.Send("k");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
}

TEST(TerminalConsole, SmallTerminalHoldsInputUntilLargeEnough) {
  PtyChild child(RunEcho);
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  child.Resize(20, 70);
  std::size_t at = child.ReadUntil("at least 80 x 25 (it is 70 x 20)");
  ASSERT_NE(at, std::string::npos);
  child.Send("k");
  child.Resize(30, 100);
  // The whole page again, and only then the key.
  const std::size_t hello = child.ReadUntil("HELLO", at);
  ASSERT_NE(hello, std::string::npos);
  const std::size_t key = child.ReadUntil("KEY 107", at);
  ASSERT_NE(key, std::string::npos);
  EXPECT_LT(hello, key);
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.Finish()));
}

// A key typed before the program asks for a fresh one is discarded, also
// when it still lies unread in the terminal.
TEST(TerminalConsole, WaitKeyDiscardsKeysTheTerminalHoldsUnread) {
  PtyChild child([] {
    std::string whyNot;
    auto console = TerminalConsole::Open(whyNot);
    if (!console) return 2;
    platform::RealClock clock;
    AttachPlatform(platform::Platform{console.get(), &clock, nullptr, nullptr});
    PrintAt("READY", 1, 1, 7);
    PresentScreen();
    // Sleeps until the first key lies in the terminal, without reading it.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(STDIN_FILENO, &set);
    if (select(STDIN_FILENO + 1, &set, nullptr, nullptr, nullptr) != 1) return 3;
    PrintAt("TOOK " + std::to_string(WaitKey()), 2, 1, 7);
    PresentScreen();
    AttachPlatform(platform::Platform{});
    console->Close();
    return 0;
  });
  const std::size_t ready = child.ReadUntil("READY");
  ASSERT_NE(ready, std::string::npos);
  child.Send("a");
  // Later keys, until one is taken: the first of them may still come in time
  // to be discarded with the early one.
  std::size_t took = std::string::npos;
  for (int i = 0; i < 100 && took == std::string::npos; ++i) {
    child.Send("b");
    took = child.ReadUntil("TOOK ", ready, std::chrono::milliseconds(100));
  }
  ASSERT_NE(took, std::string::npos);
  EXPECT_NE(child.ReadUntil("TOOK 98", ready), std::string::npos);
  EXPECT_TRUE(WIFEXITED(child.Finish()));
}

// A terminal shrunk and grown back between two reads of the size has the same
// size again but may have lost what it showed: every resize repaints.
TEST(TerminalConsole, ResizeToTheSameSizeRepaints) {
  PtyChild child(RunEcho);
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  const std::size_t mark = child.Output().size();
  kill(child.Pid(), SIGWINCH);
  const std::size_t cleared = child.ReadUntil("\x1b[2J", mark);
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_NE(child.ReadUntil("HELLO", cleared), std::string::npos);
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.Finish()));
}

TEST(TerminalConsole, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  PtyChild child(RunEcho);
  ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos);
  const std::size_t mark = child.Output().size();
  kill(child.Pid(), SIGTSTP);
  const std::size_t left = child.ReadUntil(kLeave, mark);
  ASSERT_NE(left, std::string::npos);
  kill(child.Pid(), SIGCONT);
  const std::size_t back = child.ReadUntil(kEnter, left);
  ASSERT_NE(back, std::string::npos);
  // Repainted in full after coming back, in raw mode again: a continue that
  // comes while the stop gives the terminal back must not leave the old
  // modes over the raw ones.
  ASSERT_NE(child.ReadUntil("HELLO", back), std::string::npos);
  termios now{};
  ASSERT_EQ(tcgetattr(child.Slave(), &now), 0);
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u) << "the terminal is not in raw mode again";
  child.Send("a");
  ASSERT_NE(child.ReadUntil("KEY 97", back), std::string::npos);
  child.Send("q");
  EXPECT_TRUE(WIFEXITED(child.Finish()));
}

TEST(TerminalConsole, EndingSignalsAndCrashesRestoreTheTerminal) {
  const struct {
    const char* name;
    std::function<void(PtyChild&)> end;
    int signal;
    bool fault;  // the address sanitizer reports it, when there is one
  } cases[] = {
      {"SIGTERM", [](PtyChild& c) { kill(c.Pid(), SIGTERM); }, SIGTERM, false},
      {"SIGHUP", [](PtyChild& c) { kill(c.Pid(), SIGHUP); }, SIGHUP, false},
      {"SIGINT from outside", [](PtyChild& c) { kill(c.Pid(), SIGINT); }, SIGINT, false},
      {"uncaught exception", [](PtyChild& c) { c.Send("x"); }, SIGABRT, false},
      {"crash", [](PtyChild& c) { c.Send("c"); }, SIGSEGV, true},
      {"stack overflow", [](PtyChild& c) { c.Send("s"); }, SIGSEGV, true},
  };
  for (const auto& c : cases) {
    PtyChild child(RunEcho);
    const termios& before = child.InitialModes();
    ASSERT_NE(child.ReadUntil("HELLO"), std::string::npos) << c.name;
    child.Send("e");  // something on stderr while the screen is up
    ASSERT_NE(child.ReadUntil("KEY 101"), std::string::npos) << c.name;
    EXPECT_EQ(child.Output().find("held error text"), std::string::npos) << c.name;
    c.end(child);
    const int status = child.Finish();
    const std::string& out = child.Output();
    const std::size_t left = out.rfind(kLeave);
    ASSERT_NE(left, std::string::npos) << c.name;
    if (c.fault && kAddressSanitizer) {
      // The handler that was there before ours still reports the crash, on
      // the terminal given back.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.name;
      EXPECT_NE(out.find("AddressSanitizer", left), std::string::npos) << c.name;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
      EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
    }
    // The held text comes after the screen is gone.
    EXPECT_NE(out.find("held error text", left), std::string::npos) << c.name;
    termios after{};
    tcgetattr(child.Slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << c.name;
  }
}

#ifdef TAMLIN_HAVE_VTERM
// All the program wrote, replayed through a terminal emulator: however it
// ends, the terminal is left in the modes the shell had.
TEST(TerminalConsole, TheTerminalIsLeftAsTheShellHadIt) {
  const struct {
    const char* name;
    std::function<void(PtyChild&)> end;
  } cases[] = {
      {"quit",
       [](PtyChild& c) {
         c.Send("q");
         c.ReadUntil("\x1b[6n");
         c.Send("\x1b[25;80R");
       }},
      {"SIGTERM", [](PtyChild& c) { kill(c.Pid(), SIGTERM); }},
      {"crash", [](PtyChild& c) { c.Send("c"); }},
  };
  for (const auto& c : cases) {
    PtyChild child(RunEcho);
    const std::size_t hello = child.ReadUntil("HELLO");
    ASSERT_NE(hello, std::string::npos) << c.name;
    {
      // While it runs: the other screen, no cursor, mouse motion reported.
      VTermTerminal running;
      running.Feed(child.Output().substr(0, hello));
      EXPECT_TRUE(running.AlternateScreen()) << c.name;
      EXPECT_FALSE(running.CursorVisible()) << c.name;
      EXPECT_EQ(running.MouseMode(), VTERM_PROP_MOUSE_MOVE) << c.name;
      EXPECT_FALSE(running.Wraps()) << c.name;
    }
    c.end(child);
    child.Finish();
    VTermTerminal after;
    after.Feed(child.Output());
    EXPECT_FALSE(after.AlternateScreen()) << c.name;
    EXPECT_TRUE(after.CursorVisible()) << c.name;
    EXPECT_EQ(after.MouseMode(), VTERM_PROP_MOUSE_NONE) << c.name;
    EXPECT_EQ(after.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK) << c.name;
    EXPECT_TRUE(after.PenIsPlain()) << c.name;
    EXPECT_TRUE(after.Wraps()) << c.name;
  }
}
#endif  // TAMLIN_HAVE_VTERM

TEST(TerminalConsole, CapabilitiesFollowTheTerminal) {
  const struct {
    const char* term;
    int colours;
    bool mouse;
  } cases[] = {{"xterm-256color", 256, true}, {"xterm", 16, true}, {"vt100", 1, false}, {"linux", 8, false}};
  for (const auto& c : cases) {
    PtyChild child(
        [] {
          std::string whyNot;
          auto console = TerminalConsole::Open(whyNot);
          if (!console) return 2;
          Page page = Blank();
          Put(page, 1, 1,
              "CAPS " + std::to_string(console->Colours()) + (console->MousePresent() ? " mouse" : " none") + " END");
          console->Present(page);
          console->Wait(5000, 15);
          console->KeepPendingInput();
          return 0;
        },
        c.term);
    const std::string want = "CAPS " + std::to_string(c.colours) + (c.mouse ? " mouse" : " none") + " END";
    EXPECT_NE(child.ReadUntil(want), std::string::npos) << c.term << ": " << child.Output();
    child.Send("k");
    child.Finish();
  }
}

}  // namespace
