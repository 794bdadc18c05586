#include "platform/host/page_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/cp437.h"

namespace platform {

namespace {

using namespace escp;

constexpr int kMargin = EscpInterpreter::kSideMargin;
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;
// The text: 12 points is the size at which a monospaced face sets 10
// characters an inch; the baseline sits 1/8 inch below the top of the cell.
constexpr double kFontPoints = 12.0;
constexpr int kBaseline = kUnitsPerInch / 8;
constexpr const char* kFontFace = "DejaVu Sans Mono";
// cairo's images are at most 32767 dots a side: longer ones are drawn in slabs.
constexpr int kSlabRows = 8192;
// An image is drawn this much (in points) inside its place on every side:
// rasterisers take an edge that lies on a pixel's boundary, give or take the
// rounding of its position, as inking the pixel beyond, and a dot must stay
// one pixel at its own density.
constexpr double kInset = 0.001;

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using Pattern = std::unique_ptr<cairo_pattern_t, Deleter<cairo_pattern_t, cairo_pattern_destroy>>;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The bands of one density as one image: its first column and row, and the
// distance between its rows (1/180 inch unless passes were interleaved).
struct ImageGrid {
  int columnWidth = 1;
  int firstColumn = 0;
  int columns = 0;
  int top = 0;
  int rowStep = kPinPitch;
  int rows = 0;
};

ImageGrid GridOf(int columnWidth, const std::vector<const BitImageBand*>& bands) {
  ImageGrid grid;
  grid.columnWidth = columnWidth;
  grid.firstColumn = bands.front()->x / columnWidth;
  grid.top = bands.front()->y;
  int lastColumn = 0;
  int bottom = 0;
  for (const BitImageBand* band : bands) {
    grid.firstColumn = std::min(grid.firstColumn, band->x / columnWidth);
    grid.top = std::min(grid.top, band->y);
    lastColumn = std::max(lastColumn, band->x / columnWidth + band->ColumnCount());
    bottom = std::max(bottom, band->y + (kPins - 1) * kPinPitch);
  }
  for (const BitImageBand* band : bands)
    if ((band->y - grid.top) % kPinPitch != 0) grid.rowStep = 1;
  grid.columns = lastColumn - grid.firstColumn;
  grid.rows = (bottom - grid.top) / grid.rowStep + 1;
  return grid;
}

// Sets the dots of the bands that fall into rows [first, first + count) of an
// A1 image (its bits in the machine's word order, as cairo keeps them).
void FillSlab(cairo_surface_t* slab, const ImageGrid& grid, const std::vector<const BitImageBand*>& bands, int first,
              int count) {
  cairo_surface_flush(slab);
  unsigned char* data = cairo_image_surface_get_data(slab);
  const int stride = cairo_image_surface_get_stride(slab);
  std::fill(data, data + static_cast<std::size_t>(stride) * count, 0);
  const int pinRows = kPinPitch / grid.rowStep;
  for (const BitImageBand* band : bands) {
    const int firstRow = (band->y - grid.top) / grid.rowStep;
    if (firstRow > first + count || firstRow + (kPins - 1) * pinRows < first) continue;
    const int column0 = band->x / grid.columnWidth - grid.firstColumn;
    for (int c = 0; c < band->ColumnCount(); ++c) {
      const int column = column0 + c;
      const int word = column / 32;
      const int bit = std::endian::native == std::endian::little ? column % 32 : 31 - column % 32;
      for (int pin = 0; pin < kPins; ++pin) {
        if (!(band->columns[static_cast<std::size_t>(c) * 3 + pin / 8] & (0x80 >> (pin % 8)))) continue;
        const int row = firstRow + pin * pinRows - first;
        if (row < 0 || row >= count) continue;
        auto* words = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row) * stride);
        words[word] |= std::uint32_t{1} << bit;
      }
    }
  }
  cairo_surface_mark_dirty(slab);
}

