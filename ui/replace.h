// Replacing every occurrence of one text inside another.
#pragma once

#include <string>
#include <string_view>

// Replaces, from the left, each place where old occurs in text by replacement.
// Matching is as FindText's: a-z match either case, "?" in old matches any
// byte. Text put in by a replacement is not searched again. An empty old
// changes nothing.
void ReplaceText(std::string& text, std::string_view old, std::string_view replacement);
