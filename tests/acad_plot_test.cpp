// ACAD's plots measured on the page: each drawing area and unit plotted from
// the scripts Tamlin writes, the PDF rasterised at 200 dpi, and the test
// drawing's square, circle and frame found where the configuration puts them,
// to within one pixel; nothing outside the area inked; extents and limits
// fitted into the plotting area.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "batch/scripts.h"
#include "tests/dxf_samples.h"
#include "tests/plot_raster.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;
using dxf_samples::TestDrawingParts;
using plot_raster::Box;

constexpr int kDpi = 200;

// Where a point of the drawing (in inches) lands on the page, in pixels.
struct PageMap {
  double originX = 0;  // the drawing point at the page's lower-left corner
  double originY = 0;
  double scale = 1;    // page inches per drawing inch
  double pageHeight = 0;  // inches, as the PDF's page is
  double Column(double x) const { return (x - originX) * scale * kDpi; }
  double Row(double y) const { return (pageHeight - (y - originY) * scale) * kDpi; }
  // The pixels a box of the drawing covers (its lines on its edges).
  Box Pixels(double x0, double y0, double x1, double y1) const {
    return Box{static_cast<int>(std::lround(Column(x0))), static_cast<int>(std::lround(Row(y1))),
               static_cast<int>(std::lround(Column(x1))), static_cast<int>(std::lround(Row(y0)))};
  }
};

::testing::AssertionResult Near(const Box& found, const Box& expected, int tolerance) {
  if (!found.Empty() && std::abs(found.left - expected.left) <= tolerance &&
      std::abs(found.right - expected.right) <= tolerance && std::abs(found.top - expected.top) <= tolerance &&
      std::abs(found.bottom - expected.bottom) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "ink at " << found << ", expected " << expected << " within " << tolerance;
}

struct PlotCase {
  const char* what;
  double unit;  // the drawing's unit in inches: 1, or 25.4 for millimetres
  ScriptValues values;
  double pageWidth;  // inches
  double pageHeight;
  double originX;  // inches of the drawing
  double originY;
  double scale;
  // The drawing's box (inches) that all ink must lie in.
  double inkBounds[4];
  bool frameOnPage;
  bool circleOnPage;
};

const double kExtentsScale = std::min(21.275 / 25.5, 13.59 / 16.5);
const double kNarrowLimitsScale = std::min(10.275 / 24, 7.99 / 14);

const PlotCase kCases[] = {
    {"a wide window in inches", 1, {"13.59", "90.00", "180.00", "0.375", "21.625", "1", "W"}, 21.25, 13.59,
     0.375, 0, 1, {0.5, 0.5, 21.5, 13.0}, true, true},
    {"a wide window in millimetres", 25.4, {"13.59", "90.00", "180.00", "0.375", "21.625", "25.4", "W"}, 21.25,
     13.59, 0.375, 0, 1, {0.5, 0.5, 21.5, 13.0}, true, true},
    {"a narrow window from 0 in inches", 1, {"7.99", "180.00", "180.00", "0", "10", "1", "W"}, 10, 7.99, 0, 0, 1,
     {0, 0, 10, 7.99}, false, false},
    {"wide extents fitted, inches", 1, {"13.59", "90.00", "180.00", "0.375", "21.625", "1", "E"}, 21.275, 13.59, -2,
     -1.5, kExtentsScale, {-2, -1.5, 23.5, 15}, true, true},
    {"an empty area line, plotted as extents", 1, {"13.59", "90.00", "180.00", "0.375", "21.625", "1", ""}, 21.275,
     13.59, -2, -1.5, kExtentsScale, {-2, -1.5, 23.5, 15}, true, true},
    {"narrow limits fitted, millimetres", 25.4, {"7.99", "120.00", "144.00", "0.375", "10.625", "25.4", "L"}, 10.275,
     7.99, 0, 0, kNarrowLimitsScale, {0, 0, 24, 14}, true, true},
};

class AcadPlot : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path scratch = drives.root / "raster";

  ProgramResult Plot(const ScriptValues& values, const std::string& drawing = "C:\\DWG\\PART1") {
    WriteHostFile(drives.program / "TaB001.scr", ReconfigurationScriptText(values));
    WriteHostFile(drives.program / "TaP001.scr", PlotScriptText(values));
    const auto configured = drives.Run("acad", {"Reconfig", "TaB001"});
    EXPECT_EQ(configured.status, 0) << configured.err;
    return drives.Run("acad", {drawing, "TaP001"}, {"TMPDIR=" + (drives.root / "tmp").string()});
  }
};

