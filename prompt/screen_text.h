// DOS text made host text for the prompt's screen: a unit of its own, so that
// the run report, which shows batch lines too, needs none of the interpreter.
#pragma once

#include <string>
#include <string_view>

namespace prompt {

// DOS text as the prompt's screen (a host terminal or a pipe) shows it: CR LF
// becomes the host's line end, a tab moves to the next multiple of eight
// columns, and every other byte is its code page 437 character in UTF-8, so
// control codes a batch line holds show as DOS showed them (ESC as a left
// arrow) and never reach the terminal as commands.
std::string ScreenText(std::string_view dosText);

}  // namespace prompt
