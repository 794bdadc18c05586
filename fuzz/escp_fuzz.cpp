// The bytes a page printer is sent, any of them, read as the 24-pin printer
// reads them: in pieces of any size they lay out the same pages as read
// whole, the quick pass that only follows the pages ends and marks them as
// the full reading does, and nothing is laid out off the page.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/host/escp_interpreter.h"

namespace {

using platform::EscpInterpreter;
using platform::PrintedPage;

struct Reading {
  std::vector<PrintedPage> pages;
  std::vector<std::size_t> ends;
};

// Read in pieces whose sizes come from the bytes themselves (0: whole).
Reading Read(const std::string& bytes, bool keepMarks, std::size_t piece) {
  EscpInterpreter printer(keepMarks);
  Reading reading;
  std::size_t offset = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = piece == 0 ? bytes.size() : std::min(piece + at % 7, bytes.size() - at);
    printer.Read(std::string_view(bytes).substr(at, size), [&](std::size_t end) {
      reading.pages.push_back(printer.Page());
      reading.ends.push_back(offset + end);
    });
    at += size;
    offset += size;
  }
  reading.pages.push_back(printer.EndPage());
  return reading;
}

void CheckOnThePage(const PrintedPage& page) {
  const int line = page.width - 2 * EscpInterpreter::kSideMargin;
  for (const auto& band : page.bands) {
    FUZZ_CHECK(band.y >= 0 && band.y <= EscpInterpreter::kLongestPage);
    FUZZ_CHECK(band.x >= 0 && band.x + band.ColumnCount() * band.columnWidth <= line);
    FUZZ_CHECK(band.columns.size() % 3 == 0 && !band.columns.empty());
  }
  for (const auto& text : page.texts) {
    FUZZ_CHECK(text.y >= 0 && text.y <= EscpInterpreter::kLongestPage);
    FUZZ_CHECK(text.x >= 0 && text.x + static_cast<int>(text.text.size()) * platform::escp::kCharacterWidth <= line);
  }
  FUZZ_CHECK(page.length >= 0 && page.length <= EscpInterpreter::kLongestPage + platform::escp::kDefaultLineSpacing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzz::Bytes(data, size);
  const Reading whole = Read(bytes, true, 0);
  const Reading pieces = Read(bytes, true, size > 0 ? data[0] % 16 + 1 : 1);
  const Reading quick = Read(bytes, false, 0);
  FUZZ_CHECK(pieces.ends == whole.ends);
  FUZZ_CHECK(quick.ends == whole.ends);
  FUZZ_CHECK(pieces.pages.size() == whole.pages.size() && quick.pages.size() == whole.pages.size());
  for (std::size_t i = 0; i < whole.pages.size(); ++i) {
    const PrintedPage& a = whole.pages[i];
    const PrintedPage& b = pieces.pages[i];
    FUZZ_CHECK(a.width == b.width && a.length == b.length && a.marked == b.marked);
    FUZZ_CHECK(a.bands.size() == b.bands.size() && a.texts.size() == b.texts.size());
    for (std::size_t k = 0; k < a.bands.size(); ++k)
      FUZZ_CHECK(a.bands[k].columns == b.bands[k].columns && a.bands[k].x == b.bands[k].x && a.bands[k].y == b.bands[k].y);
    for (std::size_t k = 0; k < a.texts.size(); ++k) FUZZ_CHECK(a.texts[k].text == b.texts[k].text);
    FUZZ_CHECK(quick.pages[i].marked == a.marked && quick.pages[i].length == a.length);
    CheckOnThePage(a);
  }
  return 0;
}
