// What DOS never told a program about the host, for its user's eyes: the
// host's own names behind the aliases of a DOS path, and the reports the
// program leaves for its user on the host.
#pragma once

#include <string>
#include <string_view>

// The host's names of the parts of a DOS path below its drive, joined by
// backslashes, in code page 437 ("Projects 2026\Sheets\Sheet 001.dwg" for
// D:\PROJ2026\SHEETS\SHEET001.DWG), when any part shows under an alias (a
// name that differs from the host's by more than case); an empty text when
// none does or the path leads to nothing.
std::string LongPathOf(std::string_view dosPath);

// The host's own name of the file or directory a DOS path names, in code
// page 437 ("Sheet 001.dwg" for D:\PROJ2026\SHEET001.DWG), when it shows
// under an alias; an empty text when it does not or the path leads to
// nothing.
std::string LongNameOf(std::string_view dosPath);

// The host path of a DOS path's file or directory as host text (UTF-8); an
// empty text when it leads to nothing.
std::string HostPathOf(std::string_view dosPath);

// Where reports for the user go: a host directory (made when missing), or
// none when empty, as at start. Only the programs' main() and tests set it.
void SetReportDirectory(std::string hostDirectory);
// Puts text (host text) in the report directory as the file name, in place
// of one of that name at once; the file's host path, or an empty text when
// there is no report directory or it cannot be written (why then goes to
// whyNot, when given).
std::string WriteReport(std::string_view name, std::string_view text, std::string* whyNot = nullptr);
