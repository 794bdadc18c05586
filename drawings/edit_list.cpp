/*
 * Runs the screen on which entries are looked through and deleted. Each pass of the loop in
 * EditDrawingList rebuilds the menu from the list, lets VertMenu update the choice and the key,
 * handles Enter through AskToDelete, and then redraws the long name and the details for whatever
 * entry the choice now names. The details come from a file search made anew each time, through the
 * caller's info record. Escape or an emptied list ends it, and ExitSteps puts the help lines and
 * work area back.
 */
#include "drawings/edit_list.h"

#include <cstdint>
#include <vector>

#include "drawings/long_name_line.h"
#include "drawings/long_search.h"
#include "services/host_names.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/helpline.h"
#include "ui/msgbox.h"
#include "ui/vertmenu.h"

namespace {

constexpr int kListTop = 6;
constexpr int kListLeft = 26;
constexpr int kListWidth = 23;
constexpr int kListBottom = 20;
constexpr int kDetailsRow = 23;
constexpr int kTotalRow = 25;
constexpr std::size_t kWidestDetails = 76;

constexpr int kSingleLine = 1;


const std::string kQuestion = " Delete this File from the List (Y or N) ? ";
const std::string kTooLong = "*** The path is too long to display *** ";

// The path, date, time and size of an entry's drawing, or the fixed text and
// the date, time and size when that is too long for the row.
std::string DetailsText(const std::string& entry, FileInfoRecord& info) {
  const std::string path = SplitEntry(entry).drawing + ".dwg";
  const std::string data = FileDataText(path, info);
  const std::string details = path + " " + data;
  // The limit counts the date, time and size too, so a path well under 76 characters can already
  // be replaced by the fixed text.
  return details.size() > kWidestDetails ? kTooLong + data : details;
}

// Row 23 filled completely, the text centred.
void ShowDetails(const std::string& details) {
  const int length = StringLength(details);
  const int left = RoundHalfEven((80.0 - length) / 2.0);
  // The blanks on both sides bring the text to the full screen width, which wipes a longer line
  // left by the previous entry.
  PrintAt(std::string(left, ' ') + details + std::string(kScreenColumns - length - left, ' '), kDetailsRow, 1,
          kRedOnWhite);
}

// The drawing's path with the host's own names, when any part of it shows
// under an alias: "D:\Projects 2026\Sheets\Sheet 001.dwg".
std::string LongPathOfEntry(const std::string& entry) {
  const std::string path = SplitEntry(entry).drawing + ".dwg";
  const std::string names = LongPathOf(path);
  // The first three characters, such as "D:\", come from the entry's own path and the host names
  // follow. An empty result stays empty, so that no bare drive is shown.
  return names.empty() ? names : path.substr(0, 3) + names;
}

void ExitSteps() {
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
  ClearScreenArea(1, 1, 23, kScreenColumns, kWorkAreaAttribute);
}

// Asks about deleting entry choice, whose details line is details; true when
// it was deleted. choice then names the entry now in its place, or the last.
bool AskToDelete(DrawingList& list, int& choice, const std::string& details) {
  ClearScreenArea(23, 1, 25, kScreenColumns, kBlueOnBlue);
  // The box fits the longer of the two texts. The question has 43 characters, giving a width of
  // 47; details of 76 characters give 78, with the left edge at column 1.
  const int width = kQuestion.size() < details.size() ? StringLength(details) + 2 : StringLength(kQuestion) + 4;
  const int left = RoundHalfEven((80.0 - width) / 2.0);
  ClearScreenArea(22, left, 24, left + width, kWhiteOnWhite);
  DrawBox(21, left, 25, left + width, kSingleLine, kRedOnWhite);
  PrintAt(details, 23, left + 2, kRedOnWhite);
  ShowTotalFiles(list, 24, kBlackOnWhite);
  std::string answer = "N";
  int key = 0;
  AskYesNo(answer, kQuestion, key, kBlackOnWhite, kRedOnWhite, 22, left + 1);
  ClearScreenArea(23, 1, 25, kScreenColumns, kWhiteOnWhite);
  UpperCaseInPlace(answer);
  const bool deleting = answer == "Y";
  if (deleting) {
    ClearScreenArea(kListTop, 1, 23, kScreenColumns, kBrightBlueOnBlue);
    DeleteDrawing(list, choice);
    // Deleting the last of five entries moves choice from 5 to 4. Deleting the only entry makes it
    // 0, which the caller has to check before using it.
    if (choice > list.Count()) choice = list.Count();
  }
  ClearScreenArea(21, left, 25, left + width, kBrightBlueOnBlue);
  ShowHelpLine(HelpLine::Delete);
  ShowKeyLine(KeyLine::Blank);
  return deleting;
}

}  // namespace

