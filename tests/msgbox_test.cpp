/*
 * Draws message boxes on a simulated text screen and compares frame, text, shadow and restored
 * background cell by cell; a second group checks the line breaking alone. A call with text draws
 * the box from the cursor's row, and a later call with an empty text puts back what it covered, so
 * the two calls share state beyond their arguments. The box is four columns wider than the given
 * width and stands near the middle of the row whatever the cursor's column. Its shadow reaches one
 * row further down and two columns further right.
 */
#include "ui/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/headless.h"

namespace {

const std::string kDoubleRule = "\xCD";

// One text row of a box of inner width w.
std::string Inside(const std::string& text, int w) {
  // The text must not be longer than w: the subtraction is unsigned and would wrap to a huge
  // count. The result has w + 4 characters, a frame stroke and a blank on either side.
  return "\xBA " + text + std::string(static_cast<std::size_t>(w) - text.size(), ' ') + " \xBA";
}

// A box of inner width w takes w + 2 strokes, since the rule also spans the blanks beside the
// text: width 22 needs Rule(24).
std::string Rule(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kDoubleRule;
  return s;
}

class MsgBoxTest : public ::testing::Test {
 protected:
  MsgBoxTest() {
    // A screen where every cell differs from its neighbours, so a restore that
    // misses or shifts a cell shows.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const char c = static_cast<char>('A' + (row * 7 + column) % 26);
        PrintAt(std::string(1, c), row, column, (row * 13 + column) % 120 + 1);
      }
    }
  }
  // Takes down a box still open at the end of a test, so that its saved cells are not put back
  // during the next one. The machine still exists here, because members are destroyed after this
  // body.
  ~MsgBoxTest() override { MsgBox("", 0, colours); }

  HeadlessMachine machine;
  ColourSet colours = ColourColours(7);
};