bool DrawImages(cairo_t* cr, const PrintedPage& page, std::string& whyNot) {
  std::map<int, std::vector<const BitImageBand*>> byDensity;
  for (const BitImageBand& band : page.bands) byDensity[band.columnWidth].push_back(&band);
  for (const auto& [columnWidth, bands] : byDensity) {
    const ImageGrid grid = GridOf(columnWidth, bands);
    for (int first = 0; first < grid.rows; first += kSlabRows) {
      const int count = std::min(kSlabRows, grid.rows - first);
      Surface slab(cairo_image_surface_create(CAIRO_FORMAT_A1, grid.columns, count));
      if (cairo_surface_status(slab.get()) != CAIRO_STATUS_SUCCESS) {
        whyNot = std::string("cannot draw the page: ") + cairo_status_to_string(cairo_surface_status(slab.get()));
        return false;
      }
      FillSlab(slab.get(), grid, bands, first, count);
      cairo_save(cr);
      cairo_translate(cr, (kMargin + grid.firstColumn * columnWidth) * kPointsPerUnit + kInset,
                      (kMargin + grid.top + first * grid.rowStep) * kPointsPerUnit + kInset);
      cairo_scale(cr, (grid.columns * columnWidth * kPointsPerUnit - 2 * kInset) / grid.columns,
                  (count * grid.rowStep * kPointsPerUnit - 2 * kInset) / count);
      cairo_set_source_rgb(cr, 0, 0, 0);
      Pattern dots(cairo_pattern_create_for_surface(slab.get()));
      // Dots stay dots at any size: no smoothing between them.
      cairo_pattern_set_filter(dots.get(), CAIRO_FILTER_NEAREST);
      cairo_mask(cr, dots.get());
      cairo_restore(cr);
    }
  }
  return true;
}

void DrawText(cairo_t* cr, const PrintedPage& page) {
  cairo_select_font_face(cr, kFontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontPoints);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
  for (const TextRun& run : page.texts) {
    std::string utf8;
    for (char c : run.text) utf8 += Cp437ToUtf8(static_cast<std::uint8_t>(c));
    const double x0 = (kMargin + run.x) * kPointsPerUnit;
    const double baseline = (kMargin + run.y + kBaseline) * kPointsPerUnit;
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, x0, baseline, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                         &glyphCount, &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS)
      continue;
    // One character a cluster: each is set in its own cell, whatever the
    // face's own advance, so the columns are those of the printer.
    int glyph = 0;
    for (int c = 0; c < clusterCount; ++c) {
      const double start = glyph < glyphCount ? glyphs[glyph].x : x0;
      for (int g = 0; g < clusters[c].num_glyphs && glyph < glyphCount; ++g, ++glyph)
        glyphs[glyph].x = x0 + c * kCharacterWidth * kPointsPerUnit + (glyphs[glyph].x - start);
    }
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount, clusters, clusterCount,
                           flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }
}

}  // namespace

double PageWidthInches(const PrintedPage& page) {
  return static_cast<double>(std::max(page.width, 2 * kMargin + kCharacterWidth)) / kUnitsPerInch;
}

double PageLengthInches(const PrintedPage& page) {
  return static_cast<double>(2 * kMargin + std::max(page.length, kDefaultLineSpacing)) / kUnitsPerInch;
}

std::optional<PdfPage> RenderPage(const PrintedPage& page, std::string& whyNot) {
  PdfPage pdf;
  pdf.widthInches = PageWidthInches(page);
  pdf.lengthInches = PageLengthInches(page);
  {
    Surface surface(cairo_pdf_surface_create_for_stream(Append, &pdf.bytes, pdf.widthInches * 72, pdf.lengthInches * 72));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Tamlin's page printer");
    Context cr(cairo_create(surface.get()));
    if (!DrawImages(cr.get(), page, whyNot)) return std::nullopt;
    DrawText(cr.get(), page);
    cairo_show_page(cr.get());
    cr.reset();
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
      whyNot = std::string("cannot draw the page: ") + cairo_status_to_string(cairo_surface_status(surface.get()));
      return std::nullopt;
    }
  }
  // The font caches of cairo and fontconfig go with each page: a program
  // prints a page or two, and ends holding nothing of them.
  cairo_debug_reset_static_data();
  FcFini();
  return pdf;
}

}  // namespace platform
