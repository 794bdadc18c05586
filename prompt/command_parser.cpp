#include "prompt/command_parser.h"

#include <cctype>

#include "platform/drives/dos_names.h"
#include "platform/host/program_runner.h"

namespace prompt {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The delimiters COMMAND.COM uses between the arguments of its own commands.
bool DosDelimiter(char c) { return Blank(c) || c == ',' || c == ';' || c == '='; }

// Where the name of one of DOS's own commands ends without a blank.
bool OwnCommandEnd(char c) { return c == '\\' || c == '/' || c == '.' || c == '+' || c == ',' || c == ';' || c == '='; }

bool RedirectStop(char c) { return Blank(c) || c == '>' || c == '<' || c == '|'; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = platform::DosUpper(c);
  return out;
}

template <typename Stop>
std::vector<std::string> Split(std::string_view text, Stop stop) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && stop(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !stop(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

Command ParseCommand(std::string_view line) {
  Command command;
  // Take the redirections out first: "> name" anywhere on the line, the last one counting.
  std::string rest;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != '>') {
      rest += line[i++];
      continue;
    }
    command.redirected = true;
    command.append = i + 1 < line.size() && line[i + 1] == '>';
    i += command.append ? 2 : 1;
    while (i < line.size() && Blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !RedirectStop(line[i])) ++i;
    command.redirect = std::string(line.substr(start, i - start));
    rest += ' ';
  }

  std::size_t i = 0;
  while (i < rest.size() && Blank(rest[i])) ++i;
  const std::size_t start = i;
  while (i < rest.size() && !Blank(rest[i])) ++i;
  command.name = rest.substr(start, i - start);
  // DOS's own commands end where a path or a switch begins: "CD..",
  // "CD\DWG", "DIR/W".
  for (std::string_view own : {"CHDIR", "ERASE", "DIR", "DEL", "CD"}) {
    const std::string word = Upper(command.name.substr(0, own.size()));
    if (word == own && command.name.size() > own.size() && OwnCommandEnd(command.name[own.size()])) {
      i = start + own.size();
      command.name.resize(own.size());
      break;
    }
  }
  const std::string_view tail = std::string_view(rest).substr(i);
  if (command.name.empty()) return command;

  const std::string upper = Upper(command.name);
  if (upper.size() == 2 && upper[1] == ':' && std::isalpha(static_cast<unsigned char>(upper[0]))) {
    command.kind = Command::Kind::ChangeDrive;
  } else if (upper == "CD" || upper == "CHDIR") {
    command.kind = Command::Kind::ChangeDirectory;
  } else if (upper == "DEL" || upper == "ERASE") {
    command.kind = Command::Kind::Delete;
  } else if (upper == "DIR") {
    command.kind = Command::Kind::Directory;
  } else {
    command.kind = Command::Kind::Program;
    command.arguments = platform::SplitOnBlanks(tail);
    return command;
  }
  // A switch stands apart wherever it is written: "C:\DWG/W" is C:\DWG and /W.
  std::string words;
  for (std::size_t k = 0; k < tail.size(); ++k) {
    if (tail[k] != '/') {
      words += tail[k];
      continue;
    }
    std::string flag = "/";
    if (k + 1 < tail.size() && !DosDelimiter(tail[k + 1])) flag += platform::DosUpper(tail[++k]);
    command.switches.push_back(flag);
    words += ' ';
  }
  command.arguments = Split(words, DosDelimiter);
  return command;
}

}  // namespace prompt
