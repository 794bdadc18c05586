/*
 * Checks the bytes ScreenWriter emits to bring a terminal to an 80 by 25 page of attribute and
 * character cells. Fixed seeds make the generated pages, and so any failure, repeatable. A writer
 * remembers what it last drew and sends only what differs, so the order of Render calls on one
 * writer is part of each test, and the output string is emptied before a later frame is judged.
 * The first tests look at the bytes themselves; those under TAMLIN_HAVE_VTERM feed them to an
 * emulator and compare its cells with the page.
 */
#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/host/cp437.h"

#include "tests/vterm_terminal.h"

namespace {

using platform::ColourMode;
using platform::Page;
using platform::ScreenWriter;

Page RandomPage(std::mt19937& rng) {
  Page page;
  // The attribute is the high byte and the code page character the low one, so control codes and
  // blinking attributes turn up as well.
  for (auto& cell : page.cells) cell = static_cast<std::uint16_t>(rng() & 0xFFFF);
  return page;
}

// A page as programs draw them: a background, boxes, text runs.
Page BoxedPage(std::mt19937& rng) {
  Page page;
  // The mask 0x7F keeps bit 7 of the attribute, blink, off in the background; the boxes drawn
  // later may have it.
  const auto background = static_cast<std::uint16_t>(((rng() & 0x7F) << 8) | 0xB0);
  for (auto& cell : page.cells) cell = background;
  for (int n = 0; n < 6; ++n) {
    const int top = 1 + static_cast<int>(rng() % 20), left = 1 + static_cast<int>(rng() % 60);
    // Clipping keeps the box on the page: a top of 20 plus at most 11 would reach row 31, and a
    // left of 60 plus at most 33 column 93, past the end of the cells.
    const int bottom = std::min(25, top + 2 + static_cast<int>(rng() % 10));
    const int right = std::min(80, left + 4 + static_cast<int>(rng() % 30));
    const auto attr = static_cast<std::uint16_t>((rng() & 0xFF) << 8);
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        std::uint16_t glyph = ' ';
        if (r == top || r == bottom) glyph = 0xCD;
        // Tested after the horizontal edge, so the four corners get the vertical bar.
        if (c == left || c == right) glyph = 0xBA;
        // Text keeps one column clear of each side. The narrowest box, five columns wide, has just
        // its middle column left for it.
        if (r > top && r < bottom && c > left + 1 && c < right - 1 && rng() % 3 == 0) glyph = 'a' + rng() % 26;
        // Rows and columns count from 1 and cells from 0: row 2, column 1 is cell 80.
        page.cells[(r - 1) * 80 + (c - 1)] = attr | glyph;
      }
    }
  }
  return page;
}

// Changes a few runs and scattered cells of a page.
Page Changed(Page page, std::mt19937& rng) {
  const int runs = static_cast<int>(rng() % 6);
  for (int n = 0; n < runs; ++n) {
    const int at = static_cast<int>(rng() % (25 * 80));
    const int length = 1 + static_cast<int>(rng() % 40);
    const auto attr = static_cast<std::uint16_t>((rng() & 0xFF) << 8);
    // A run goes on into the next row when it passes column 80, and stops at the last cell: one of
    // 40 starting at cell 1970 changes only 30.
    for (int i = at; i < std::min(at + length, 25 * 80); ++i) page.cells[i] = attr | (rng() & 0xFF);
  }
  // The XOR mask may be zero, which leaves the cell as it was.
  for (int n = static_cast<int>(rng() % 10); n > 0; --n) page.cells[rng() % (25 * 80)] ^= rng() & 0xFFFF;
  page.cursorVisible = rng() % 2;
  page.cursorRow = 1 + static_cast<int>(rng() % 25);
  page.cursorColumn = 1 + static_cast<int>(rng() % 80);
  page.cursorStart = rng() % 2 ? 0 : 6;
  return page;
}

