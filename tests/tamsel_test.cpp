#include "stamp/tamsel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TamselTest, ColourRuleWithTheMonochromeSwitch) {
  struct Case {
    int displayType;
    const char* commandLine;
    int frame;
    int text;
  };
  const Case cases[] = {
      {7, "", 49, 48},     {3, "", 49, 48},      {6, "", 49, 48},    {11, "", 49, 48},
      {1, "", 112, 112},   {2, "", 112, 112},    {4, "", 112, 112},  {10, "", 112, 112},
      {7, "/B", 112, 112}, {7, "x /b", 112, 112}, {7, "/b y", 112, 112}, {7, "b /", 49, 48},
  };
  for (const auto& c : cases) {
    const ColourSet colours = StampColours(c.displayType, c.commandLine);
    EXPECT_EQ(colours.frameColour, c.frame) << c.displayType << " " << c.commandLine;
    EXPECT_EQ(colours.textColour, c.text) << c.displayType << " " << c.commandLine;
    EXPECT_EQ(colours.displayType, c.displayType);
  }
}

TEST(TamselTest, TimeRoundsSecondsFromHalfUp) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {10 * 3600 + 31 * 60 + 7.0, "10:31:07"},   {10 * 3600 + 31 * 60 + 7.49, "10:31:07"},
      {10 * 3600 + 31 * 60 + 7.5, "10:31:08"},   {10 * 3600 + 31 * 60 + 59.5, "10:32:00"},
      {10 * 3600 + 59 * 60 + 59.51, "11:00:00"}, {0.0, "00:00:00"},
      {23 * 3600 + 59 * 60 + 59.7, "23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(StampTimeText(c.seconds), c.text) << c.seconds;
}

TEST(TamselTest, FileDataFromTheDirectoryAndEntryLines) {
  EXPECT_EQ(StampFileData(" Directory of  C:\\DWG", "PART1    DWG    12345   1-15-91  10:30a"),
            "C:\\DWG\\PART1    DWG    12345   1-15-91  10:30a");
  // The root's directory line ends in a backslash already.
  EXPECT_EQ(StampFileData(" Directory of  C:\\", "PLAN     DWG"), "C:\\\\PLAN     DWG");
  EXPECT_EQ(StampFileData(" Directory of  ", "X"), "\\X");
  EXPECT_EQ(StampFileData("short", "X"), "\\X");
}

TEST(TamselTest, StampBytes) {
  EXPECT_EQ(StampBytes("01-15-1991", "10:31:07", "C:\\DWG\\PART1    DWG"),
            "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG\f");
}

TEST(TamselTest, ALongDataLineIsBrokenAfterItsHundredthCharacter) {
  const std::string data(100, 'x');  // with "file data : " 112 characters
  const std::string bytes = StampBytes("01-15-1991", "10:31:07", data);
  const std::string expected =
      "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : " + std::string(88, 'x') + "\r\n" + std::string(12, 'x') + "\f";
  EXPECT_EQ(bytes, expected);
  // Exactly 100 characters: no break, the form feed follows.
  EXPECT_EQ(StampBytes("d", "t", std::string(88, 'y')),
            "\r\nprinted d at t\r\nfile data : " + std::string(88, 'y') + "\f");
}

}  // namespace
