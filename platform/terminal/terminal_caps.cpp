#include "platform/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

namespace platform {

int TerminfoColours(const std::string& term) {
  if (term.empty()) return -1;
  int error = 0;
  // Its own entry, so the program's terminal (if any) is left alone; -1 as the
  // file descriptor keeps setupterm from asking the terminal for its size.
  TERMINAL* previous = cur_term;
  if (setupterm(const_cast<char*>(term.c_str()), -1, &error) != OK) {
    set_curterm(previous);
    return -1;
  }
  const int colours = tigetnum(const_cast<char*>("colors"));
  TERMINAL* mine = cur_term;
  set_curterm(previous);
  del_curterm(mine);
  return colours < 0 ? 0 : colours;
}

int ColoursFor(const std::string& term, const std::string& colorTerm, int terminfoColours) {
  int colours = terminfoColours;
  if (colours < 0) {
    if (term.find("mono") != std::string::npos || term.rfind("vt", 0) == 0) {
      colours = 1;
    } else if (term.find("256col") != std::string::npos) {
      colours = 256;
    } else {
      colours = 8;
    }
  }
  if (colours < 8) return 1;
  if (term == "xterm" && colours == 8) colours = 16;
  // A terminal chosen as monochrome stays so even when the emulator around it
  // advertises more.
  if (!colorTerm.empty()) colours = std::max(colours, 16);
  return colours;
}

bool ReportsMouse(const std::string& term) {
  for (const char* none : {"linux", "vt", "cons", "dumb", "ansi", "sun", "pcansi"}) {
    if (term.rfind(none, 0) == 0) return false;
  }
  return !term.empty();
}

}  // namespace platform