TEST(ScreenWriter, PensFollowTheColourMode) {
  using platform::Pen;
  using platform::PenFor;
  // BIOS blue (1) is ANSI 4, BIOS brown (6) ANSI 3, bright red (12) ANSI 9.
  EXPECT_EQ(PenFor(0x1E, ColourMode::Sixteen), (Pen{11, 4, false, false, false}));
  // The low four bits are the foreground and bits 4 to 6 the background; BIOS and ANSI swap red
  // and blue, so 12 becomes 9 and 6 becomes 3.
  EXPECT_EQ(PenFor(0x6C, ColourMode::Sixteen), (Pen{9, 3, false, false, false}));
  EXPECT_EQ(PenFor(0x9F, ColourMode::Sixteen), (Pen{15, 4, false, true, false}));
  // With eight colours the bright bit turns into bold: foreground 14 is brown (6) plus bright,
  // hence ANSI 3 and bold.
  EXPECT_EQ(PenFor(0x1E, ColourMode::Eight), (Pen{3, 4, true, false, false}));
  EXPECT_EQ(PenFor(0x07, ColourMode::Monochrome), (Pen{0, 0, false, false, false}));
  EXPECT_EQ(PenFor(0x0F, ColourMode::Monochrome), (Pen{0, 0, true, false, false}));
  EXPECT_EQ(PenFor(0x70, ColourMode::Monochrome), (Pen{0, 0, false, false, true}));
  EXPECT_EQ(PenFor(0x87, ColourMode::Monochrome), (Pen{0, 0, false, true, false}));
  EXPECT_EQ(platform::ColourModeFor(256), ColourMode::Sixteen);
  EXPECT_EQ(platform::ColourModeFor(8), ColourMode::Eight);
  EXPECT_EQ(platform::ColourModeFor(1), ColourMode::Monochrome);
}

TEST(ScreenWriter, UnchangedPageWritesNothing) {
  std::mt19937 rng(7);
  for (auto mode : {ColourMode::Sixteen, ColourMode::Eight, ColourMode::Monochrome}) {
    ScreenWriter writer(mode);
    Page page = Changed(BoxedPage(rng), rng);
    std::string out;
    writer.Render(page, out);
    EXPECT_FALSE(out.empty());
    out.clear();
    writer.Render(page, out);
    EXPECT_EQ(out, "");
    // A blank's foreground cannot be seen, so changing it is no change.
    page.cells[0] = 0x1720;
    // This frame puts the first blank on the screen; its bytes are dropped, so that the next
    // output shows only the effect of the new foreground, 14 in place of 7.
    writer.Render(page, out);
    out.clear();
    page.cells[0] = 0x1E20;
    writer.Render(page, out);
    EXPECT_EQ(out, "");
  }
}

// The Linux console shows blink as a bright background, so there a blank must
// not take the blink of the text before it, and a blank with it is no
// plain blank.
TEST(ScreenWriter, LinuxConsoleBlanksDoNotBlink) {
  ScreenWriter writer(ColourMode::Eight);
  writer.SetLinuxConsole(true);
  Page page;
  for (auto& cell : page.cells) cell = 0x1E20;
  page.cells[0] = 0x9E58;  // a blinking X, then blanks
  std::string out;
  writer.Render(page, out);
  const std::size_t x = out.find('X');
  ASSERT_NE(x, std::string::npos);
  // The blink must go off directly after the X, before a blank is written, so the five bytes that
  // follow it are compared and not merely searched for.
  EXPECT_EQ(out.compare(x + 1, 5, "\x1b[25m"), 0) << out.substr(x, 20);

  // A blinking blank between plain ones is written, not skipped over.
  page.cells[0] = 0x1E20;
  out.clear();
  writer.Render(page, out);
  // Differs from its neighbours in the blink bit alone. The frame before has already removed the
  // X, so a blink sequence in the output can only come from this cell.
  page.cells[2] = 0x9E20;
  out.clear();
  writer.Render(page, out);
  EXPECT_NE(out.find("\x1b[5m"), std::string::npos) << out;
}

