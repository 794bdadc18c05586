// The lines of --help: every program's help keeps to 79 columns, so that none
// of its lines wraps on the 80-column terminal the programs need (a line of
// 80 characters already leaves the cursor past the edge on many terminals).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kHelpWidth = 79;

// One entry of a help list: "  NAME", then the description from column 25,
// wrapped at blanks to kHelpWidth; a name too long for the column stands on a
// line of its own. Each line ends in "\n".
std::string HelpEntry(std::string_view name, std::string_view description);

}  // namespace platform
