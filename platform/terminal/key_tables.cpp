#include "platform/terminal/key_tables.h"

#include <algorithm>
#include <iterator>

#include "platform/host/dos_letters.h"

namespace platform::keys {
namespace {

// The PC has no Meta key: xterm's Meta (8) counts as Alt.
constexpr struct {
  int bit;
  int mods;
} kModifierBits[] = {{1, kShift}, {2, kAlt}, {4, kCtrl}, {8, kAlt}};

// The scan codes of each key without a character plain, with Shift, with
// Ctrl and with Alt, in the order of Special. A 0 means the BIOS key read that
// the program uses cannot return that combination; the plain key is given
// instead (the enhanced-keyboard codes, F11 and F12 among them, only come
// through the extended read).
struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kScans[] = {
    {72, 0, 0, 0},     {80, 0, 0, 0},     {75, 0, 115, 0},    {77, 0, 116, 0},    {71, 0, 119, 0},
    {79, 0, 117, 0},   {73, 0, 132, 0},   {81, 0, 118, 0},    {82, 0, 0, 0},      {83, 0, 0, 0},
    {15, 0, 0, 0},     {59, 84, 94, 104}, {60, 85, 95, 105},  {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111}, {67, 92, 102, 112},
    {68, 93, 103, 113},
};
static_assert(std::size(kScans) == kF10 + 1);

}  // namespace

int ModifiersOf(int value) {
  int mods = 0;
  if (value > 1) {
    for (const auto& m : kModifierBits) {
      if ((value - 1) & m.bit) mods |= m.mods;
    }
  }
  return mods;
}

unsigned LockKeysOf(int value) {
  const int bits = std::max(value - 1, 0);
  return ((bits & 64) ? kCapsLockBit : 0u) | ((bits & 128) ? kNumLockBit : 0u);
}

std::uint8_t ScanOf(int which, int mods) {
  const Scans& s = kScans[which];
  if ((mods & kAlt) && s.alt) return s.alt;
  if ((mods & kCtrl) && s.ctrl) return s.ctrl;
  if ((mods & kShift) && s.shift) return s.shift;
  return s.plain;
}

std::uint8_t AltScanOf(unsigned character) {
  // The letter rows of the keyboard and the scan code of each row's first key.
  static constexpr char kRows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr std::uint8_t kFirst[3] = {0x10, 0x1E, 0x2C};
  if (character >= 0x80) return 0;
  const char c = DosUpper(static_cast<char>(character));
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (kRows[r][i] == c) return static_cast<std::uint8_t>(kFirst[r] + i);
    }
  }
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

}  // namespace platform::keys