std::string TwoDigits(int n) {
  const std::string digits = "0" + IntegerText(n);
  return digits.substr(digits.size() - 2);
}

std::string FileDataText(std::string_view path, FileInfoRecord& info) {
  if (!SearchBySpec(path, [&info](std::string_view spec) { GetFileInfo(spec, info); })) info.year = 0;
  // The halves go through unsigned 16-bit values so that a low half with its top bit set is not
  // sign-extended over the high half: high 1 and low 0xFFFF give 131071.
  const std::uint32_t low = static_cast<std::uint16_t>(info.sizeLow);
  const std::uint32_t high = static_cast<std::uint16_t>(info.sizeHigh);
  const auto size = static_cast<std::int32_t>(high << 16 | low);
  return TwoDigits(info.month) + "/" + TwoDigits(info.day) + "/" + TwoDigits(info.year) + "  " + TwoDigits(info.hour) +
         ":" + TwoDigits(info.minute) + ":" + TwoDigits(info.second) + (size >= 0 ? " " : "") + IntegerText(size) +
         "  ";
}

void EditDrawingList(ColourSet& colours, FileInfoRecord& info, ProgramState& program) {
  DrawingList& list = program.drawings;
  ShowHelpLine(HelpLine::Delete);
  ShowKeyLine(KeyLine::Blank);
  PrintAt("E D I T    L I S T", 2, 31, kTitleAttribute);
  if (list.Count() == 0) {
    const std::string text = "FILES must first be SELECTED";
    SetCursorPosition(10, 1);
    MsgBox(text, StringLength(text), colours);
    ShowHelpLine(HelpLine::Continue);
    ShowKeyLine(KeyLine::Empty);
    WaitForKeyPress();
    MsgBox("", 0, colours);
    ExitSteps();
    return;
  }
  PrintAt(" File Name   Configuration", 5, kListLeft, kWhiteOnBlue);
  float clock = 0;
  int choice = 1;
  int action = kVertMenuOpen;
  std::string key;
  std::vector<std::string> items;
  LongNameLine longName;
  std::string longNameOf;  // the entry the long name was found for
  std::string longPath;
  while (KeyCodeOf(key) != kKeyEscape) {
    UpdateClock(clock);
    ShowTotalFiles(list, kTotalRow, kRedOnWhite);
    // Item 0 is an empty filler, so that item i is entry i and choice can be used for the list
    // directly.
    items.assign(1, std::string());
    for (const auto& entry : list.entries) items.push_back(" " + EntryTail(entry));
    int bottom = kListBottom;
    SetCursorPosition(kListTop, kListLeft);
    VertMenu(items, choice, kListWidth, bottom, key, action, colours);
    SetCursorVisible(false);
    if (KeyCodeOf(key) == kKeyEnter && list.Count() > 0 && choice >= 1) {
      const bool deleted = AskToDelete(list, choice, DetailsText(list.Entry(choice), info));
      // The question box has been drawn over the long name's row. Without this call, answering N
      // would leave the row blank, because the text itself has not changed.
      longName.Covered();
      if (deleted && list.Count() == 0) {
        ExitSteps();
        return;
      }
    }
    if (list.Count() > 0 && choice >= 1) {
      const std::string& entry = list.Entry(choice);
      // Looks the host names up only when the highlighted entry's text differs from the last one.
      // The text is kept as a copy, since a deletion moves the entries.
      if (entry != longNameOf) {
        longNameOf = entry;
        longPath = LongPathOfEntry(entry);
      }
      longName.Show(longPath);
      ShowDetails(DetailsText(entry, info));
    }
  }
  ClearScreenArea(kListTop, kListLeft, 21, kListLeft + kListWidth + 5, kBrightBlueOnBlue);
  ExitSteps();
}
