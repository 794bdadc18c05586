#include "platform/host/page_renderer.h"

#include <gtest/gtest.h>

#include "tests/pdf_tools.h"
#include "tests/scratch_folder.h"

namespace {

using platform::EscpInterpreter;
using platform::PrintedPage;

class PageRenderer : public ScratchFolderTest {
 protected:
  std::filesystem::path Render(const std::string& bytes, PrintedPage* kept = nullptr) {
    EscpInterpreter printer;
    printer.Read(bytes);
    const PrintedPage page = printer.EndPage();
    if (kept) *kept = page;
    std::string whyNot;
    const auto pdf = platform::RenderPage(page, whyNot);
    EXPECT_TRUE(pdf) << whyNot;
    const auto path = dir / "page.pdf";
    WriteHostFile(path, pdf ? pdf->bytes : "");
    return path;
  }
};

std::string Image(int mode, int columns, std::uint8_t top, std::uint8_t middle, std::uint8_t bottom) {
  std::string bytes = {'\x1B', '*', static_cast<char>(mode), static_cast<char>(columns % 256),
                       static_cast<char>(columns / 256)};
  for (int c = 0; c < columns; ++c) bytes += std::string{static_cast<char>(top), static_cast<char>(middle),
                                                         static_cast<char>(bottom)};
  return bytes;
}

// Each density's dots land on the dots of a raster at that density, inside
// the margin of 0.2 inch.
TEST_F(PageRenderer, DotsAtEachDensity) {
  struct Case {
    int mode;
    int dpi;
  } cases[] = {{32, 60}, {38, 90}, {33, 120}, {39, 180}, {40, 360}};
  for (const Case& c : cases) {
    // Ten columns of the top pin only, then after 1 inch of feed ten of the last pin only.
    const auto pdf = Render(Image(c.mode, 10, 0x80, 0, 0) + "\r\x1BJ\xB4" + Image(c.mode, 10, 0, 0, 0x01));
    const auto raster = PdfRaster(pdf, c.dpi, 180, dir);
    ASSERT_TRUE(raster) << c.mode;
    const int left = c.dpi / 5;  // the margin
    const int top = 36;
    EXPECT_EQ(raster->Inked(), 20) << c.mode;
    for (int column = 0; column < 10; ++column) {
      EXPECT_TRUE(raster->At(left + column, top)) << c.mode << " column " << column;
      EXPECT_TRUE(raster->At(left + column, top + 180 + 23)) << c.mode << " column " << column;
    }
    EXPECT_FALSE(raster->At(left + 10, top));
  }
}

// Passes 1/360 inch apart give one image of 360 rows an inch.
TEST_F(PageRenderer, InterleavedPassesAtThreeHundredSixtyByThreeHundredSixty) {
  const auto pdf = Render(Image(40, 4, 0x80, 0, 0) + "\r\x1B+\x01\n" + Image(40, 4, 0x80, 0, 0x01));
  const auto raster = PdfRaster(pdf, 360, 360, dir);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->Inked(), 12);
  for (int column = 0; column < 4; ++column) {
    EXPECT_TRUE(raster->At(72 + column, 72));
    EXPECT_TRUE(raster->At(72 + column, 73));
    EXPECT_TRUE(raster->At(72 + column, 73 + 46));
    EXPECT_FALSE(raster->At(72 + column, 74));
  }
}

TEST_F(PageRenderer, TheStampIsTextUnderThePlotAndThePageIsAsLongAsThePrint) {
  // A 14-inch carriage; one band, then the stamp's bytes as Tamsel sends them.
  PrintedPage page;
  const auto pdf = Render("\x1BQ\x8C" + Image(39, 100, 0xFF, 0xFF, 0xFF) + "\r\x1BJ\x18" +
                              "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG    12345   "
                              "1-15-91  10:30a",
                          &page);
  const std::string text = PdfText(pdf, dir);
  EXPECT_NE(text.find("printed 01-15-1991 at 10:31:07\nfile data : C:\\DWG\\PART1"), std::string::npos) << text;
  // The columns are the printer's, 1/10 inch each from the margin of 0.2 inch:
  // "DWG" in column 28, "12345" in column 35.
  const std::string boxes = RunTool("pdftotext", {"-bbox", pdf.string(), "-"}, dir).out;
  for (const auto& [word, column] : {std::pair{"DWG", 28}, std::pair{"12345", 35}}) {
    const std::size_t at = boxes.find(std::string(">") + word + "<");
    ASSERT_NE(at, std::string::npos) << boxes;
    const std::size_t x = boxes.rfind("xMin=\"", at);
    EXPECT_NEAR(std::stod(boxes.substr(x + 6)), 14.4 + column * 7.2, 0.3) << word;
  }
  const auto size = PdfPageInches(pdf, dir);
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->first, 14.0);
  // 2/15 inch of band, its feed, two lines of 1/6 inch and the last line's cell, and the margins.
  EXPECT_NEAR(size->second, 0.2 + 48.0 / 360 + 3.0 / 6 + 0.2, 1e-6);
  // The text lies under the band: rasterised, nothing of the stamp is above the band's foot.
  const auto raster = PdfRaster(pdf, 180, 180, dir);
  ASSERT_TRUE(raster);
  long above = 0;
  for (int y = 0; y < 36 + 24; ++y)
    for (int x = 36 + 100; x < raster->width; ++x) above += raster->At(x, y);
  EXPECT_EQ(above, 0);
  long inStampLines = 0;
  for (int y = 36 + 24 + 30; y < raster->height; ++y)
    for (int x = 0; x < raster->width; ++x) inStampLines += raster->At(x, y);
  EXPECT_GT(inStampLines, 100);
}

TEST_F(PageRenderer, CodePageCharactersAreDrawnAsTheirCharacters) {
  const auto pdf = Render("Plan \x9B 1:50 \xE6m \xB3 A");
  EXPECT_NE(PdfText(pdf, dir).find("Plan \xC2\xA2 1:50 \xC2\xB5m \xE2\x94\x82 A"), std::string::npos);
}

// A page longer than cairo draws in one image still comes out whole.
TEST_F(PageRenderer, ALongPlotInSlabs) {
  std::string bytes;
  for (int band = 0; band < 400; ++band) bytes += Image(40, 2, 0x80, 0, 0x01) + "\r\x1B+\x01\n" + Image(40, 2, 0x80, 0, 0x01) + "\r\x1B+\x2F\n";
  const auto pdf = Render(bytes);
  const auto size = PdfPageInches(pdf, dir);
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->second, 0.4 + (400 * 48 + 1) / 360.0, 1e-6);
  const auto raster = PdfRaster(pdf, 360, 360, dir);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->Inked(), 400 * 4 * 2);
  EXPECT_TRUE(raster->At(72, 72 + 399 * 48 + 47));
}

}  // namespace
