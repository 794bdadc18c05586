// EP prints the plot file on LPT1 as the configuration's 24-pin printer
// prints it; its bytes are decoded back into dots here and held against the
// plot as Poppler's own pdftoppm rasterises it at the same density.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "tests/escp_decoder.h"
#include "tests/pdf_tools.h"
#include "tests/programs.h"

namespace {

namespace fs = std::filesystem;

struct DensityCase {
  const char* density;
  int mode;
  int across;  // dots an inch across the carriage
  int along;   // and along the paper
};
const DensityCase kDensities[] = {
    {"-d1", 32, 60, 180}, {"-d2", 38, 90, 180}, {"-d3", 33, 120, 180},
    {"-d4", 39, 180, 180}, {"-d5", 40, 360, 180}, {"-d6", 40, 360, 360},
};

int Dots(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }

class Ep : public ::testing::Test {
 protected:
  StandInDrives drives{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path plotFile() const { return drives.c / "DWG" / "part1.prp"; }
  std::string Printed() const { return fs::exists(drives.lpt1) ? ReadHostFile(drives.lpt1) : ""; }
};

// At every density the printed dots are the plot's dots: the page's length
// along the paper to a dot, the frame and the square where the plot has them,
// and each dot where pdftoppm puts it.
TEST_F(Ep, PrintsThePlotAtEachDensity) {
  const TestPlot plot;
  MakeTestPlot(plotFile(), plot);
  for (const DensityCase& d : kDensities) {
    fs::remove(drives.lpt1);
    const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", d.density});
    ASSERT_EQ(result.status, 0) << d.density << ": " << result.err;
    EXPECT_EQ(result.out, "EP: printed C:\\DWG\\PART1.prp\n");
    const int columns = static_cast<int>(std::floor(13.59 * d.across + 0.5));
    const int rows = Dots(plot.length, d.along);
    const int rowUnits = 360 / d.along;
    const DecodedPlot printed = DecodeEscp(Printed(), columns, rows, rowUnits, 360 / d.across);
    ASSERT_EQ(printed.error, "") << d.density;
    for (int mode : printed.modes) EXPECT_EQ(mode, d.mode) << d.density;
    EXPECT_EQ(printed.rightMargin, 140);
    EXPECT_FALSE(printed.formFeed) << "the stamp follows right under the plot";
    EXPECT_TRUE(printed.lineSpacingBack) << d.density;
    EXPECT_EQ(printed.fed, rows) << d.density << ": the paper stands at the plot's end";

    // The frame, 0.49 to 0.51 inch in from each edge, and the square from 1.5 to 2.5 inches.
    const auto [firstRow, lastRow] = InkedRows(printed.dots, 0, columns);
    const auto [firstColumn, lastColumn] = InkedColumns(printed.dots, 0, rows);
    EXPECT_NEAR(firstRow, 0.49 * d.along, 1.01) << d.density;
    EXPECT_NEAR(lastRow, (plot.length - 0.49) * d.along, 1.01) << d.density;
    EXPECT_NEAR(firstColumn, 0.49 * d.across, 1.01) << d.density;
    EXPECT_NEAR(lastColumn, (plot.width - 0.49) * d.across, 1.01) << d.density;
    for (const double inside : {1.5 + 1.5 / 60, 2.5 - 1.5 / 60})
      EXPECT_TRUE(printed.dots.At(Dots(inside, d.across), Dots(inside, d.along))) << d.density << " " << inside;
    for (const double outside : {1.5 - 1.5 / 60, 2.5 + 1.5 / 60})
      EXPECT_FALSE(printed.dots.At(Dots(outside, d.across), Dots(2.0, d.along))) << d.density << " " << outside;

    // Dot for dot as pdftoppm has it, turned: the plot's x along the paper,
    // its y from the carriage's left end. pdftoppm gives a page of 13.59
    // inches at 60 dots an inch a last row for its 0.4 dot; the rows count
    // from the page's top in both.
    const auto page = PdfRaster(plotFile(), d.along, d.across, drives.root / "scratch");
    ASSERT_TRUE(page) << d.density;
    ASSERT_EQ(page->width, rows) << d.density;
    const int across = Dots(plot.width, d.across);
    ASSERT_EQ(columns, across);
    ASSERT_LE(page->height - across, 1) << d.density;
    long differ = 0;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        differ += printed.dots.At(column, row) != page->At(row, across - 1 - column);
    EXPECT_EQ(differ, 0) << d.density;
  }
}

// At 360 x 360 each band is two passes, the second 1/360 inch under the first.
TEST_F(Ep, ThreeHundredSixtyBothWaysInterleavesTwoPasses) {
  MakePlotPdf(plotFile(), 2, 1, [](PlotPen& pen) {
    pen.Width(0);
    pen.Rectangle(0.5, 0.25, 1.0 / 360, 0.5, true);  // one row of dots along, at an odd row
    pen.Rectangle(0.5 + 1.0 / 360, 0.25, 1.0 / 360, 0.5, true);
  });
  const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d6"});
  ASSERT_EQ(result.status, 0) << result.err;
  const DecodedPlot printed = DecodeEscp(Printed(), 360, 720, 1, 1);
  ASSERT_EQ(printed.error, "");
  EXPECT_EQ(printed.rightMargin, 85);
  ASSERT_EQ(printed.passRows.size(), 2u);
  EXPECT_EQ(printed.passRows[0] % 48, 0);
  EXPECT_EQ(printed.passRows[1], printed.passRows[0] + 1);
  EXPECT_EQ(InkedRows(printed.dots, 0, 360), std::make_pair(180, 181));
}

// Blank stretches of a plot are line feeds, and a blank part of a band is
// not sent at all.
TEST_F(Ep, BlankStretchesAreLineFeeds) {
  MakePlotPdf(plotFile(), 21, 13.59, [](PlotPen& pen) {
    pen.Width(0.02);
    pen.Line(20, 1, 20, 2);
  });
  const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d4"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string bytes = Printed();
  EXPECT_LT(bytes.size(), 4000u) << "one band of 360 columns and the feeds";
  const DecodedPlot printed = DecodeEscp(bytes, 2446, 3780, 2, 2);
  ASSERT_EQ(printed.error, "");
  EXPECT_LE(printed.modes.size(), 2u) << "the line's bands only";
  EXPECT_EQ(printed.fed, 3780);
  EXPECT_NEAR(InkedRows(printed.dots, 0, 2446).first, 19.99 * 180, 1.01);
}

TEST_F(Ep, APlotWiderThanTheCarriageIsNotPrintedAtAll) {
  MakeTestPlot(plotFile(), TestPlot{21, 13.59});
  auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d2"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("EP: the plot C:\\DWG\\PART1.prp is 13.59 inches wide, and the 8.5-inch carriage prints "
                            "7.99: nothing was printed"),
            std::string::npos)
      << result.err;
  MakeTestPlot(plotFile(), TestPlot{21, 13.62});
  result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d2"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Printed(), "");
  // A narrow plot on the narrow carriage.
  MakeTestPlot(plotFile(), TestPlot{10.25, 7.99});
  result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d3"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(DecodeEscp(Printed(), 959, 1845, 2, 3).rightMargin, 85);
}

