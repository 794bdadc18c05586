/*
 * Builds each entry of the batch list as one text and takes such texts apart again. The separator
 * ties both directions together: AppendDrawing writes it and SplitEntry looks for it, so a change
 * to one needs the other. Entries and host files are parallel vectors, so adding and deleting have
 * to keep them in step.
 */
#include "drawings/drawing_list.h"

#include <algorithm>

#include "services/screen.h"
#include "services/strings.h"

namespace {

constexpr char kSeparator = '\xB3';
constexpr int kNameWidth = 8;

}  // namespace

void AppendDrawing(DrawingList& list, std::string_view directory, std::string_view fileName,
                   std::string_view configurationFileName, std::string_view hostFile) {
  const std::string_view file = TrimBoth(fileName);
  // Cuts the last four characters, the extension: "PLAN.DWG" gives "PLAN", padded below to eight.
  // A name shorter than four becomes empty instead of asking for a negative length.
  std::string name(LeftPart(file, std::max(StringLength(file) - 4, 0)));
  if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
  const std::string_view configuration =
      LeftPart(configurationFileName, std::max(StringLength(configurationFileName) - 4, 0));
  std::string entry;
  entry.reserve(directory.size() + name.size() + 3 + configuration.size());
  entry.append(directory).append(name).append(" ").push_back(kSeparator);
  entry.append(" ").append(configuration);
  // hostFiles may be shorter than entries; filling it up first puts the new host file beside its
  // own entry.
  list.hostFiles.resize(list.entries.size());
  list.entries.push_back(std::move(entry));
  list.hostFiles.emplace_back(hostFile);
}

void DeleteDrawing(DrawingList& list, int i) {
  if (i < 1 || i > list.Count()) return;
  list.entries.erase(list.entries.begin() + (i - 1));
  if (static_cast<std::size_t>(i) <= list.hostFiles.size()) list.hostFiles.erase(list.hostFiles.begin() + (i - 1));
}

EntryParts SplitEntry(std::string_view entry) {
  const std::size_t at = entry.find(kSeparator);
  if (at == std::string_view::npos) return {std::string(TrimRight(entry)), {}};
  return {std::string(TrimRight(entry.substr(0, at))), std::string(TrimBoth(entry.substr(at + 1)))};
}

std::string EntryTail(std::string_view entry) {
  const std::size_t at = entry.rfind('\\');
  return std::string(at == std::string_view::npos ? entry : entry.substr(at + 1));
}

void ShowTotalFiles(const DrawingList& list, int row, int attribute) {
  const std::string text = "Total Files in List = " + IntegerText(list.Count()) + "     ";
  const int column = RoundHalfEven((80.0 - static_cast<double>(text.size())) / 2.0);
  SetCursorPosition(row, column);
  PrintAtCursor(text, attribute);
}
