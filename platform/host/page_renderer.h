// A printed page as a one-page PDF, drawn with cairo: each bit image as a
// 1-bit image at its own density (its dots stay dots), the text as text in a
// monospaced font at 10 characters an inch, so that it can be found and
// copied. The page is as wide as the carriage and as long as what was
// printed, with a margin of the printing line's own around it.
#pragma once

#include <optional>
#include <string>

#include "platform/host/escp_interpreter.h"

namespace platform {

struct PdfPage {
  std::string bytes;
  double widthInches = 0;
  double lengthInches = 0;
};

// The page's size in inches as RenderPage draws it.
double PageWidthInches(const PrintedPage& page);
double PageLengthInches(const PrintedPage& page);

// The PDF of the page; none, with whyNot, when cairo could not draw it (out
// of memory).
std::optional<PdfPage> RenderPage(const PrintedPage& page, std::string& whyNot);

}  // namespace platform