TEST(ScreenWriter, SmallTerminalShowsANoticeUntilLargeEnough) {
  ScreenWriter writer(ColourMode::Sixteen);
  Page page;
  for (auto& cell : page.cells) cell = 0x1741;
  // Rows come first here, while the notice names columns first: 70 x 20.
  writer.SetTerminalSize(20, 70);
  EXPECT_TRUE(writer.TooSmall());
  std::string out;
  writer.Render(page, out);
  EXPECT_NE(out.find("at least 80 x 25 (it is 70 x 20)"), std::string::npos) << out;
  EXPECT_EQ(out.find('A'), std::string::npos);  // the page stays hidden
  out.clear();
  writer.Render(page, out);
  EXPECT_EQ(out, "");  // the notice is written once
  writer.SetTerminalSize(30, 100);
  writer.Render(page, out);
  // Exactly 2000 means each cell was sent once. A cursor sequence ending in A would be counted
  // too.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'A'), 25 * 80);
}

#ifdef TAMLIN_HAVE_VTERM

// A terminal emulator to feed the bytes into.
using Terminal = VTermTerminal;

// Gives -1 for a default or direct RGB colour, so a cell left in the default colours does not pass
// for palette colour 0.
int Index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) && !VTERM_COLOR_IS_DEFAULT_FG(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c) ? c.indexed.idx : -1; }

// Whether the emulator cell holds the glyph of the code page byte.
bool SameGlyph(const VTermScreenCell& got, std::uint8_t byte) {
  // The emulator reports an erased cell as 0, which looks the same as a space.
  const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
  const auto utf8 = platform::Cp437ToUtf8(byte);
  std::string mine;
  if (glyph < 0x80) {
    mine += static_cast<char>(glyph);
  } else if (glyph < 0x800) {
    mine += static_cast<char>(0xC0 | (glyph >> 6));
    mine += static_cast<char>(0x80 | (glyph & 0x3F));
  } else {
    mine += static_cast<char>(0xE0 | (glyph >> 12));
    mine += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    mine += static_cast<char>(0x80 | (glyph & 0x3F));
  }
  return mine == utf8;
}

// Whether the emulator shows the page cell for cell: the glyph and what of the
// colours can be seen.
::testing::AssertionResult Shows(const Terminal& term, const Page& page, ColourMode mode) {
  // Used only to look up how a cell should appear, so it must have the mode of the writer under
  // test. PensFollowTheColourMode checks the pens separately.
  ScreenWriter lookup(mode);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      std::uint16_t cell = page.cells[(r - 1) * 80 + (c - 1)];
      // The pointer inverts the three colour bits of foreground and background but leaves bright
      // and blink alone: attribute 0x1E is expected as 0x69.
      if (page.pointerVisible && r == page.pointerRow && c == page.pointerColumn) cell ^= 0x7700;
      const auto want = lookup.LookOf(cell);
      const VTermScreenCell got = term.Cell(r, c);
      const std::uint32_t glyph = got.chars[0];
      bool ok = SameGlyph(got, want.glyph) && got.attrs.reverse == want.pen.reverse;
      // Monochrome pens carry 0 for both colours, while Index may give -1 for the terminal's
      // defaults, so colours are compared in the other modes only.
      if (mode != ColourMode::Monochrome) ok = ok && Index(got.bg) == want.pen.background;
      // On a blank only background and reverse can be seen, and the writer is free to leave the
      // rest as it was.
      if (want.glyph != ' ') {
        ok = ok && got.attrs.bold == want.pen.bold && got.attrs.blink == want.pen.blink;
        if (mode != ColourMode::Monochrome) ok = ok && Index(got.fg) == want.pen.foreground;
      }
      if (!ok) {
        return ::testing::AssertionFailure()
               << "cell " << r << "," << c << " wants glyph " << int(want.glyph) << " fg " << int(want.pen.foreground)
               << " bg " << int(want.pen.background) << " bold " << want.pen.bold << " blink " << want.pen.blink
               << "; shows code point " << glyph << " fg " << Index(got.fg) << " bg " << Index(got.bg)
               << " bold " << got.attrs.bold << " blink " << got.attrs.blink;
      }
    }
  }
  if (page.cursorVisible) {
    const auto at = term.Cursor();
    if (at != std::make_pair(page.cursorRow, page.cursorColumn))
      return ::testing::AssertionFailure() << "cursor at " << at.first << "," << at.second;
  }
  return ::testing::AssertionSuccess();
}

