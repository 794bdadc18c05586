// Times the batch print's file writing: a list of 10 000 drawings whose
// configuration changes 1 000 times (ten configurations in turn, ten drawings
// each), on real drive folders in a temporary directory, into a program
// directory that has settled. Goal: under 0.5 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "batch/batch_print.h"
#include "config/configuration.h"
#include "platform/drives/drive_map.h"
#include "platform/terminal/headless_console.h"
#include "platform/host/printer_port.h"
#include "services/disk.h"
#include "services/machine.h"
#include "services/program.h"

namespace {

std::string Numbered(const char* prefix, int n, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%d%s", prefix, n, suffix);
  return text;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "tamlin-batch-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "C" / "TAMLIN");

  platform::FakeClock clock;
  platform::HeadlessConsole console(clock);
  platform::DriveMap drives;
  drives.MapDrive('C', (root / "C").string());
  drives.SetProgramDirectory("C:\\TAMLIN");
  drives.SetCurrentDrive('C');
  platform::PrinterPort printer((root / "LPT1.PRN").string());
  AttachPlatform(platform::Platform{&console, &clock, &drives, &printer});
  ChangeDirectory("C:\\TAMLIN");

  constexpr int kConfigurations = 10;
  constexpr int kChanges = 1000;
  constexpr int kDrawingsPerChange = 10;
  for (int c = 0; c < kConfigurations; ++c) {
    SetDefaultConfiguration();
    CurrentConfiguration().densitySwitch() = Numbered("-d", c % 6 + 1, " ");
    WriteConfigurationFile(Numbered("CONF", c, ""));
  }
  // The drawings are there, as Batch Print makes sure before it writes.
  DrawingList list;
  for (int change = 0; change < kChanges; ++change) {
    const std::string configuration = Numbered("CONF", change % kConfigurations, ".CFG");
    const fs::path folder = root / "C" / "PROJECTS" / Numbered("DWG", change % 100, "");
    fs::create_directories(folder);
    for (int d = 0; d < kDrawingsPerChange; ++d) {
      const std::string name = Numbered("P", change * kDrawingsPerChange + d, ".DWG");
      std::FILE* drawing = std::fopen((folder / name).c_str(), "w");
      if (!drawing) return 1;
      std::fclose(drawing);
      AppendDrawing(list, Numbered("C:\\PROJECTS\\DWG", change % 100, "\\"), name, configuration);
    }
  }
  BatchPrintState state;
  state.startDrive = "C";
  state.programDrive = "C";
  state.programDirectory = "\\TAMLIN";
  state.programDriveStartDirectory = "\\";
  ColourSet colours;

  // The batch text alone, with the script pairs only named, to tell the text
  // building from the file work.
  const auto textStart = std::chrono::steady_clock::now();
  const std::string text = BatchFileText(list, state, [](int counter, const std::string&) {
    return ConfigurationScripts{Numbered("TaB", counter, ""), Numbered("TaP", counter, ""), "-w ", "-d2 "};
  });
  const double textSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - textStart).count();

  // A program directory in use has not changed for a while before a batch is
  // written, so the drive map may keep its listing; a directory changed
  // moments ago is read afresh each time.
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));

  const auto start = std::chrono::steady_clock::now();
  int status = -1;
  try {
    BatchPrint(colours, list, state);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::error_code error;
  const auto batchBytes = fs::file_size(root / "C" / "TAMLIN" / "TaBatch.bat", error);
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(root / "C" / "TAMLIN"))
    if (entry.path().extension() == ".scr") ++scripts;
  std::printf("batch print of %d drawings, %d configuration changes: %.3f s (goal < 0.5 s)\n", list.Count(), kChanges,
              seconds);
  std::printf("  status %d, TaBatch.bat %llu bytes, %d script files\n", status,
              static_cast<unsigned long long>(batchBytes), scripts);
  std::printf("  of which building the batch text (%zu bytes): %.3f s\n", text.size(), textSeconds);
  fs::remove_all(root, error);
  return status == 0 && scripts == 2 * kChanges ? 0 : 1;
}
