// tamcmd: the command interpreter on its own. "tamcmd FILE.BAT" runs a batch
// file by hand; "tamcmd" alone reads command lines from its input, as the DOS
// prompt would.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/settings_help.h"
#include "prompt/batch_reader.h"
#include "prompt/command_interpreter.h"

namespace {

void Usage() {
  std::cout << "tamcmd: the DOS command interpreter of Tamlin's batch files.\n"
               "\n"
               "  tamcmd FILE.BAT   run the batch file FILE.BAT (a DOS path; .BAT is added\n"
               "                    when the name has no extension)\n"
               "  tamcmd            read command lines from standard input; EXIT or the end\n"
               "                    of the input ends\n"
               "\n"
               "It knows drive changes (D:), CD, DEL, DIR with \"> file\", and program lines:\n"
               "the first word is a program name looked up in TAMLIN_PATH and started\n"
               "directly, never through a shell.\n"
               "\n"
            << platform::SettingsHelp();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    Usage();
    return 0;
  }
  if (argc > 2) {
    Usage();
    return 2;
  }
  auto drives = platform::DriveMap::FromEnvironment();
  prompt::CommandInterpreter::Options options;
  options.input = stdin;
  prompt::CommandInterpreter interpreter(drives, options);

  if (argc == 2) {
    std::string file = first;
    const std::size_t name = file.find_last_of("\\:");
    if (file.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos) file += ".BAT";
    return interpreter.RunBatchFile(file) ? 0 : 1;
  }

  const bool interactive = ::isatty(STDIN_FILENO) != 0;
  std::string line;
  for (;;) {
    if (interactive) std::cout << interpreter.Prompt() << std::flush;
    if (!std::getline(std::cin, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > prompt::kBatchLineLimit) line.resize(prompt::kBatchLineLimit);
    if (!interactive) interpreter.Show(interpreter.Prompt() + line + "\r\n");
    std::string word = line.substr(line.find_first_not_of(" \t") == std::string::npos ? line.size()
                                                                                      : line.find_first_not_of(" \t"));
    for (char& c : word) c = platform::DosUpper(c);
    if (word == "EXIT" || word.rfind("EXIT ", 0) == 0) break;
    interpreter.RunLine(line);
    std::cout << "\n" << std::flush;
  }
  if (interactive) std::cout << "\n";
  return 0;
}
