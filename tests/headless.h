// Test support: a DOS machine on the headless console, and readers that turn a
// region of the screen into text lines and attribute maps.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "services/machine.h"
#include "services/screen.h"

// The services run on it from its start until it goes (or another machine is
// attached). It holds the devices the services point at, so it is neither
// copied nor moved.
struct HeadlessMachine {
  platform::FakeClock clock;
  platform::HeadlessConsole console{clock};
  platform::Platform host{&console, &clock, nullptr, nullptr};

  HeadlessMachine() { AttachPlatform(host); }
  explicit HeadlessMachine(const platform::Platform& withDevices) {
    host = withDevices;
    host.console = &console;
    host.clock = &clock;
    AttachPlatform(host);
  }
  ~HeadlessMachine() { DetachPlatform(host); }
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;
};

// Characters of the live page, one string per row, columns left..right.
inline std::vector<std::string> ScreenText(int top, int left, int bottom, int right) {
  std::vector<std::string> lines;
  for (int row = top; row <= bottom; ++row) {
    std::string line;
    for (int column = left; column <= right; ++column) line += static_cast<char>(ReadScreenCell(row, column) & 0xFF);
    lines.push_back(line);
  }
  return lines;
}

inline std::string ScreenLine(int row, int left = 1, int right = kScreenColumns) {
  return ScreenText(row, left, row, right)[0];
}

// Attributes of the live page, one vector per row.
inline std::vector<std::vector<int>> ScreenAttributes(int top, int left, int bottom, int right) {
  std::vector<std::vector<int>> rows;
  for (int row = top; row <= bottom; ++row) {
    std::vector<int> line;
    for (int column = left; column <= right; ++column) line.push_back(ReadScreenCell(row, column) >> 8);
    rows.push_back(line);
  }
  return rows;
}

inline int AttributeAt(int row, int column) { return ReadScreenCell(row, column) >> 8; }

// The same readers for a page the console was given.
inline std::string PageLine(const platform::Page& page, int row, int left = 1, int right = kScreenColumns) {
  std::string line;
  for (int column = left; column <= right; ++column)
    line += static_cast<char>(page.cells[(row - 1) * kScreenColumns + column - 1] & 0xFF);
  return line;
}

inline int PageAttribute(const platform::Page& page, int row, int column) {
  return page.cells[(row - 1) * kScreenColumns + column - 1] >> 8;
}

// The whole live page, for comparing before and after.
inline std::vector<ScreenCell> WholeScreen() {
  std::vector<ScreenCell> cells(kScreenRows * kScreenColumns);
  SaveScreenArea(1, 1, kScreenRows, kScreenColumns, cells);
  return cells;
}
