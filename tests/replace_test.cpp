/*
 * Checks ReplaceText, which changes a string in place from left to right, through a table of cases
 * and two calls whose pattern lies inside the string being changed.
 */
#include "ui/replace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplaceTextTest, ReplacesEveryOccurrenceFromTheLeft) {
  struct Case {
    std::string text, old, replacement, expected;
  };
  const Case cases[] = {
      {"21.625", ".", "", "21625"},
      {"1.2.3.", ".", "", "123"},
      {"..", ".", "", ""},
      {"abcABC", "b", "x", "axcAxC"},          // letters match in either case
      {"aaa", "a", "aa", "aaaaaa"},            // inserted text is not searched again
      {"aaa", "aa", "a", "aa"},
      {"a.b", ".", ".", "a.b"},
      {"C:\\X.DWG", "?.", "#", "C:\\#DWG"},  // "?" matches any byte
      {"xyz", "q", "r", "xyz"},
      {"", ".", "", ""},
      {"abc", "abc", "", ""},
      {"abc", "c", "CDE", "abCDE"},
      {"abc", "", "x", "abc"},  // nothing to look for: no change
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceText(text, c.old, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.old << " / " << c.replacement;
  }
}

TEST(ReplaceTextTest, PatternMayBeTheTextItself) {
  std::string text = "A.B";
  ReplaceText(text, text, text + text);
  EXPECT_EQ(text, "A.BA.B");
  std::string same = "xx";
  // The pattern is a view of the very text being changed. Read again after the first "x" had
  // become "y", it would no longer match the second "x".
  ReplaceText(same, std::string_view(same).substr(0, 1), "y");
  EXPECT_EQ(same, "yy");
}

}  // namespace
