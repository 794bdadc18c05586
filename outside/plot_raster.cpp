#include "outside/plot_raster.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace outside {

namespace {

// Poppler's complaints about a damaged file, kept for the message instead of
// going to the screen.
void KeepFirstComplaint(const std::string& message, void* closure) {
  auto* kept = static_cast<std::string*>(closure);
  if (kept->empty()) *kept = message;
}

}  // namespace

PlotRaster::PlotRaster(PlotRaster&&) noexcept = default;
PlotRaster& PlotRaster::operator=(PlotRaster&&) noexcept = default;
PlotRaster::~PlotRaster() {
  // The page belongs to the document, which reads the bytes.
  page_.reset();
  document_.reset();
}

std::optional<PlotRaster> PlotRaster::Open(std::string bytes, std::string& whyNot) {
  std::string complaint;
  poppler::set_debug_error_function(KeepFirstComplaint, &complaint);
  PlotRaster plot;
  plot.bytes_ = std::make_unique<std::string>(std::move(bytes));
  if (plot.bytes_->size() > static_cast<std::size_t>(INT_MAX)) {
    whyNot = "it is too large";
    return std::nullopt;
  }
  if (plot.bytes_->rfind("%PDF-", 0) != 0) {
    whyNot = "it is not a PDF";
    return std::nullopt;
  }
  plot.document_.reset(
      poppler::document::load_from_raw_data(plot.bytes_->data(), static_cast<int>(plot.bytes_->size())));
  const auto why = [&](const std::string& what) { return complaint.empty() ? what : what + " (" + complaint + ")"; };
  if (!plot.document_) {
    whyNot = why("it is a damaged PDF");
    return std::nullopt;
  }
  if (plot.document_->is_locked()) {
    whyNot = "it is a PDF locked with a password";
    return std::nullopt;
  }
  if (plot.document_->pages() != 1) {
    whyNot = "it holds " + std::to_string(plot.document_->pages()) + " pages, and a plot is one";
    return std::nullopt;
  }
  plot.page_.reset(plot.document_->create_page(0));
  if (!plot.page_) {
    whyNot = why("its page cannot be read");
    return std::nullopt;
  }
  const poppler::rectf box = plot.page_->page_rect();
  // A page turned a quarter is shown with its sides swapped.
  const auto turn = plot.page_->orientation();
  const bool turned = turn == poppler::page::landscape || turn == poppler::page::seascape;
  plot.length_ = (turned ? box.height() : box.width()) / 72.0;
  plot.width_ = (turned ? box.width() : box.height()) / 72.0;
  if (!(plot.length_ > 0 && plot.width_ > 0)) {
    whyNot = "its page has no size";
    return std::nullopt;
  }
  return plot;
}

// Poppler makes a page of w x h points into lround(w * dpi / 72) dots.
int PlotRaster::DotsAlong(int dpi) const { return static_cast<int>(std::lround(length_ * dpi)); }
int PlotRaster::DotsAcross(int dpi) const { return static_cast<int>(std::lround(width_ * dpi)); }

std::optional<PlotStrip> PlotRaster::Render(int first, int dots, int alongDpi, int acrossDpi,
                                            std::string& whyNot) const {
  std::string complaint;
  poppler::set_debug_error_function(KeepFirstComplaint, &complaint);
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_mono);
  renderer.set_render_hints(0);  // no smoothing: each dot is ink or not
  renderer.set_line_mode(poppler::page_renderer::line_solid);
  const int rows = DotsAcross(acrossDpi);
  // Rows of a width that is a multiple of 32 dots: the only ones whose
  // layout Poppler's 1-bit images give as they keep them.
  const poppler::image image = renderer.render_page(page_.get(), alongDpi, acrossDpi, first, 0, dots, rows);
  if (!image.is_valid() || image.width() != dots || image.height() != rows ||
      image.format() != poppler::image::format_mono || image.bytes_per_row() * 8 != dots) {
    whyNot = "Poppler cannot rasterise it" + (complaint.empty() ? "" : " (" + complaint + ")");
    return std::nullopt;
  }
  PlotStrip strip;
  strip.first = first;
  strip.dots = dots;
  strip.rows = rows;
  strip.bytesPerRow = image.bytes_per_row();
  strip.ink.resize(static_cast<std::size_t>(strip.bytesPerRow) * rows);
  const auto* paper = reinterpret_cast<const std::uint8_t*>(image.const_data());
  // Poppler's 1 bits are paper.
  for (std::size_t i = 0; i < strip.ink.size(); ++i) strip.ink[i] = static_cast<std::uint8_t>(~paper[i]);
  return strip;
}

}  // namespace outside
