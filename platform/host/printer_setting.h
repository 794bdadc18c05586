// A value of the printer setting (TAMLIN_LPT1) read once: what kind of
// printer it names and where its bytes go. The printer port prints through
// it, and the settings check asks it whether it can be used, without a port.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PrinterSetting {
  enum class Kind { Device, File, Command, PdfPages, PrintQueue };

  // text: a host path (a character device, or a file to append to), "|"
  // followed by a command and its arguments, split on blanks, or a page
  // printer: "pdf:" and a folder, "cups:" and a queue, or an address
  // "ipp://HOST[:PORT]/printers/QUEUE". A path is made absolute; it is a
  // device when stat says it is a character device, wherever it lies, and a
  // missing one under /dev (but /dev/shm) is a device not plugged in.
  static PrinterSetting Parse(std::string text);

  // Why it cannot be used (no command after "|", a directory, a file in a
  // directory that is not there, a page printer's folder in a directory that
  // is not there, a queue that is no queue's name); empty when it can.
  std::string Problem() const;

  std::string text;                // as given
  Kind kind = Kind::File;
  std::string path;                // device, file, a page printer's folder or queue
  std::vector<std::string> words;  // the command's program and arguments
};

}  // namespace platform
