/*
 * Tables of inputs and results fix the behaviour of the helpers for text, numbers and lists.
 * Positions count from 1, and 0 stands for nothing found. The number tests follow one chain:
 * NumberText() turns a double into decimal text of at most 16 digits, FormatNumber() lays that
 * text into a picture such as ##.###, TrimBoth() strips the padding, and NumberValue() reads text
 * back. Rounding for display therefore works on decimal digits, not on the binary value.
 */
#include "services/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(StringsTest, LengthAndFirstCharCode) {
  EXPECT_EQ(StringLength(""), 0);
  // The s suffix keeps the embedded NUL; a plain literal converted to a string would end before it
  // and have length 1.
  EXPECT_EQ(StringLength("a\0b"s), 3);
  // Empty text gives -1 so that it differs from a text starting with NUL, which gives 0. Bytes
  // count as unsigned: 0xC4 is 196.
  EXPECT_EQ(FirstCharCode(""), -1);
  EXPECT_EQ(FirstCharCode(" x"), 32);
  EXPECT_EQ(FirstCharCode("\xC4"), 196);
  EXPECT_EQ(FirstCharCode("\0a"s), 0);
}

// A negative count returns the whole text, just like a count beyond the length; only 0 returns
// nothing from a text that has characters.
TEST(StringsTest, LeftAndRightPart) {
  struct Case {
    int n;
    std::string left, right;
  };
  const Case cases[] = {
      {0, "", ""}, {2, "AB", "DE"}, {5, "ABCDE", "ABCDE"}, {9, "ABCDE", "ABCDE"}, {-1, "ABCDE", "ABCDE"},
      {-32768, "ABCDE", "ABCDE"},
  };
  const std::string text = "ABCDE";
  for (const auto& c : cases) {
    EXPECT_EQ(LeftPart(text, c.n), c.left) << c.n;
    EXPECT_EQ(RightPart(text, c.n), c.right) << c.n;
  }
  EXPECT_EQ(LeftPart("", 3), "");
  EXPECT_EQ(RightPart("", -1), "");
}

// The results are views, so the argument must outlive them; keeping a part of a temporary string
// would leave it pointing at freed bytes.
TEST(StringsTest, PartsAndTrimsShareTheArgumentsBytes) {
  const std::string text = "  AB CD \0 "s;
  const auto inside = [&](std::string_view part) {
    return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
  };
  EXPECT_TRUE(inside(LeftPart(text, 3)));
  EXPECT_TRUE(inside(RightPart(text, 3)));
  EXPECT_EQ(TrimRight(text).data(), text.data());
  EXPECT_EQ(TrimBoth(text).data(), text.data() + 2);
}

TEST(StringsTest, Trims) {
  struct Case {
    std::string text, right, both;
  };
  // Blanks and NULs are stripped in any mixture. TrimRight() keeps leading NULs, so its expected
  // text still starts with two of them.
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {" \0 \0"s, "", ""},
      {"  A B  ", "  A B", "A B"},
      {"\0\0AB\0 "s, "\0\0AB"s, "AB"},
      {"AB", "AB", "AB"},
      {"\tAB\t", "\tAB\t", "\tAB\t"},  // only blanks and NUL count
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimRight(c.text), c.right) << c.text;
    EXPECT_EQ(TrimBoth(c.text), c.both) << c.text;
  }
}

TEST(StringsTest, UpperCaseInPlaceChangesOnlyAsciiLetters) {
  // Holds the neighbours of both letter ranges, @ and [ around A to Z, ` and { around a to z, and
  // two bytes above ASCII. The q behind the NUL shows that the zero does not end the work.
  std::string text = "abz AZ@[`{ 09\x84\xA4\0q"s;
  UpperCaseInPlace(text);
  EXPECT_EQ(text, "ABZ AZ@[`{ 09\x84\xA4\0Q"s);
}

