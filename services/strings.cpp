#include "services/strings.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/host/dos_letters.h"

char DosUpper(char c) { return platform::DosUpper(c); }

namespace {

// StringLength and both searches stop at this many bytes: a text of 40000 bytes counts as 32767,
// and a match reaching past that point is not found. The parts, trims and number readers see the
// whole text.
constexpr int kMaxTextLength = 32767;
// One digit fewer than a double may need to differ from its neighbours: 0.1 + 0.2 comes out as "
// .3", so a text can read back as a slightly different value.
constexpr int kSignificantDigits = 16;

int Length(std::string_view text) {
  return static_cast<int>(std::min<std::size_t>(text.size(), kMaxTextLength));
}

// Does the pattern match the text at index (from 0)? The caller makes sure it fits.
bool MatchesAt(std::string_view text, std::size_t index, std::string_view pattern) {
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    // Only the pattern's "?" is a wildcard; a "?" in the text is an ordinary byte.
    if (pattern[k] == '?') continue;
    if (DosUpper(pattern[k]) != DosUpper(text[index + k])) return false;
  }
  return true;
}

bool IsBlankOrNul(char c) { return c == ' ' || c == '\0'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one unit in the last place of a digit string; true when the carry runs
// out of its leftmost digit.
bool IncrementDigits(std::string& digits) {
  // The carry moves left through nines: "199" becomes "200" and gives false, "99" becomes "00" and
  // leaves the caller to put a 1 in front. An empty string also reports a carry, which
  // FormatNumber needs to round .5 up to 1 in a picture without decimals.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (!IsDigit(digits[i])) return false;
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

// Byte-wise by unsigned values; a text before its own extensions.
int CompareTexts(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    // memcmp compares unsigned bytes, so codes of 128 and above sort after the ASCII letters even
    // where plain char is signed.
    const int c = std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int StringLength(std::string_view text) { return Length(text); }

// The cast keeps codes 128 to 255 positive where plain char is signed, so -1 stays free for the
// empty text.
int FirstCharCode(std::string_view text) { return text.empty() ? -1 : static_cast<unsigned char>(text[0]); }

std::string_view LeftPart(std::string_view text, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return text;
  return text.substr(0, static_cast<std::size_t>(n));
}

std::string_view RightPart(std::string_view text, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return text;
  return text.substr(text.size() - static_cast<std::size_t>(n));
}

std::string_view TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlankOrNul(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view TrimBoth(std::string_view text) {
  // With the end trimmed first, a text of blanks only is already empty when the front is scanned.
  std::string_view right = TrimRight(text);
  std::size_t begin = 0;
  while (begin < right.size() && IsBlankOrNul(right[begin])) ++begin;
  return right.substr(begin);
}

void UpperCaseInPlace(std::string& text) {
  for (char& c : text) c = DosUpper(c);
}

int FindText(int start, std::string_view text, std::string_view pattern) {
  const int length = Length(text);
  // Checked before the empty pattern, so an empty pattern gives start only when start lies inside
  // the text.
  if (start < 1 || length == 0 || start > length) return 0;
  if (pattern.empty()) return start;
  const auto patternLength = static_cast<int>(std::min<std::size_t>(pattern.size(), kMaxTextLength));
  // The last position tried lets the pattern end on the last counted byte: length 10 and a pattern
  // of 3 stop at 8. A pattern longer than the text makes no pass and gives 0.
  for (int at = start; at + patternLength - 1 <= length; ++at) {
    if (MatchesAt(text, static_cast<std::size_t>(at - 1), pattern)) return at;
  }
  return 0;
}

int FindTextBackward(int start, std::string_view text, std::string_view pattern) {
  const int length = Length(text);
  if (pattern.size() > static_cast<std::size_t>(length)) return 0;
  const int patternLength = static_cast<int>(pattern.size());
  if (start == -1) {
    if (patternLength == 0) return length + 1;
    start = length;
  }
  if (start < 0) return 0;  // only -1 stands for "anywhere"
  if (patternLength == 0) return start;
  // start limits where a match begins, not where it ends, so the window reaches beyond it up to
  // the text's end. With length 10 and a pattern of 3, start 9 is first tried at 8, start 5 at 5.
  const int windowEnd = std::min(length, start + patternLength - 1);
  for (int at = windowEnd - patternLength + 1; at >= 1; --at) {
    if (MatchesAt(text, static_cast<std::size_t>(at - 1), pattern)) return at;
  }
  return 0;
}

std::string IntegerText(std::int32_t n) {
  // The magnitude as an unsigned 32-bit number, so the most negative value works.
  std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  char digits[12];
  int used = 0;
  // The body runs once even for 0, which would otherwise give an empty text.
  do {
    digits[used++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string text;
  if (n < 0) text += '-';
  while (used > 0) text += digits[--used];
  return text;
}

std::int32_t TextToLong(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic gives the wrap a defined result: "4294967297" yields 1. The sign is
  // applied afterwards, so "-2147483648" comes out exact.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') continue;
    if (!IsDigit(c)) break;
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

namespace {

// A number picture ("###.####"): its width, whether it has a point, and the
// digit positions before and after the point.
struct Picture {
  std::size_t width = 0;
  bool hasPoint = false;
  std::size_t integerPositions = 0;
  std::size_t decimals = 0;
};

Picture ReadPicture(std::string_view picture) {
  Picture p;
  p.width = picture.size();
  const std::size_t point = picture.find('.');
  p.hasPoint = point != std::string_view::npos;
  for (std::size_t i = 0; i < p.width; ++i) {
    if (picture[i] != '#') continue;
    if (p.hasPoint && i > point) {
      ++p.decimals;
    } else {
      ++p.integerPositions;
    }
  }
  return p;
}

// The digits of a number text as NumberText writes it: the sign position,
// the integer and fraction digits, and the exponent after D or E.
struct NumberDigits {
  bool negative = false;
  std::string integer;
  std::string fraction;
  long exponent = 0;
};

long ReadExponent(std::string_view text) {
  long exponent = 0;
  bool negative = false;
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) {
    negative = text[k] == '-';
    ++k;
  }
  for (; k < text.size() && IsDigit(text[k]) && exponent < 10000; ++k) exponent = exponent * 10 + (text[k] - '0');
  return negative ? -exponent : exponent;
}

NumberDigits ReadDigits(std::string_view numberText) {
  NumberDigits n;
  n.negative = !numberText.empty() && numberText[0] == '-';
  bool inFraction = false;
  for (std::size_t i = 1; i < numberText.size(); ++i) {
    const char c = numberText[i];
    if (c == 'D' || c == 'E' || c == 'd' || c == 'e') {
      n.exponent = ReadExponent(numberText.substr(i + 1));
      break;
    }
    if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (inFraction) {
      n.fraction += c;
    } else {
      n.integer += c;
    }
  }
  return n;
}

// The exponent moves the point over the written digits; leading zeros carry
// nothing, so a value below 1 has an empty integer part.
void ShiftPoint(NumberDigits& n) {
  if (n.exponent > 0) {
    const auto moved = static_cast<std::size_t>(n.exponent);
    if (moved >= n.fraction.size()) {
      n.integer += n.fraction;
      n.integer.append(moved - n.fraction.size(), '0');
      n.fraction.clear();
    } else {
      n.integer += n.fraction.substr(0, moved);
      n.fraction.erase(0, moved);
    }
  } else if (n.exponent < 0) {
    const auto moved = static_cast<std::size_t>(-n.exponent);
    if (moved >= n.integer.size()) {
      n.fraction = std::string(moved - n.integer.size(), '0') + n.integer + n.fraction;
      n.integer.clear();
    } else {
      n.fraction = n.integer.substr(n.integer.size() - moved) + n.fraction;
      n.integer.erase(n.integer.size() - moved);
    }
  }
  n.exponent = 0;
  const std::size_t firstSignificant = n.integer.find_first_not_of('0');
  n.integer.erase(0, firstSignificant == std::string::npos ? n.integer.size() : firstSignificant);
}

// The number as the picture shows it, before it is fitted to the width:
// rounded on the first dropped digit, or with zeros appended.
std::string RoundedBody(const NumberDigits& n, const Picture& p) {
  std::string kept = n.integer;
  if (n.fraction.size() > p.decimals) {
    kept += n.fraction.substr(0, p.decimals);
    if (n.fraction[p.decimals] >= '5' && n.fraction[p.decimals] <= '9') {
      if (IncrementDigits(kept)) kept.insert(kept.begin(), '1');
    }
  } else {
    kept += n.fraction;
    kept.append(p.decimals - n.fraction.size(), '0');
  }
  std::string integerPart = kept.substr(0, kept.size() - p.decimals);
  const std::string fractionPart = kept.substr(kept.size() - p.decimals);
  if (integerPart.empty() && p.integerPositions > 0) integerPart.assign(1, '0');

  std::string body;
  if (n.negative) body += '-';
  body += integerPart;
  if (p.hasPoint) body += '.';
  body += fractionPart;
  return body;
}

}  // namespace

std::string FormatNumber(std::string_view numberText, std::string_view picture) {
  const Picture p = ReadPicture(picture);
  NumberDigits digits = ReadDigits(numberText);
  ShiftPoint(digits);
  const std::string body = RoundedBody(digits, p);
  if (p.width == 0) return {};
  if (body.size() > p.width) {
    std::string shown(1, '%');
    shown.append(body, body.size() - (p.width - 1));
    return shown;
  }
  return std::string(p.width - body.size(), ' ') + body;
}

int MinInt(int a, int b) { return a < b ? a : b; }

int LastNonEmptyIndex(std::span<const std::string> elements) {
  for (std::size_t i = elements.size(); i-- > 0;) {
    if (!elements[i].empty()) return static_cast<int>(i + 1);
  }
  return 0;
}

// Quicksort without recursion. It may reorder equal elements, which cannot show because equal
// texts hold the same bytes.
void SortStrings(std::span<std::string> elements, bool descending) {
  if (elements.size() < 2) return;
  auto less = [descending](const std::string& a, const std::string& b) {
    const int c = CompareTexts(a, b);
    return descending ? c > 0 : c < 0;
  };
  // Pending ranges (first, last). The larger part of each partition waits here
  // and the smaller is sorted next, so the stack never holds more than
  // log2(size) ranges.
  std::array<std::pair<std::size_t, std::size_t>, 64> pending;
  std::size_t depth = 0;
  std::size_t lo = 0;
  std::size_t hi = elements.size() - 1;
  for (;;) {
    if (lo < hi) {
      // The middle element is the pivot; it waits at lo while the rest is
      // partitioned by exchanges from both ends.
      std::swap(elements[lo], elements[lo + (hi - lo) / 2]);
      // A reference is enough: until the partition is finished, the exchanges touch only positions
      // above lo.
      const std::string& pivot = elements[lo];
      std::size_t i = lo;
      std::size_t j = hi + 1;
      // i stops at an element that does not belong before the pivot, j at one that does not belong
      // after it. Both stop on equal elements too, so a range of duplicates splits near the
      // middle.
      for (;;) {
        while (less(elements[++i], pivot))
          if (i == hi) break;
        while (less(pivot, elements[--j]))
          if (j == lo) break;
        if (i >= j) break;
        std::swap(elements[i], elements[j]);
      }
      // j is the last place not sorting after the pivot, so the pivot lands in its final position
      // and both parts leave it out.
      std::swap(elements[lo], elements[j]);
      // Left part lo..j-1, right part j+1..hi.
      const std::size_t leftSize = j - lo;
      const std::size_t rightSize = hi - j;
      if (leftSize > rightSize) {
        if (leftSize > 1) pending[depth++] = {lo, j - 1};
        lo = j + 1;
      } else {
        if (rightSize > 1) pending[depth++] = {j + 1, hi};
        // With the pivot at index 0, j - 1 would wrap around. Setting lo to hi instead makes a
        // finished range, and the next pending one is taken.
        if (j == lo) {
          lo = hi;  // left part empty
        } else {
          hi = j - 1;
        }
      }
      continue;
    }
    if (depth == 0) break;
    std::tie(lo, hi) = pending[--depth];
  }
}

std::string NumberText(double value) {
  // Out of the program's range; shown as the nearest number it can hold.
  if (std::isnan(value)) value = 0.0;
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<double>::max(), value);

  std::string text(1, value < 0 ? '-' : ' ');
  // Catches -0.0 as well, so no sign is shown for it, and ensures that the first digit below is
  // not 0.
  if (value == 0.0) return " 0";

  // 16 significant digits, correctly rounded: d.ddddddddddddddde+XX.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (IsDigit(*p)) digits += *p;
  }
  const int exponent = std::atoi(p + 1);  // value = d.ddd x 10^exponent
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  // 1234.5 has digits "12345" and exponent 3, so four go before the point; 1200 has "12" and gets
  // two zeros. 1E16 would need 17 positions and takes the D form.
  if (exponent >= 0 && exponent < kSignificantDigits) {
    const int integerCount = exponent + 1;
    if (count <= integerCount) {
      text += digits;
      text.append(static_cast<std::size_t>(integerCount - count), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(integerCount));
      text += '.';
      text += digits.substr(static_cast<std::size_t>(integerCount));
    }
    return text;
  }
  // Zeros after the point count as positions: .001 uses three. 1E-16 needs exactly 16 and stays
  // fixed, 1E-17 needs 17 and does not.
  if (exponent < 0 && -exponent - 1 + count <= kSignificantDigits) {
    text += '.';
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  text += digits[0];
  if (count > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += 'D';
  text += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  // Reached only by small values with many digits, such as 1.234567890123456D-05, since positive
  // exponents here start at 16.
  if (magnitude < 10) text += '0';
  text += IntegerText(magnitude);
  return text;
}

int RoundHalfEven(double value) {
  // The default rounding mode of the host rounds halves to even.
  return static_cast<int>(std::nearbyint(value));
}

// Rebuilds the number in the form from_chars accepts, with "e" for either exponent letter, and
// converts it once: "1 2.5 D 3" becomes "12.5e3" and gives 12500.
double NumberValue(std::string_view text) {
  // Gather the number's characters without the skipped ones, then convert.
  std::string number;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  auto digitsInto = [&](std::string& out) {
    for (skip(); i < text.size() && IsDigit(text[i]); skip()) out += text[i++];
  };
  skip();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  std::string mantissa;
  digitsInto(mantissa);
  skip();
  if (i < text.size() && text[i] == '.') {
    mantissa += text[i++];
    digitsInto(mantissa);
  }
  if (mantissa.find_first_of("0123456789") == std::string::npos) return 0.0;
  number += mantissa;
  skip();
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    skip();
    std::string exponentSign;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponentSign = text[i++];
    std::string exponentDigits;
    digitsInto(exponentDigits);
    // An exponent letter without digits is dropped together with its sign, so "12E+" gives 12.
    if (!exponentDigits.empty()) number += "e" + exponentSign + exponentDigits;
  }
  // from_chars takes no "+" in front.
  std::string_view source = number;
  if (!source.empty() && source[0] == '+') source.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(source.data(), source.data() + source.size(), value);
  (void)end;
  // This one error covers both too large and too small and leaves value unchanged, so the text
  // itself has to tell them apart.
  if (error == std::errc::result_out_of_range) {
    // Too small gives 0, too large the largest number of its sign. The order of
    // magnitude decides which: digits before the point (or minus the zeros
    // right after it) plus the exponent.
    const bool negative = source[0] == '-';
    const std::size_t e = std::min(source.find('e'), source.size());
    const std::string_view digits = source.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const std::size_t dot = std::min(digits.find('.'), digits.size());
    const std::size_t firstNonZero = digits.find_first_of("123456789");
    long order = 0;
    // order is the n in 0.d x 10^n: "250" gives 3, "0.001" gives -2. With the exponent added,
    // "1e400" reaches 401 and "1e-400" reaches -399.
    if (firstNonZero < dot) {
      order = static_cast<long>(dot - firstNonZero);
    } else if (firstNonZero != std::string_view::npos) {
      order = -static_cast<long>(firstNonZero - dot - 1);
    }
    if (e < source.size()) {
      long exponentValue = 0;
      std::size_t k = e + 1;
      const bool exponentNegative = source[k] == '-';
      if (source[k] == '-' || source[k] == '+') ++k;
      // The bound keeps a long run of exponent digits from overflowing the long.
      for (; k < source.size() && exponentValue < 100000; ++k) exponentValue = exponentValue * 10 + (source[k] - '0');
      order += exponentNegative ? -exponentValue : exponentValue;
    }
    if (order <= 0) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  return value;
}
