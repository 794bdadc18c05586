// The first parallel printer, LPT1, on the host: a character device (status
// from the LPGETSTATUS ioctl where the driver has it), a file the bytes are
// appended to, a command the bytes are piped into ("|lp -d QUEUE -o raw",
// started with posix_spawn, no shell), or a page printer that makes PDF
// pages of what a 24-pin printer would print, into a folder ("pdf:DIR") or a
// print queue ("cups:QUEUE", "ipp://HOST:PORT/printers/QUEUE"). A printer
// that has gone away makes the writes fail; it never kills the program with
// SIGPIPE. Nothing waits on the printer for ever: opening it never blocks,
// and a write gives up when the printer has taken no byte for the time-out
// (TAMLIN_PRINTER_TIMEOUT), as a PC's printer time-out did.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/file_descriptor.h"
#include "platform/host/printer_setting.h"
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

class PagePrinter;

class PrinterPort {
 public:
  using Kind = PrinterSetting::Kind;

  // setting: as PrinterSetting reads it. A page printer keeps its spool in
  // spoolDirectory, by default PrinterStateDirectory().
  explicit PrinterPort(std::string setting, std::string spoolDirectory = {});
  // Ends the output as Close() does.
  ~PrinterPort();
  // A port given a new value ends its own output first: the old command's
  // input is closed before it is waited for.
  PrinterPort(PrinterPort&&) noexcept;
  PrinterPort& operator=(PrinterPort&&) noexcept;

  // TAMLIN_LPT1, by default the file LPT1.PRN in the data directory
  // ($XDG_DATA_HOME/tamlin, ~/.local/share/tamlin).
  static PrinterPort FromEnvironment();
  static std::string DefaultSetting();
  // The setting's help line for --help.
  static std::string SettingHelp();
  // Why a TAMLIN_LPT1 value cannot be used (PrinterSetting::Problem());
  // empty when it can.
  static std::string SettingProblem(std::string_view value) {
    return PrinterSetting::Parse(std::string(value)).Problem();
  }

  Kind kind() const { return setting_.kind; }
  const std::string& Setting() const { return setting_.text; }
  // Where the output goes, for telling the user: "the file /home/u/LPT1.PRN",
  // "the device /dev/usb/lp0", "the command lp -d QUEUE -o raw", "the PDF
  // pages in /home/u/PRINTED", "the print queue office".
  std::string Destination() const;
  // What names this printer for a batch that holds it: the same for every
  // setting that reaches the same printer from anywhere.
  std::string LockKey() const;
  bool IsPagePrinter() const { return pages_ != nullptr; }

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
  // and waits for it as long as it goes on reading (it is ended when it reads
  // nothing for the time-out, or does not end within it once it has read
  // everything); a page printer lets its spool go for the next program.
  // False when the command failed, ended before it had read everything,
  // timed out, or bytes were lost.
  bool Close();
  // Why the last write or close failed, for telling the user: "cannot write
  // to /dev/usb/lp0", "printer time-out: the file /x took no byte for 60 s",
  // a page printer's own reason.
  std::string Problem() const;

  // The time-out, in milliseconds here for tests; the setting is whole
  // seconds (PrinterTimeLimitSeconds()).
  void SetTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }
  int TimeoutMs() const { return timeoutMs_; }
  // The last output gave up because the printer took nothing for the time-out.
  bool TimedOut() const { return timedOut_; }
  // The bytes the printer took of the output opened last: those written, less
  // what a command left unread when it ended.
  std::uint64_t Taken() const { return taken_; }

  // A batch that holds the printer, at its start: a page a page printer was
  // left with is finished as a page of its own (or let go when it cannot go
  // out, so that it never joins this batch's pages), and its list of
  // finished pages begins anew. Says what became of such a page; empty
  // when there was none.
  std::string BeginBatch();
  struct BatchEnd {
    std::vector<std::string> pages;  // the pages the batch finished, as named
    std::string problem;             // why its last page did not go out
  };
  // At the batch's end: a page printer's unfinished page is finished, as a
  // form feed would finish it, and the batch's pages are named.
  BatchEnd EndBatch();
  bool IsOpen() const { return output_.IsOpen(); }
  // The descriptor the bytes go to (opening the output as Write() does), for
  // a program whose output is the printer; -1 when it cannot be opened. Our
  // own bytes still go through Write(), which keeps SIGPIPE away.
  int OutputDescriptor() { return OpenOutput() ? output_.Get() : -1; }

  // "TAMLIN_LPT1=..." for a child process.
  std::vector<std::string> Environment() const;

 private:
  bool OpenOutput();
  bool ClosePages();
  bool Send(std::string_view bytes);
  bool AwaitCommand(int leftOver);

  PrinterSetting setting_;
  FileDescriptor output_;           // the device, the file or the command's input
  ChildProcess command_;
  bool failed_ = false;
  bool makeDirectory_ = false;  // the default file: its directory is made when missing
  std::unique_ptr<PagePrinter> pages_;  // a page printer's
  std::string spoolDirectory_;
  std::string problem_;
  int timeoutMs_;
  bool timedOut_ = false;
  std::uint64_t taken_ = 0;
};

}  // namespace platform
