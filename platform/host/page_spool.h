// What a page printer keeps between the programs that print on it, as a real
// printer keeps its page while EP has printed the plot and Tamsel has yet to
// print the stamp: the bytes of the unfinished page in a spool file, and a
// journal of the pages it finished (named as they went out), in a folder of
// the user's state directory. Each printer (named by a key) has its own
// files; a program holds the spool while it prints, and others wait for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/file_descriptor.h"

namespace platform {

// $XDG_STATE_HOME/tamlin/printers.
std::string PrinterStateDirectory();

// The start of a file name that stands for the printer key in directory:
// readable, safe as a name, and the same for one key only.
std::string PrinterFileStem(const std::string& directory, std::string_view key);

class PageSpool {
 public:
  // The spool of the printer key in directory (made when missing), taken for
  // this program: waits while another holds it. None, with whyNot, when it
  // cannot be opened.
  static std::optional<PageSpool> Take(const std::string& directory, std::string_view key, std::string& whyNot);

  // All of the unfinished page's bytes.
  std::optional<std::string> Read() const;
  bool Append(std::string_view bytes);
  // The spool's bytes become these.
  bool Replace(std::string_view bytes);

  // The journal: a finished page's name is added; the names since the
  // journal was last cleared.
  bool NotePage(std::string_view name);
  std::vector<std::string> Pages() const;
  bool ClearJournal();

 private:
  PageSpool(FileDescriptor spool, std::string journal) : spool_(std::move(spool)), journal_(std::move(journal)) {}
  FileDescriptor spool_;  // locked while held
  std::string journal_;
};

}  // namespace platform
