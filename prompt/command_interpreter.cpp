/*
 * Runs one DOS command line at a time: the line is parsed, its redirection opened, and one handler
 * does the work on the shared drive map. Handlers send their text through Write, which converts it
 * for the screen or passes it on unchanged and keeps the first redirection failure in writeError_
 * until the command is done. A line that names a batch file is not run where it is found; its path
 * goes back through chainTo_, and the caller starts it. stoppedBy_ and failed_ gather how the run
 * went, and each entry point clears them before it starts.
 */
#include "prompt/command_interpreter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/drives/dos_names.h"
#include "platform/drives/drive_map.h"
#include "platform/host/file_descriptor.h"
#include "platform/host/interrupt_catcher.h"
#include "platform/host/host_file.h"
#include "platform/host/printer_port.h"
#include "platform/host/program_runner.h"
#include "prompt/batch_reader.h"
#include "prompt/dir_listing.h"
#include "prompt/dos_view.h"
#include "prompt/line_input.h"
#include "prompt/run_report.h"

namespace prompt {

using platform::WriteAll;

namespace {

// Delete asks before it goes on when this is true, because such a pattern takes in the whole
// directory.
bool AllWildcards(std::string_view pattern) {
  // The 8 + 3 fields made of "?" alone: "*.*", "????????.???", "*.???".
  const std::size_t dot = pattern.find('.');
  const auto field = [](std::string_view part, std::size_t width) {
    if (part == "*") return true;
    if (part.size() < width && (part.empty() || part.back() != '*')) return false;
    for (const char c : part)
      if (c != '?' && c != '*') return false;
    return true;
  };
  // The pattern has to come with its dot: "*" alone gives false.
  if (dot == std::string_view::npos) return false;
  return field(pattern.substr(0, dot), 8) && field(pattern.substr(dot + 1), 3);
}

}  // namespace

namespace {

std::vector<std::string> SearchPathOf(const CommandInterpreter::Options& options) {
  return options.searchPath.empty() ? platform::ProgramSearchPath() : options.searchPath;
}

}  // namespace

// finder_ is built from options_, not from the moved-from parameter, so options_ must stay
// declared before finder_ in the class.
CommandInterpreter::CommandInterpreter(platform::DriveMap& drives, Options options)
    : drives_(drives), options_(std::move(options)), finder_(SearchPathOf(options_)) {
  options_.searchPath = finder_.Directories();
  // The batch code dereferences options_.clock without a check, so it must not stay null after
  // construction.
  if (options_.clock == nullptr) options_.clock = &hostClock_;
}

// Defined here because the header only declares RunReport, and the unique_ptr needs the complete
// type to delete it.
CommandInterpreter::~CommandInterpreter() = default;

std::string CommandInterpreter::Prompt() const {
  const DosView dos(drives_);
  return dos.CurrentPath() + ">";
}

// Screen text goes through ScreenText; bytes for a file or the printer keep their DOS form. ">
// CON" leaves the descriptor at outputFd, so it counts as the screen.
void CommandInterpreter::Write(int fd, std::string_view dosText) {
  if (fd == options_.outputFd) {
    WriteAll(fd, ScreenText(dosText));
    return;
  }
  // Into a redirection: a failure is told when the command is done.
  const bool written = printer_ && fd == printer_->OutputDescriptor() ? printer_->Write(dosText) : WriteAll(fd, dosText);
  // Only the first error is kept, as later ones may merely follow from it. EIO stands in when
  // errno is 0, since a zero writeError_ means that nothing was lost.
  if (!written && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

void CommandInterpreter::Show(std::string_view dosText) { Write(options_.outputFd, dosText); }

void CommandInterpreter::Say(std::string_view dosText) { Write(options_.outputFd, std::string(dosText) + "\r\n"); }

void CommandInterpreter::SayCtrlC(bool typed) {
  Say(typed && platform::TerminalShowsInterrupt(options_.outputFd) ? "" : "^C");
}

// Program leaves a batch's host path in next instead of running it, so Execute has closed the
// line's redirection before the batch starts. chainTo_ is cleared first because next is a local,
// and RunBatchLines sets its own target.
void CommandInterpreter::RunLine(std::string_view line) {
  stoppedBy_ = 0;
  failed_ = false;
  std::string next;
  chainTo_ = &next;
  Execute(line);
  chainTo_ = nullptr;
  if (!next.empty()) RunBatchFromHost(next);
}

// True means only that the file was found and handed on; whether its lines succeeded is in
// LastOutcome().
bool CommandInterpreter::RunBatchFile(std::string_view dosPath) {
  stoppedBy_ = 0;
  failed_ = false;
  const DosView dos(drives_);
  const auto host = dos.ExistingFile(dosPath);
  if (!host) {
    // Which file was looked for, as DOS names it from the current directory.
    Say("Batch file missing: " + dos.FullPath(dosPath));
    failed_ = true;
    return false;
  }
  RunBatchFromHost(*host);
  return true;
}

// Only a program line counts as a failure: a DIR whose redirection cannot be opened shows the
// message but leaves failed_ and the report as they were.
void CommandInterpreter::NotRun(const Command& command, std::string_view line, const std::string& message) {
  Say(message);
  if (command.kind == Command::Kind::Program) {
    failed_ = true;
    if (report_) report_->NotRun(line, LineOutcome::NotRun(message));
  }
}

// The redirection is opened before the command runs, so a command that then fails has already
// created its output file. Its messages go there too, since handlers write to out.
void CommandInterpreter::Execute(std::string_view line) {
  const Command command = ParseCommand(line);
  if (command.kind == Command::Kind::Empty) return;
  int out = options_.outputFd;
  platform::HostFile redirect;  // closed when the command is done
  std::optional<platform::PrinterPort> printer;
  if (command.redirected) {
    DosView dos(drives_);
    const std::string device = dos.DeviceName(command.redirect);
    if (device == "PRN" || device == "LPT1") {
      printer.emplace(platform::PrinterPort::FromEnvironment());
      out = printer->OutputDescriptor();
      if (out < 0) {
        NotRun(command, line, "Write fault error writing device " + device);
        return;
      }
    } else if (device != "CON") {
      // An empty name leaves redirect closed and so ends in the same error as a file that cannot
      // be created.
      if (!command.redirect.empty()) redirect = dos.CreateForWriting(command.redirect, command.append);
      if (!redirect.IsOpen()) {
        NotRun(command, line, "File creation error");
        return;
      }
      out = redirect.Descriptor();
    }
  }
  // Points into the local printer, so it must be cleared again before this method returns. Write
  // and Program use it to tell printer output from other output.
  printer_ = printer ? &*printer : nullptr;
  writeError_ = 0;
  switch (command.kind) {
    case Command::Kind::Empty:
      break;
    case Command::Kind::ChangeDrive:
      ChangeDrive(command, out);
      break;
    case Command::Kind::ChangeDirectory:
      ChangeDirectory(command, out);
      break;
    case Command::Kind::Delete:
      Delete(command, out);
      break;
    case Command::Kind::Directory:
      Directory(command, out);
      break;
    case Command::Kind::Program:
      Program(command, line, out);
      break;
  }
  printer_ = nullptr;
  // What did not reach the file or the printer is said, never left as a file
  // that looks complete.
  bool lost = writeError_ != 0;
  // Close() stands first so that it runs even when a write has already failed; the other order
  // would skip it. Both closes count, as buffered output can still fail here.
  if (printer) lost = !printer->Close() || lost;
  if (redirect.IsOpen() && !redirect.Close()) {
    lost = true;
    if (writeError_ == 0) writeError_ = errno;
  }
  if (!lost) return;
  if (writeError_ == ENOSPC || writeError_ == EDQUOT || writeError_ == EFBIG) {
    Say("Insufficient disk space");
  } else {
    Say("Write fault error writing " + std::string(printer ? "device " : "") + command.redirect);
  }
}

void CommandInterpreter::ChangeDrive(const Command& command, int out) {
  DosView dos(drives_);
  if (!dos.SetCurrentDrive(command.name[0])) Write(out, "Invalid drive specification\r\n");
}

void CommandInterpreter::ChangeDirectory(const Command& command, int out) {
  if (!command.switches.empty()) {
    Write(out, "Invalid switch - " + command.switches.front() + "\r\n");
    return;
  }
  DosView dos(drives_);
  const std::string path = command.Argument();
  // "CD" and "CD D:" only ask, while "CD D:\X" goes on to change the directory.
  if (path.empty() || (path.size() == 2 && path[1] == ':')) {
    // CD alone (or "CD X:") says where that drive stands.
    const char drive = path.empty() ? dos.CurrentDrive() : platform::DosUpper(path[0]);
    if (!dos.DriveExists(drive)) {
      Write(out, "Invalid drive specification\r\n");
      return;
    }
    Write(out, std::string(1, drive) + ":" + dos.CurrentDirectory(drive) + "\r\n");
    return;
  }
  // Checked apart from the change itself, so that an unknown drive gets its own message and not
  // "Invalid directory".
  if (path.size() >= 2 && path[1] == ':' && !dos.DriveExists(path[0])) {
    Write(out, "Invalid drive specification\r\n");
    return;
  }
  if (!dos.ChangeDirectory(path)) Write(out, "Invalid directory\r\n");
}

// Without an input the answer is empty, which Confirm takes as no and Pause as leave to go on. c
// is an int so that EOF stays distinct from a byte of 0xFF.
std::string CommandInterpreter::ReadAnswerLine() {
  // The whole line is the answer: nothing of it may be left to run as the
  // next command.
  std::string answer;
  if (options_.input == nullptr) return answer;
  for (int c; (c = std::fgetc(options_.input)) != EOF && c != '\n';) answer += static_cast<char>(c);
  return answer;
}

bool CommandInterpreter::Confirm(int out) {
  Write(out, "All files in directory will be deleted!\r\nAre you sure (Y/N)?");
  const std::string answer = ReadAnswerLine();
  const bool yes = !answer.empty() && platform::DosUpper(answer[0]) == 'Y';
  Write(out, "\r\n");
  return yes;
}

void CommandInterpreter::Delete(const Command& command, int out) {
  if (!command.switches.empty()) {
    Write(out, "Invalid switch - " + command.switches.front() + "\r\n");
    return;
  }
  DosView dos(drives_);
  const std::string fileName = command.Argument();
  if (fileName.empty()) {
    Write(out, "Required parameter missing\r\n");
    return;
  }
  DosView::Failure failure = DosView::Failure::None;
  const auto matches = dos.Matches(fileName, DosView::Use::Delete, failure);
  if (!matches) {
    Write(out, failure == DosView::Failure::BadDrive ? "Invalid drive specification\r\n" : "File not found\r\n");
    return;
  }
  // Asked before anything is removed; any answer not starting with Y or y, an empty one included,
  // leaves the files alone.
  if (AllWildcards(matches->pattern) && !Confirm(out)) return;
  // One removal is enough to stay silent: of three matches with one read-only, two go and nothing
  // is said. "Access denied" appears only when there were matches and none could be removed.
  bool deleted = false;
  for (const DosEntry& entry : matches->entries) {
    if (!entry.readOnly && dos.Remove(entry)) deleted = true;
  }
  if (matches->entries.empty()) {
    Write(out, "File not found\r\n");
  } else if (!deleted) {
    Write(out, "Access denied\r\n");
  }
}

void CommandInterpreter::Directory(const Command& command, int out) {
  bool wide = false;
  bool pause = false;
  for (const std::string& flag : command.switches) {
    if (flag == "/W") {
      wide = true;
    } else if (flag == "/P") {
      pause = true;
    } else {
      Write(out, "Invalid switch - " + flag + "\r\n");
      return;
    }
  }
  DosView dos(drives_);
  DosView::Failure failure = DosView::Failure::None;
  const auto matches = dos.Matches(command.Argument(), DosView::Use::Directory, failure);
  if (!matches) {
    Write(out, failure == DosView::Failure::BadDrive ? "Invalid drive specification\r\n" : "File not found\r\n");
    return;
  }
  std::vector<DirListingEntry> entries;
  for (const DosEntry& entry : matches->entries) entries.push_back(entry.listing);
  const std::string listing =
      FormatDirListing(matches->drive, matches->directory, "", entries, dos.FreeBytes(matches->drive), wide);
  // Pausing makes sense only on the screen and with something to read a key or a line from;
  // otherwise the listing goes out in one piece.
  if (!pause || out != options_.outputFd || (options_.input == nullptr && !options_.key)) {
    Write(out, listing);
    return;
  }
  // A screenful at a time, as DOS shows it.
  constexpr int kScreenLines = 23;
  int lines = 0;
  for (std::size_t at = 0; at < listing.size();) {
    // A last line without "\n" still ends the loop: in "AB\nCD" the first end is 3, then find
    // gives npos, min picks 4, and end is 5, the size.
    const std::size_t end = std::min(listing.find('\n', at), listing.size() - 1) + 1;
    Write(out, listing.substr(at, end - at));
    at = end;
    // No pause follows the last line: 23 lines show without one, 46 lines pause once.
    if (++lines == kScreenLines && at < listing.size()) {
      if (!Pause(out)) return;
      lines = 0;
    }
  }
}

// An empty result from key, the end of the input, goes on like an ordinary key. On Ctrl+C,
// stoppedBy_ makes RunBatchLines leave its loop once the command returns.
bool CommandInterpreter::Pause(int out) {
  Write(out, "Strike a key when ready . . . ");
  if (!options_.key) {
    ReadAnswerLine();
  } else if (const auto key = options_.key(); key && key->character == kCtrlCCharacter) {
    // As a Ctrl+C anywhere in a batch: the batch ends too.
    Write(out, "^C\r\n");
    stoppedBy_ = SIGINT;
    return false;
  }
  Write(out, "\r\n");
  return true;
}

void CommandInterpreter::Program(const Command& command, std::string_view line, int out) {
  DosView dos(drives_);
  static constexpr const char* kNotFound = "Bad command or file name";
  // For names refused before a start: the report gets NotRun alone, with no Started to be matched
  // by an Ended.
  const auto notFound = [&] {
    Write(out, std::string(kNotFound) + "\r\n");
    failed_ = true;
    if (report_) report_->NotRun(line, LineOutcome::NotRun(kNotFound));
  };
  if (!platform::ValidProgramName(command.name)) {
    notFound();
    return;
  }
  // A batch file of the current directory comes first, as at the DOS prompt.
  if (const auto batch = dos.ExistingFile(command.name + ".BAT"); batch && chainTo_ != nullptr) {
    *chainTo_ = *batch;
    return;
  }
  // A batch name also gets here while chainTo_ is null, as when picked lines of a stopped batch
  // run; it is then looked up as a program.
  const auto program = finder_.Find(command.name);
  if (!program) {
    notFound();
    return;
  }
  platform::ProgramRun run;
  run.program = *program;
  run.arguments = command.arguments;
  run.workingDirectory = dos.CurrentHostDirectory();
  // The order matters: the drive map's settings first, then the caller's, which are meant to go
  // over them, then those of the running batch.
  std::vector<std::string> settings = dos.Environment();
  settings.insert(settings.end(), options_.environment.begin(), options_.environment.end());
  settings.insert(settings.end(), batchEnvironment_.begin(), batchEnvironment_.end());
  run.environment = platform::EnvironmentWith(settings);
  run.outputFd = out;
  // What it says on its error output still shows; its last lines are the
  // reason the report gives when it fails.
  std::vector<std::string> errorLines;
  run.errorTail = &errorLines;
  bool typedCtrlC = false;
  run.interruptTyped = &typedCtrlC;
  // What goes to the printer passes through us, so that a printer that takes
  // nothing times out and the program never waits on it.
  std::optional<platform::OutputRelay> relay;
  if (printer_ != nullptr) {
    // The callback cannot return a failure, so it leaves the first one in writeError_, and Execute
    // tells of it after the program has ended.
    relay = platform::OutputRelay{[this](std::string_view bytes) {
      if (!printer_->Write(bytes) && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    }};
  }
  std::string whyNot;
  int signal = 0;
  // From here on each path must reach one Ended, also when the program turns out not to start.
  if (report_) report_->Started(line);
  const auto status = platform::RunProgram(run, whyNot, &signal, relay ? &*relay : nullptr);
  if (!status) {
    Write(out, std::string(kNotFound) + "\r\n");
    failed_ = true;
    if (report_) report_->Ended(LineOutcome::NotRun(kNotFound));
    return;
  }
  // Stays unset for a program that a signal ended or that did not start, so RunBatchLines, which
  // clears it before each line, does not take such a stamp line as printed.
  if (signal == 0) lastStatus_ = *status;
  if (signal != 0 || *status != 0) failed_ = true;
  if (report_)
    report_->Ended(signal != 0 ? LineOutcome::Signalled(signal, std::move(errorLines))
                               : LineOutcome::Exited(*status, *status != 0 ? std::move(errorLines)
                                                                          : std::vector<std::string>{}));
  // Another signal that ends the program, such as SIGSEGV, only marks a failure, and the batch
  // goes on with its next line.
  if (signal == SIGINT) {
    stoppedBy_ = SIGINT;
    SayCtrlC(typedCtrlC);
  }
}

// "DIX\bR\rCD" gives the single line "DIR": the backspace removes the X, and CD has no Enter after
// it. Enter alone gives an empty line.
std::vector<std::string> TypedLines(std::string_view typeAhead) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < typeAhead.size(); ++i) {
    const char c = typeAhead[i];
    if (c == '\0') {
      ++i;  // a key without a character: its scan code follows
    } else if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (line.size() < kBatchLineLimit) {
      // Characters past the limit are dropped as they come, so after 130 typed characters one
      // backspace leaves 126.
      line += c;
    }
  }
  return lines;
}

CommandInterpreter::Outcome RunTypedLines(platform::DriveMap& drives, std::string_view typeAhead,
                                          CommandInterpreter::Options options) {
  CommandInterpreter::Outcome outcome;
  const std::vector<std::string> lines = TypedLines(typeAhead);
  if (lines.empty()) return outcome;
  CommandInterpreter prompt(drives, std::move(options));
  for (const std::string& line : lines) {
    prompt.Show("\r\n" + prompt.Prompt() + line + "\r\n");
    prompt.RunLine(line);
    const CommandInterpreter::Outcome last = prompt.LastOutcome();
    // RunLine clears its flags for each line, so they are gathered here: a failure in the first
    // line still shows after a second that succeeds. After a Ctrl+C the next typed line still
    // runs.
    if (last.stoppedBy != 0) outcome.stoppedBy = last.stoppedBy;
    if (last.failed) outcome.failed = true;
    // A hang-up or SIGTERM ends the typed lines too: the program is to end.
    if (last.stoppedBy == SIGHUP || last.stoppedBy == SIGTERM) break;
  }
  return outcome;
}

}  // namespace prompt
