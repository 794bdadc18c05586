#include "stamp/tamsel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "services/disk.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/mouse.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/timer.h"
#include "ui/msgbox.h"

namespace {

constexpr int kPrinterWidth = 100;
constexpr int kMessageRow = 10;
constexpr std::string_view kListingName = "FILE.DAT";
constexpr std::string_view kRunAloneMessage =
    " This program is called by the batch program created by 'Tamlin' - It serves no purpose when run by itself.";
constexpr int kRunAloneWidth = 35;
constexpr std::string_view kIncompleteMessage =
    "The directory listing in FILE.DAT is incomplete - no stamp was printed.";
constexpr std::string_view kMissingInBatchMessage =
    "FILE.DAT, the directory listing of the drawing, is missing - no stamp was printed.";
constexpr int kNoteWidth = 50;

// Writes text as the printer port does with its line width set: before a
// character that would be the 101st on the line, the line is ended.
class PrinterLine {
 public:
  // Keeps a reference, so the string must outlive this object. The column carries over from one
  // Put to the next, which lets a line be built from several pieces.
  explicit PrinterLine(std::string& out) : out_(out) {}
  void Put(std::string_view text) {
    for (char c : text) {
      // As a signed char, a byte above 127 would be negative and pass for a control character
      // without taking a column.
      const auto byte = static_cast<unsigned char>(c);
      if (byte == '\r') {
        column_ = 0;
      } else if (byte >= 32) {
        // Tested before the character is counted, so a line of exactly 100 gets no extra line end;
        // 250 characters are broken after 100 and after 200.
        if (column_ == kPrinterWidth) {
          out_.append("\r\n");
          column_ = 0;
        }
        ++column_;
      }
      out_.push_back(c);
    }
  }

 private:
  std::string& out_;
  int column_ = 0;
};

// How long a note of a failed stamp waits for a key: Tamsel runs inside a batch
// that is often left alone overnight, so the note must not hold up the drawings
// after it.
constexpr double kNoteSeconds = 15.0;

// Says what becomes of the key that ends a message: left in the type-ahead for the shell, or taken
// by Tamsel if it comes in time.
enum class KeyAfterMessage { LeftForShell, TakenOrTimedOut };

// Waits for a key typed from now on, for at most seconds; the key is taken.
void WaitKeyAtMost(double seconds) {
  // Drops keys typed earlier, which would otherwise dismiss the note before it is seen.
  while (!InKeyNoWait().empty()) {
  }
  const double start = SecondsSinceMidnight();
  for (;;) {
    if (!InKey().empty()) return;
    // The clock restarts at midnight. From 86395 to 5 the plain difference is -86390; adding a day
    // and taking the remainder gives the true 10 seconds.
    const double waited = std::fmod(SecondsSinceMidnight() - start + 86400.0, 86400.0);
    if (waited >= seconds) return;
  }
}

void ShowMessage(std::string_view text, int width, const ColourSet& colours, const TamselHost& host,
                 KeyAfterMessage key) {
  if (!host.screen || host.inBatch) {
    if (host.report) host.report(TrimBoth(text));
    return;
  }
  SetCursorPosition(kMessageRow, CursorColumn());
  MsgBox(text, width, colours);
  if (key == KeyAfterMessage::TakenOrTimedOut) {
    WaitKeyAtMost(kNoteSeconds);
  } else if (host.waitForKeyLeftForShell) {
    host.waitForKeyLeftForShell();
  } else {
    WaitForKeyPress();
  }
  MsgBox("", width, colours);
}

}  // namespace

ColourSet StampColours(int displayType, std::string_view commandLine) {
  return ColoursFor(displayType, ColourDisplay(displayType, commandLine));
}

std::string StampTimeText(double secondsSinceMidnight) {
  // The small addend keeps a whole hundredth from dropping to the one below: 0.29 * 100 comes out
  // just under 29.
  const long hundredths = std::lround(std::floor(secondsSinceMidnight * 100.0 + 1e-6));
  long seconds = hundredths / 100;
  if (hundredths % 100 >= 50) ++seconds;
  // 59.5 rounds to 60 and prints 00:01:00, but 86399.7 rounds to 86400 and is held at 23:59:59.
  const int clamped = static_cast<int>(std::clamp(seconds, 0L, 24L * 3600 - 1));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", clamped / 3600, clamped / 60 % 60, clamped % 60);
  return text;
}

