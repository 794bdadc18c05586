// The console on the user's terminal: the page drawn with escape sequences on
// /dev/tty, keys and mouse reports decoded from what the terminal sends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/help_text.h"
#include "platform/terminal/console.h"

namespace platform {

// What the terminal console needs to know about its host; FromEnvironment()
// reads the usual variables, tests set the fields directly.
struct TerminalSettings {
  // The terminal to draw on and read from.
  std::string device = "/dev/tty";
  // Refuse to start unless standard input and output are terminals too: the
  // programs are not meant to run with their streams redirected.
  bool requireStandardTty = true;
  std::string term;       // TERM
  std::string colorTerm;  // COLORTERM
  // How long a lone Esc byte waits for the rest of a sequence (TAMLIN_ESCDELAY).
  int escDelayMs = 25;
  // Its help line for --help, here beside the field that FromEnvironment()
  // reads the setting into.
  static std::string EscDelayHelp() {
    return HelpEntry("TAMLIN_ESCDELAY",
                     "milliseconds to tell the Esc key from a key sequence, 0 to 10000 (default 25)");
  }
  // Why a TAMLIN_ESCDELAY value cannot be used; empty when it can.
  static std::string EscDelayProblem(std::string_view value);
  // Catch SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH and the crash
  // signals so the terminal is always put back.
  bool handleSignals = true;
  // Hold what is written to stderr while the screen is up and show it after.
  bool holdStderr = true;

  static TerminalSettings FromEnvironment();
};

class TerminalConsole final : public Console {
 public:
  // Takes over the terminal: raw mode, alternate screen, mouse reporting. Null,
  // with a one-line reason in whyNot, when there is no usable terminal (not a
  // tty, TERM unset or "dumb", the device cannot be opened); the terminal is
  // then left as it was.
  static std::unique_ptr<TerminalConsole> Open(std::string& whyNot);
  static std::unique_ptr<TerminalConsole> Open(const TerminalSettings& settings, std::string& whyNot);

  // Close() is also what the destructor does.
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Gives the terminal back: the last frame flushed, mouse and key modes off,
  // unread input drained (a cursor-position query is the fence, at most about
  // 200 ms) unless KeepPendingInput() was called, colours reset, cursor shown,
  // auto-wrap on, main screen back, the terminal modes as they were, and the
  // held stderr text written out. Safe to call twice.
  void Close();

  // Sleeps until the terminal has input without reading any of it (a frame
  // held back is flushed first). Mouse reporting is switched off for good, so
  // only a key ends the wait.
  void WaitForInputWithoutReading();

  // Close() then leaves unread input in the terminal, so a waiting key reaches
  // the shell.
  void KeepPendingInput();

  void Present(const Page& page) override;
  bool Wait(std::int64_t timeoutMs, int keyRoom) override;
  std::optional<InputEvent> NextEvent(int keyRoom) override;
  void Beep() override;
  unsigned LockKeys() override;
  int Colours() override;
  bool MousePresent() override;

 private:
  struct State;
  explicit TerminalConsole(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform
