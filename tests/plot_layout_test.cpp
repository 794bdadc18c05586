/*
 * Checks the way from a plot request to a finished page. LayOutPlot turns a window, the extents or
 * the limits of a drawing into a page in inches, a scale and an origin; LibreCadPageFor turns such
 * a layout into header variables and margins for a page of whole points; SetPdfPageSize then
 * corrects the page size in the text of a PDF. What cannot be done yields no layout and a reason
 * in problem, which the tests compare word for word.
 */
#include "outside/plot_layout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "outside/librecad_renderer.h"
#include "tests/dxf_samples.h"

namespace {

using outside::PlotLayout;
using outside::PlotRequest;

PlotRequest Window(double left, double bottom, double right, double top, double unitsPerInch) {
  PlotRequest request;
  request.area = PlotRequest::Area::Window;
  request.left = left;
  request.bottom = bottom;
  request.right = right;
  request.top = top;
  // The corners and the scale go in as text beside the numbers, since the messages quote the text:
  // std::to_string writes six decimals, so 5 reads 5.000000 there.
  request.lowerLeft = std::to_string(left) + "," + std::to_string(bottom);
  request.upperRight = std::to_string(right) + "," + std::to_string(top);
  request.unitsPerInch = unitsPerInch;
  request.scale = "1=" + std::to_string(unitsPerInch);
  return request;
}

// Leaves unitsPerInch at its default, as a fitted plot gets its scale from the drawing and the
// paper.
PlotRequest Fitted(PlotRequest::Area area) {
  PlotRequest request;
  request.area = area;
  request.scale = "F";
  return request;
}

outside::DxfDrawing Drawing(const std::string& bytes) {
  std::string problem;
  auto drawing = outside::DxfDrawing::Parse(bytes, problem);
  EXPECT_TRUE(drawing) << problem;
  return *drawing;
}

// The first text is the plotting area's height and the third its width, both in inches.
const outside::PlotterSettings kWide{"13.59", "90.00", "21.275", "180.00"};

TEST(PlotLayout, AWindowIsThePageAtItsScale) {
  const auto drawing = Drawing(dxf_samples::TestDrawing(25.4));
  std::string problem;
  // The same window in inches and in millimetres: 0.375 to 21.625, or 9.525 to 549.275, is 21.25
  // inches wide either way. The page takes this width and not the plotter's 21.275, while the
  // origin stays in drawing units.
  for (const double unit : {1.0, 25.4}) {
    const auto layout =
        outside::LayOutPlot(Window(0.375 * unit, 0, 21.625 * unit, 13.59 * unit, unit), kWide, drawing, problem);
    ASSERT_TRUE(layout) << problem;
    EXPECT_DOUBLE_EQ(layout->pageWidth, 21.25);
    EXPECT_DOUBLE_EQ(layout->pageHeight, 13.59);
    EXPECT_DOUBLE_EQ(layout->plottedWidth, 21.25);
    EXPECT_DOUBLE_EQ(layout->inchesPerUnit, 1 / unit);
    EXPECT_DOUBLE_EQ(layout->originX, 0.375 * unit);
  }
}

TEST(PlotLayout, ExtentsAndLimitsFitTheirLongerWay) {
  std::string problem;
  // The test drawing's extents, 25.5 by 16.5, are the taller for the area.
  const auto drawing = Drawing(dxf_samples::TestDrawing(1));
  // The smaller of the two ratios wins, or the plot would run off the paper: 21.275 / 25.5 is
  // 0.834 and 13.59 / 16.5 is 0.824, so the height is filled and the width comes to about 21.0
  // inches.
  auto layout = outside::LayOutPlot(Fitted(PlotRequest::Area::Extents), kWide, drawing, problem);
  ASSERT_TRUE(layout) << problem;
  EXPECT_DOUBLE_EQ(layout->pageWidth, 21.275);
  EXPECT_DOUBLE_EQ(layout->inchesPerUnit, 13.59 / 16.5);
  EXPECT_DOUBLE_EQ(layout->plottedHeight, 13.59);
  EXPECT_DOUBLE_EQ(layout->plottedWidth, 25.5 * 13.59 / 16.5);
  EXPECT_DOUBLE_EQ(layout->originX, -2);
  // Its limits, 24 by 14, the wider.
  layout = outside::LayOutPlot(Fitted(PlotRequest::Area::Limits), kWide, drawing, problem);
  ASSERT_TRUE(layout) << problem;
  // Here 21.275 / 24 is 0.886 against 13.59 / 14, which is 0.971, so the width decides.
  EXPECT_DOUBLE_EQ(layout->inchesPerUnit, 21.275 / 24);
  EXPECT_DOUBLE_EQ(layout->plottedWidth, 21.275);
  // A single line fits by its length.
  dxf_samples::DxfWriter line;
  // Its height is 0 and must not be divided by; the width alone gives 21.275 / 10.
  line.Line(0, 0, 10, 0);
  layout = outside::LayOutPlot(Fitted(PlotRequest::Area::Extents), kWide, Drawing(line.Bytes()), problem);
  ASSERT_TRUE(layout) << problem;
  EXPECT_DOUBLE_EQ(layout->inchesPerUnit, 2.1275);
}

TEST(PlotLayout, AreasThatCannotBePlottedSayWhy) {
  const auto drawing = Drawing(dxf_samples::TestDrawing(1));
  const auto empty = Drawing(dxf_samples::DxfWriter().Bytes());
  // The header is there but holds no variables, so the limits are absent rather than zero.
  const auto noLimits = Drawing("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n");
  const struct {
    PlotRequest request;
    outside::PlotterSettings plotter;
    const outside::DxfDrawing* drawing;
    const char* problem;
  } cases[] = {
      {Window(5, 0, 5, 13.59, 1), kWide, &drawing, "the window 5.000000,0.000000 to 5.000000,13.590000 holds no area"},
      {Window(0, 0, 10, 13.59, 0), kWide, &drawing, "the scale 1=0.000000 is no scale"},
      {Window(0, 0, 300, 13.59, 1), kWide, &drawing,
       "a plot of 300 by 13.59 inches cannot be made: each side of the page must be 0.1 to 200 inches"},
      {Fitted(PlotRequest::Area::Extents), kWide, &empty, "the drawing's extents are empty"},
      {Fitted(PlotRequest::Area::Limits), kWide, &noLimits,
       "the drawing records no limits ($LIMMIN, $LIMMAX): plot it by window or extents"},
      {Fitted(PlotRequest::Area::Extents), {"13.59", "90.00", "0", "180.00"}, &drawing,
       "a plot of 0 by 13.59 inches cannot be made: each side of the page must be 0.1 to 200 inches"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(outside::LayOutPlot(c.request, c.plotter, *c.drawing, problem)) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

// LibreCAD divides by whole millimetres of a page of whole points: the scale
// it is given makes up for exactly that.
TEST(LibreCadPage, TheScaleMakesUpForLibreCadsMillimetres) {
  // 21.25 inches are 1530 points, and 13.59 are 978.48, cut to 978. Back in millimetres these are
  // 539.75 and 345.02, rounded to 540 and 345.
  const auto page = outside::QtPageOfPaper(21.25, 13.59);
  EXPECT_EQ(page, (outside::QtPage{1530, 978, 540, 345}));
  // At 1200 dots an inch the page is 25500 by 16300 dots. Rounding the millimetres makes the two
  // directions differ slightly, 47.222 and 47.246 dots each, so their mean is used.
  const double dotsPerMm = (25500.0 / 540 + 16300.0 / 345) / 2;
  EXPECT_DOUBLE_EQ(page.DotsPerMillimetre(), dotsPerMm);
  EXPECT_EQ(outside::QtPageOfPoints(576, 720), (outside::QtPage{576, 720, 203, 254}));

  PlotLayout layout;
  layout.pageWidth = 21.25;
  layout.pageHeight = 13.59;
  layout.plottedWidth = 21.25;
  layout.plottedHeight = 13.0;
  layout.inchesPerUnit = 1 / 25.4;
  layout.originX = 9.525;
  std::string problem;
  const auto librecad = outside::LibreCadPageFor(layout, page, problem);
  ASSERT_TRUE(librecad) << problem;
  // The mean gives 1199.75 dots an inch instead of 1200, so the scale is raised by about 0.02
  // percent; the last division is the layout's own inchesPerUnit.
  const double scale = 1200 / (dotsPerMm * 25.4) / 25.4;
  const auto value = [&](const char* name) {
    for (const auto& variable : librecad->header)
      if (variable.name == name) return variable.values[0].second;
    // std::stod throws on an empty text, so a missing variable fails the test too.
    return std::string();
  };
  EXPECT_NEAR(std::stod(value("$PSVPSCALE")), scale, 1e-12);
  EXPECT_NEAR(std::stod(value("$PINSBASE")), -9.525 * scale, 1e-9);
  EXPECT_EQ(value("$INSUNITS"), "1");
  // The clip keeps the 13 inches plotted of the 13.583 the page has.
  char top[32];
  // 16300 dots less the 15600 plotted leave 700, which at 47.246 dots a millimetre is a top margin
  // of 14.8160. This uses the vertical resolution, not the mean.
  std::snprintf(top, sizeof top, "%.4f", (16300 - 13.0 * 1200) / (16300.0 / 345));
  EXPECT_EQ(librecad->margins, "0," + std::string(top) + ",0.0000,0");
}

TEST(LibreCadPage, ThePdfPageGetsThePlottingAreasSizeInTheSameBytes) {
  std::string pdf = "<< /Type /Page /MediaBox [0 0 740.000000 575.000000] >>\nxref";
  // The length must not change, because a PDF's xref table finds its objects by byte offset.
  ASSERT_TRUE(outside::SetPdfPageSize(pdf, 739.8, 575.28));
  EXPECT_EQ(pdf, "<< /Type /Page /MediaBox [0 0 739.800000 575.280000] >>\nxref");
  double width = 0;
  double height = 0;
  ASSERT_TRUE(outside::PdfPageSize(pdf, width, height));
  EXPECT_DOUBLE_EQ(width, 739.8);
  EXPECT_DOUBLE_EQ(height, 575.28);
  // A number that needs a digit more gives up decimals; one fewer is padded.
  pdf = "/MediaBox [0 0 999.000000 999.000000]";
  ASSERT_TRUE(outside::SetPdfPageSize(pdf, 1000.25, 1000.5));
  EXPECT_EQ(pdf, "/MediaBox [0 0 1000.25000 1000.50000]");
  pdf = "/MediaBox [0 0 1000.000000 10.000000]";
  ASSERT_TRUE(outside::SetPdfPageSize(pdf, 999.5, 9.5));
  // Both numbers lost a digit before the point, so the two bytes saved become blanks before the
  // bracket.
  EXPECT_EQ(pdf, "/MediaBox [0 0 999.500000 9.500000  ]");
  pdf = "no page";
  EXPECT_FALSE(outside::PdfPageSize(pdf, width, height));
}

}  // namespace
