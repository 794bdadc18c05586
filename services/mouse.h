// The mouse driver: pixel positions (a cell is 8 x 8), buttons 1 left, 2 right,
// 4 middle, press counts, the confinement area and a savable state.
#pragma once

#include <string>

// The button bits of MouseState and MouseButtonPresses, and the button
// MouseButtonPresses counts.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;
inline constexpr int kAllButtons = kLeftButton | kRightButton | kMiddleButton;

// The driver's pixels of the 80-column text screen: a cell is 8 wide and 8
// high, but 7 high on a screen of more than 43 rows (which this machine, with
// its 25, never has).
inline constexpr int kCellPixels = 8;
constexpr int CellHeightOf(int screenRows) { return screenRows > 43 ? 7 : kCellPixels; }
// The row or column (from 1) of a pixel position, and the first pixel of one.
constexpr int CellOfPixel(int pixel, int cellPixels = kCellPixels) { return pixel / cellPixels + 1; }
constexpr int PixelOfCell(int cell, int cellPixels = kCellPixels) { return (cell - 1) * cellPixels; }

void InitMouse(int& present);
void ShowMouse();
void HideMouse();
void MouseState(int& x, int& y, int& buttons);
void MouseButtonPresses(int button, int& buttons, int& presses, int& x, int& y);
void MouseLimitArea(int top, int left, int bottom, int right);
int MouseStateSize();
// 0 when done, -1 without a mouse or with a buffer shorter than MouseStateSize.
int SaveMouseState(std::string& buffer);
int RestoreMouseState(const std::string& buffer);
