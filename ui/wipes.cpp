#include "ui/wipes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "services/timer.h"

namespace {

constexpr int kCells = kScreenRows * kScreenColumns;
// The sweep takes about half a second: the page is shown and the wipe pauses
// once a tick, spread evenly over the pieces.
constexpr int kWipeTicks = 9;

// The boundary column offset: the slope is held in single precision, as the
// sweep has always been drawn, and the product is taken exactly.
int Offset(int rows, float slope) { return static_cast<int>(std::floor(static_cast<double>(rows) * slope)); }

}  // namespace

std::vector<WipePiece> ClockWipePieces() {
  std::vector<WipePiece> pieces;
  pieces.reserve(kWipePieces);
  auto add = [&](int phase, int top, int left, int bottom, int right) {
    pieces.push_back({phase, top, left, bottom, right});
  };
  // Twelve to about one o'clock: the top rows right of the centre line.
  for (int a = 40; a <= 80; a += 8) {
    const float s = static_cast<float>(a - 40) / 12.0f;
    for (int r = 1; r <= 12; ++r) add(1, r, 40, r, 40 + Offset(13 - r, s));
  }
  // On to three: ever taller blocks of the top right quarter.
  for (int a = 2; a <= 12; ++a) {
    const float s = 40.0f / static_cast<float>(13 - a);
    for (int r = a; r <= 12; ++r) add(2, 1, 40, r, std::min(40 + Offset(13 - r, s), 80));
  }
  // Three to about half past four: the bottom rows from the right edge in.
  for (int a = 13; a <= 25; ++a) {
    const float s = 40.0f / static_cast<float>(a - 12);
    for (int r = 13; r <= a; ++r) add(3, r, std::min(40 + Offset(r - 12, s), 80), r, 80);
  }
  // On to about half past seven, across the bottom.
  for (int a = 73; a >= 1; a -= 8) {
    const float s = static_cast<float>(a - 39) / 13.0f;
    for (int r = 13; r <= 25; ++r) add(4, r, 39 + Offset(r - 12, s), r, 80);
  }
  // On to nine: the bottom left quarter.
  for (int a = 24; a >= 13; --a) {
    const float s = 39.0f / static_cast<float>(a - 12);
    for (int r = 13; r <= a; ++r) add(5, r, std::max(39 - Offset(r - 12, s), 1), r, 39);
  }
  // Nine to about eleven: the top left quarter from the left edge in.
  for (int a = 12; a >= 1; --a) {
    const float s = 39.0f / static_cast<float>(a - 13);
    for (int r = 12; r >= a; --r) add(6, r, 1, r, std::max(39 - Offset(r - 13, s), 1));
  }
  // Back to twelve.
  for (int a = 8; a <= 40; a += 8) {
    const float s = static_cast<float>(39 - a) / 12.0f;
    for (int r = 1; r <= 12; ++r) add(7, r, 1, r, 39 - Offset(13 - r, s));
  }
  return pieces;
}

void ClockWipePhases(std::span<const ScreenCell> image, int firstElement, int lastPhase) {
  if (firstElement < 0 || image.size() < static_cast<std::size_t>(firstElement) + kCells) return;
  const auto screen = image.subspan(static_cast<std::size_t>(firstElement), kCells);
  const auto pieces = ClockWipePieces();
  int waited = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const WipePiece& p = pieces[k];
    if (p.phase > lastPhase) break;
    const std::size_t from = static_cast<std::size_t>(p.top - 1) * kScreenColumns + static_cast<std::size_t>(p.left - 1);
    RestoreScreenPart(p.top, p.left, p.bottom, p.right, kScreenColumns, screen.subspan(from));
    // WaitTicks shows the page before it sleeps.
    const int due = static_cast<int>((k + 1) * kWipeTicks / pieces.size());
    if (due > waited) {
      WaitTicks(due - waited);
      waited = due;
    }
  }
}

void ClockWipe(std::span<const ScreenCell> image, int firstElement) {
  ClockWipePhases(image, firstElement, kWipePhases);
}