TEST_F(MsgBoxTest, OneLineBoxGeometryShadowAndRestore) {
  const std::vector<ScreenCell> before = WholeScreen();
  SetCursorPosition(10, 5);
  MsgBox("PRINTER is not on line", 22, colours);

  // The box is 22 + 4 = 26 columns wide, and its left edge fits (81 - 26) / 2 = 27, rounded down.
  EXPECT_EQ(ScreenLine(10, 27, 52), "\xC9" + Rule(24) + "\xBB");
  EXPECT_EQ(ScreenLine(11, 27, 52), "\xBA PRINTER is not on line \xBA");
  EXPECT_EQ(ScreenLine(12, 27, 52), "\xC8" + Rule(24) + "\xBC");
  for (int column = 27; column <= 52; ++column) {
    EXPECT_EQ(AttributeAt(10, column), 49);
    EXPECT_EQ(AttributeAt(12, column), 49);
    // The text colour covers just the 22 characters from column 29; the blanks beside them belong
    // to the frame colour.
    EXPECT_EQ(AttributeAt(11, column), column >= 29 && column <= 50 ? 48 : 49) << column;
  }
  // The cells just outside the frame are untouched.
  EXPECT_EQ(ReadScreenCell(11, 26), before[10 * 80 + 25]);
  EXPECT_EQ(ReadScreenCell(9, 30), before[8 * 80 + 29]);

  // Shadow: attribute 8, characters kept.
  for (int row : {11, 12})
    for (int column : {53, 54}) {
      EXPECT_EQ(AttributeAt(row, column), 8);
      // The snapshot counts from 0 and the screen from 1. The low byte of a cell is its character,
      // so the mask leaves the changed attribute out of the comparison.
      EXPECT_EQ(ReadScreenCell(row, column) & 0xFF, before[(row - 1) * 80 + column - 1] & 0xFF);
    }
  // The shadow is the box shifted one row down and two columns right, so it misses row 10 here and
  // column 28 below the box.
  EXPECT_NE(AttributeAt(10, 53), 8);
  for (int column = 29; column <= 54; ++column) EXPECT_EQ(AttributeAt(13, column), 8) << column;
  EXPECT_EQ(ReadScreenCell(13, 28), before[12 * 80 + 27]);
  EXPECT_EQ(ReadScreenCell(13, 55), before[12 * 80 + 54]);

  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(CursorColumn(), 27);

  MsgBox("", 22, colours);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(MsgBoxTest, InnerWidthIsTheGivenWidthNotTheTextLength) {
  SetCursorPosition(10, 1);
  MsgBox("Hi", 20, colours);
  // W = 24, L = 28: frame columns 28 to 51.
  EXPECT_EQ(ScreenLine(11, 28, 51), "\xBA Hi" + std::string(19, ' ') + "\xBA");
  EXPECT_EQ(AttributeAt(11, 33), 49);  // the blanks after a short line keep the frame colour
}

TEST_F(MsgBoxTest, OddBoxWidthLeansLeft) {
  SetCursorPosition(10, 1);
  MsgBox("width twenty five", 25, colours);
  // A width of 29 gives (81 - 29) / 2 = 26: 25 columns stay free on the left and 26 on the right.
  EXPECT_EQ(ScreenLine(10, 26, 26), "\xC9");
  EXPECT_EQ(ScreenLine(10, 54, 54), "\xBB");
}

TEST_F(MsgBoxTest, TamselsFourLineBoxInMonochrome) {
  const std::vector<ScreenCell> before = WholeScreen();
  SetCursorPosition(10, 1);
  const ColourSet mono = MonochromeColours(6);
  MsgBox(" This program is called by the batch program created by 'Tamlin' - It serves no purpose when run by itself.",
         35, mono);
  EXPECT_EQ(ScreenLine(10, 21, 59), "\xC9" + Rule(37) + "\xBB");
  // This line is exactly 35 characters long, so the blank that ends it lies just past the width.
  // The message's leading blank is dropped before counting.
  EXPECT_EQ(ScreenLine(11, 21, 59), Inside("This program is called by the batch", 35));
  EXPECT_EQ(ScreenLine(12, 21, 59), Inside("program created by 'Tamlin' - It", 35));
  EXPECT_EQ(ScreenLine(13, 21, 59), Inside("serves no purpose when run by", 35));
  EXPECT_EQ(ScreenLine(14, 21, 59), Inside("itself.", 35));
  EXPECT_EQ(ScreenLine(15, 21, 59), "\xC8" + Rule(37) + "\xBC");
  // On row 14 column 30 is the blank right after "itself.", so the padding of a short line is
  // covered too.
  for (int row = 10; row <= 15; ++row) EXPECT_EQ(AttributeAt(row, 30), 112);
  MsgBox("", 35, mono);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(MsgBoxTest, EmptyTextWithoutABoxChangesNothingAndRestoresOnlyOnce) {
  const std::vector<ScreenCell> before = WholeScreen();
  MsgBox("", 10, colours);
  EXPECT_EQ(WholeScreen(), before);

  SetCursorPosition(5, 1);
  MsgBox("note", 4, colours);
  MsgBox("", 4, colours);
  // The box stood on columns 36 to 43 of rows 5 to 7 and this text crosses it, so a second restore
  // from the old copy would overwrite it.
  PrintAt("changed after", 6, 30, 7);
  const std::vector<ScreenCell> afterChange = WholeScreen();
  MsgBox("", 4, colours);
  EXPECT_EQ(WholeScreen(), afterChange);
}

TEST_F(MsgBoxTest, BottomFrameOnRow25SavesRow25AndDrawsNoShadowRow) {
  const std::vector<ScreenCell> before = WholeScreen();
  // Three rows from 23 end on the last row. The shadow's bottom row would be 26, so only the side
  // columns are shaded.
  SetCursorPosition(23, 1);
  MsgBox("last", 4, colours);
  EXPECT_EQ(ScreenLine(25, 36, 43), "\xC8" + Rule(6) + "\xBC");
  EXPECT_EQ(AttributeAt(24, 44), 8);
  MsgBox("", 4, colours);
  EXPECT_EQ(WholeScreen(), before);
}

TEST_F(MsgBoxTest, ABoxThatWouldRunOffTheScreenMovesUp) {
  const std::vector<ScreenCell> before = WholeScreen();
  SetCursorPosition(24, 1);
  MsgBox("one two three", 5, colours);  // three lines: top row 21, bottom frame 25
  EXPECT_EQ(ScreenLine(21, 36, 44), "\xC9" + Rule(7) + "\xBB");
  EXPECT_EQ(ScreenLine(22, 36, 44), "\xBA one   \xBA");
  EXPECT_EQ(ScreenLine(24, 36, 44), "\xBA three \xBA");
  EXPECT_EQ(ScreenLine(25, 36, 44), "\xC8" + Rule(7) + "\xBC");
  EXPECT_EQ(CursorRow(), 25);
  MsgBox("", 5, colours);
  EXPECT_EQ(WholeScreen(), before);

  // More lines than the screen holds: the first 23 from row 1.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "w" + std::to_string(i % 10) + " ";
  SetCursorPosition(10, 1);
  MsgBox(many, 2, colours);
  EXPECT_EQ(ScreenLine(1, 37, 42), "\xC9" + Rule(4) + "\xBB");
  // Each of the 30 words takes a line of its own. Row 24 shows the 23rd of them, number 22 from
  // zero, hence w2.
  EXPECT_EQ(ScreenLine(24, 37, 42), "\xBA w2 \xBA");
  EXPECT_EQ(ScreenLine(25, 37, 42), "\xC8" + Rule(4) + "\xBC");
  MsgBox("", 2, colours);
  EXPECT_EQ(WholeScreen(), before);
}

struct WrapCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

class WrapMessageTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapMessageTest, Lines) {
  EXPECT_EQ(WrapMessage(GetParam().text, GetParam().width), GetParam().lines);
}

// Text longer than the width breaks at the last blank among its first width + 1 characters, and
// that blank is dropped; without such a blank it is cut at the width. For "a bcdefgh" and width 3
// the blank in second place gives "a"; "bcdefgh" has none within reach and is cut into "bcd",
// "efg" and "h". Blanks alone still give one empty line, while a trailing blank adds none.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapMessageTest,
    ::testing::Values(
        WrapCase{"FitsWhole", "PRINTER is not on line", 22, {"PRINTER is not on line"}},
        WrapCase{"NeedsUpdating",
                 "This Configuration file needs updating.  Choose the DRAWING AREA option then save the configuration",
                 50,
                 {"This Configuration file needs updating.  Choose", "the DRAWING AREA option then save the",
                  "configuration"}},
        WrapCase{"OnlyBlanks", "     ", 10, {""}},
        WrapCase{"LeadingBlanksDroppedBlankBeforeBreakKept", "   abc  def", 4, {"abc ", "def"}},
        WrapCase{"BreakAtBlankJustPastWidth", "abcd efgh", 4, {"abcd", "efgh"}},
        WrapCase{"LongWordCutAtWidth", "abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
        WrapCase{"LongWordAlone", "abcdefghij", 5, {"abcde", "fghij"}},
        WrapCase{"LongWordAfterShort", "a bcdefgh", 3, {"a", "bcd", "efg", "h"}},
        WrapCase{"TrailingBlank", "abc def ", 3, {"abc", "def"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

}  // namespace