std::string StampFileData(std::string_view directoryLine, std::string_view entryLine) {
  // " Directory of  C:\DWG" has 15 characters before the path and gives "C:\DWG". The length test
  // matters because substr throws when its start lies past the end; a short line gives an empty
  // path.
  std::string data(directoryLine.size() > 15 ? directoryLine.substr(15) : std::string_view{});
  data += '\\';
  data += entryLine;
  return data;
}

std::string StampBytes(std::string_view date, std::string_view time, std::string_view fileData) {
  std::string bytes;
  bytes.append("\r\n");
  PrinterLine printer(bytes);
  printer.Put("printed ");
  printer.Put(date);
  printer.Put(" at ");
  printer.Put(time);
  printer.Put("\r\n");
  // The carriage return just before put the column back to 0, so this label takes 12 columns and
  // leaves 88 for the data on the first line.
  printer.Put("file data : ");
  printer.Put(fileData);
  printer.Put("\f");
  return bytes;
}

std::string StampFailureText(std::string_view bytes, std::uint64_t taken, bool timedOut) {
  const std::string printer = timedOut ? "PRINTER time-out" : "PRINTER is not on line";
  if (taken == 0) return printer + " - no stamp was printed.";
  if (taken + 1 == bytes.size()) return printer + " - the stamp was cut off before its form feed.";
  // The stamp's lines: "printed ..." (after the empty line) and "file data
  // : ...", which ends before the form feed.
  constexpr std::size_t kLines = 2;
  const std::size_t firstEnd = bytes.find("\r\n", 2);
  const std::size_t ends[kLines] = {firstEnd == std::string_view::npos ? bytes.size() : firstEnd + 2,
                                    bytes.empty() ? 0 : bytes.size() - 1};
  std::size_t whole = 0;
  for (const std::size_t end : ends) whole += taken >= end;
  return printer + " - the stamp was cut off after " + std::to_string(whole) + " of " + std::to_string(kLines) +
         " lines.";
}

int Tamsel(std::string_view commandLine, const TamselHost& host) {
  int mousePresent = 0;
  InitMouse(mousePresent);
  const ColourSet colours = StampColours(DisplayType(), commandLine);
  ClearScreen();

  if (!FileExists(kListingName)) {
    // In a batch the listing could not be made (a read-only directory):
    // that is a failed stamp, not a run by hand.
    if (host.inBatch) {
      ShowMessage(kMissingInBatchMessage, kNoteWidth, colours, host, KeyAfterMessage::TakenOrTimedOut);
      return 1;
    }
    ShowMessage(kRunAloneMessage, kRunAloneWidth, colours, host, KeyAfterMessage::LeftForShell);
    return 0;
  }

  // Lines 3 and 5 are used; nothing past line 5 is read.
  std::string lines[5];
  int count = 0;
  {
    DosFile listing = OpenFile(kListingName, FileMode::Input);
    while (count < 5 && listing.ReadLine(lines[count])) ++count;
  }
  if (count < 5) {
    ShowMessage(kIncompleteMessage, kNoteWidth, colours, host, KeyAfterMessage::TakenOrTimedOut);
    return 1;
  }

  const std::string bytes =
      StampBytes(DateText(), StampTimeText(SecondsSinceMidnight()), StampFileData(lines[2], lines[4]));
  DosFile printer = OpenFile("lpt1:", FileMode::Output);
  const bool written = printer.IsOpen() && printer.Write(bytes);
  if (!printer.Close() || !written) {
    // How much of the stamp went out, and what the printer said: a page
    // printer's queue may be stopped.
    const std::string reason = PrinterTimedOut() ? std::string() : PrinterProblem();
    ShowMessage(StampFailureText(bytes, printer.Taken(), PrinterTimedOut()) + (reason.empty() ? "" : " (" + reason + ")"),
                kNoteWidth, colours, host,
                KeyAfterMessage::TakenOrTimedOut);
    return 1;
  }
  return 0;
}
