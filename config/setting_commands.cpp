#include "config/setting_commands.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/dialog_box.h"
#include "services/screen.h"
#include "services/strings.h"
#include "ui/field_keys.h"
#include "ui/helpline.h"
#include "ui/numin.h"
#include "ui/replace.h"
#include "ui/vertmenu.h"

namespace {

struct PaperItem {
  std::string_view text, plotWidth, widthSwitch, windowRight;
};
// The 14-inch window ends one thousandth past the default's 21.625; files and
// scripts made with it hold 21.626, so it stays.
constexpr std::array<PaperItem, 2> kPaperItems{{
    {"8.5 in. wide", "7.99", " ", "10.625"},
    {"14  in. wide", "13.59", "-w ", "21.626"},
}};

struct DensityItem {
  std::string_view text, horizontal, vertical, densitySwitch;
};
constexpr std::array<DensityItem, 6> kDensityItems{{
    {"60  * 180 (horizontal * vertical)", "60.00", "180.00", "-d1 "},
    {"90  * 180", "90.00", "180.00", "-d2 "},
    {"120 * 180", "120.00", "180.00", "-d3 "},
    {"180 * 180", "180.00", "180.00", "-d4 "},
    {"360 * 180", "360.00", "180.00", "-d5 "},
    {"360 * 360", "360.00", "360.00", "-d6 "},
}};
// The panel shows the density without the explanation the first item carries.
constexpr std::size_t kDensityTextLength = 9;

struct AreaItem {
  std::string_view text, drawingArea, drawingAreaText;
};
constexpr std::array<AreaItem, 3> kAreaItems{{
    {"Window  @  Y=0  -  Scale   1:1       ", "W", ""},  // the text is built from the window
    {"Extents         -  Fit to Paper Width", "E", "Extents - Fit to paper Width"},
    {"Limits          -  Fit to Paper Width", "L", "Limits  - Fit to paper Width"},
}};

struct UnitItem {
  std::string_view text, unitFactor;
};
constexpr std::array<UnitItem, 2> kUnitItems{{{"Imperial", "1"}, {"Metric  ", "25.4"}}};

// The window co-ordinate dialog.
constexpr std::string_view kWindowPicture = "##.###";
constexpr std::string_view kWindowLabels[2] = {"Left  X Co-ordinate:", "Right X Co-ordinate:"};
constexpr int kDialogWidth = 32;  // label 20 + value 8 + margins 4
constexpr int kValueOffset = 23;

// Any change makes the configuration one that has not been saved and selected.
void MarkNotSelected() {
  CurrentConfiguration().fileName() = kNoneSelected;
  ShowStatusPanel();
}

// Blanks the key line, marks the configuration not selected and runs the
// command's menu at (row, column); gives the item highlighted when it was left,
// since Esc takes an item as Enter does.
template <typename Item, std::size_t N>
const Item& ChooseItem(int row, int column, const ColourSet& colours, const std::array<Item, N>& table, int width,
                       int first) {
  ShowKeyLine(KeyLine::Empty);
  MarkNotSelected();
  SetCursorPosition(row, column);
  std::vector<std::string> items{""};
  for (const Item& item : table) items.emplace_back(item.text);
  int choice = first;
  int bottom = kLowestMenuRow;
  int action = kVertMenuModal;
  std::string key;
  VertMenu(items, choice, width, bottom, key, action, colours);
  return table[static_cast<std::size_t>(choice) - 1];
}

// A window co-ordinate as the dialog reads it: every point dropped and the
// digits taken as thousandths, which is right for the three decimals the
// program itself stores.
double WindowValue(std::string text) {
  ReplaceText(text, ".", "");
  return TextToLong(text) / 1000.0;
}

std::string WindowFieldText(double value) { return FormatNumber(NumberText(value), kWindowPicture); }

}  // namespace

void ChoosePaperWidth(int& row, int& column, ColourSet& colours) {
  const PaperItem& item = ChooseItem(row, column, colours, kPaperItems, 12, 2);
  auto& c = CurrentConfiguration();
  c.plotWidth() = item.plotWidth;
  c.widthSwitch() = item.widthSwitch;
  c.windowRight() = item.windowRight;
  c.paperWidthText() = item.text;
  ShowKeyLine(KeyLine::Help);
}

void ChooseDensity(int& row, int& column, ColourSet& colours) {
  const DensityItem& item = ChooseItem(row, column, colours, kDensityItems, 33, 2);
  auto& c = CurrentConfiguration();
  c.horizontalDensity() = item.horizontal;
  c.verticalDensity() = item.vertical;
  c.densitySwitch() = item.densitySwitch;
  c.densityText() = item.text.substr(0, kDensityTextLength);
  ShowKeyLine(KeyLine::Help);
}

void ChooseDrawingArea(int& row, int& column, ColourSet& colours) {
  ShowHelpLine(HelpLine::Highlight);
  const AreaItem& item = ChooseItem(row, column, colours, kAreaItems, 37, 1);
  auto& c = CurrentConfiguration();
  c.drawingArea() = item.drawingArea;
  if (item.drawingArea == "W") {
    c.drawingAreaText() = WindowDrawingAreaText(c);
    EditWindowCoordinates(row, column, colours);
  } else {
    c.drawingAreaText() = item.drawingAreaText;
  }
  ShowKeyLine(KeyLine::Help);
}

void EditWindowCoordinates(int& row, int& column, ColourSet&) {
  ShowHelpLine(HelpLine::Highlight);
  ShowKeyLine(KeyLine::Empty);
  MarkNotSelected();
  SetCursorPosition(row, column);
  auto& c = CurrentConfiguration();
  double values[2] = {WindowValue(c.windowLeft()), WindowValue(c.windowRight())};

  DrawDialogBox(row, column, kDialogWidth);
  for (int i = 0; i < 2; ++i) {
    PrintAt(WindowFieldText(values[i]), row + 1 + i, column + kValueOffset, kBlackOnCyan);
    PrintAt(kWindowLabels[i], row + 1 + i, column + 2, kBlackOnCyan);
  }

  // Esc keeps what was typed; forward and backward both lead to the other of
  // the two fields.
  int field = 1;
  for (;;) {
    SetCursorPosition(row + field, column + kValueOffset);
    int integerDigits = 2;
    int exitCode = 0;
    NumIn(values[field - 1], integerDigits, 3, exitCode, kWhiteOnBlue);
    PaintScreenArea(row + field, column + kValueOffset - 1, row + field, column + kValueOffset + 8,
                    kBlackOnCyan);
    if (exitCode == kFieldEscape) break;
    field = field == 1 ? 2 : 1;
  }

  c.windowLeft() = TrimBoth(WindowFieldText(values[0]));
  c.windowRight() = TrimBoth(WindowFieldText(values[1]));
  c.drawingAreaText() = WindowDrawingAreaText(c);
  ShowHelpLine(HelpLine::Navigate);
  ShowKeyLine(KeyLine::Help);
  ClearDialogBox(row, column, kDialogWidth);
}

void ChooseUnits(int& row, int& column, ColourSet& colours) {
  const UnitItem& item = ChooseItem(row, column, colours, kUnitItems, 8, 1);
  auto& c = CurrentConfiguration();
  c.unitFactor() = item.unitFactor;
  c.unitsText() = item.text;
  ShowKeyLine(KeyLine::Help);
}
