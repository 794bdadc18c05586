#include "drawings/add_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawings/long_name_line.h"
#include "drawings/long_search.h"
#include "services/disk.h"
#include "services/host_names.h"
#include "services/keyboard.h"
#include "services/picked.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"
#include "ui/piclisx.h"
#include "ui/vertmenu.h"

namespace {

enum Pane { kDrives = 1, kDirectories = 2, kFiles = 3 };

constexpr int kPaneTop = 6;
constexpr int kDriveLeft = 5;
constexpr int kDriveWidth = 2;
constexpr int kDriveBottom = 0;  // the screen's last row but one
constexpr int kDirectoryBottom = 20;
constexpr int kWidestDirectory = 30;
constexpr int kFileLeft = 55;
constexpr int kFileWidth = 16;
constexpr int kFileBottom = 20;
// Around a pane, frame and shadow included.
constexpr int kPaneAreaBottom = 21;
constexpr int kPaneAreaExtra = 5;

constexpr int kTotalRow = 25;
constexpr int kMessageRow = 10;

const std::string kRootItem = "..";
constexpr char kBar = '\xB3';

AddFilesPanes panes;

// The key of a menu step or of the pick list as a key code.
int CodeOf(const std::string& key) {
  if (key == kPickListRight) return kKeyRight;
  if (key == kPickListLeft) return kKeyLeft;
  return KeyCodeOf(key);
}

bool Sideways(int code) { return code == kKeyRight || code == kKeyLeft; }

// The drawings of a directory as 12-character name fields, in ascending order
// of character codes.
std::vector<std::string> DrawingNames(const std::string& drive, const std::string& directory,
                                      const std::string& drawingSpec) {
  const std::string spec = drive + ":\\" + (directory == kRootItem ? "" : directory + "\\") + drawingSpec;
  std::vector<std::string> names;
  SearchBySpec(spec, [&names](std::string_view search) {
    names.assign(static_cast<std::size_t>(CountFiles(search)) + 1, std::string(12, ' '));
    names[0] = search;
    ReadFileNames(names);
    names.erase(names.begin());
  });
  SortStrings(names, false);
  return names;
}

class Browser {
 public:
  Browser(ColourSet& colours, ProgramState& program) : colours_(colours), program_(program) {
    driveItems_.assign(1, std::string());
    for (const auto& drive : program.driveList) driveItems_.push_back(drive);
  }

  void Run() {
    if (panes.activePane == 0) panes.activePane = kDrives;
    for (;;) {
      if (panes.activePane == 0) panes.activePane = kFiles;
      if (panes.activePane == 4) panes.activePane = kDrives;
      for (const Pane pane : {kDrives, kDirectories, kFiles}) Redraw(pane);
      const int code = panes.activePane == kFiles ? RunFilePane() : RunMenuPane(static_cast<Pane>(panes.activePane));
      if (code == kKeyEscape) return;
      panes.activePane += code == kKeyRight ? 1 : -1;
    }
  }

 private:
  // The drive or directory pane until Escape, Right or Left; the panes to its
  // right follow the highlight.
  int RunMenuPane(Pane pane) {
    for (;;) {
      std::string key;
      int action = kVertMenuOpen;
      do {
        UpdateClock(clock_);
        Step(pane, action, key);
        longName_.Show(pane == kDirectories ? DirectoryLongName() : std::string());
      } while (key.empty());
      const int code = KeyCodeOf(key);
      if (code == kKeyEscape) return code;
      for (int right = pane + 1; right <= kFiles; ++right) {
        if (!Sideways(code)) ClearPane(static_cast<Pane>(right));
        Redraw(static_cast<Pane>(right));
      }
      if (Sideways(code)) return code;
    }
  }

  // Marks drawings until Escape, Right or Left; the marked ones are appended.
  int RunFilePane() {
    BuildFileItems();
    if (fileNames_.empty()) return RunEmptyFilePane();
    SetPaneColours(kFiles);
    std::string key;
    std::vector<int> picked(fileItems_.size(), 0);
    int count = 0;
    PickList(kPaneTop, kFileLeft, key, fileItems_, picked, count, colours_,
             [this](int choice) { longName_.Show(FileLongName(choice)); });
    if (count > 0) {
      const std::string directory =
          drive_ + ":\\" + (directory_ == kRootItem ? std::string() : directory_ + "\\");
      for (int k = 1; k <= count; ++k) {
        // Which file the name is now: the one that will be plotted, or none.
        const std::string& name = fileNames_[picked[k] - 1];
        AppendDrawing(program_.drawings, directory, name, CurrentConfiguration().fileName(),
                      HostFileOf(directory + std::string(TrimBoth(name))));
      }
      ShowTotalFiles(program_.drawings, kTotalRow, kRedOnWhite);
    }
    return CodeOf(key);
  }