TEST_F(Ep, APlotFileThatIsNoPlot) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a text", "AutoCAD stand-in plot record\r\n", "it is not a PDF"},
      {"an empty file", "", "it is not a PDF"},
      {"a damaged PDF", "%PDF-1.5\n1 0 obj\n<< /Type /Catalog", "damaged"},
  };
  for (const Case& c : cases) {
    WriteHostFile(plotFile(), c.bytes);
    const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d2"});
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find("EP: plot file C:\\DWG\\PART1.prp cannot be printed: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.what << ": " << result.err;
  }
  // Two pages are not one plot.
  cairo_surface_t* surface = cairo_pdf_surface_create(plotFile().c_str(), 72, 72);
  cairo_t* cr = cairo_create(surface);
  cairo_show_page(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-d2"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("it holds 2 pages"), std::string::npos) << result.err;
  EXPECT_EQ(Printed(), "") << "nothing printed";
}

TEST_F(Ep, SwitchesThatAreWrong) {
  MakeTestPlot(plotFile(), TestPlot{});
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"nothing", {}},
      {"no file", {"-p", "-w", "-d2"}},
      {"an empty file switch", {"-f", "-p", "-d2"}},
      {"no -p", {"-fC:\\DWG\\PART1.prp", "-w", "-d2"}},
      {"no density", {"-fC:\\DWG\\PART1.prp", "-p", "-w"}},
      {"density 7", {"-fC:\\DWG\\PART1.prp", "-p", "-d7"}},
      {"density 0", {"-fC:\\DWG\\PART1.prp", "-p", "-d0"}},
      {"two densities", {"-fC:\\DWG\\PART1.prp", "-p", "-d1", "-d2"}},
      {"an unknown switch", {"-fC:\\DWG\\PART1.prp", "-p", "-d2", "-x"}},
      {"a plot file that is not there", {"-fC:\\DWG\\PART2.prp", "-p", "-d2"}},
      {"a drive that is not mapped", {"-fQ:\\PART1.prp", "-p", "-d2"}},
  };
  for (const Case& c : cases) {
    const auto result = drives.Run("ep", c.arguments);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_NE(result.err.find("EP: "), std::string::npos) << c.what;
  }
  EXPECT_EQ(Printed(), "") << "nothing printed";
}

// A printer that cannot take the plot is a failure EP reports, never a hang
// and never a success.
TEST_F(Ep, APrinterThatDoesNotTakeThePlotFails) {
  MakeTestPlot(plotFile(), TestPlot{});
  const fs::path fifo = drives.root / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& printer : {fifo.string(), std::string("|head -c 10"), std::string("|true")}) {
    const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d2"}, {"TAMLIN_LPT1=" + printer});
    EXPECT_EQ(result.status, 2) << printer;
    EXPECT_NE(result.err.find("EP: printer"), std::string::npos) << printer << ": " << result.err;
  }
}

// With drive C: set elsewhere the data directory is not made at start, and
// the default printer file makes it when it prints.
TEST_F(Ep, TheDefaultPrinterFileWithDriveCElsewhere) {
  MakeTestPlot(plotFile(), TestPlot{});
  const fs::path data = drives.root / "data";
  const auto result = drives.Run("ep", {"-fC:\\DWG\\PART1.prp", "-p", "-w", "-d2"},
                                 {"TAMLIN_LPT1=", "XDG_DATA_HOME=" + data.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadHostFile(data / "tamlin" / "LPT1.PRN").substr(0, 5), "\x1BP\x1BQ\x8C");
}

TEST_F(Ep, Help) {
  const auto help = drives.Run("ep", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("24-pin"), std::string::npos);
  EXPECT_NE(help.out.find("TAMLIN_LPT1"), std::string::npos);
}

}  // namespace
