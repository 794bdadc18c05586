// The keyboard: the 15-key type-ahead, reading keys, and the lock-key state.
#pragma once

#include <string>
#include <string_view>

// Key codes of keys without a character are minus their scan code.
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyF1 = -59;
inline constexpr int kKeyF10 = -68;
inline constexpr int kKeyHome = -71;
inline constexpr int kKeyUp = -72;
inline constexpr int kKeyPageUp = -73;
inline constexpr int kKeyLeft = -75;
inline constexpr int kKeyRight = -77;
inline constexpr int kKeyEnd = -79;
inline constexpr int kKeyDown = -80;
inline constexpr int kKeyPageDown = -81;
inline constexpr int kKeyInsert = -82;
inline constexpr int kKeyDelete = -83;
inline constexpr int kKeyShiftTab = -15;
inline constexpr int kKeyCtrlLeft = -115;
inline constexpr int kKeyCtrlRight = -116;
inline constexpr int kKeyCtrlEnd = -117;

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

// The short error tune of the input fields.
void Beep();