  // A directory that no longer holds a drawing: one empty row of the pane's
  // width, where nothing can be marked.
  int RunEmptyFilePane() {
    longName_.Show("");
    std::string key;
    int action = kVertMenuOpen;
    for (;;) {
      UpdateClock(clock_);
      Step(kFiles, action, key);
      const int code = KeyCodeOf(key);
      if (code == kKeyEscape || Sideways(code)) return code;
    }
  }

  void Redraw(Pane pane) {
    int action = kVertMenuOpen;
    std::string key;
    Step(pane, action, key);
  }

  // One step of a pane's menu: drawn afresh (opened) with its items rebuilt,
  // or a look at the keyboard. The highlighted drive or directory becomes the
  // current one.
  void Step(Pane pane, int& action, std::string& key) {
    const bool drawing = action == kVertMenuOpen || action == kVertMenuDone;
    SetPaneColours(pane);
    switch (pane) {
      case kDrives: {
        int bottom = kDriveBottom;
        SetCursorPosition(kPaneTop, kDriveLeft);
        VertMenu(driveItems_, panes.driveChoice, kDriveWidth, bottom, key, action, colours_);
        drive_ = Chosen(driveItems_, panes.driveChoice);
        break;
      }
      case kDirectories: {
        if (drawing) {
          ClearForOtherItems(kDirectories, drive_);
          BuildDirectoryItems();
        }
        int bottom = kDirectoryBottom;
        SetCursorPosition(kPaneTop, directoryLeft_);
        VertMenu(directoryItems_, panes.directoryChoice, directoryWidth_, bottom, key, action, colours_);
        directory_ = Chosen(directoryItems_, panes.directoryChoice);
        break;
      }
      case kFiles: {
        if (drawing) {
          ClearForOtherItems(kFiles, drive_ + ":" + directory_);
          BuildFileItems();
        }
        int bottom = kFileBottom;
        SetCursorPosition(kPaneTop, kFileLeft);
        VertMenu(fileItems_, panes.fileChoice, kFileWidth, bottom, key, action, colours_);
        break;
      }
    }
    SetCursorVisible(false);
  }

  // The host's own path of the highlighted directory below its drive, when
  // any part of it shows under an alias; else the directory itself when the
  // pane's cut shows it as it shows another; else nothing.
  std::string DirectoryLongName() {
    const std::string path = drive_ + ":\\" + (directory_ == kRootItem ? std::string() : directory_);
    if (path != longNameOf_) {
      longNameOf_ = path;
      longNameText_ = LongPathOf(path);
      if (longNameText_.empty() && CutAlike(directory_)) longNameText_ = directory_;
    }
    return longNameText_;
  }

  // True when the pane shows item, cut to its width, as it shows another.
  bool CutAlike(const std::string& item) const {
    const std::string cut = item.substr(0, static_cast<std::size_t>(directoryWidth_));
    int alike = 0;
    for (std::size_t i = 1; i < directoryItems_.size(); ++i)
      if (directoryItems_[i].compare(0, static_cast<std::size_t>(directoryWidth_), cut) == 0) ++alike;
    return alike > 1;
  }

  // The host's own name of the highlighted drawing, when it shows under an
  // alias.
  std::string FileLongName(int choice) {
    if (choice < 1 || choice > static_cast<int>(fileNames_.size())) return {};
    const std::string path = drive_ + ":\\" + (directory_ == kRootItem ? std::string() : directory_ + "\\") +
                             std::string(TrimRight(fileNames_[choice - 1]));
    if (path != longNameOf_) {
      longNameOf_ = path;
      longNameText_ = LongNameOf(path);
    }
    return longNameText_;
  }

  static std::string Chosen(const std::vector<std::string>& items, int choice) {
    return choice >= 1 && choice < static_cast<int>(items.size()) ? items[choice] : std::string();
  }

  // Only the active pane shows the normal highlight bar.
  void SetPaneColours(Pane pane) {
    const bool active = pane == panes.activePane;
    if (program_.colourDisplay) {
      colours_.frameColour = kBlueOnCyan;
      colours_.textColour = kBlackOnCyan;
      colours_.highlightColour = active ? kBrightWhiteOnBlue : pane == kFiles ? kBlackOnCyan : kRedOnCyan;
    } else {
      colours_.highlightColour = active ? kBrightWhiteOnBlack : kBlackOnWhite;
    }
  }

