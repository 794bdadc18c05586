#include "ui/wipes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "services/mouse.h"
#include "tests/headless.h"

namespace {

constexpr int kCells = kScreenRows * kScreenColumns;

int CellIndex(int row, int column) { return (row - 1) * kScreenColumns + column - 1; }

// Marks the cells the pieces of phases first..last cover.
std::vector<int> Covered(int first, int last) {
  std::vector<int> count(kCells, 0);
  for (const WipePiece& p : ClockWipePieces()) {
    if (p.phase < first || p.phase > last) continue;
    for (int row = p.top; row <= p.bottom; ++row) {
      for (int column = p.left; column <= p.right; ++column) ++count[CellIndex(row, column)];
    }
  }
  return count;
}

TEST(ClockWipePiecesTest, ThereAre575InSevenPhasesAllOnTheScreen) {
  const auto pieces = ClockWipePieces();
  ASSERT_EQ(static_cast<int>(pieces.size()), kWipePieces);
  std::array<int, 8> perPhase{};
  int lastPhase = 1;
  for (const WipePiece& p : pieces) {
    ASSERT_GE(p.phase, lastPhase);  // phases run one after another
    lastPhase = p.phase;
    ++perPhase[p.phase];
    EXPECT_GE(p.top, 1);
    EXPECT_LE(p.top, p.bottom);
    EXPECT_LE(p.bottom, kScreenRows);
    EXPECT_GE(p.left, 1);
    EXPECT_LE(p.left, p.right);
    EXPECT_LE(p.right, kScreenColumns);
  }
  EXPECT_EQ(perPhase, (std::array<int, 8>{0, 72, 66, 91, 130, 78, 78, 60}));
}

TEST(ClockWipePiecesTest, PiecesFollowTheHand) {
  const auto pieces = ClockWipePieces();
  struct Case {
    int index;
    WipePiece piece;
  };
  const Case cases[] = {
      {0, {1, 1, 40, 1, 40}},      // twelve o'clock: one cell
      {12, {1, 1, 40, 1, 48}},     // a = 48, row 1: 40 + 12 x 2/3
      // a = 80, row 1: the slope 40/12 held in single precision is just under
      // 10/3, so 12 times it floors to 39.
      {60, {1, 1, 40, 1, 79}},
      {71, {1, 12, 40, 12, 43}},
      {72, {2, 1, 40, 2, 80}},     // a = 2: rows 1 to 2, 40 + floor(11 x 40/11)
      {137, {2, 1, 40, 12, 80}},   // a = 12: the whole quarter
      {138, {3, 13, 80, 13, 80}},  // a = 13, row 13
      {229, {4, 13, 41, 13, 80}},  // a = 73, row 13: 39 + floor(34/13)
      {358, {4, 25, 1, 25, 80}},   // a = 1, row 25: 39 + floor(13 x -38/13)
      {359, {5, 13, 36, 13, 39}},  // a = 24, row 13: 39 - floor(39/12)
      {437, {6, 12, 1, 12, 1}},    // a = 12, row 12: 39 - floor(-1 x -39)
      {574, {7, 12, 1, 12, 40}},   // a = 40, row 12: 39 - floor(-1/12)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const WipePiece& p = pieces[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(p.phase, c.piece.phase);
    EXPECT_EQ(p.top, c.piece.top);
    EXPECT_EQ(p.left, c.piece.left);
    EXPECT_EQ(p.bottom, c.piece.bottom);
    EXPECT_EQ(p.right, c.piece.right);
  }
}

TEST(ClockWipePiecesTest, TheFirstTwoPhasesCoverExactlyTheTopRightQuarter) {
  const auto early = Covered(1, 2);
  const auto bottom = Covered(3, 4);
  const auto all = Covered(1, 7);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const int i = CellIndex(row, column);
      EXPECT_EQ(early[i] > 0, row <= 12 && column >= 40) << row << "," << column;
      if (row <= 12) {
        EXPECT_EQ(bottom[i], 0) << row << "," << column;
      }
      EXPECT_GT(all[i], 0) << row << "," << column;
    }
  }
}

class ClockWipeTest : public ::testing::Test {
 protected:
  ClockWipeTest() {
    for (int i = 0; i < kCells; ++i) {
      const ScreenCell old = static_cast<ScreenCell>(((i * 5 % 256) << 8) | ('a' + i % 26));
      PrintAt(std::string(1, static_cast<char>(old & 0xFF)), i / 80 + 1, i % 80 + 1, old >> 8);
      // Every seventh cell already shows what the image holds.
      image[i] = i % 7 == 0 ? old : static_cast<ScreenCell>(((i * 3 % 256) << 8) | ('0' + i % 10));
    }
    before = WholeScreen();
  }

