// The drawings of the batch, each with the configuration it is plotted with.
// One entry is one text, both shown in the lists and parsed by the batch print:
// the directory, the file name padded to 8, " \xB3 " and the configuration name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DrawingList {
  // Entry i (counted from 1) is entries[i - 1]; the list keeps the order in
  // which entries were appended.
  std::vector<std::string> entries;
  // Beside entry i, the host file its drawing's DOS name named when it was
  // appended (HostFileOf()): the batch plots that file or none. Empty, or
  // missing at the end, when it is not known.
  std::vector<std::string> hostFiles;

  int Count() const { return static_cast<int>(entries.size()); }
  const std::string& Entry(int i) const { return entries.at(static_cast<std::size_t>(i - 1)); }
  std::string HostFile(int i) const {
    return i >= 1 && static_cast<std::size_t>(i) <= hostFiles.size() ? hostFiles[static_cast<std::size_t>(i - 1)]
                                                                      : std::string();
  }
};

// directory: drive, colon and backslash, then the path and a backslash unless
// it is a root ("C:\DWG\", "D:\"). fileName: as the listing gives it, with its
// ".DWG". configurationFileName: the selected configuration's file name, with
// its ".CFG". hostFile: the host file the drawing is, when known. Nothing
// checks for an entry already in the list.
void AppendDrawing(DrawingList& list, std::string_view directory, std::string_view fileName,
                   std::string_view configurationFileName, std::string_view hostFile = {});

// Removes entry i; the later entries move up. An i outside 1..Count() changes
// nothing.
void DeleteDrawing(DrawingList& list, int i);

struct EntryParts {
  std::string drawing;        // the path without ".dwg", trailing blanks dropped
  std::string configuration;  // the configuration name, blanks at both ends dropped
};
// Splits at the first separator character 179.
EntryParts SplitEntry(std::string_view entry);

// The part after the last backslash: padded file name, separator, configuration.
std::string EntryTail(std::string_view entry);

// "Total Files in List = " + the count + five blanks, centred on the row.
void ShowTotalFiles(const DrawingList& list, int row, int attribute);
