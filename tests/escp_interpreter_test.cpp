#include "platform/host/escp_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::EscpInterpreter;
using platform::PrintedPage;

// Bytes are appended one char at a time, so a zero parameter stays in the string instead of ending
// it, and values above 127 such as 140 keep their bits through the cast.
std::string Esc(std::initializer_list<int> bytes) {
  std::string codes = "\x1B";
  for (int b : bytes) codes += static_cast<char>(b);
  return codes;
}

// "ESC * mode" with columns of three bytes each.
std::string Image(int mode, const std::vector<std::uint8_t>& bytes) {
  // Three bytes make a column only in the 24-pin modes, so bytes should hold a multiple of three.
  // The count goes low byte first: 1000 columns are sent as 232, 3.
  const int columns = static_cast<int>(bytes.size() / 3);
  return Esc({'*', mode, columns % 256, columns / 256}) + std::string(bytes.begin(), bytes.end());
}

// Reads bytes and gives the pages that ended, then the unfinished one.
std::vector<PrintedPage> Pages(const std::string& bytes, std::vector<std::size_t>* ends = nullptr,
                               bool keepMarks = true) {
  EscpInterpreter printer(keepMarks);
  std::vector<PrintedPage> pages;
  // The page is copied inside the callback, while the interpreter still holds the one that just
  // ended; end is the offset in bytes just past it.
  printer.Read(bytes, [&](std::size_t end) {
    pages.push_back(printer.Page());
    if (ends) ends->push_back(end);
  });
  // EndPage adds a page even when nothing follows the last form feed, so the result is never empty
  // and holds one page more than the ends reported.
  pages.push_back(printer.EndPage());
  return pages;
}

