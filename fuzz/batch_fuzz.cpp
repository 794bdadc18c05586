// A batch file of any bytes run by the prompt on a temporary tree: the batch
// reader, the command parser and the interpreter's commands together. Nothing
// outside the drives changes (links out of a drive lead nowhere), no current
// directory grows past 64 characters, and what the prompt shows holds no
// control character that could change the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/drives/drive_map.h"
#include "platform/host/file_descriptor.h"
#include "prompt/command_interpreter.h"
#include "tests/drives.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    contents[it->path().string()] = it->is_regular_file(error) ? TestDrives::ReadHost(it->path()) : "<folder>";
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestDrives t;
  const fs::path outside = t.Root() / "OUT";
  fs::create_directories(outside / "KEPT");
  std::ofstream(outside / "SECRET.DWG") << "secret";
  t.Write('C', "DWG/PART1.DWG", "part one");
  t.Write('C', "DWG/part2.dwg", "part two");
  t.Write('C', "DWG/OLD/PLAN.DWG", "plan");
  t.Write('D', "WORK/NOTE.TXT", "note");
  t.Write('C', "TAMLIN/FUZZ.BAT", fuzz::Bytes(data, size));
  std::error_code ignored;
  fs::create_symlink(outside, t.Host('C', "DWG/OUTDIR"), ignored);
  fs::create_symlink(outside / "SECRET.DWG", t.Host('C', "DWG/SECRET.DWG"), ignored);
  fs::create_directories(t.Root() / "programs");  // empty: no program line starts anything
  const auto before = Contents(outside);

  const fs::path screenPath = t.Root() / "screen.txt";
  platform::FileDescriptor screen(::open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  const fs::path answersPath = t.Root() / "answers.txt";
  std::ofstream(answersPath) << "Y\nN\nY\n";
  std::FILE* answers = std::fopen(answersPath.c_str(), "r");
  t.drives.ChangeDirectory("C:\\TAMLIN");
  {
    prompt::CommandInterpreter::Options options;
    options.searchPath = {(t.Root() / "programs").string()};
    options.outputFd = screen.Get();
    options.input = answers;
    // A batch may name itself, or write and name another: under DOS that runs
    // for ever, so the run is cut after a number of lines.
    int lines = 0;
    options.stopSignal = [&lines] { return ++lines > 200 ? SIGINT : 0; };
    prompt::CommandInterpreter interpreter(t.drives, options);
    interpreter.RunBatchFile("C:\\TAMLIN\\FUZZ.BAT");
  }
  std::fclose(answers);

  FUZZ_CHECK(Contents(outside) == before);
  for (char drive : {'C', 'D'}) FUZZ_CHECK(t.drives.CurrentDirectory(drive)->size() <= platform::kMaxDirectoryLength);
  for (const char c : TestDrives::ReadHost(screenPath)) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte == '\n' || (byte >= 0x20 && byte != 0x7F));
  }
  return 0;
}
