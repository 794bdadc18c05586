// The page printer behind LPT1 with PDF pages in a folder: what a 24-pin
// printer would print, a page a file, the page begun by one program and
// ended by the next kept in the printer's spool between them.
#include "platform/host/page_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/host/printer_port.h"
#include "tests/pdf_tools.h"
#include "tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::PrinterPort;

// The leading line feed puts the stamp below whatever is on the page already, and the closing form
// feed is what finishes the page.
const std::string kStamp = "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG    12345\f";

// A band of solid 180 x 180 dots, columns wide, then its line feed, on the 14-inch carriage.
std::string Plot(int columns) {
  // 0x8C sets the right margin at column 140, which at 10 characters an inch gives the 14-inch
  // carriage.
  std::string bytes = "\x1BQ\x8C\x1B*\x27";
  // The column count goes low byte first: 360 columns are sent as 104 and 1, since 104 + 1 * 256 =
  // 360. Three bytes a column follow, one bit for each of the 24 pins, so 1080 bytes here; a count
  // that disagrees with the data would turn dots into text or text into dots.
  bytes += static_cast<char>(columns % 256);
  bytes += static_cast<char>(columns / 256);
  bytes += std::string(static_cast<std::size_t>(columns) * 3, '\xFF');
  // The feed is 24/180 inch, exactly the band's height, and no form feed follows: the page stays
  // open for whoever prints next.
  return bytes + "\r\x1BJ\x18";
}

class PagePrinterTest : public ScratchFolderTest {
 protected:
  fs::path pages() const { return dir / "PRINTED"; }
  fs::path spools() const { return dir / "spool"; }
  // Each call makes a new port over the same two folders, so a test can let one port stand for one
  // program and a second for the next.
  PrinterPort Port() const { return PrinterPort("pdf:" + pages().string(), spools().string()); }
  std::vector<std::string> PageFiles() const {
    std::vector<std::string> names;
    // The pages folder need not exist before the first page is finished, and iterating over a
    // missing folder would throw.
    if (fs::exists(pages()))
      for (const auto& entry : fs::directory_iterator(pages())) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; the zero-padded numbers make sorted order the printing
    // order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PagePrinterTest, ThePlotOfOneProgramAndTheStampOfTheNextMakeOnePage) {
  {
    // The inner block ends this port's life before the next one is made, as when one program exits
    // and another starts.
    PrinterPort ep = Port();
    EXPECT_EQ(ep.kind(), PrinterPort::Kind::PdfPages);
    EXPECT_TRUE(ep.Write(Plot(360)));
    EXPECT_TRUE(ep.Close());
  }
  EXPECT_TRUE(PageFiles().empty()) << "the page is not finished";
  PrinterPort tamsel = Port();
  EXPECT_TRUE(tamsel.Write(kStamp));
  EXPECT_TRUE(tamsel.Close());
  ASSERT_EQ(PageFiles(), std::vector<std::string>{"page-000001.pdf"});
  const fs::path page = pages() / "page-000001.pdf";
  EXPECT_NE(PdfText(page, dir).find("printed 01-15-1991 at 10:31:07\nfile data : C:\\DWG\\PART1"), std::string::npos);
  const auto size = PdfPageInches(page, dir);
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->first, 14);
  // The band is 24/180 = 48/360 inch. The stamp adds its two line feeds and the last line's own
  // height, 3/6 inch, and the margins 0.2 inch each: about 1.03 inches in all.
  EXPECT_NEAR(size->second, 0.2 + 48 / 360.0 + 3 / 6.0 + 0.2, 1e-6);
  const auto raster = PdfRaster(page, 180, 180, dir);
  ASSERT_TRUE(raster);
  // The 0.2 inch margin is 36 dots at 180 an inch, so the band covers columns 36 to 395 and rows
  // 36 to 59. Its corners must be inked and column 396 blank.
  for (int column : {0, 359}) {
    EXPECT_TRUE(raster->At(36 + column, 36)) << column;
    EXPECT_TRUE(raster->At(36 + column, 36 + 23)) << column;
  }
  EXPECT_FALSE(raster->At(36 + 360, 36));
}