TEST(StringsTest, FindText) {
  struct Case {
    int start;
    std::string text, pattern;
    int expected;
  };
  // A question mark in the pattern matches any one character: D?G skips DRA at position 1 and
  // finds DWG at 9. In the text it is an ordinary character. A start below 1 or past the end gives
  // 0, and an empty pattern gives the start itself if that lies within the text.
  const Case cases[] = {
      {1, "DRAWING.DWG", "?", 1},
      {1, "x", "?", 1},
      {0, "DRAWING.DWG", "D", 0},
      {-1, "DRAWING.DWG", "D", 0},
      {1, "", "", 0},
      {1, "", "A", 0},
      {12, "DRAWING.DWG", "G", 0},  // start past the end
      {11, "DRAWING.DWG", "G", 11},
      {3, "ABC", "", 3},
      {4, "ABC", "", 0},
      {1, "DRAWING.DWG", ".dwg", 8},  // letters match in either case
      {1, "drawing.dwg", "DWG", 9},
      {2, "DRAWING.DWG", "D", 9},
      {1, "DRAWING.DWG", "D?G", 9},
      {1, "ABC", "ABCD", 0},  // pattern does not fit
      {2, "ABCABC", "BC", 2},
      {3, "ABCABC", "BC", 5},
      {1, "A?C", "?", 1},
      {1, "ABC", "a?c", 1},
      {1, "\xC4\xC4", "\xC4", 1},
      {1, "[", "{", 0},  // only a-z fold
      {1, "a\0b"s, "\0b"s, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.start, c.text, c.pattern), c.expected) << c.start << " " << c.text << " " << c.pattern;
  }
}

TEST(StringsTest, FindTextBackward) {
  const std::string path = "C:\\ACAD\\DWG\\PART.DWG";
  const int last = 12;
  ASSERT_EQ(path[last - 1], '\\');
  struct Case {
    int start;
    std::string text, pattern;
    int expected;
  };
  // The start is the last position where a match may begin, and -1 means the end of the text. From
  // 13, dwg is found at 9, because the one at 18 begins too late. A start past the end is pulled
  // back, while 0 and -5 find nothing. An empty pattern from -1 gives the length plus 1, so 4 for
  // ABC.
  const Case cases[] = {
      {-1, path, "\\", last},
      {last - 1, path, "\\", 8},
      {7, path, "\\", 3},
      {2, path, "\\", 0},
      {-1, path, "dwg", 18},
      {13, path, "dwg", 9},  // the window ends at start + length of pattern - 1
      {-1, "ABC", "", 4},
      {2, "ABC", "", 2},
      {-1, "", "", 1},
      {-1, "AB", "ABC", 0},
      {-1, "ABC", "ABC", 1},
      {1, "ABC", "ABC", 1},
      {0, "ABC", "A", 0},
      {-1, "ABCABC", "?B", 4},
      {99, "ABCABC", "bc", 5},
      {-5, "ABC", "A", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTextBackward(c.start, c.text, c.pattern), c.expected)
        << c.start << " " << c.text << " " << c.pattern;
  }
}

TEST(StringsTest, IntegerText) {
  struct Case {
    std::int32_t n;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},           {-5, "-5"},
      {25, "25"},         {-32768, "-32768"},
      {32767, "32767"},   {1000000, "1000000"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerText(c.n), c.text);
  EXPECT_EQ(IntegerText(-32768).size(), 6u);
}

TEST(StringsTest, TextToLong) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Blanks are skipped after the sign and between digits too, and reading stops at the first other
  // character. Overflow keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1.
  const Case cases[] = {
      {"", 0},
      {"    ", 0},
      {"-", 0},
      {"  +", 0},
      {" 12", 12},
      {"- 5", -5},
      {" - 12a3", -12},
      {"1 2 3", 123},
      {"+42", 42},
      {"12.9", 12},
      {"7x", 7},
      {"x7", 0},
      {"--5", 0},
      {"\t5", 0},  // only blanks are skipped
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::min()},  // wraps
      {"4294967297", 1},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToLong(c.text), c.value) << c.text;
}

TEST(StringsTest, FormatNumberWorkedExamples) {
  struct Case {
    std::string numberText, picture, expected;
  };
  // Only the first dropped digit decides the rounding: .0005 drops a 5 and becomes 0.001. If the
  // integer part with its sign is too long, % takes the first position and the last digits remain:
  // 123.5 has two positions for three digits, so %3.500.
  const Case cases[] = {
      {" 12.5", "##.###", "12.500"},
      {" 5.25", "##.###", " 5.250"},
      {" .5", "##.###", " 0.500"},
      {" .0005", "##.###", " 0.001"},
      {" 9.9996", "##.###", "10.000"},
      {"-5.25", "##.###", "-5.250"},
      {"-.0001", "##.###", "-0.000"},
      {" 123.5", "##.###", "%3.500"},
      {"-12.5", "##.###", "%2.500"},
      {" .375", "###.####", "  0.3750"},
      {" 549.275", "###.####", "549.2750"},
      {" 345.186", "###.####", "345.1860"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.numberText, c.picture), c.expected) << c.numberText << " " << c.picture;
  }
}