  // A pane about to show another drive's directories or another directory's
  // drawings is cleared first: the highlight to its left can move without a
  // key that clears it (a mouse click, or a key taken by a draw's look), and
  // a smaller pane would stand over the rest of the larger one.
  void ClearForOtherItems(Pane pane, std::string shows) {
    std::string& shown = pane == kDirectories ? directoryPaneShows_ : filePaneShows_;
    if (!shown.empty() && shown != shows) ClearPane(pane);
    shown = std::move(shows);
  }

  void ClearPane(Pane pane) {
    const int left = pane == kDirectories ? directoryLeft_ : kFileLeft;
    const int width = pane == kDirectories ? directoryWidth_ : kFileWidth;
    ClearScreenArea(kPaneTop, left, kPaneAreaBottom, left + width + kPaneAreaExtra, kBrightBlueOnBlue);
  }

  // The directories of the current drive without the drive, the root as "..".
  void BuildDirectoryItems() {
    directoryItems_.assign(1, std::string());
    int longest = 0;
    for (const auto& entry : program_.drawingDirectories) {
      if (drive_.empty() || entry.empty() || entry[0] != drive_[0]) continue;
      std::string item = entry.size() > 3 ? entry.substr(3) : kRootItem;
      longest = std::max(longest, StringLength(item));
      directoryItems_.push_back(std::move(item));
    }
    directoryWidth_ = std::min(longest, kWidestDirectory);
    directoryLeft_ = RoundHalfEven((36.0 - directoryWidth_) / 2.0 + 13.0);
  }

  // A blank, the name, the bar and blanks; while the file pane is active the
  // item ends two places after the bar, where the pick list puts its mark.
  void BuildFileItems() {
    fileNames_ = drive_.empty() || directory_.empty() ? std::vector<std::string>()
                                                      : DrawingNames(drive_, directory_, program_.drawingSpec);
    const std::string tail = panes.activePane == kFiles ? "  " : "   ";
    fileItems_.assign(1, std::string());
    for (const auto& name : fileNames_) fileItems_.push_back(" " + name + kBar + tail);
  }

  ColourSet& colours_;
  ProgramState& program_;
  float clock_ = 0;
  std::vector<std::string> driveItems_;
  std::vector<std::string> directoryItems_;
  std::vector<std::string> fileItems_;
  std::vector<std::string> fileNames_;
  int directoryLeft_ = 30;
  int directoryWidth_ = 2;
  std::string drive_;      // "C"
  std::string directory_;  // "DWG\OLD", or ".." for the root
  // What the directory pane ("C") and the file pane ("C:DWG") were last drawn
  // for; empty before the first drawing.
  std::string directoryPaneShows_;
  std::string filePaneShows_;
  // Row 22, and the DOS path its text was last found for.
  LongNameLine longName_;
  std::string longNameOf_;
  std::string longNameText_;
};

void ShowMessage(const std::string& text, const ColourSet& colours) {
  SetCursorPosition(kMessageRow, 1);
  MsgBox(text, StringLength(text), colours);
  ShowHelpLine(HelpLine::Continue);
  ShowKeyLine(KeyLine::Empty);
  WaitForKeyPress();
  MsgBox("", 0, colours);
}

}  // namespace

AddFilesPanes& AddFilesPaneState() { return panes; }

void AddFilesToList(ColourSet& colours, ProgramState& program) {
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Blank);
  ClearScreenArea(1, 1, 23, kScreenColumns, kWorkAreaAttribute);
  ShowTotalFiles(program.drawings, kTotalRow, kRedOnWhite);
  PrintAt("A D D   F I L E S   T O   L I S T", 2, 24, kTitleAttribute);
  if (program.drawingDirectories.empty()) {
    ShowMessage(" NO *.dwg FILES were found", colours);
  } else if (CurrentConfiguration().fileName().starts_with("None")) {
    ShowMessage("A CONFIGURATION  must first be SELECTED", colours);
  } else {
    ShowConfigurationLine();
    Browser(colours, program).Run();
  }
  if (program.colourDisplay) {
    colours.frameColour = kBlueOnCyan;
    colours.textColour = kBlackOnCyan;
    colours.highlightColour = kBrightWhiteOnBlue;
  } else {
    colours.highlightColour = kBrightWhiteOnBlack;
  }
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
  ClearScreenArea(1, 1, 23, kScreenColumns, kWorkAreaAttribute);
}