TEST(ScreenWriter, EveryGlyphReachesTheTerminal) {
  ScreenWriter writer(ColourMode::Sixteen);
  Page page;
  for (int i = 0; i < 25 * 80; ++i) page.cells[i] = static_cast<std::uint16_t>(0x0700 | (i & 0xFF));
  Terminal term;
  std::string out;
  writer.Render(page, out);
  term.Feed(out);
  for (int i = 1; i < 256; ++i) EXPECT_TRUE(SameGlyph(term.Cell(1 + i / 80, 1 + i % 80), static_cast<std::uint8_t>(i))) << i;
}

TEST(ScreenWriter, RandomPagesRoundTripThroughAnEmulator) {
  std::mt19937 rng(20261220);
  for (auto mode : {ColourMode::Sixteen, ColourMode::Eight, ColourMode::Monochrome}) {
    for (int trial = 0; trial < 40; ++trial) {
      // Writer and terminal start afresh together, because the writer's memory must match what the
      // terminal shows.
      ScreenWriter writer(mode);
      Terminal term;
      const Page a = trial % 2 ? RandomPage(rng) : BoxedPage(rng);
      std::string out;
      writer.Render(a, out);
      term.Feed(out);
      ASSERT_TRUE(Shows(term, a, mode)) << "first frame, trial " << trial;
      // Every fifth trial replaces the whole page; the others change parts of it, which tests the
      // moves between changed stretches.
      Page b = trial % 5 == 0 ? RandomPage(rng) : Changed(a, rng);
      b.pointerVisible = trial % 3 == 0;
      b.pointerRow = 1 + static_cast<int>(rng() % 25);
      b.pointerColumn = 1 + static_cast<int>(rng() % 80);
      out.clear();
      writer.Render(b, out);
      term.Feed(out);
      ASSERT_TRUE(Shows(term, b, mode)) << "A -> B, trial " << trial;
      out.clear();
      writer.Render(b, out);
      EXPECT_EQ(out, "") << "unchanged, trial " << trial;
    }
  }
}

TEST(ScreenWriter, OnlyChangedCellsAreWritten) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 30; ++trial) {
    ScreenWriter writer(ColourMode::Sixteen);
    Terminal term;
    const Page a = BoxedPage(rng);
    std::string out;
    writer.Render(a, out);
    term.Feed(out);
    const Page b = Changed(a, rng);
    // Mark cells that stay the same and lie more than three columns from any
    // change (the writer may rewrite a short gap instead of moving).
    std::vector<std::pair<int, int>> marks;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        bool near = false;
        for (int d = -4; d <= 4 && !near; ++d) {
          const int cc = c + d;
          // Compares raw cells, so a change that cannot be seen also keeps marks away.
          if (cc >= 1 && cc <= 80 && a.cells[(r - 1) * 80 + cc - 1] != b.cells[(r - 1) * 80 + cc - 1]) near = true;
        }
        if (!near && rng() % 7 == 0) marks.emplace_back(r, c);
      }
    }
    // The mark goes into the terminal behind the writer's back. BoxedPage draws no #, so a mark
    // the writer overwrites is sure to disappear.
    for (auto [r, c] : marks) term.Poke(r, c, "#");
    out.clear();
    writer.Render(b, out);
    term.Feed(out);
    for (auto [r, c] : marks) ASSERT_EQ(term.Cell(r, c).chars[0], U'#') << "rewrote " << r << "," << c;
  }
}

TEST(ScreenWriter, ResizeRepaintsEverything) {
  std::mt19937 rng(3);
  ScreenWriter writer(ColourMode::Sixteen);
  const Page a = BoxedPage(rng);
  std::string out;
  writer.Render(a, out);
  writer.SetTerminalSize(30, 100);
  // This terminal never received the first frame, so only a full repaint after the size change can
  // make it show the page.
  Terminal term(30, 100);
  term.Feed("garbage everywhere");
  out.clear();
  writer.Render(a, out);
  term.Feed(out);
  EXPECT_TRUE(Shows(term, a, ColourMode::Sixteen));
  // What lies outside the page is cleared.
  EXPECT_EQ(term.Cell(28, 95).chars[0], 0u);
}

#endif  // TAMLIN_HAVE_VTERM

}  // namespace
