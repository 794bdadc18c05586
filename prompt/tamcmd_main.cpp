// tamcmd: the command interpreter on its own. "tamcmd FILE.BAT" runs a batch
// file by hand; "tamcmd" alone reads command lines from its input, as the DOS
// prompt would.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/file_descriptor.h"
#include "platform/settings_help.h"
#include "platform/terminal_console.h"
#include "platform/terminal_keys.h"
#include "prompt/batch_reader.h"
#include "prompt/command_interpreter.h"
#include "prompt/line_input.h"

namespace {

void Usage(std::ostream& out) {
  out << "tamcmd: the DOS command interpreter of Tamlin's batch files.\n"
         "\n"
         "  tamcmd FILE.BAT   run the batch file FILE.BAT (a DOS path; .BAT is added\n"
         "                    when the name has no extension)\n"
         "  tamcmd            read command lines from standard input; EXIT or the end\n"
         "                    of the input ends\n"
         "\n"
         "It knows drive changes (D:), CD, DEL, DIR with \"> file\", and program lines:\n"
         "the first word is a program name looked up in TAMLIN_PATH and started\n"
         "directly, never through a shell. A batch ended by Ctrl+C ends tamcmd with\n"
         "status 130.\n"
         "\n"
      << platform::SettingsHelp();
}

// A Ctrl+C while the batch's own commands run (not a program's) ends the
// batch before its next line.
volatile std::sig_atomic_t breakTyped = 0;

void OnBreak(int) { breakTyped = 1; }

int RunBatch(const prompt::CommandInterpreter::Options& options, platform::DriveMap& drives, std::string file) {
  prompt::CommandInterpreter interpreter(drives, options);
  const std::size_t name = file.find_last_of("\\:");
  if (file.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos) file += ".BAT";
  const bool found = interpreter.RunBatchFile(file);
  constexpr int kEndedByBreak = 128 + SIGINT;
  return interpreter.Interrupted() ? kEndedByBreak : found ? 0 : 1;
}

bool IsExit(const std::string& line) {
  std::string word = line.substr(line.find_first_not_of(" \t") == std::string::npos ? line.size()
                                                                                   : line.find_first_not_of(" \t"));
  for (char& c : word) c = platform::DosUpper(c);
  return word == "EXIT" || word.rfind("EXIT ", 0) == 0;
}

// At a terminal the prompt reads its lines itself, as DOS did: keys typed
// before the prompt appeared show on its line, Ctrl+C gives "^C" and a new
// prompt.
void RunAtTerminal(prompt::CommandInterpreter& interpreter) {
  platform::TerminalKeys keys(STDIN_FILENO, platform::TerminalSettings::FromEnvironment().escDelayMs);
  prompt::LineInput input;
  for (;;) {
    interpreter.Show(interpreter.Prompt());
    auto outcome = prompt::LineInput::Outcome::Typing;
    while (outcome == prompt::LineInput::Outcome::Typing) {
      const auto key = keys.Next();
      if (!key) return;
      outcome = input.Key(*key);
      platform::WriteAll(STDOUT_FILENO, input.TakeEcho());
    }
    if (outcome == prompt::LineInput::Outcome::Ended) return;
    const std::string line = input.Line();
    input.Clear();
    if (outcome == prompt::LineInput::Outcome::Interrupted) continue;
    if (IsExit(line)) return;
    breakTyped = 0;
    interpreter.RunLine(line);
    interpreter.Show("\r\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    Usage(std::cout);
    return 0;
  }
  if (argc > 2) {
    std::cerr << "tamcmd: one batch file at most, and " << argc - 1 << " arguments were given:";
    for (int i = 1; i < argc; ++i) std::cerr << ' ' << argv[i];
    std::cerr << "\n\n";
    Usage(std::cerr);
    return 2;
  }
  auto drives = platform::DriveMap::FromEnvironment();
  prompt::CommandInterpreter::Options options;
  options.input = stdin;
  struct sigaction onBreak {};
  onBreak.sa_handler = OnBreak;
  sigemptyset(&onBreak.sa_mask);
  sigaction(SIGINT, &onBreak, nullptr);
  options.breakRequested = [] { return breakTyped != 0; };
  if (argc == 2) return RunBatch(options, drives, first);

  prompt::CommandInterpreter interpreter(drives, options);
  if (::isatty(STDIN_FILENO) != 0) {
    RunAtTerminal(interpreter);
    interpreter.Show("\r\n");
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > prompt::kBatchLineLimit) line.resize(prompt::kBatchLineLimit);
    interpreter.Show(interpreter.Prompt() + line + "\r\n");
    if (IsExit(line)) break;
    interpreter.RunLine(line);
    interpreter.Show("\r\n");
  }
  return 0;
}