TEST(StringsTest, FormatNumberRoundingAndPictures) {
  struct Case {
    std::string numberText, picture, expected;
  };
  // Rounding comes before the fit is judged: 99.96 becomes 100.0, which needs three integer
  // positions, so ##.# gives %0.0. A minus sign survives rounding to zero and takes a position, so
  // -.04 overflows #.# but fits ##.#.
  const Case cases[] = {
      {" 0", "##.###", " 0.000"},
      {" 0", "#", "0"},
      {" 7", "###", "  7"},
      {" 7.5", "###", "  8"},       // no point in the picture: round to units
      {" 7.4999", "###", "  7"},    // only the first dropped digit counts
      {" .5", "#", "1"},            // carry into an empty integer part
      {" .4", "#", "0"},
      {"-.5", "#", "%"},            // "-1" does not fit in one position
      {"-.5", "##", "-1"},
      {" 99.96", "##.#", "%0.0"},   // carry out of the leftmost digit
      {" 99.96", "###.#", "100.0"},
      {"-9.95", "##.#", "%0.0"},
      {"-9.95", "###.#", "-10.0"},  // half away from zero
      {"-.04", "#.#", "%.0"},
      {"-.04", "##.#", "-0.0"},
      {" .999", "#.##", "1.00"},
      {" 1.25", "#.#", "1.3"},
      {" 1.2", "#.####", "1.2000"},
      {" 12345", "###", "%45"},
      {" 5", "#.", "5."},
      {" .375", ".###", ".375"},    // no integer positions: no 0 in front
      // Exponent forms move the point.
      {" 1.5D+03", "####.#", "1500.0"},
      {" 1.5E+03", "####.#", "1500.0"},
      {" 1.2345D+02", "###.##", "123.45"},
      {" 1.2345D+02", "###.#", "123.5"},
      {" 1D-03", "#.####", "0.0010"},
      {" 5D-04", "#.###", "0.001"},
      {" 4.9D-04", "#.###", "0.000"},
      {"-1.5D-17", "##.###", "-0.000"},
      {" 1D+17", "##.#", "%0.0"},
      {" 12.5D-01", "#.##", "1.25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.numberText, c.picture), c.expected) << c.numberText << " " << c.picture;
  }
}

TEST(StringsTest, FormatNumberKeepsThePicturesLength) {
  const std::string pictures[] = {"#", "##.###", "###.####", "#.#", "#####.##"};
  const double values[] = {0, 0.5, -0.5, 1e-20, 123456.789, -98765.4321, 1e30, -1e-30, 3.14159};
  for (const auto& picture : pictures) {
    // Even overflowing values keep the picture's length, so a number cannot shift what follows it
    // in a line.
    for (double v : values) EXPECT_EQ(FormatNumber(NumberText(v), picture).size(), picture.size()) << v << picture;
  }
}

TEST(StringsTest, NumberTextForms) {
  struct Case {
    double value;
    std::string text;
  };
  // A number that is not negative gets a blank in the sign's place, and there is no 0 before the
  // point. Plain notation lasts as long as 16 digit positions suffice: 1e15 has 16 digits, 1e16
  // would need 17 and switches to the D form. Infinity is written as the largest finite double.
  const Case cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {1.0, " 1"},
      {-1.0, "-1"},
      {0.375, " .375"},
      {-0.375, "-.375"},
      {21.625, " 21.625"},
      {21.625 * 25.4, " 549.275"},
      {13.59 * 25.4, " 345.186"},
      {0.1, " .1"},
      {1.0 / 3.0, " .3333333333333333"},
      {2.0 / 3.0, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
      {99999999999999.999, " 100000000000000"},  // rounds up to 16 digits
      {1.0 - 0x1p-53, " .9999999999999999"},
      {123456789.125, " 123456789.125"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {-1.5e17, "-1.5D+17"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {0.001, " .001"},
      {1.25e-15, " 1.25D-15"},  // fixed would need 17 digit positions
      {1e100, " 1D+100"},
      {-2.5e-300, "-2.5D-300"},
      {std::numeric_limits<double>::infinity(), " 1.797693134862316D+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(StringsTest, NumberTextThroughThePictureGivesTheScreenValues) {
  struct Case {
    double value;
    std::string picture, shown;
  };
  const Case cases[] = {
      {0.375, "###.####", "0.3750"},
      {21.625 * 25.4, "###.####", "549.2750"},
      {13.59 * 25.4, "###.####", "345.1860"},
      {21.625, "##.###", "21.625"},
      {0.0, "##.###", "0.000"},
      {-3.0, "##.###", "-3.000"},
      {1.0 / 3.0, "##.###", "0.333"},
      {0.1 + 0.2, "#.####", "0.3000"},  // the 16-digit text hides the binary error
      {2.675, "#.##", "2.68"},          // rounds on the decimal digits, not the binary value
  };
  for (const auto& c : cases) {
    // TrimBoth() returns a view into FormatNumber()'s result, so the copy is made while that
    // result still exists.
    EXPECT_EQ(std::string(TrimBoth(FormatNumber(NumberText(c.value), c.picture))), c.shown) << c.value;
  }
}

// Differs from FormatNumber(), which rounds halves away from zero: 0.5 gives 0 here but 1 through
// the picture #.
TEST(StringsTest, RoundHalfEvenTakesHalvesToTheEvenNeighbour) {
  const struct {
    double value;
    int rounded;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}, {0.5, 0}, {18.5, 18}, {19.5, 20}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(StringsTest, NumberValue) {
  struct Case {
    std::string text;
    double value;
  };
  // The longest usable beginning counts, so an exponent without digits is ignored and 2e+ gives 2.
  // Results too small for a double become 0.
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {"21.625", 21.625},
      {" 12.375", 12.375},
      {"  .375", 0.375},
      {"-5.250", -5.25},
      {"- 5 . 2 5", -5.25},  // blanks, tabs and line feeds are skipped anywhere
      {"1\t2\n3", 123},
      {"+7", 7},
      {"%3.500", 0},  // the overflow mark cannot begin a number
      {"12%", 12},
      {"1.2.3", 1.2},
      {"--5", 0},
      {"-", 0},
      {".", 0},
      {"5.", 5},
      {"1.5D+03", 1500},
      {"1.5E-2", 0.015},
      {"2e", 2},
      {"2e+", 2},
      {"2ex", 2},
      {" 1D-400", 0},
      {"0.000001e-400", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << c.text;
  // Compared exactly, because EXPECT_DOUBLE_EQ accepts a few steps of difference and would take
  // infinity for the largest finite double.
  EXPECT_EQ(NumberValue("1e999"), std::numeric_limits<double>::max());
  EXPECT_EQ(NumberValue("-1e999"), -std::numeric_limits<double>::max());
}

TEST(StringsTest, NumberValueReadsBackNumberText) {
  const double values[] = {0, 0.375, -0.375, 549.275, 1.0 / 3.0, 1e16, -1.5e17, 1e-17, 123456789.125};
  for (double v : values) {
    const double back = NumberValue(NumberText(v));
    // Sixteen digits can fall short of the 17 a double may need, hence the relative tolerance; for
    // 0 it is 0, so that must match exactly.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-15) << v;
  }
}

TEST(StringsTest, MinIntAndLastNonEmptyIndex) {
  EXPECT_EQ(MinInt(3, 5), 3);
  EXPECT_EQ(MinInt(5, 3), 3);
  EXPECT_EQ(MinInt(-32768, 32767), -32768);
  EXPECT_EQ(MinInt(4, 4), 4);

  struct Case {
    std::vector<std::string> elements;
    int expected;
  };
  // Empty elements before the last filled one do not matter: a, empty, b, empty gives 3.
  const Case cases[] = {
      {{"a", "b", "c", "", ""}, 3},
      {{"", "", "", "", ""}, 0},
      {{}, 0},
      {{"", "", "x"}, 3},
      {{"x", "", ""}, 1},
      {{"a", "", "b", ""}, 3},
      {{" "}, 1},  // a blank is not empty
  };
  for (const auto& c : cases) EXPECT_EQ(LastNonEmptyIndex(c.elements), c.expected);
}

TEST(StringsTest, LastNonEmptyIndexLooksOnlyAtItsRange) {
  std::vector<std::string> list = {"x", "", "", "y"};
  // The index counts from the start of the range, and the y behind it is not seen.
  EXPECT_EQ(LastNonEmptyIndex(std::span<const std::string>(list).subspan(0, 3)), 1);
  EXPECT_EQ(LastNonEmptyIndex(std::span<const std::string>(list).subspan(1, 2)), 0);
}

TEST(StringsTest, SortStringsOrders) {
  struct Case {
    std::vector<std::string> input, ascending;
  };
  const Case cases[] = {
      {{}, {}},
      {{"one"}, {"one"}},
      {{"b", "a"}, {"a", "b"}},
      {{"ABC", "AB", "A", "ABCD"}, {"A", "AB", "ABC", "ABCD"}},  // a text before its extensions
      {{"apple", "Zebra", "banana", "Apple"}, {"Apple", "Zebra", "apple", "banana"}},
      {{"\xE9t\xE9", "zoo", "\xC4", "a"}, {"a", "zoo", "\xC4", "\xE9t\xE9"}},  // bytes unsigned
      {{"b", "a\0b"s, "a"}, {"a", "a\0b"s, "b"}},
      {{"", "x", ""}, {"", "", "x"}},
      {{"c", "c", "a", "c", "b", "a"}, {"a", "a", "b", "c", "c", "c"}},
  };
  for (const auto& c : cases) {
    auto up = c.input;
    SortStrings(up, false);
    EXPECT_EQ(up, c.ascending);
    // Descending order can be expected as the exact reverse because equal texts cannot be told
    // apart.
    auto down = c.input;
    SortStrings(down, true);
    EXPECT_EQ(down, std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
  }
}

TEST(StringsTest, SortStringsSortsOnlyItsRange) {
  std::vector<std::string> list = {"z", "d", "c", "b", "a"};
  SortStrings(std::span<std::string>(list).subspan(1, 3), false);
  EXPECT_EQ(list, (std::vector<std::string>{"z", "b", "c", "d", "a"}));
  SortStrings(std::span<std::string>(list).subspan(2, 0), true);
  EXPECT_EQ(list, (std::vector<std::string>{"z", "b", "c", "d", "a"}));
}

TEST(StringsTest, SortStringsLargeInputsMatchAReferenceOrder) {
  // Sorted, reversed, all equal, few distinct values and a pseudo-random mix:
  // the shapes that break a quicksort's partitioning or its stack.
  std::vector<std::vector<std::string>> inputs(5);
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    // Unsigned arithmetic wraps by definition, and the seed is fixed, so each run sorts the same
    // data.
    seed = seed * 1103515245u + 12345u;
    // These numbers and the falling ones below keep six digits throughout, so their text order
    // equals their numeric order.
    inputs[0].push_back(IntegerText(100000 + i));
    inputs[1].push_back(IntegerText(200000 - i));
    inputs[2].push_back("SAME");
    inputs[3].push_back(std::string(1 + (seed >> 16) % 3, static_cast<char>('a' + (seed >> 20) % 3)));
    std::string random;
    // Takes the seed's four bytes in turn, starting over after the fourth, so NULs and bytes above
    // 127 can occur.
    for (unsigned k = 0; k < 1 + (seed >> 8) % 8; ++k) random += static_cast<char>((seed >> (k % 4 * 8)) & 0xFF);
    inputs[4].push_back(random);
  }
  const auto byUnsignedBytes = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  for (auto& input : inputs) {
    auto expected = input;
    std::sort(expected.begin(), expected.end(), byUnsignedBytes);
    auto up = input;
    SortStrings(up, false);
    EXPECT_EQ(up, expected);
    SortStrings(input, true);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(input, expected);
  }
}

TEST(StringsTest, SortStringsExchangesElementsWithoutCopyingTheirText) {
  // Long texts live outside the string objects; an exchange keeps each text's
  // buffer, so after sorting every buffer belongs to the same text as before.
  std::vector<std::string> list;
  // The 19 letters are all different, so the first character is enough to tell which text a buffer
  // belongs to.
  for (char c : std::string("qwertyuiopasdfghjkl")) list.push_back(std::string(64, c));
  std::vector<std::pair<const char*, char>> buffers;
  for (const auto& s : list) buffers.emplace_back(s.data(), s[0]);
  SortStrings(list, false);
  for (const auto& s : list) {
    const auto it = std::find_if(buffers.begin(), buffers.end(), [&](const auto& b) { return b.first == s.data(); });
    ASSERT_NE(it, buffers.end());
    EXPECT_EQ(it->second, s[0]);
  }
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

}  // namespace
