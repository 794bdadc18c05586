#include "ui/replace.h"

#include "services/strings.h"

void ReplaceText(std::string& text, std::string_view old, std::string_view replacement) {
  // An empty pattern matches everywhere and would never let the search move on.
  if (old.empty()) return;
  // Own copies: old or replacement may be views into text itself.
  const std::string pattern(old);
  const std::string with(replacement);
  int position = 1;
  for (;;) {
    const int at = FindText(position, text, pattern);
    if (at == 0) break;
    text.replace(static_cast<std::size_t>(at - 1), pattern.size(), with);
    position = at + static_cast<int>(with.size());
  }
}