TEST(EscpInterpreter, EachTwentyFourPinModeLaysItsColumnsAtItsDensity) {
  // columnWidth is in 1/360 inch: mode 32 prints 60 columns an inch, hence 6, and mode 40 prints
  // 360, hence 1.
  struct Case {
    int mode;
    int columnWidth;
  } cases[] = {{32, 6}, {38, 4}, {33, 3}, {39, 2}, {40, 1}};
  for (const Case& c : cases) {
    // Two images on one line: the second starts where the first ended.
    const auto pages = Pages(Image(c.mode, {0x80, 0, 0, 0, 0, 1}) + Image(c.mode, {0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(pages.size(), 1u);
    const PrintedPage& page = pages[0];
    ASSERT_EQ(page.bands.size(), 2u) << c.mode;
    EXPECT_EQ(page.bands[0].columnWidth, c.columnWidth);
    EXPECT_EQ(page.bands[0].x, 0);
    // The first image has two columns, so in mode 32 the second begins at 12.
    EXPECT_EQ(page.bands[1].x, 2 * c.columnWidth) << c.mode;
    EXPECT_EQ(page.bands[0].columns, (std::vector<std::uint8_t>{0x80, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(page.marked);
    EXPECT_EQ(page.length, 48) << "the 24 pins at 1/180 inch";
  }
}

TEST(EscpInterpreter, LineFeedsMoveThePaperByTheirSteps) {
  const std::string dot = Image(39, {0x80, 0, 0});
  // The carriage return before ESC J and ESC + puts the head back at 0. Rows add up in 1/360 inch:
  // 48, then 1, 20, 60 and 12 more make 141, and ESC j 5 takes back 10. The last dot sits at x 2
  // because the one before it, a single column of mode 39, moved the head by 2 and ESC j left it
  // there.
  const auto pages = Pages(dot + "\r" + Esc({'J', 24}) + dot + "\r" + Esc({'+', 1}) + "\n" + dot + Esc({'3', 10}) +
                           "\n" + dot + Esc({'2'}) + "\n" + dot + Esc({'A', 2}) + "\n" + dot + Esc({'j', 5}) + dot);
  std::vector<std::pair<int, int>> places;
  for (const auto& band : pages[0].bands) places.emplace_back(band.x, band.y);
  // ESC J 24/180, ESC + 1/360 then LF, ESC 3 10/180, ESC 2 1/6, ESC A 2/60, ESC j back 5/180;
  // a line feed returns the head, ESC J does not.
  EXPECT_EQ(places, (std::vector<std::pair<int, int>>{
                        {0, 0}, {0, 48}, {0, 49}, {0, 69}, {0, 129}, {0, 141}, {2, 131}}));
}

TEST(EscpInterpreter, TextAtTenCharactersAndSixLinesAnInch) {
  const auto pages = Pages("\r\nprinted 01-15-1991\r\nfile data : C:\\DWG\\PART1\f");
  ASSERT_EQ(pages.size(), 2u);
  const PrintedPage& page = pages[0];
  ASSERT_EQ(page.texts.size(), 2u);
  EXPECT_EQ(page.texts[0].text, "printed 01-15-1991");
  EXPECT_EQ(page.texts[0].y, 60);
  EXPECT_EQ(page.texts[1].text, "file data : C:\\DWG\\PART1");
  EXPECT_EQ(page.texts[1].y, 120);
  // The last line starts at 120 and its cell is 60 high, so the page reaches 180 although no line
  // feed follows the text.
  EXPECT_EQ(page.length, 180) << "the last line's cell";
  EXPECT_EQ(page.width, 85 * 36) << "the 8.5-inch carriage when nothing set it";
  EXPECT_FALSE(pages[1].marked);

  // Backspace and tab move the head; a blank alone marks nothing.
  const auto moved = Pages("ab\bc\td");
  // A jump of the head starts a new run. After "ab" the head is at 72, backspace takes it to 36
  // for "c", and the tab goes on to column 8, at 288.
  ASSERT_EQ(moved[0].texts.size(), 3u);
  EXPECT_EQ(moved[0].texts[0].text, "ab");
  EXPECT_EQ(moved[0].texts[1].x, 36);
  EXPECT_EQ(moved[0].texts[2].x, 8 * 36);
  EXPECT_FALSE(Pages("   \r\n ")[0].marked);
}

TEST(EscpInterpreter, TheRightMarginSetsTheCarriageAndWrapsText) {
  // ESC Q 30: a 3-inch carriage, a line of 3 - 0.4 inch = 26 characters.
  const auto pages = Pages(Esc({'Q', 30}) + std::string(30, 'x') + "\f");
  EXPECT_EQ(pages[0].width, 30 * 36);
  // The carriage is 1080 wide, less 144 for the 0.4 inch, which leaves 936, or 26 characters of
  // 36. The other 4 wrap to the next line, at 60.
  ASSERT_EQ(pages[0].texts.size(), 2u);
  EXPECT_EQ(pages[0].texts[0].text.size(), 26u);
  EXPECT_EQ(pages[0].texts[1].y, 60);
  // Dots past the margin are not printed, and the head stays at it.
  const auto clipped = Pages(Esc({'Q', 10}) + Image(40, std::vector<std::uint8_t>(3 * 1000, 0xFF)));
  ASSERT_EQ(clipped[0].bands.size(), 1u);
  // At mode 40 a column is one unit wide, so 216 of the 1000 columns sent are kept.
  EXPECT_EQ(clipped[0].bands[0].ColumnCount(), 360 - 144);
  // Margins that cannot be are refused.
  EXPECT_EQ(Pages(Esc({'Q', 5}) + "\f")[0].width, 85 * 36);
}

TEST(EscpInterpreter, AFormFeedEndsAPageButAFormFeedByteInAnImageIsData) {
  std::vector<std::size_t> ends;
  const std::string first = Image(39, {0x0C, 0x0C, 0x0C}) + "\f";
  const std::string second = "stamp\f";
  const auto pages = Pages(first + second + "rest", &ends);
  ASSERT_EQ(pages.size(), 3u);
  // Ends count from the start of the bytes and include the form feed: the image takes 5 + 3 bytes
  // and its form feed one, giving 9, and "stamp" with its own gives 15.
  EXPECT_EQ(ends, (std::vector<std::size_t>{first.size(), first.size() + second.size()}));
  EXPECT_EQ(pages[0].bands.size(), 1u);
  EXPECT_TRUE(pages[0].texts.empty());
  EXPECT_EQ(pages[1].texts.at(0).text, "stamp");
  EXPECT_EQ(pages[1].texts.at(0).y, 0) << "a new page starts at its top";
  EXPECT_EQ(pages[2].texts.at(0).text, "rest");
}

// The codes neither program sends are passed over whole: nothing of their
// parameters or data is printed, and the page goes on after them.
TEST(EscpInterpreter, OtherCodesArePassedOverByTheirLengths) {
  // Many of the data bytes are form feeds, so a length computed too short would end a page or
  // print a stray character. The plain raster is 9 dots wide, rounded up to 2 bytes, by 2 rows, so
  // 4 bytes. In the run-length one 0xFE repeats the next byte 3 times and 2 announces 3 literal
  // bytes, which fill its 48 dots.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"8-dot image ESC * 0", Esc({'*', 0, 3, 0, 'a', '\f', 'c'})},
      {"48-dot image ESC * 72", Esc({'*', 72, 1, 0}) + "\f\f\f\f\f\f"},
      {"ESC K", Esc({'K', 2, 0, '\f', 'x'})},
      {"ESC ^", Esc({'^', 1, 1, 0, '\f', 'x'})},
      {"ESC ( with its length", Esc({'(', 'U', 1, 0, 10})},
      {"ESC ( V", Esc({'(', 'V', 2, 0, '\f', 0})},
      {"plain raster ESC .", Esc({'.', 0, 10, 10, 2, 9, 0}) + "\f\f\f\f"},
      {"run-length raster ESC .", Esc({'.', 1, 10, 10, 1, 48, 0, 0xFE, '\f', 2, '\f', 0, 'x'})},
      {"ESC & characters", Esc({'&', 0, 'A', 'B', 0, 1, 0, '\f', '\f', '\f', 0, 0, 0})},
      {"ESC D tabs", Esc({'D', 8, 16, 0})},
      {"ESC B tabs", Esc({'B', 6, 0})},
      {"ESC b tabs", Esc({'b', 1, 6, 0})},
      {"ESC C lines", Esc({'C', 66})},
      {"ESC C inches", Esc({'C', 0, 11})},
      {"ESC X pitch", Esc({'X', 0, 24, 0})},
      {"ESC $ position", Esc({'$', 12, 0})},
      {"ESC U, ESC P, ESC @, ESC x", Esc({'U', 1}) + Esc({'P'}) + Esc({'x', 1})},
      {"control codes", std::string("\x0E\x0F\x12\x14\x11\x13\x18\x07\x7F", 9)},
  };
  // "ok" right after the code catches errors both ways: a length too long would swallow part of
  // it, one too short would add text or end a page.
  for (const Case& c : cases) {
    std::vector<std::size_t> ends;
    const auto pages = Pages(c.bytes + "ok", &ends);
    EXPECT_TRUE(ends.empty()) << c.what;
    ASSERT_EQ(pages.back().texts.size(), 1u) << c.what;
    EXPECT_EQ(pages.back().texts[0].text, "ok") << c.what;
  }
}

TEST(EscpInterpreter, BytesMayComeInPiecesSplitAnywhere) {
  const std::string bytes = Esc({'Q', 140}) + Image(40, {1, 2, 3, 4, 5, 6}) + "\r" + Esc({'+', 1}) + "\n" +
                            Image(40, {7, 8, 9}) + Esc({'(', 'U', 1, 0, 10}) + "\r\nprinted\f" + "next";
  const auto whole = Pages(bytes);
  EscpInterpreter printer;
  std::vector<PrintedPage> pages;
  // One byte per Read cuts through codes, parameters and image data alike, so a half-read code has
  // to be kept from one call to the next.
  for (char byte : bytes) printer.Read(std::string(1, byte), [&](std::size_t) { pages.push_back(printer.Page()); });
  pages.push_back(printer.EndPage());
  ASSERT_EQ(pages.size(), whole.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].width, whole[i].width);
    EXPECT_EQ(pages[i].length, whole[i].length);
    ASSERT_EQ(pages[i].bands.size(), whole[i].bands.size());
    for (std::size_t b = 0; b < pages[i].bands.size(); ++b) {
      EXPECT_EQ(pages[i].bands[b].columns, whole[i].bands[b].columns);
      EXPECT_EQ(pages[i].bands[b].y, whole[i].bands[b].y);
    }
    ASSERT_EQ(pages[i].texts.size(), whole[i].texts.size());
  }
  // Equal results could still both be wrong, so two values are checked outright: the line feed
  // after ESC + 1 moves the paper by 1, not 60.
  EXPECT_EQ(whole[0].bands.at(1).y, 1);
  EXPECT_EQ(whole[0].width, 140 * 36);
}

// What a program set holds for the pages after, through the codes that
// begin the next page's spool.
TEST(EscpInterpreter, SettingsCarryOverToAFreshPrinter) {
  EscpInterpreter printer;
  EXPECT_EQ(printer.Settings(), "");
  printer.Read(Esc({'Q', 140}) + Esc({'l', 2}) + Esc({'3', 24}) + "\f");
  // The settings outlive the form feed and come back as the codes that set them.
  EXPECT_EQ(printer.Settings(), Esc({'Q', 140}) + Esc({'l', 2}) + Esc({'3', 24}));
  EscpInterpreter fresh;
  fresh.Read(printer.Settings() + "x\ny");
  const PrintedPage page = fresh.EndPage();
  EXPECT_EQ(page.width, 140 * 36);
  ASSERT_EQ(page.texts.size(), 2u);
  // A left margin of 2 characters starts the text at 72, and the 24/180 inch spacing puts the
  // second line at 48.
  EXPECT_EQ(page.texts[0].x, 72);
  EXPECT_EQ(page.texts[1].y, 48);
  printer.Read(Esc({'+', 7}));
  // ESC + and ESC 3 set the same line spacing, so the later one replaces the earlier instead of
  // being added to it.
  EXPECT_EQ(printer.Settings(), Esc({'Q', 140}) + Esc({'l', 2}) + Esc({'+', 7}));
  printer.Read(Esc({'@'}));
  EXPECT_EQ(printer.Settings(), "");
}

TEST(EscpInterpreter, WithoutMarksThePagesEndAndAreMarkedTheSame) {
  // Four pages come out: blank columns, a single dot followed by a feed, a lone space, and the
  // empty one EndPage gives.
  const std::string bytes = Image(39, {0, 0, 0}) + "\f" + Image(39, {0, 0, 4}) + "\r" + Esc({'J', 100}) + "\f" + " \f";
  std::vector<std::size_t> keptEnds, lightEnds;
  const auto kept = Pages(bytes, &keptEnds, true);
  const auto light = Pages(bytes, &lightEnds, false);
  EXPECT_EQ(keptEnds, lightEnds);
  ASSERT_EQ(kept.size(), light.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].marked, light[i].marked) << i;
    EXPECT_EQ(kept[i].length, light[i].length) << i;
    EXPECT_TRUE(light[i].bands.empty());
  }
  EXPECT_FALSE(kept[0].marked) << "an image of blank columns prints nothing";
  EXPECT_TRUE(kept[1].marked);
  // ESC J 100 feeds 200 units, past the 48 the pins cover, so the length follows the paper and not
  // just the ink.
  EXPECT_EQ(kept[1].length, 200);
}

TEST(EscpInterpreter, APageThatRunsOnEndsAtTheLongestPage) {
  std::vector<std::size_t> ends;
  std::string feeds;
  for (int i = 0; i < 300; ++i) feeds += Esc({'J', 255});  // 425 inches
  // No form feed is sent, so a second page can come only from the length limit.
  const auto pages = Pages("x" + feeds, &ends);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[0].length, EscpInterpreter::kLongestPage);
}

}  // namespace
