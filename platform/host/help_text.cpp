#include "platform/host/help_text.h"

#include <vector>

namespace platform {

namespace {

constexpr std::size_t kDescriptionColumn = 24;  // blanks before a description

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    at = end == std::string_view::npos ? text.size() : end;
  }
  return words;
}

}  // namespace

std::string HelpEntry(std::string_view name, std::string_view description) {
  std::string lines = "  " + std::string(name);
  // At least two blanks between the name and its description.
  if (lines.size() + 2 > kDescriptionColumn) lines += "\n";
  std::size_t column = lines.back() == '\n' ? 0 : lines.size();
  bool lineHasWord = false;
  for (const std::string_view word : Words(description)) {
    // A word that would cross the edge begins the next line; a word longer
    // than a whole line stays whole, on a line of its own.
    if (lineHasWord && column + 1 + word.size() > kHelpWidth) {
      lines += "\n";
      column = 0;
      lineHasWord = false;
    }
    if (column < kDescriptionColumn) {
      lines.append(kDescriptionColumn - column, ' ');
      column = kDescriptionColumn;
    } else if (lineHasWord) {
      lines += ' ';
      ++column;
    }
    lines += word;
    column += word.size();
    lineHasWord = true;
  }
  return lines + "\n";
}

}  // namespace platform
