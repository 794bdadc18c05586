// The listing the DIR command writes, in the layout of DOS 3.3 (USA country
// settings): the stamp printer reads its third and fifth lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/dos_entry.h"

namespace prompt {

struct DirListingEntry {
  std::string name;  // DOS name, "PART1.DWG"
  bool directory = false;
  std::uint32_t size = 0;
  platform::FatStamp stamp;  // the seconds are not shown
  // For an alias, the host name it stands for ("A-101 Floor Plan.dwg", in
  // code page 437); empty otherwise.
  std::string longName = {};
};

// "PART1    DWG    12345   1-15-91  10:30a" (39 characters, no line end);
// "." and ".." stand alone in the name's columns. An alias's line goes on with
// one blank and the long name, as later DOS versions show long names.
std::string DirEntryLine(const DirListingEntry& entry);

// The whole listing, every line ending in CR LF: a blank line, the volume line,
// " Directory of  " + directory ("C:\DWG", "C:\" for a root), a blank line, the
// entries and the count with the free bytes; "File not found" in place of the
// entries and the count when there are none. An empty label means none.
// wide (DIR /W): the names alone, five to a line, each in 12 columns and 4
// blanks apart.
std::string FormatDirListing(char drive, std::string_view directory, std::string_view label,
                             const std::vector<DirListingEntry>& entries, std::uint64_t freeBytes, bool wide = false);

}  // namespace prompt