TEST_F(PagePrinterTest, PagesAreNamedInPrintingOrderAfterThoseThere) {
  // Numbering goes on from the highest page there, 7, rather than filling the gap from 1, and the
  // text file plays no part in it.
  WriteHostFile(pages() / "page-000007.pdf", "an older page");
  WriteHostFile(pages() / "notes.txt", "not a page");
  PrinterPort port = Port();
  for (const char* text : {"one\f", "two\f", "\f", "three\f"}) EXPECT_TRUE(port.Write(text));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(PageFiles(), (std::vector<std::string>{"notes.txt", "page-000007.pdf", "page-000008.pdf",
                                                   "page-000009.pdf", "page-000010.pdf"}))
      << "a form feed on an empty page makes none";
  EXPECT_NE(PdfText(pages() / "page-000010.pdf", dir).find("three"), std::string::npos);
  EXPECT_EQ(ReadHostFile(pages() / "page-000007.pdf"), "an older page");
}

// What a program set (the carriage) holds for the pages after it.
TEST_F(PagePrinterTest, TheCarriageHoldsForTheNextPages) {
  PrinterPort port = Port();
  // The literal is split because the f of "first" is a hex digit and would be read as part of the
  // \x8C escape.
  EXPECT_TRUE(port.Write("\x1BQ\x8C" "first\f"));
  EXPECT_TRUE(port.Close());
  PrinterPort next = Port();
  EXPECT_TRUE(next.Write("second\f"));
  EXPECT_TRUE(next.Close());
  for (const char* name : {"page-000001.pdf", "page-000002.pdf"}) {
    const auto size = PdfPageInches(pages() / name, dir);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->first, 14) << name;
  }
}

TEST_F(PagePrinterTest, ABatchFinishesItsLastPageAndNamesItsPages) {
  PrinterPort printer = Port();
  EXPECT_EQ(printer.BeginBatch(), "");
  // The form feed finishes page 1. The band after it has none, so its page is still open after
  // Close, and EndBatch has to finish it as page 2.
  EXPECT_TRUE(printer.Write("a page\f" + Plot(10)));
  EXPECT_TRUE(printer.Close());
  const auto end = printer.EndBatch();
  EXPECT_EQ(end.problem, "");
  EXPECT_EQ(end.pages, (std::vector<std::string>{"page-000001.pdf", "page-000002.pdf"}));
  // A page left unfinished outside a batch becomes a page of its own before the next batch's.
  EXPECT_TRUE(printer.Write("left over"));
  EXPECT_TRUE(printer.Close());
  const std::string said = printer.BeginBatch();
  EXPECT_NE(said.find("finished: " + (pages() / "page-000003.pdf").string()), std::string::npos) << said;
  EXPECT_TRUE(printer.Write("new\f"));
  EXPECT_TRUE(printer.Close());
  // Page 3, finished by BeginBatch from the leftover text, belongs to no batch and is missing from
  // this list.
  EXPECT_EQ(printer.EndBatch().pages, std::vector<std::string>{"page-000004.pdf"});
  EXPECT_EQ(PdfText(pages() / "page-000004.pdf", dir).find("left over"), std::string::npos);
}

// A program stopped half way through an image leaves it cut in the spool: the
// next program's bytes are its own, never the rest of that image.
TEST_F(PagePrinterTest, ACodeCutShortIsNotCompletedByTheNextProgram) {
  {
    PrinterPort ep = Port();
    // The high byte of the count is missing. Were the code carried over, the stamp's first byte, a
    // carriage return (13), would complete it: 100 + 13 * 256 = 3428 columns, or 10284 bytes of
    // image, which would swallow the whole stamp.
    EXPECT_TRUE(ep.Write(Plot(10) + "\x1B*\x27\x64"));  // ESC * 39 and half of its count
    EXPECT_TRUE(ep.Close());
  }
  PrinterPort tamsel = Port();
  EXPECT_TRUE(tamsel.Write(kStamp));
  EXPECT_TRUE(tamsel.Close());
  ASSERT_EQ(PageFiles().size(), 1u);
  EXPECT_NE(PdfText(pages() / "page-000001.pdf", dir).find("printed 01-15-1991"), std::string::npos);
}

