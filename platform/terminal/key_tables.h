// What the key decoder looks up: the modifier bits of the terminals' key
// sequences, the PC keyboard's scan codes for the keys without a character
// (plain and with each modifier), and the sequences of the common terminals
// that name those keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/terminal/console.h"

namespace platform::keys {

inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// The modifiers in a key sequence's modifier parameter (1 + a bit set); 0 for
// none, an empty parameter (-1) included.
int ModifiersOf(int value);
// Caps Lock and Num Lock (kCapsLockBit | kNumLockBit) from the same parameter
// of kitty's key reports.
unsigned LockKeysOf(int value);

// Keys without a character.
enum Special {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete, kBackTab,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
};
// The scan code of the key with these modifiers; 0 when the PC gives none.
std::uint8_t ScanOf(int which, int mods);
// The scan code of Alt with a letter, a digit, "-" or "="; 0 for any other.
std::uint8_t AltScanOf(unsigned character);

// The sequence tables: each entry's code is what the sequence ends with.
template <typename Entry, std::size_t N, typename Code>
const Entry* Find(const Entry (&table)[N], Code code) {
  for (const Entry& entry : table) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

struct NumberedSpecial {
  int code;
  Special key;
};
// Esc [ number ~ (VT220, and rxvt's 7 and 8 for Home and End).
inline constexpr NumberedSpecial kNumberedKeys[] = {
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPageUp}, {6, kPageDown}, {7, kHome},
    {8, kEnd},  {11, kF1},    {12, kF2},    {13, kF3},  {14, kF4},    {15, kF5},      {17, kF6},
    {18, kF7},  {19, kF8},    {20, kF9},    {21, kF10},
};

struct LetterSpecial {
  char code;
  Special key;
};
// Esc [ letter and Esc O letter (xterm).
inline constexpr LetterSpecial kLetterKeys[] = {
    {'A', kUp},  {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
};
// rxvt's arrows with Shift (after Esc [) or Ctrl (after Esc O).
inline constexpr LetterSpecial kRxvtArrows[] = {{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};

// rxvt gives the modifiers of a numbered key in the final byte instead of "~".
struct FinalModifiers {
  char code;
  int mods;
};
inline constexpr FinalModifiers kRxvtFinals[] = {{'^', kCtrl}, {'$', kShift}, {'@', kCtrl | kShift}};

// The keypad in application mode: Esc O and a letter.
struct KeypadLetter {
  char code;
  char character;
};
inline constexpr KeypadLetter kKeypadLetters[] = {
    {'M', '\r'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='}, {'p', '0'},
    {'q', '1'},  {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// kitty numbers the keypad keys from here: 0-9, then . / * - + Enter = ,
// and the arrows, PgUp, PgDn, Home, End, Ins, Del and the middle key.
inline constexpr int kKittyKeypadFirst = 57399;
inline constexpr int kKittyKeypadLast = 57427;
// Without Num Lock the digit keys are the cursor keys printed under them (5
// has none).
inline constexpr int kUnderKeypadDigits[10] = {kInsert, kEnd, kDown, kPageDown, kLeft, -1, kRight, kHome, kUp, kPageUp};
inline constexpr char kKeypadSymbols[] = "./*-+\r=,";
inline constexpr Special kKeypadNavigation[10] = {kLeft,     kRight, kUp,  kDown,   kPageUp,
                                                  kPageDown, kHome,  kEnd, kInsert, kDelete};

// The button a mouse report names in its low two bits: 0 left, 1 middle,
// 2 right, 3 none (an X10 release).
inline constexpr unsigned kReportedButtons[4] = {kLeftButtonBit, kMiddleButtonBit, kRightButtonBit, 0};
inline constexpr int kMouseMotionFlag = 32;  // the pointer moved; no button changed
inline constexpr int kMouseWheelFlag = 64;   // a wheel turn, which no PC mouse button is

}  // namespace platform::keys
