/*
 * Converts between code page 437 bytes and UTF-8 in both directions. A constant table of code
 * points, indexed by byte, is the source; an object built on first use derives from it the UTF-8
 * text of each byte and the reverse map. Both text converters use one strict decoder for
 * multi-byte sequences and deal with a single byte where it finds none.
 */
#include "platform/host/cp437.h"

#include <array>
#include <string>
#include <unordered_map>

namespace platform {
namespace {

// Computed at compile time: 20h to 7Eh stand for themselves as in ASCII, while the control bytes
// take their screen glyphs, with byte 0 as a blank.
constexpr std::array<char32_t, 256> kCodePoints = [] {
  std::array<char32_t, 256> t{};
  constexpr char32_t low[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
      0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
      0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
  };
  for (int i = 0; i < 32; ++i) t[i] = low[i];
  for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
  return t;
}();

// Three bytes are enough because the table's code points all lie below 10000h. E9h becomes C3h
// A9h.
std::string Encode(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

struct Tables {
  std::array<std::string, 256> utf8;
  std::unordered_map<char32_t, std::uint8_t> reverse;
  Tables() {
    for (int i = 0; i < 256; ++i) {
      utf8[i] = Encode(kCodePoints[i]);
      // Control bytes stay out of the reverse map, so a heart (2665h) does not become byte 3. This
      // also lets a blank map to 20h: byte 0 has the same code point and, entered first, would
      // win.
      if (i >= 32 && i != 127) reverse.emplace(kCodePoints[i], static_cast<std::uint8_t>(i));
    }
    // Look-alikes that keyboards and input methods produce for the Greek
    // letters of the code page.
    reverse.emplace(0x03B2, 0xE1);  // beta for sharp s
    // These work one way: byte E6h still comes out as 00B5h.
    reverse.emplace(0x03BC, 0xE6);  // mu for micro
    reverse.emplace(0x2126, 0xEA);  // ohm for omega
    reverse.emplace(0x2208, 0xEE);  // element of for epsilon
    reverse.emplace(0x2205, 0xED);  // empty set for phi
  }
};

// Built once even if several threads call first; the views from Cp437ToUtf8 point into it.
const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

std::string_view Cp437ToUtf8(std::uint8_t byte) { return TheTables().utf8[byte]; }

std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint) {
  const auto& reverse = TheTables().reverse;
  auto it = reverse.find(codePoint);
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

// Returns the sequence's length, 2 to 4, or 0 if no well-formed one starts here. ASCII gives 0
// too, so callers sort it out first. at must lie inside text; codePoint may be null and is written
// on success alone.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  char32_t c = 0;
  // The second byte's range also refuses overlong forms, surrogates and
  // code points past 10FFFFh.
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, as it guarantees that the second byte exists.
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: E2h 82h ACh goes from 2 to 82h to 20ACh.
    c = (c << 6) | (byte(at + k) & 0x3F);
  }
  if (codePoint) *codePoint = c;
  return length;
}

std::string Cp437FromUtf8(std::string_view text, char unmapped) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? unmapped : static_cast<char>(c);
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = Utf8SequenceAt(text, i, &codePoint);
    // Replaces one byte and tries the next as a new start, so a broken sequence does not swallow
    // the valid text after it.
    if (length == 0) {
      out += unmapped;
      continue;
    }
    // The loop's own step takes the last byte of the sequence.
    i += length - 1;
    const auto byte = Cp437FromCodePoint(codePoint);
    out += byte ? static_cast<char>(*byte) : unmapped;
  }
  return out;
}

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = c >= 0x80 ? Utf8SequenceAt(text, i, &codePoint) : 0;
    // Code points 80h to 9Fh are control characters, so their bytes are shown as code page glyphs,
    // one at a time. A lone 82h, no valid sequence, likewise comes out as an e with an acute
    // accent.
    if (length > 0 && codePoint > 0x9F) {
      out.append(text.substr(i, length));
      i += length - 1;
    } else {
      out.append(Cp437ToUtf8(c));
    }
  }
  return out;
}

}  // namespace platform
