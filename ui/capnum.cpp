/*
 * Each call compares the BIOS keyboard flags with the remembered lock states and repaints just the
 * indicators that differ.
 */
#include "ui/capnum.h"

#include "services/keyboard.h"
#include "services/screen.h"

namespace {

// The states last shown, for the whole run.
struct LockIndicators {
  bool capsLock = false;
  bool numLock = false;
};
LockIndicators shown;

constexpr int kRow = 25;

void Show(bool& last, bool now, const char* label, int column) {
  if (now == last) return;
  last = now;
  // Five blanks match either label's width, so they erase it whole: columns 69 to 73 or 75 to 79.
  PrintAt(now ? label : "     ", kRow, column, now ? kBlackOnWhite : kWhiteOnBlack);
}

}  // namespace

void CapNum() {
  const int flags = PeekByte(0, kKeyboardFlagsOffset);
  const int row = CursorRow();
  const int column = CursorColumn();
  Show(shown.capsLock, (flags & kCapsLockFlag) != 0, " CAP ", 69);
  Show(shown.numLock, (flags & kNumLockFlag) != 0, " NUM ", 75);
  SetCursorPosition(row, column);
}
