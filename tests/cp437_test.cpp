#include "platform/host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The single code point of a UTF-8 string; 0 when it is not exactly one.
char32_t OnlyCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (s.size() != length) return 0;
  char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3F);
  }
  return c;
}

TEST(Cp437, KnownGlyphs) {
  const struct {
    std::uint8_t byte;
    char32_t codePoint;
  } cases[] = {
      {0x00, 0x20},   {0x01, 0x263A}, {0x0F, 0x263C}, {0x1F, 0x25BC}, {'A', 'A'},    {0x7F, 0x2302},
      {0x80, 0x00C7}, {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551},
      {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDA, 0x250C}, {0xDB, 0x2588}, {0xE1, 0x00DF},
      {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) EXPECT_EQ(OnlyCodePoint(platform::Cp437ToUtf8(c.byte)), c.codePoint) << int(c.byte);
}

TEST(Cp437, EveryByteIsOneDistinctCodePoint) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t c = OnlyCodePoint(platform::Cp437ToUtf8(static_cast<std::uint8_t>(b)));
    ASSERT_NE(c, 0u) << b;
    EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " repeats U+" << std::hex << static_cast<std::uint32_t>(c);
  }
}

TEST(Cp437, TypedCharactersComeBack) {
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    const char32_t c = OnlyCodePoint(platform::Cp437ToUtf8(static_cast<std::uint8_t>(b)));
    EXPECT_EQ(platform::Cp437FromCodePoint(c), std::optional<std::uint8_t>(b)) << b;
  }
}

TEST(Cp437, CharactersWithoutAPlace) {
  // The pictographs of the control codes and the house are shown but never
  // typed: they would act as Ctrl keys.
  for (char32_t c : {0x263Au, 0x2302u, 0x25BCu, 0x20ACu, 0x4E2Du, 0x1F600u})
    EXPECT_FALSE(platform::Cp437FromCodePoint(c).has_value()) << std::hex << static_cast<std::uint32_t>(c);
  EXPECT_EQ(platform::Cp437FromCodePoint(0x03B2), std::optional<std::uint8_t>(0xE1));  // beta as sharp s
  EXPECT_EQ(platform::Cp437FromCodePoint(0x03BC), std::optional<std::uint8_t>(0xE6));  // mu as micro
}

TEST(Cp437, HostTextsInTheCodePage) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"A-101 Floor Plan.dwg", "A-101 Floor Plan.dwg"},
      {"\xC3\x9C" "bersicht.dwg", "\x9A" "bersicht.dwg"},  // U+00DC
      {"caf\xC3\xA9 \xC2\xBD", "caf\x82 \xAB"},
      {"\xE2\x82\xAC 5", "? 5"},           // the euro sign is not in the code page
      {"\xF0\x9F\x93\x90", "?"},           // nor is a four-byte character: one mark
      {"a\xFF" "b\xC3", "a?b?"},           // bytes that start no sequence, one mark each
      {"\xE0\x80\xAF", "???"},             // an overlong form is no character
      {"\xED\xA0\x80", "???"},             // nor is a surrogate
      {"tab\there\x1B[2J", "tab?here?[2J"},  // control characters never pass
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Cp437FromUtf8(c.utf8), c.cp437) << c.utf8;
}

// What a message repeats shows its control bytes as the code page's glyphs;
// well-formed UTF-8 stays, but for the C1 controls; any other byte is taken
// as code page 437.
TEST(Cp437, ShownTextNeverDrivesTheTerminal) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"C:\\DWG\\PART1", "C:\\DWG\\PART1"},
      {"\x1B[2J", "\xE2\x86\x90[2J"},                                  // ESC: a left arrow
      {"\x1B]0;title\x07", "\xE2\x86\x90]0;title\xE2\x80\xA2"},         // OSC ... BEL: a bullet
      {"a\tb\nc\rd", "a\xE2\x97\x8B" "b\xE2\x97\x99" "c\xE2\x99\xAA" "d"},
      {std::string("x\0y", 3), "x y"},
      {"\x7F", "\xE2\x8C\x82"},
      {"/home/jos\xC3\xA9/LPT1.PRN", "/home/jos\xC3\xA9/LPT1.PRN"},   // a host name in UTF-8
      {"\xC2\x9B" "2J", "\xE2\x94\xAC\xC2\xA2" "2J"},                  // C1 CSI in UTF-8: two glyphs
      {"\x9B" "2J", "\xC2\xA2" "2J"},                                  // a lone CSI byte: its glyph
      {"PL\x82N", "PL\xC3\xA9N"},                                      // a DOS name in code page 437
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ShownText(c.text), c.shown) << c.text;
}

}  // namespace
