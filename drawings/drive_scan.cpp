#include "drawings/drive_scan.h"

#include <array>
#include <cstdint>

#include "services/disk.h"
#include "services/host_names.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/timer.h"
#include "ui/msgbox.h"

namespace {

constexpr std::string_view kCandidateDrives = "CDEFG";
constexpr int kBoxRow = 10;
constexpr int kBoxWidth = 20;
// The box's last line starts with six placeholder characters that are blanked,
// so that the spec stands alone six columns in.
constexpr std::string_view kPlaceholder = "aaaaaa";
constexpr int kPlaceholderRow = 14;
constexpr int kPlaceholderLeft = 29;
constexpr int kPlaceholderRight = 35;

constexpr int kProgressRow = 25;
// About a second before the count shows, then a few updates a second.
constexpr std::int32_t kProgressDelayTicks = 18;
constexpr std::int32_t kProgressIntervalTicks = 4;

// The count of searched directories on row 25, shown only once the scan has
// taken a while, and the row put back when the scan ends.
class ScanProgress;
// The scan in progress, for the walk's count of searched directories.
ScanProgress* progress = nullptr;

class ScanProgress {
 public:
  ScanProgress() : start_(TickCount()), last_(start_) { progress = this; }
  ~ScanProgress() {
    progress = nullptr;
    if (!shown_) return;
    RestoreScreenArea(kProgressRow, 1, kProgressRow, kScreenColumns, row_);
    ShowScreenNow();
  }
  ScanProgress(const ScanProgress&) = delete;
  ScanProgress& operator=(const ScanProgress&) = delete;

  long Count() const { return directories_; }
  void Searched(long directories) {
    directories_ = directories;
    const std::int32_t now = TickCount();
    if (now < last_) start_ = last_ = now;  // the count starts again at midnight
    if (now - (shown_ ? last_ : start_) < (shown_ ? kProgressIntervalTicks : kProgressDelayTicks)) return;
    if (!shown_) SaveScreenArea(kProgressRow, 1, kProgressRow, kScreenColumns, row_);
    shown_ = true;
    last_ = now;
    const std::string text = " Directories searched: " + IntegerText(static_cast<std::int32_t>(directories));
    PrintAt(text, kProgressRow, 1, kKeepAttribute);
    ShowScreenNow();
  }

 private:
  std::int32_t start_;
  std::int32_t last_;
  bool shown_ = false;
  long directories_ = 0;
  std::array<ScreenCell, kScreenColumns> row_{};
};

}  // namespace

void FindUsableDrives(std::string_view letters, std::vector<std::string>& driveList,
                      std::vector<ScanReport::LeftOut>* leftOut) {
  std::string existing;
  for (char letter : letters)
    if (DriveExists(std::string_view(&letter, 1))) existing += letter;
  driveList.clear();
  for (char letter : existing) {
    const std::string_view drive(&letter, 1);
    if (DriveWritable(drive)) {
      driveList.push_back(std::string(1, letter) + ":");
    } else if (leftOut) {
      const std::string directory = std::string(1, letter) + ":" + CurrentDirectory(drive);
      leftOut->push_back({directory, HostPathOf(directory)});
    }
  }
}

void WalkDirectory(std::string_view drive, std::string_view spec, int& count, std::vector<std::string>& directories,
                   bool recording) {
  if (progress) progress->Searched(progress->Count() + 1);
  const std::string d(TrimRight(CurrentDirectory("")));
  if (CountFiles(spec) > 0) {
    ++count;
    if (recording) {
      if (static_cast<int>(directories.size()) < count) directories.resize(count);
      directories[count - 1] = std::string(drive) + d;
    }
  }
  const int n = CountSubdirectories("*.*");
  if (n <= 0) return;
  std::vector<std::string> names(n, std::string(12, ' '));
  ReadSubdirectoryNames("*.*", names);
  const std::string base = d == "\\" ? std::string() : d;
  for (const auto& name : names) {
    const std::string path = base + "\\" + std::string(TrimRight(name));
    ChangeDirectory(path);
    // A directory the system refuses (no access, gone since it was listed, a
    // path too long) leaves the current directory elsewhere: pass it over.
    if (CurrentDirectory("") != path) continue;
    WalkDirectory(drive, spec, count, directories, recording);
  }
}

void RestoreDrive(int driveLetterCode, std::string_view directory) {
  const char letter = static_cast<char>(driveLetterCode);
  ChangeDrive(std::string_view(&letter, 1));
  ChangeDirectory("\\");
  ChangeDirectory(directory);
}

void ScanDrawingDirectories(std::string_view spec, std::vector<std::string>& driveList,
                            std::vector<std::string>& drawingDirectories, ColourSet& colours, ScanReport* report) {
  driveList.clear();
  drawingDirectories.clear();
  ClearScreen();
  SetCursorPosition(kBoxRow, 10);
  MsgBox("Scanning all Drives and Directories for File Specification " + std::string(kPlaceholder) + std::string(spec),
         kBoxWidth, colours);
  ClearScreenArea(kPlaceholderRow, kPlaceholderLeft, kPlaceholderRow, kPlaceholderRight, colours.emphasisColour);
  ShowScreenNow();
  {
    ScanProgress shown;
    FindUsableDrives(kCandidateDrives, driveList, report ? &report->drivesLeftOut : nullptr);
    // One walk that records: the list grows as directories are found.
    for (const auto& drive : driveList) {
      ChangeDrive(drive);
      const int code = CurrentDrive();
      const std::string directory = CurrentDirectory("");
      ChangeDirectory("\\");
      // The same walk in one go, unless the spec is more than a name pattern.
      const long before = shown.Count();
      const auto found = FindDirectoriesWithFiles(
          spec, [&](long n) { shown.Searched(before + n); }, report ? &report->passedOver : nullptr);
      if (found) {
        for (const auto& d : *found) drawingDirectories.push_back(drive + d);
      } else {
        // The walk counts on from what the list already holds.
        int count = static_cast<int>(drawingDirectories.size());
        WalkDirectory(drive, spec, count, drawingDirectories, true);
      }
      RestoreDrive(code, directory);
    }
  }
  SortStrings(drawingDirectories, false);
  driveList.clear();
  for (const auto& directory : drawingDirectories) {
    const std::string letter = directory.substr(0, 1);
    if (driveList.empty() || driveList.back() != letter) driveList.push_back(letter);
  }
  MsgBox("", 0, colours);
}
