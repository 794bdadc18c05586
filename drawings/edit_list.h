// Editing the list: the drawings of the batch as a scrolling list of names with
// their configurations, the highlighted one's path, date, time and size below,
// and Enter to delete it after a question.
#pragma once

#include <string>
#include <string_view>

#include "drawings/program_state.h"
#include "services/disk.h"
#include "ui/colour_set.h"

// The command behind "Edit Selection". Ends on Escape or when the last entry
// is deleted; an empty list gets a message and ends after a key, which stays
// for the menu. info is the caller's record, filled for each details line.
void EditDrawingList(ColourSet& colours, FileInfoRecord& info, ProgramState& program);

// The directory entry of a file as "01/15/91  10:30:00 12345  ": date, two
// blanks, time, the size with a blank before a positive one, two blanks. info
// is filled by the search; when no file matches, the year shows as 00 and the
// rest as the previous search left them.
std::string FileDataText(std::string_view path, FileInfoRecord& info);

// The last two characters of "0" and the digits of n: 7 gives "07", 1991 "91".
std::string TwoDigits(int n);
