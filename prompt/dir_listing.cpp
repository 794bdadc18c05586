/*
 * Builds the text of a DIR listing from entries already gathered, without reading a disk or
 * writing to a screen. FormatDirListing sets down the header, then either one DirEntryLine for
 * each entry or rows of bare names, and closes with the count. Both forms take their name columns
 * from NameColumns.
 */
#include "prompt/dir_listing.h"

#include <algorithm>
#include <cstdio>

namespace prompt {

namespace {

// Cuts as well as pads, so the result is exactly width characters and a long text cannot push the
// next column.
std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The name and extension columns: "PART1    DWG".
std::string NameColumns(const DirListingEntry& entry) {
  // Splitting "." or ".." at its dot would leave an empty name, so both count as having no
  // extension.
  const std::size_t dot = entry.name == "." || entry.name == ".." ? std::string::npos : entry.name.find('.');
  const std::string_view name = std::string_view(entry.name).substr(0, dot);
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(entry.name).substr(dot + 1);
  return PadRight(name, 8) + " " + PadRight(extension, 3);
}

}  // namespace

std::string DirEntryLine(const DirListingEntry& entry) {
  std::string line = NameColumns(entry);
  char field[64];
  if (entry.directory) {
    // Nine characters, as wide as the size field below, so the date starts in the same column for
    // files and directories.
    line += " <DIR>   ";
  } else {
    std::snprintf(field, sizeof field, "%9u", static_cast<unsigned>(entry.size));
    line += field;
  }
  const platform::FatStamp& stamp = entry.stamp;
  // Hours 0 and 12 both show as 12: 0:05 gives 12:05a, 12:05 gives 12:05p and 13:05 gives 1:05p.
  const int hour12 = stamp.Hour() % 12 == 0 ? 12 : stamp.Hour() % 12;
  std::snprintf(field, sizeof field, "  %2d-%02d-%02d  %2d:%02d%c", stamp.Month(), stamp.Day(), stamp.Year() % 100,
                hour12, stamp.Minute(), stamp.Hour() < 12 ? 'a' : 'p');
  line += field;
  if (!entry.longName.empty()) line.append(" ").append(entry.longName);
  return line;
}

std::string FormatDirListing(char drive, std::string_view directory, std::string_view label,
                             const std::vector<DirListingEntry>& entries, std::uint64_t freeBytes, bool wide) {
  std::string out = "\r\n";
  out += " Volume in drive ";
  out += drive;
  if (label.empty()) {
    out += " has no label\r\n";
  } else {
    out += " is " + PadRight(label, 11) + "\r\n";
  }
  out += " Directory of  ";
  out += directory;
  out += "\r\n\r\n";
  if (entries.empty()) return out + "File not found\r\n";
  if (wide) {
    constexpr std::size_t kPerLine = 5;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out += NameColumns(entries[i]);
      // The second test ends a short last row: seven entries give rows of five and two.
      out += (i + 1) % kPerLine == 0 || i + 1 == entries.size() ? "\r\n" : "    ";
    }
  } else {
    for (const DirListingEntry& entry : entries) out += DirEntryLine(entry) + "\r\n";
  }
  // The count and the free bytes each fill nine columns; a 3.3 disk never held
  // more than nine digits' worth, so a large host disk is shown as the most
  // that fits rather than pushing the columns apart.
  char trailer[64];
  std::snprintf(trailer, sizeof trailer, "%9u File(s) %9llu bytes free\r\n", static_cast<unsigned>(entries.size()),
                static_cast<unsigned long long>(std::min<std::uint64_t>(freeBytes, 999999999)));
  return out + trailer;
}

}  // namespace prompt
