#include "config/file_commands.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/dialog_box.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/field_keys.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"
#include "ui/textin.h"
#include "ui/vertmenu.h"

namespace {

constexpr std::string_view kPrompt = "Enter the File Name (without extension): ";
constexpr std::string_view kInvalidName = "Not a valid File name  -  Press <ESC> to continue";
constexpr std::string_view kNeedsUpdating =
    "This Configuration file needs updating.  Choose the DRAWING AREA option then save the configuration";
constexpr std::string_view kExtension = ".cfg";
constexpr std::string_view kSearch = "*.cfg";
constexpr std::string_view kNoneAvailable = "None Available";

constexpr int kSaveDialogWidth = 43;  // the prompt's 41 + 2
constexpr int kNameLength = 8;
constexpr int kBottomLine = 25;
constexpr int kInvalidNameColumn = 14;
constexpr int kQuestionColumn = 10;

constexpr int kListWidth = 14;
constexpr int kNameFieldLength = 12;
constexpr int kMessageWidth = 50;
constexpr int kMessageRow = 10;

// The save dialog is drawn in the same colours on every display; a message
// box over it takes them too.
ColourSet DialogColours() {
  ColourSet colours;
  colours.frameColour = kBlueOnCyan;
  colours.textColour = kBlackOnCyan;
  return colours;
}

// A name the configuration can be found again by: a valid file name with the
// extension (so no point of its own, and no ".."), in the current directory (no
// drive and no path, which would put the file where the list never looks) and
// not a device such as PRN.
bool PlainConfigurationName(std::string_view name) {
  if (name.find_first_of(":\\") != std::string_view::npos) return false;
  // DOS takes the letters above 127 in a name, but the files of the drives are
  // named in ASCII, so such a file could not be made.
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 127; })) return false;
  return ValidFileName(std::string(name).append(kExtension)) && !IsDeviceName(name);
}

// The error text on the bottom line until Esc is pressed.
void ShowInvalidName() {
  PrintAt(kInvalidName, kBottomLine, kInvalidNameColumn, kRedOnWhite);
  while (WaitKey() != kKeyEscape) {
  }
  ShowKeyLine(KeyLine::Empty);
}

// Asks for names until one is given that may be written, an existing file
// only when the user agrees to replace it. False when the field was left with
// Esc.
bool AskForName(int row, int column, std::string& name) {
  for (;;) {
    name.clear();
    SetCursorPosition(row + 2, column + 2);
    int exitCode = 0;
    TextIn(name, kNameLength, false, true, exitCode, kRedOnCyan);
    if (exitCode == kFieldEscape) return false;
    name = TrimRight(name);
    if (!PlainConfigurationName(name)) {
      ShowInvalidName();
      continue;
    }
    const std::string fileName = name + std::string(kExtension);
    if (!FileExists(fileName)) return true;
    std::string answer = "N";
    int key = 0;
    AskYesNo(answer, "File " + fileName + " exists.  Do you wish to Ovewrite ? ", key, kRedOnWhite,
             kBlackOnWhite, kBottomLine, kQuestionColumn);
    ShowKeyLine(KeyLine::Empty);
    if (answer == "Y") return true;
  }
}

// The message box from the cursor row, with the press-a-key help line, until
// a key comes; the clock keeps going meanwhile and the key is used up.
void ShowMessageUntilKey(std::string_view message, const ColourSet& colours) {
  ShowHelpLine(HelpLine::Continue);
  MsgBox(message, kMessageWidth, colours);
  float last = 0;
  while (InKey().empty()) UpdateClock(last);
  MsgBox("", kMessageWidth, colours);
}

}  // namespace

void SaveConfigurationAs(int& row, int& column) {
  ShowKeyLine(KeyLine::Empty);
  ClearScreenArea(24, 1, 24, kScreenColumns, kBlueOnBlue);
  DrawDialogBox(row, column, kSaveDialogWidth);
  PrintAt(kPrompt, row + 1, column + 2, kBlackOnCyan);

  std::string name;
  if (AskForName(row, column, name) && WriteConfigurationFile(name) != ConfigurationFileResult::Done) {
    SetCursorPosition(kMessageRow, column);
    ShowMessageUntilKey(
        "File " + name + std::string(kExtension) + " could not be written  -  the configuration was NOT saved",
        DialogColours());
  }

  ClearDialogBox(row, column, kSaveDialogWidth);
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
}

void SelectConfiguration(int& row, int& column, ColourSet& colours) {
  ShowKeyLine(KeyLine::Empty);
  const int count = CountFiles(kSearch);
  std::vector<std::string> names;
  if (count == 0) {
    names = {"", std::string(kNoneAvailable)};
  } else {
    names.assign(static_cast<std::size_t>(count) + 1, std::string(kNameFieldLength, ' '));
    names[0] = kSearch;
    ReadFileNames(names);
    SortStrings(std::span(names).subspan(1), false);
  }

  SetCursorPosition(row, column);
  int choice = 1;
  int bottom = kLowestMenuRow;
  int action = kVertMenuModal;
  std::string key;
  VertMenu(names, choice, kListWidth, bottom, key, action, colours);
  SetCursorVisible(false);

  // The message boxes open on the row where the name was highlighted.
  auto& configuration = CurrentConfiguration();
  const std::string chosen(TrimRight(names[static_cast<std::size_t>(choice)]));
  const ConfigurationFileResult read = count == 0 ? ConfigurationFileResult::Done : ReadConfigurationFile(chosen);
  if (read != ConfigurationFileResult::Done) {
    configuration.fileName() = kNoneSelected;
    const std::string_view trouble =
        read == ConfigurationFileResult::TooShort ? " is not a complete configuration" : " could not be read";
    ShowMessageUntilKey("File " + chosen + std::string(trouble) + "  -  no configuration is selected", colours);
  } else {
    configuration.fileName() = chosen;
    if (NeedsUpdating()) {
      configuration.fileName() = kNoneSelected;
      ShowMessageUntilKey(kNeedsUpdating, colours);
    }
  }
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
}
