#include "stamp/tamsel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "services/strings.h"

namespace {

constexpr int kPrinterWidth = 100;

// Writes text as the printer port does with its line width set: before a
// character that would be the 101st on the line, the line is ended.
class PrinterLine {
 public:
  explicit PrinterLine(std::string& out) : out_(out) {}
  void Put(std::string_view text) {
    for (char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == '\r') {
        column_ = 0;
      } else if (byte >= 32) {
        if (column_ == kPrinterWidth) {
          out_.append("\r\n");
          column_ = 0;
        }
        ++column_;
      }
      out_.push_back(c);
    }
  }

 private:
  std::string& out_;
  int column_ = 0;
};

}  // namespace

ColourSet StampColours(int displayType, std::string_view commandLine) {
  std::string upper(commandLine);
  UpperCaseInPlace(upper);
  bool colour = false;
  for (int kind : {3, 5, 6, 7, 8, 9, 11}) colour = colour || displayType == kind;
  if (upper.find("/B") != std::string::npos) colour = false;
  return colour ? ColourColours(static_cast<std::int16_t>(displayType))
                : MonochromeColours(static_cast<std::int16_t>(displayType));
}

std::string StampTimeText(double secondsSinceMidnight) {
  const long hundredths = std::lround(std::floor(secondsSinceMidnight * 100.0 + 1e-6));
  long seconds = hundredths / 100;
  if (hundredths % 100 >= 50) ++seconds;
  const int clamped = static_cast<int>(std::clamp(seconds, 0L, 24L * 3600 - 1));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", clamped / 3600, clamped / 60 % 60, clamped % 60);
  return text;
}

std::string StampFileData(std::string_view directoryLine, std::string_view entryLine) {
  std::string data(directoryLine.size() > 15 ? directoryLine.substr(15) : std::string_view{});
  data += '\\';
  data += entryLine;
  return data;
}

std::string StampBytes(std::string_view date, std::string_view time, std::string_view fileData) {
  std::string bytes;
  bytes.append("\r\n");
  PrinterLine printer(bytes);
  printer.Put("printed ");
  printer.Put(date);
  printer.Put(" at ");
  printer.Put(time);
  printer.Put("\r\n");
  printer.Put("file data : ");
  printer.Put(fileData);
  printer.Put("\f");
  return bytes;
}
