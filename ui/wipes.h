// The clockwise wipe: a saved full-screen image comes back onto the screen in a
// sweep around the centre, like a clock hand going once round from twelve.
#pragma once

#include <span>
#include <vector>

#include "services/screen.h"

// One rectangle of the sweep, restored in one go.
struct WipePiece {
  int phase = 0;  // 1 to 7
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

inline constexpr int kWipePhases = 7;
inline constexpr int kWipePieces = 575;

// The pieces in the order the sweep restores them.
std::vector<WipePiece> ClockWipePieces();

// Restores every cell of the screen from image, whose element firstElement holds
// row 1, column 1 (rows of 80 cells follow). An image that does not hold a whole
// screen from there leaves the screen alone.
void ClockWipe(std::span<const ScreenCell> image, int firstElement);

// The same, stopping after phase lastPhase (1 to 7).
void ClockWipePhases(std::span<const ScreenCell> image, int firstElement, int lastPhase);