TEST_F(AcadPlot, EachAreaAndUnitLandsWhereTheConfigurationPutsIt) {
  fs::create_directories(drives.root / "tmp");
  for (const PlotCase& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(drives.c / "DWG" / "PART1.DWG", dxf_samples::TestDrawing(c.unit));
    const auto result = Plot(c.values);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "ACAD: plotted C:\\DWG\\PART1.dwg into C:\\DWG\\PART1.prp\n");
    EXPECT_TRUE(fs::is_empty(drives.root / "tmp")) << "the work folder is gone";
    const fs::path plot = drives.c / "DWG" / "PART1.prp";

    // One landscape page, the plotting area.
    const auto facts = plot_raster::PdfInfo(plot, scratch);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->pages, 1);
    EXPECT_NEAR(facts->width, c.pageWidth * 72, 0.01);
    EXPECT_NEAR(facts->height, c.pageHeight * 72, 0.01);
    const std::string pdf = ReadHostFile(plot);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos) << "vector, no picture";

    const auto page = plot_raster::Rasterise(plot, kDpi, scratch);
    ASSERT_TRUE(page);
    const PageMap map{c.originX, c.originY, c.scale, facts->height / 72};
    using P = TestDrawingParts;
    EXPECT_TRUE(Near(page->InkBox(map.Pixels(P::square[0], P::square[1], P::square[2], P::square[3]).Grown(8)),
                     map.Pixels(P::square[0], P::square[1], P::square[2], P::square[3]), 1));
    const Box circle = map.Pixels(P::circle[0] - P::circle[2], P::circle[1] - P::circle[2], P::circle[0] + P::circle[2],
                                  P::circle[1] + P::circle[2]);
    if (c.circleOnPage) {
      EXPECT_TRUE(Near(page->InkBox(circle.Grown(8)), circle, 1));
    }
    const Box frame = map.Pixels(P::frame[0], P::frame[1], P::frame[2], P::frame[3]);
    if (c.frameOnPage) {
      EXPECT_TRUE(Near(page->InkBox(frame.Grown(8)), frame, 1));
    }
    // Nothing inked outside the area plotted (the marks round the window, or
    // beyond the limits).
    const Box bounds = map.Pixels(c.inkBounds[0], c.inkBounds[1], c.inkBounds[2], c.inkBounds[3]);
    EXPECT_EQ(page->InkOutside(bounds.Grown(2)), 0) << "outside " << bounds;

    // Monochrome: the title block's red line is as black as the rest.
    const auto colours = plot_raster::Rasterise(plot, 50, scratch, true);
    ASSERT_TRUE(colours);
    EXPECT_TRUE(colours->Grey());
  }
}

// Fitted areas fill the plotting area: the extents touch its left, bottom and
// top (they are the taller for it); the limits its whole length, with the mark
// above them clipped away.
TEST_F(AcadPlot, ExtentsAndLimitsFillThePlottingArea) {
  WriteHostFile(drives.c / "DWG" / "PART1.DWG", dxf_samples::TestDrawing(1));
  ASSERT_EQ(Plot({"13.59", "90.00", "180.00", "0.375", "21.625", "1", "E"}).status, 0);
  auto page = plot_raster::Rasterise(drives.c / "DWG" / "PART1.prp", kDpi, scratch);
  ASSERT_TRUE(page);
  const PageMap extents{-2, -1.5, kExtentsScale, 13.59};
  Box expected = extents.Pixels(-2, -1.5, 23.5, 15);
  expected.bottom = std::min(expected.bottom, page->height - 1);
  EXPECT_TRUE(Near(page->InkBox(page->Page()), expected, 2));

  ASSERT_EQ(Plot({"13.59", "90.00", "180.00", "0.375", "21.625", "1", "L"}).status, 0);
  page = plot_raster::Rasterise(drives.c / "DWG" / "PART1.prp", kDpi, scratch);
  ASSERT_TRUE(page);
  const double scale = std::min(21.275 / 24, 13.59 / 14);
  const PageMap limits{0, 0, scale, 13.59};
  using P = TestDrawingParts;
  const Box above = limits.Pixels(P::aboveLimits[0], P::aboveLimits[1], P::aboveLimits[2], 14.5);
  ASSERT_GT(above.top, 0) << "the mark would be on the page";
  EXPECT_TRUE(page->InkBox(above).Empty()) << page->InkBox(above);
  // The square is one inch at the limits' scale.
  EXPECT_TRUE(Near(page->InkBox(limits.Pixels(2, 2, 3, 3).Grown(8)), limits.Pixels(2, 2, 3, 3), 1));
}

// The DWG fixture: converted by the DWG reader, its extents fitted.
TEST_F(AcadPlot, ADwgDrawingIsConvertedAndPlotted) {
  fs::copy_file(fs::path(TAMLIN_SOURCE_DIR) / "tests" / "fixtures" / "triangle-2018.dwg",
                drives.c / "DWG" / "TRIANGLE.DWG");
  const auto result = Plot({"13.59", "90.00", "180.00", "0.375", "21.625", "1", "E"}, "C:\\DWG\\TRIANGLE");
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path plot = drives.c / "DWG" / "TRIANGLE.prp";
  const auto facts = plot_raster::PdfInfo(plot, scratch);
  ASSERT_TRUE(facts);
  EXPECT_NEAR(facts->width, 21.275 * 72, 0.5);
  const auto page = plot_raster::Rasterise(plot, kDpi, scratch);
  ASSERT_TRUE(page);
  // Its recorded extents (100 by 56.9 mm) are the wider: they fill the
  // length, their top as high as the fit makes it; the triangle reaches it.
  const Box ink = page->InkBox(page->Page());
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.left, 2);
  EXPECT_GE(ink.right, page->width - 3);
  const double height = (1539.069578727271 - 1482.154472820361) / 100 * 21.275 * kDpi;
  EXPECT_NEAR(ink.top, facts->height / 72 * kDpi - height, 3) << ink << " on " << page->width << " x " << page->height;
}

}  // namespace