  HeadlessMachine machine;
  std::vector<ScreenCell> image = std::vector<ScreenCell>(kCells);
  std::vector<ScreenCell> before;
};

TEST_F(ClockWipeTest, AfterPhaseTwoTheTopRightQuarterAloneShowsTheImage) {
  ClockWipePhases(image, 0, 2);
  const auto now = WholeScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const int i = CellIndex(row, column);
      EXPECT_EQ(now[i], row <= 12 && column >= 40 ? image[i] : before[i]) << row << "," << column;
    }
  }
}

TEST_F(ClockWipeTest, AfterPhaseFourTheTopLeftQuarterIsUntouched) {
  ClockWipePhases(image, 0, 4);
  const auto now = WholeScreen();
  for (int row = 1; row <= 12; ++row) {
    for (int column = 1; column <= 39; ++column) ASSERT_EQ(now[CellIndex(row, column)], before[CellIndex(row, column)]);
  }
  // The bottom right quarter is back by then.
  for (int row = 13; row <= 25; ++row) {
    for (int column = 40; column <= 80; ++column) {
      EXPECT_EQ(now[CellIndex(row, column)], image[CellIndex(row, column)]) << row << "," << column;
    }
  }
}

TEST_F(ClockWipeTest, TheWholeWipeLeavesTheScreenEqualToTheImage) {
  SetCursorPosition(7, 9);
  ClockWipe(image, 0);
  EXPECT_EQ(WholeScreen(), image);
  EXPECT_EQ(CursorRow(), 7);
  EXPECT_EQ(CursorColumn(), 9);
  // The last page shown is the image too.
  const auto& page = machine.console.Presented();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), page.cells.begin()));
}

TEST_F(ClockWipeTest, TheImageMayStartAtAnyElement) {
  std::vector<ScreenCell> larger(11, 0x4F58);
  larger.insert(larger.end(), image.begin(), image.end());
  larger.resize(larger.size() + 13, 0x4F59);
  ClockWipe(larger, 11);
  EXPECT_EQ(WholeScreen(), image);
}

TEST_F(ClockWipeTest, AnImageShorterThanAScreenLeavesTheScreenAlone) {
  struct Case {
    std::size_t size;
    int first;
  };
  for (const Case& c : {Case{1999, 0}, Case{2005, 6}, Case{2000, -1}, Case{0, 0}}) {
    std::vector<ScreenCell> part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(c.size, 2000)));
    part.resize(c.size, 0x1F41);
    ClockWipe(part, c.first);
    EXPECT_EQ(WholeScreen(), before) << c.size << " from " << c.first;
  }
}

TEST_F(ClockWipeTest, TheSweepIsShownStepByStepInAboutHalfASecond) {
  // Look at the screen every 20 ms of the wipe.
  std::vector<std::vector<ScreenCell>> frames;
  for (int k = 0; k < 40; ++k) machine.console.After(20).Then([&] { frames.push_back(WholeScreen()); });
  int present = 0;
  InitMouse(present);
  ShowMouse();
  const auto start = machine.clock.MonotonicMs();
  ClockWipe(image, 0);
  const auto took = machine.clock.MonotonicMs() - start;
  EXPECT_GE(took, 400);
  EXPECT_LE(took, 550);

  int restoredBefore = 0;
  int between = 0;
  for (const auto& frame : frames) {
    int restored = 0;
    for (int i = 0; i < kCells; ++i) {
      // A cell shows either what it showed or the image, never anything else.
      ASSERT_TRUE(frame[i] == before[i] || frame[i] == image[i]) << i;
      if (frame[i] != before[i]) ++restored;
      if (before[i] == image[i]) {
        ASSERT_EQ(frame[i], before[i]);
      }
    }
    EXPECT_GE(restored, restoredBefore);
    if (restored > restoredBefore && frame != image) ++between;
    restoredBefore = restored;
  }
  EXPECT_GE(between, 6);  // the sweep moves on in many visible steps
  // Every piece hid the pointer and showed it again.
  PresentScreen();
  EXPECT_TRUE(machine.console.Presented().pointerVisible);
}

}  // namespace
