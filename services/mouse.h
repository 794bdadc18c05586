// The mouse driver: pixel positions (a cell is 8 x 8), buttons 1 left, 2 right,
// 4 middle, press counts, the confinement area and a savable state.
#pragma once

#include <string>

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
