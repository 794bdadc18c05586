// Tamlin's memory with a drawing list of 10,000 entries: the main menu loop on
// the headless console opens "Edit Selection" over the whole list, scrolls it,
// and leaves through "Exit to Dos"; then the peak resident size of the process.
// Goal: under 10 MB.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/configuration.h"
#include "drawings/drawing_list.h"
#include "drawings/program_state.h"
#include "platform/drives/drive_map.h"
#include "platform/terminal/headless_console.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/screen.h"
#include "shell/main_menu.h"

namespace {

namespace fs = std::filesystem;

// A line of /proc/self/status in kB, such as "VmHWM".
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("tamlin-bench-list-" + std::to_string(getpid()));
  fs::create_directories(root / "TAMLIN");
  platform::DriveMap drives;
  drives.MapDrive('C', root.string());
  drives.SetProgramDirectory("C:\\TAMLIN");
  drives.SetCurrentDrive('C');
  platform::FakeClock clock;
  platform::HeadlessConsole console(clock);
  AttachPlatform({&console, &clock, &drives, nullptr});
  ChangeDirectory("C:\\TAMLIN");
  SetDefaultConfiguration();
  const long before = StatusKb("VmRSS");

  ProgramState program;
  constexpr int kEntries = 10000;
  for (int i = 1; i <= kEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07d.DWG", i);
    AppendDrawing(program.drawings, "D:\\PROJECTS\\TOWER\\LEVEL" + std::to_string(i % 40) + "\\", name,
                  i % 3 ? "WIDE.CFG" : "NARROW.CFG");
  }
  // Files, Edit Selection; down a page at a time, to the end; back; Quit, Exit to Dos.
  for (const int key : {kKeyRight, kKeyDown, kKeyEnter}) console.After(100).KeyCode(key);
  for (int i = 0; i < 20; ++i) console.After(50).KeyCode(kKeyPageDown);
  for (const int key : {kKeyEnd, kKeyEscape, kKeyLeft, kKeyLeft, kKeyEnd, kKeyEnter}) console.After(100).KeyCode(key);
  MainMenuLoop(program.colours, program);
  const bool done = console.ScriptDone() && program.drawings.Count() == kEntries;

  std::printf("tamlin: %d drawings in the list, edited and scrolled: peak resident %.1f MB, now %.1f MB "
              "(%.1f MB before the list; goal under 10 MB)%s\n",
              kEntries, StatusKb("VmHWM") / 1024.0, StatusKb("VmRSS") / 1024.0, before / 1024.0,
              done ? "" : "  [the run did not go as planned]");
  AttachPlatform(platform::Platform{});
  fs::remove_all(root);
  return done ? 0 : 1;
}
