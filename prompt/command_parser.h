// Splitting one command line of the prompt into what it asks for. Pure: the
// interpreter does the work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace prompt {

struct Command {
  enum class Kind {
    Empty,            // nothing but blanks
    ChangeDrive,      // "X:"
    ChangeDirectory,  // CD / CHDIR
    Delete,           // DEL / ERASE
    Directory,        // DIR
    Program,          // anything else: the first word names a program
  };
  Kind kind = Kind::Empty;
  std::string name;                    // the first word, as written
  std::vector<std::string> arguments;  // the words after it (CD/DEL/DIR: DOS delimiters; programs: blanks)
  // CD, DEL and DIR: the switches, each "/" and the letter after it
  // upper-cased ("/W"), taken out of the arguments wherever they stand.
  std::vector<std::string> switches;
  // "> file" (or ">> file" with append): the output goes there. A ">" with no
  // name after it leaves redirected set and redirect empty.
  bool redirected = false;
  bool append = false;
  std::string redirect;

  // The first argument, or an empty text.
  std::string Argument() const { return arguments.empty() ? std::string() : arguments.front(); }
};

Command ParseCommand(std::string_view line);

}  // namespace prompt
