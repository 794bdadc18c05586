// A plot file (a one-page PDF) rasterised with Poppler at a printer's
// densities, a strip at a time, so that a long plot at 360 x 360 never needs
// all its dots at once. Dots are bits, the first dot of a row the high bit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace poppler {
class document;
class page;
}  // namespace poppler

namespace outside {

struct PlotStrip {
  int first = 0;       // the first dot along the page (its x, from the left)
  int dots = 0;        // dots along in each row, a multiple of 32
  int rows = 0;        // rows across the page, from its top
  int bytesPerRow = 0;
  std::vector<std::uint8_t> ink;  // 1 bits are ink
  const std::uint8_t* Row(int row) const { return ink.data() + static_cast<std::size_t>(row) * bytesPerRow; }
};

class PlotRaster {
 public:
  // The plot in bytes; none, with whyNot, when they are not a PDF of one
  // page that can be read.
  static std::optional<PlotRaster> Open(std::string bytes, std::string& whyNot);
  PlotRaster(PlotRaster&&) noexcept;
  PlotRaster& operator=(PlotRaster&&) noexcept;
  ~PlotRaster();

  // The page as it is shown (its own rotation applied), in inches: along
  // (the drawing's x) and across (its y).
  double LengthInches() const { return length_; }
  double WidthInches() const { return width_; }
  // The page's dots at these densities: along it, and across.
  int DotsAlong(int dpi) const;
  int DotsAcross(int dpi) const;

  // Dots [first, first + dots) along the page (dots a multiple of 32) of
  // every row across, rasterised without smoothing, so that a line of the
  // plot is dots or none; none, with whyNot, when Poppler cannot.
  std::optional<PlotStrip> Render(int first, int dots, int alongDpi, int acrossDpi, std::string& whyNot) const;

 private:
  PlotRaster() = default;
  std::unique_ptr<std::string> bytes_;  // Poppler reads them where they lie
  std::unique_ptr<poppler::document> document_;
  std::unique_ptr<poppler::page> page_;
  double length_ = 0;
  double width_ = 0;
};

}  // namespace outside
