/*
 * Writes the record as lines of blank-separated fields and reads it back: a fixed first line, the
 * batch hash, one line per drawing, then the pins as they came. The parser works line by line and
 * gives a whole record or nothing. The hash is merely carried through the text; neither side
 * compares it with a batch file.
 */
#include "platform/drives/picked_drawings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/drives/alias_pins.h"

namespace platform {

namespace {

constexpr std::string_view kFirstLine = "tamlin-picked 1";

}  // namespace

std::string PickedDrawingsPath(std::string_view batchHostPath) {
  const std::size_t slash = batchHostPath.rfind('/');
  const std::string_view directory = slash == std::string_view::npos ? std::string_view() : batchHostPath.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? batchHostPath : batchHostPath.substr(slash + 1);
  return std::string(directory) + "." + std::string(name) + ".picked";
}

std::uint64_t BatchHash(std::string_view bytes) {
  // FNV-1a, 64 bits.
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : bytes) {
    // The cast keeps bytes from 80h up from being sign-extended, which would flip the upper bits
    // of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

std::string PickedDrawingsText(const PickedDrawings& picked) {
  char hash[32];
  // Padded to 16 digits, since the parser refuses a hash of another length.
  std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(picked.batchHash));
  std::string text = std::string(kFirstLine) + "\nbatch " + hash + "\n";
  for (const PickedDrawing& drawing : picked.drawings)
    text += "drawing " + EscapeField(drawing.drawing) + " " + EscapeField(drawing.hostPath) + "\n";
  // Appended unescaped: the parser refuses the record if the last line lacks its newline.
  text += picked.pins;
  return text;
}

std::optional<PickedDrawings> ParsePickedDrawings(std::string_view text) {
  PickedDrawings picked;
  bool first = true;
  bool hashed = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    const auto fields = SplitFields(line);
    if (fields[0] == "batch") {
      if (fields.size() != 2 || fields[1].size() != 16) return std::nullopt;
      char* stop = nullptr;
      const std::string digits(fields[1]);
      picked.batchHash = std::strtoull(digits.c_str(), &stop, 16);
      // Stopping early means a character that is no hex digit.
      if (*stop != '\0') return std::nullopt;
      hashed = true;
    } else if (fields[0] == "drawing") {
      if (fields.size() != 3) return std::nullopt;
      auto drawing = UnescapeField(fields[1]);
      auto hostPath = UnescapeField(fields[2]);
      if (!drawing || !hostPath || hostPath->empty() || hostPath->front() != '/') return std::nullopt;
      picked.drawings.push_back({std::move(*drawing), std::move(*hostPath)});
    } else if (fields[0] == "pin") {
      picked.pins.append(line).append("\n");
    }
  }
  // Empty text never passes the first line, and a record without a hash cannot be matched to a
  // batch. Having no drawings or pins is allowed.
  if (first || !hashed) return std::nullopt;
  return picked;
}

}  // namespace platform
