// The terminal taken over for the screen, and always given back: raw modes,
// the alternate screen, mouse reporting, signals through a self-pipe, stderr
// held while the screen is up. One session at a time per process.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/host/file_descriptor.h"

namespace platform {

class TerminalSession {
 public:
  struct Options {
    bool handleSignals = true;
    bool holdStderr = true;
    bool mouse = true;
    // The Linux console: its own cursor shape codes, no xterm modes.
    bool linuxConsole = false;
    // kitty's keyboard protocol is on (the terminal answered the query).
    bool kittyKeys = false;
  };

  // Null with a one-line reason when the device cannot be taken over.
  static std::unique_ptr<TerminalSession> Start(const std::string& device, const Options& options,
                                                std::string& whyNot);
  ~TerminalSession() { End(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Puts everything back (idempotent): modes off, main screen, termios, held
  // stderr written out.
  void End();

  int Fd() const { return fd_.Get(); }
  // Readable when a signal wants attention; ReadSignals() then tells which.
  int SignalFd() const;
  struct Signals {
    bool resized = false;
    bool continued = false;  // back from a stop: the terminal was taken again
  };
  Signals ReadSignals();
  // Readable when something was written to stderr; PumpStderr() holds it.
  int StderrFd() const;
  void PumpStderr();

  // Writes all of the bytes (one write() unless the terminal is slow); false
  // when the terminal does not take them.
  bool Write(std::string_view bytes);

  // Rows and columns of the terminal; 0 when it does not say.
  void Size(int& rows, int& columns) const;

  // Caps Lock and Num Lock from the Linux console's keyboard LEDs; false when
  // the terminal is not a Linux console.
  bool ConsoleLockKeys(unsigned& bits) const;

  // Mouse reporting off (for a wait that only a key should end).
  void MouseOff();
  // Turns kitty's keyboard protocol on (unambiguous Esc and Alt keys, lock
  // keys in the reports); given back with the rest of the terminal.
  void KittyKeysOn();

  // The bytes that take and give back the terminal; exposed for the tests.
  static std::string EnterSequence(const Options& options);
  static std::string LeaveSequence(const Options& options);

 private:
  TerminalSession() = default;
  FileDescriptor fd_;
  Options options_;
  bool ended_ = false;
};

}  // namespace platform
