// The text screen: the 25 x 80 video page the program draws on, written cell by
// cell, plus the program's own print statement and cursor.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/text_page.h"

// Display kind: 7 for a colour display, 6 for a monochrome one. Probed on the
// first call and kept.
int DisplayType();

struct VideoMode {
  int mode = 3;
  int page = 0;
  int pageBytes = 4096;
  int rows = kScreenRows;
  int columns = kScreenColumns;
};
VideoMode VideoModeInfo();

int MakeAttribute(int foreground, int background);
struct AttributeParts {
  int foreground = 0;
  int background = 0;
};
AttributeParts SplitAttribute(int attribute);

// An attribute of 255 (or -1) writes the characters and keeps each cell's
// attribute. None of these move the cursor; text past column 80 goes on in the
// next row, and cells past row 25 are dropped.
void PrintAt(std::string_view text, int row, int column, int attribute);
void PrintAtCursor(std::string_view text, int attribute);
void PrintAtCursorMouseSafe(std::string_view text, int attribute);
void PrintAtCursorOnPage(std::string_view text, int attribute, int page);
// Rows of list lines from the cursor down: row k shows elements[k] from its
// character firstChar (counted from 1) on, padded with blanks to width.
void PrintListWindow(std::span<const std::string> elements, int rows, int firstChar, int width, int attribute,
                     int page);

void ClearScreenArea(int top, int left, int bottom, int right, int attribute);
void PaintScreenArea(int top, int left, int bottom, int right, int attribute);
void PaintScreenAreaMouseSafe(int top, int left, int bottom, int right, int attribute);
void DrawBox(int top, int left, int bottom, int right, int boxType, int attribute);

// The buffer receives (bottom - top + 1) x (right - left + 1) cells in row order.
void SaveScreenArea(int top, int left, int bottom, int right, std::span<ScreenCell> buffer);
void RestoreScreenArea(int top, int left, int bottom, int right, std::span<const ScreenCell> buffer);
// source starts at the image cell that goes to (top, left); image rows are
// sourceRowLength cells long.
void RestoreScreenPart(int top, int left, int bottom, int right, int sourceRowLength,
                       std::span<const ScreenCell> source);

// One cell of the page as it stands.
ScreenCell ReadScreenCell(int row, int column);
// Puts the page on the display now. The page otherwise reaches the display
// when the program next looks at the keyboard; work that runs for a while
// without doing so (the start-up scan) calls this after each change it shows.
void ShowScreenNow();

// The program's own statements.
void SetCursorPosition(int row, int column);
int CursorRow();
int CursorColumn();
void SetCursorVisible(bool visible);
bool CursorVisible();
// Cursor shape as first and last scan line (6, 7 underline; 0, 7 block).
void SetCursorShape(int start, int stop);
int CursorStart();
int CursorStop();
// Print colours: foreground 0-31 (16-31 blinking), background 0-7.
void SetColour(int foreground, int background);
int PrintForeground();
int PrintBackground();
// Blanks the whole screen in the print colours and homes the cursor.
void ClearScreen();
// Prints at the cursor in the print colours and moves the cursor on. Character
// 13 starts a new line, 7 beeps, 28-31 move the cursor right, left, up and down;
// a line past the bottom scrolls the screen up.
void PrintText(std::string_view text);
// The same, then a new line.
void PrintLine(std::string_view text);
