// The first parallel printer, LPT1, on the host: a character device (status
// from the LPGETSTATUS ioctl where the driver has it), a file the bytes are
// appended to, or a command the bytes are piped into ("|lp -d QUEUE -o raw",
// started directly, no shell). A printer that has gone away makes the writes
// fail; it never kills the program with SIGPIPE. Nothing waits on the printer
// for ever: opening it never blocks, and a write gives up when the printer
// has taken no byte for the time-out, as a PC's printer time-out did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/file_descriptor.h"
#include "platform/host/program_runner.h"

namespace platform {

// The status byte of the PC's printer service.
inline constexpr int kPrinterTimeOut = 0x01;
inline constexpr int kPrinterIoError = 0x08;
inline constexpr int kPrinterSelected = 0x10;
inline constexpr int kPrinterOutOfPaper = 0x20;
inline constexpr int kPrinterAcknowledge = 0x40;
inline constexpr int kPrinterNotBusy = 0x80;

// Selected, and none of out of paper, I/O error and time-out.
inline bool PrinterStatusReady(int status) {
  return (status & kPrinterSelected) &&
         !(status & (kPrinterOutOfPaper | kPrinterIoError | kPrinterTimeOut));
}

// The printer service's status from the parallel port's status lines as
// LPGETSTATUS gives them (LP_PSELECD, LP_POUTPA, LP_PERRORP, LP_PACK, LP_PBUSY).
int PrinterStatusFromLines(int lines);

class PrinterPort {
 public:
  enum class Kind { Device, File, Command };

  // setting: a host path (a character device, or a file to append to), or
  // "|" followed by a command and its arguments, split on blanks.
  explicit PrinterPort(std::string setting);
  // Ends the output as Close() does.
  ~PrinterPort() { Close(); }
  // A port given a new value ends its own output first: the old command's
  // input is closed (output_ comes before command_) before it is waited for.
  PrinterPort(PrinterPort&&) noexcept = default;
  PrinterPort& operator=(PrinterPort&&) noexcept = default;

  // TAMLIN_LPT1, by default the file LPT1.PRN in the data directory
  // ($XDG_DATA_HOME/tamlin, ~/.local/share/tamlin).
  static PrinterPort FromEnvironment();
  static std::string DefaultSetting();
  // The setting's help line for --help, with the time-out's.
  static std::string SettingHelp();
  // Why a TAMLIN_LPT1 value cannot be used (no command after "|", a
  // directory, a file in a directory that is not there); empty when it can.
  static std::string SettingProblem(std::string_view value);

  // TAMLIN_PRINTER_TIMEOUT: the seconds the printer may take no byte before
  // a print fails, 1 to 86400.
  static constexpr int kDefaultTimeoutSeconds = 60;
  static std::optional<int> TimeoutSeconds(std::string_view value);
  static std::string TimeoutProblem(std::string_view value);
  // The time-out, in milliseconds here for tests; the setting is whole seconds.
  void SetTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }
  int TimeoutMs() const { return timeoutMs_; }
  // "printer time-out: the file /x/LPT1.PRN took no byte for 60 s", for the
  // messages of the programs that print.
  std::string TimeOutText() const;
  // The last output gave up because the printer took nothing for the time-out
  // (or a command that had taken everything did not end within it).
  bool TimedOut() const { return timedOut_; }
  // The bytes the printer took of the output opened last: those written, less
  // what a command left unread when it ended.
  std::uint64_t Taken() const { return taken_; }

  Kind kind() const { return kind_; }
  const std::string& Setting() const { return setting_; }
  // Where the output goes, for telling the user: "the file /home/u/LPT1.PRN",
  // "the device /dev/usb/lp0", "the command lp -d QUEUE -o raw".
  std::string Destination() const;

  // The status byte as the printer service reports it, without printing. A
  // file is ready when it can be opened for appending, a command when its
  // program is found as an executable file; a device reports its own status
  // (selected and not busy when the driver has no status).
  int Status();
  // The printer test's handshake: the status after handing the printer one
  // character. A device receives the character (only when its status is
  // ready); a file or a command receives nothing, so the test leaves no bytes
  // in the output.
  int ProbeCharacter(std::uint8_t character);

  // Sends bytes to the printer, opening the device or file or starting the
  // command on first use; false when the printer refused them, has gone,
  // took no byte for the time-out, or a stop was noted (InterruptCatcher).
  bool Write(std::string_view bytes);
  // Ends the output: closes the device or file, or closes the command's input
  // and waits for it, as long as it goes on reading (it is ended when it
  // reads nothing for the time-out). False when the command failed, ended
  // before it had read everything, timed out, or bytes were lost.
  bool Close();
  bool IsOpen() const { return output_.IsOpen(); }
  // The descriptor the bytes go to (opening the output as Write() does), for
  // a program whose output is the printer; -1 when it cannot be opened. Our
  // own bytes still go through Write(), which keeps SIGPIPE away.
  int OutputDescriptor() { return OpenOutput() ? output_.Get() : -1; }

  // "TAMLIN_LPT1=..." for a child process.
  std::vector<std::string> Environment() const;

 private:
  bool OpenOutput();
  bool Send(std::string_view bytes);
  bool AwaitCommand(int leftOver);

  std::string setting_;
  Kind kind_ = Kind::File;
  std::string path_;                // device or file
  std::vector<std::string> words_;  // the command's program and arguments
  FileDescriptor output_;           // the device, the file or the command's input
  ChildProcess command_;
  bool failed_ = false;
  bool makeDirectory_ = false;  // the default file: its directory is made when missing
  int timeoutMs_ = kDefaultTimeoutSeconds * 1000;
  bool timedOut_ = false;
  std::uint64_t taken_ = 0;
};

}  // namespace platform
