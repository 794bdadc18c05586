// The keyboard: the 15-key type-ahead, reading keys, and the lock-key state.
#pragma once

#include <string>
#include <string_view>

// Scan codes of the PC keyboard, for the keys without a character that the
// program tells apart. A key text holds such a key as character 0 and the scan
// code; its key code is minus the scan code.
inline constexpr int kScanShiftTab = 15;
inline constexpr int kScanAltR = 19;
inline constexpr int kScanAltC = 46;
inline constexpr int kScanF1 = 59;
inline constexpr int kScanF10 = 68;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanCtrlLeft = 115;
inline constexpr int kScanCtrlRight = 116;
inline constexpr int kScanCtrlEnd = 117;

// Key codes: the character of a key, or minus its scan code.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyF1 = -kScanF1;
inline constexpr int kKeyF10 = -kScanF10;
inline constexpr int kKeyHome = -kScanHome;
inline constexpr int kKeyUp = -kScanUp;
inline constexpr int kKeyPageUp = -kScanPageUp;
inline constexpr int kKeyLeft = -kScanLeft;
inline constexpr int kKeyRight = -kScanRight;
inline constexpr int kKeyEnd = -kScanEnd;
inline constexpr int kKeyDown = -kScanDown;
inline constexpr int kKeyPageDown = -kScanPageDown;
inline constexpr int kKeyInsert = -kScanInsert;
inline constexpr int kKeyDelete = -kScanDelete;
inline constexpr int kKeyShiftTab = -kScanShiftTab;
inline constexpr int kKeyCtrlLeft = -kScanCtrlLeft;
inline constexpr int kKeyCtrlRight = -kScanCtrlRight;
inline constexpr int kKeyCtrlEnd = -kScanCtrlEnd;
inline constexpr int kKeyAltC = -kScanAltC;
inline constexpr int kKeyAltR = -kScanAltR;

// Bits of the keyboard flag byte (PeekByte(0, kKeyboardFlagsOffset)).
inline constexpr int kKeyboardFlagsOffset = 1047;
inline constexpr int kCapsLockFlag = 64;
inline constexpr int kNumLockFlag = 32;
// The low byte of the video port (PeekByte(0, kVideoPortOffset)) is this on a
// monochrome display.
inline constexpr int kVideoPortOffset = 1123;
inline constexpr int kMonochromePort = 180;

inline constexpr int kTypeAheadSize = 15;

// The program's key read without waiting: one character, or character 0 and the
// scan code, or an empty text when no key is there. While nothing is typed it
// sleeps until input comes, the clock reaches its next whole second, or (while
// a mouse button is held) about one tick, and only then answers empty.
std::string InKey();

// The same read without the sleep, for a single look at the keyboard in the
// middle of drawing (a loop must use InKey so that it sleeps).
std::string InKeyNoWait();

// The key code of a key text as InKey gives it; 0 for an empty text.
int KeyCodeOf(std::string_view key);
// The key text of a key code: one character, or character 0 and the scan code;
// an empty text for 0.
std::string KeyTextOf(int code);

// Discards the type-ahead, waits for the next key and gives its code.
int WaitKey();

// Waits until a key is in the type-ahead and leaves it there for whoever reads
// next; returns at once when one is already waiting.
void WaitForKeyPress();

// A one-key question drawn at (row, column); answer[0] holds "Y" or "N".
void AskYesNo(std::string& answer, std::string_view prompt, int& key, int promptAttribute, int answerAttribute,
              int row, int column);

// Replaces the type-ahead with these keys; character 0 followed by c stands for
// a key without a character whose scan code is c. Keys past 15 are dropped.
void StuffKeyboard(std::string_view keys);

// Keys waiting in the type-ahead (for the hand-off to the command prompt).
std::string TypeAheadText();

// The two bytes of PC memory the program reads: 0:1047, the keyboard flag byte,
// and 0:1123, the video port's low byte (180 on a monochrome display).
int PeekByte(int segment, int offset);
