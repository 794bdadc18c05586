// Times how fast the add-files command answers a key with 5,000 drawings in
// one directory: moving in the directory pane (the file pane is read and drawn
// again each time), moving and marking in the file pane, and going between the
// two (every pane drawn again and the pick list prepared). The time of a key
// runs from its delivery to the command's next wait for input. Goal: the file
// pane answers a key within 5 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawings/add_files.h"
#include "platform/drives/drive_map.h"
#include "platform/terminal/headless_console.h"
#include "services/keyboard.h"
#include "services/machine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The headless console, timing each key from its delivery to the next wait.
class TimingConsole final : public platform::Console {
 public:
  explicit TimingConsole(platform::HeadlessConsole& inner) : inner_(inner) {}
  void Present(const platform::Page& page) override { inner_.Present(page); }
  bool Wait(std::int64_t timeoutMs, int keyRoom) override {
    if (keyPending_) {
      answers.push_back(std::chrono::duration<double, std::milli>(Clock::now() - keyAt_).count());
      keyPending_ = false;
    }
    return inner_.Wait(timeoutMs, keyRoom);
  }
  std::optional<platform::InputEvent> NextEvent(int keyRoom) override {
    auto event = inner_.NextEvent(keyRoom);
    if (event && event->kind == platform::InputEvent::Kind::Key) {
      keyAt_ = Clock::now();
      keyPending_ = true;
    }
    return event;
  }
  // Forgets the times so far and a key still being answered.
  void Reset() {
    answers.clear();
    keyPending_ = false;
  }
  void Beep() override {}
  unsigned LockKeys() override { return 0; }
  int Colours() override { return 16; }
  bool MousePresent() override { return false; }

  std::vector<double> answers;  // milliseconds

 private:
  platform::HeadlessConsole& inner_;
  Clock::time_point keyAt_;
  bool keyPending_ = false;
};

struct Phase {
  const char* name;
  AddFilesPanes start;
  std::vector<int> keys;
};

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tamlin-add-files-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "C" / "DWG");
  fs::create_directories(root / "C" / "OTHER");
  for (int i = 0; i < 5000; ++i) std::ofstream(root / "C" / "DWG" / ("P" + std::to_string(i) + ".DWG"));
  for (int i = 0; i < 10; ++i) std::ofstream(root / "C" / "OTHER" / ("O" + std::to_string(i) + ".DWG"));

  platform::FakeClock clock;
  platform::HeadlessConsole headless(clock);
  TimingConsole console(headless);
  platform::DriveMap drives;
  drives.MapDrive('C', (root / "C").string());
  drives.SetCurrentDrive('C');
  drives.SetSettledAge(0);  // listings kept as for directories long in place
  AttachPlatform(platform::Platform{&console, &clock, &drives, nullptr});
  CurrentConfiguration().fileName() = "PLOT14.CFG";

  ProgramState program;
  program.driveList = {"C"};
  program.drawingDirectories = {"C:\\DWG", "C:\\OTHER"};

  auto repeat = [](std::vector<int> keys, int times) {
    std::vector<int> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), keys.begin(), keys.end());
    return all;
  };
  const Phase phases[] = {
      {"directory pane, Down and Up (the file pane read and drawn)", {2, 1, 1, 0}, repeat({kKeyDown, kKeyUp}, 25)},
      {"file pane, Down, PgDn, End, Home", {3, 1, 1, 0},
       repeat({kKeyDown, kKeyDown, kKeyPageDown, kKeyEnd, kKeyUp, kKeyHome}, 10)},
      {"file pane, Enter marking and unmarking", {3, 1, 1, 0}, repeat({kKeyEnter, kKeyDown}, 25)},
      {"Right into the file pane and Left out of it", {2, 1, 1, 0}, repeat({kKeyRight, kKeyLeft}, 15)},
  };
  bool met = true;
  for (const auto& phase : phases) {
    AddFilesPaneState() = phase.start;
    program.drawings.entries.clear();
    for (int code : phase.keys) headless.After(5).KeyCode(code);
    headless.After(5).KeyCode(kKeyEscape);
    console.Reset();
    AddFilesToList(program.colours, program);
    auto answers = console.answers;
    std::sort(answers.begin(), answers.end());
    const double median = answers.empty() ? 0 : answers[answers.size() / 2];
    const double worst = answers.empty() ? 0 : answers.back();
    std::printf("%-60s %3zu keys: median %.3f ms, slowest %.3f ms\n", phase.name, answers.size(), median, worst);
    met = met && median <= 5.0;
  }
  std::printf("the file pane answers a key within 5 ms: %s\n", met ? "met" : "missed");
  AttachPlatform(platform::Platform{});
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
