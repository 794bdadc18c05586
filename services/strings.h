// Text and number operations beside the ordinary string functions: parts and
// trims without copying, searches with a one-character wildcard, integer and
// number texts, the digit-picture formatting and sorting of string arrays.
//
// Positions count from 1, as everywhere in the program. The views that
// LeftPart, RightPart, TrimRight and TrimBoth give point into their argument:
// they stay valid only as long as the argument's bytes do.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

int StringLength(std::string_view text);

// Code 0-255 of the first byte; -1 for an empty text.
int FirstCharCode(std::string_view text);

// The first / last n bytes; the whole text when n is larger than the length or
// negative, an empty text for n = 0.
std::string_view LeftPart(std::string_view text, int n);
std::string_view RightPart(std::string_view text, int n);

// Without trailing (TrimRight) or leading and trailing (TrimBoth) blanks and
// NUL bytes.
std::string_view TrimRight(std::string_view text);
std::string_view TrimBoth(std::string_view text);

// The one upper-case rule of the program and of DOS below it: a-z become A-Z,
// every other byte stays (those of 128 and above too, where the C library's
// rule would follow the locale, or be undefined for a plain char).
char DosUpper(char c);
void UpperCaseInPlace(std::string& text);

// Searches ignore the case of a-z, and "?" in the pattern matches any byte.
// FindText: the first match at or after start; 0 when none (or when start is
// below 1 or past the end, or the text is empty); an empty pattern gives start.
int FindText(int start, std::string_view text, std::string_view pattern);
// FindTextBackward: the last match that begins at or before start (-1: anywhere);
// 0 when none; an empty pattern gives start (length + 1 for -1).
int FindTextBackward(int start, std::string_view text, std::string_view pattern);

// Decimal digits, "-" in front of a negative value, no leading blank.
std::string IntegerText(std::int32_t n);

// Leading blanks skipped, one sign, then digits with blanks between them
// ignored; the first other byte ends the number. Wraps in 32 bits.
std::int32_t TextToLong(std::string_view text);

// The value of a number text (as NumberText makes them) laid out in a picture of
// "#" digit positions with an optional "." and decimals: rounded on the digits
// (half away from zero), padded on the left with blanks, "%" in the leftmost
// position when the digits do not fit. The result has the picture's length.
std::string FormatNumber(std::string_view numberText, std::string_view picture);

int MinInt(int a, int b);

// Position (1 to size) of the last element that is not empty; 0 when all are.
int LastNonEmptyIndex(std::span<const std::string> elements);

// In place, by unsigned byte values, a text before its own extensions.
// Elements are exchanged, never copied.
void SortStrings(std::span<std::string> elements, bool descending);

// The program's text of a double: a sign position (blank or "-"), at most 16
// significant digits, no 0 before the point of a value below 1 (" .375"), and
// the form " 1.5D+17" / " 1D-17" when the fixed form would need more than 16
// digit positions.
std::string NumberText(double value);

// A number made whole as the program's integer conversion does it: to the
// nearest, a half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int RoundHalfEven(double value);

// The number a text spells, read as the program reads numbers typed into a
// field: blanks, tabs and line feeds anywhere are skipped, then an optional
// sign, digits with an optional point, and an optional exponent ("E" or "D",
// sign, digits); the first byte that cannot continue the number ends it. 0 when
// the text spells no number.
double NumberValue(std::string_view text);