TEST_F(PagePrinterTest, WhatAProgramWritesToTheDescriptorIsPrintedToo) {
  PrinterPort port = Port();
  const int fd = port.OutputDescriptor();
  ASSERT_GE(fd, 0);
  // These bytes bypass Write, and the page is looked for after Close. The count of 10 leaves out
  // the literal's terminating null.
  ASSERT_EQ(::write(fd, "listing\r\n\f", 10), 10);
  EXPECT_TRUE(port.Close());
  ASSERT_EQ(PageFiles().size(), 1u);
  EXPECT_NE(PdfText(pages() / "page-000001.pdf", dir).find("listing"), std::string::npos);
}

TEST_F(PagePrinterTest, AFolderThatCannotTakePagesIsNotReady) {
  WriteHostFile(dir / "a-file", "x");
  PrinterPort notAFolder("pdf:" + (dir / "a-file").string(), spools().string());
  EXPECT_FALSE(platform::PrinterStatusReady(notAFolder.Status()));
  EXPECT_FALSE(notAFolder.Write("x\f"));
  EXPECT_NE(notAFolder.Problem().find("is not a folder"), std::string::npos) << notAFolder.Problem();
  EXPECT_FALSE(notAFolder.Close());

  // Here the parent folder is missing too, which makes the port not ready.
  PrinterPort missing("pdf:" + (dir / "no" / "such").string(), spools().string());
  EXPECT_FALSE(platform::PrinterStatusReady(missing.Status()));
  // A folder not there yet in a folder that is: made with the first page.
  EXPECT_TRUE(platform::PrinterStatusReady(Port().Status()));
}

TEST_F(PagePrinterTest, SettingsAndWhatTheProgramsAreGiven) {
  struct Case {
    std::string value;
    bool usable;
  } cases[] = {
      {"pdf:" + pages().string(), true},
      {"pdf:", false},
      {"pdf:" + (dir / "no" / "such").string(), false},
      {"cups:office", true},
      {"cups:", false},
      {"cups:two words", false},
      {"ipp://print.example:8631/printers/plotter", true},
      {"ipp://print.example/printers/", false},
      {"ipp://print.example/jobs/3", false},
  };
  // An empty problem text means the setting can be used.
  for (const Case& c : cases) EXPECT_EQ(PrinterPort::SettingProblem(c.value).empty(), c.usable) << c.value;

  const fs::path here = fs::current_path();
  const PrinterPort relative("pdf:PRINTED", spools().string());
  // A relative folder is handed on as an absolute path, so a program started in another directory
  // still prints to the same place.
  EXPECT_EQ(relative.Environment(), std::vector<std::string>{"TAMLIN_LPT1=pdf:" + (here / "PRINTED").string()});
  EXPECT_EQ(relative.Destination(), "the PDF pages in " + (here / "PRINTED").string());
  const PrinterPort queue("cups:office", spools().string());
  EXPECT_EQ(queue.kind(), PrinterPort::Kind::PrintQueue);
  EXPECT_EQ(queue.Environment(), std::vector<std::string>{"TAMLIN_LPT1=cups:office"});
  EXPECT_EQ(queue.Destination(), "the print queue office");
  // An address without a port gets 631, the standard one for IPP.
  EXPECT_EQ(PrinterPort("ipp://print.example/printers/plotter", spools().string()).Destination(),
            "the print queue plotter at print.example:631");
}

}  // namespace
