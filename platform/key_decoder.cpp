#include "platform/key_decoder.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// Keys without a character, and the scan codes the PC keyboard gives for them
// plain, with Shift, with Ctrl and with Alt. A 0 means the BIOS key read that
// the program uses cannot return that combination; the plain key is given
// instead (the enhanced-keyboard codes only come through the extended read).
enum Special { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete, kBackTab, kF1 };
struct Scans {
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr Scans kSpecials[] = {
    {72, 0, 0, 0},   {80, 0, 0, 0},   {75, 0, 115, 0}, {77, 0, 116, 0}, {71, 0, 119, 0}, {79, 0, 117, 0},
    {73, 0, 132, 0}, {81, 0, 118, 0}, {82, 0, 0, 0},   {83, 0, 0, 0},   {15, 0, 0, 0},
};

int ModifiersOf(int value) {
  if (value <= 1) return 0;
  const int bits = value - 1;
  int mods = bits & (kShift | kAlt | kCtrl);
  if (bits & 8) mods |= kAlt;  // Meta
  return mods;
}

// The field values of a parameter string: "1;5" -> {1, 5}; each field's first
// sub-parameter, its second in sub (kitty's "97:65;3:1"); -1 for an empty one.
struct Params {
  std::vector<int> values;
  std::vector<int> subs;
  int At(std::size_t i, int fallback = -1) const {
    return i < values.size() && values[i] >= 0 ? values[i] : fallback;
  }
  int SubAt(std::size_t i) const { return i < subs.size() ? subs[i] : -1; }
};

Params ParseParams(std::string_view text) {
  Params p;
  int value = -1;
  int sub = -1;
  int part = 0;
  auto flush = [&] {
    p.values.push_back(value);
    p.subs.push_back(sub);
    value = sub = -1;
    part = 0;
  };
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      int& target = part == 0 ? value : sub;
      if (part > 1) continue;
      target = (target < 0 ? 0 : target) * 10 + (ch - '0');
      if (target > 100000) target = 100000;
    } else if (ch == ':') {
      ++part;
    } else if (ch == ';') {
      flush();
    }
  }
  if (!text.empty()) flush();
  return p;
}

std::uint8_t AltScanOf(unsigned c) {
  static constexpr char kRows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kFirst[3] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i]; ++i) {
      if (static_cast<unsigned>(kRows[r][i]) == c) return static_cast<std::uint8_t>(kFirst[r] + i);
    }
  }
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  if (c == '-') return 130;
  if (c == '=') return 131;
  return 0;
}

std::uint8_t SpecialScan(int which, int mods) {
  if (which >= kF1) {
    const int n = which - kF1;  // 0 for F1
    if (n >= 10) return 0;      // F11 and F12: the BIOS read does not return them
    return static_cast<std::uint8_t>((mods & kAlt) ? 104 + n : (mods & kCtrl) ? 94 + n : (mods & kShift) ? 84 + n : 59 + n);
  }
  const Scans& s = kSpecials[which];
  if ((mods & kAlt) && s.alt) return s.alt;
  if ((mods & kCtrl) && s.ctrl) return s.ctrl;
  if ((mods & kShift) && s.shift) return s.shift;
  return s.plain;
}

// kitty numbers the keypad keys from here: 0-9, then . / * - + Enter = ,
// and the arrows, PgUp, PgDn, Home, End, Ins, Del and the middle key.
constexpr int kKittyKeypadFirst = 57399;
constexpr int kKittyKeypadLast = 57427;

}  // namespace

void InputDecoder::KeypadKey(int code, int mods, bool numLock) {
  if (paste_) return;
  const int k = code - kKittyKeypadFirst;
  // Without Num Lock the digit keys are the cursor keys printed under them.
  static constexpr int kUnderDigits[10] = {kInsert, kEnd, kDown, kPageDown, kLeft, -1, kRight, kHome, kUp, kPageUp};
  static constexpr int kNavigation[10] = {kLeft, kRight, kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete};
  if (k < 10) {
    if (numLock && !(mods & kShift)) return Key(static_cast<std::uint8_t>('0' + k));
    if (kUnderDigits[k] >= 0) Key(0, SpecialScan(kUnderDigits[k], mods));
    return;
  }
  static constexpr char kSymbols[] = "./*-+\r=,";
  if (k < 18) {
    if (k == 10 && !numLock) return Key(0, SpecialScan(kDelete, mods));
    return Key(static_cast<std::uint8_t>(kSymbols[k - 10]));
  }
  if (k < 28) return Key(0, SpecialScan(kNavigation[k - 18], mods));
}

void InputDecoder::Key(std::uint8_t character, std::uint8_t scan) {
  DecodedInput in;
  in.kind = DecodedInput::Kind::Key;
  in.key = {character, scan};
  in.paste = paste_;
  events_.push_back(in);
}

void InputDecoder::Mouse(int row, int column) {
  DecodedInput in;
  in.kind = DecodedInput::Kind::Mouse;
  in.mouse = {std::clamp(row, 1, kRows), std::clamp(column, 1, kColumns), buttons_};
  events_.push_back(in);
}

void InputDecoder::Clear() {
  events_.clear();
  pending_.clear();
  paste_ = false;
}

void InputDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  if (bytes.empty()) return;
  // What waited past the delay was whole as it stood; these bytes are new.
  Tick(nowMs);
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  Run(false);
}

void InputDecoder::Tick(std::int64_t nowMs) {
  if (!pending_.empty() && nowMs >= lastByteMs_ + escDelayMs_) Run(true);
}

std::int64_t InputDecoder::Deadline() const { return pending_.empty() ? -1 : lastByteMs_ + escDelayMs_; }

void InputDecoder::Run(bool timedOut) {
  // Decoded bytes are dropped once at the end: a long paste stays linear.
  while (pos_ < pending_.size() && DecodeOne(timedOut)) {
  }
  pending_.erase(0, pos_);
  pos_ = 0;
}

bool InputDecoder::DecodeOne(bool timedOut) {
  const std::string_view in = std::string_view(pending_).substr(pos_);
  const auto b = static_cast<unsigned char>(in[0]);
  std::size_t used = 1;
  if (b == 0x1B) {
    used = DecodeEscape(timedOut);
  } else if (b >= 0x80) {
    used = DecodeUtf8(timedOut);
  } else if (paste_) {
    // Pasted lines become Enter keys, CR LF counting once; other control
    // bytes of a paste are not keys anyone typed.
    if (b == '\r') {
      Key(13);
    } else if (b == '\n') {
      if (!pasteCarriageReturn_) Key(13);
    } else if (b == '\t' || b >= 0x20) {
      Key(b == 0x7F ? 8 : b);
    }
  } else if (b == 0x7F) {
    Key(8);
  } else if (b == 0) {
    Key(0, 3);  // Ctrl+@
  } else {
    Key(b);
  }
  if (used == 0) return false;
  pasteCarriageReturn_ = b == '\r';
  pos_ += used;
  return true;
}

std::size_t InputDecoder::DecodeUtf8(bool timedOut) {
  const std::string_view in = std::string_view(pending_).substr(pos_);
  const auto lead = static_cast<unsigned char>(in[0]);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return 1;  // not a lead byte: dropped
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= in.size()) return timedOut ? 1 : 0;
    const auto cont = static_cast<unsigned char>(in[i]);
    if ((cont & 0xC0) != 0x80) return 1;
    c = (c << 6) | (cont & 0x3F);
  }
  if (auto byte = Cp437FromCodePoint(c)) Key(*byte);
  return length;
}

std::size_t InputDecoder::DecodeEscape(bool timedOut) {
  const std::string_view in = std::string_view(pending_).substr(pos_);
  const std::size_t size = in.size();
  if (size == 1) {
    if (!timedOut) return 0;
    if (!paste_) Key(27);
    return 1;
  }
  const auto c = static_cast<unsigned char>(in[1]);
  auto altChar = [&](unsigned ch) {
    if (paste_) return;
    if (auto scan = AltScanOf(ch)) Key(0, scan);
  };
  auto special = [&](int which, int mods) {
    if (auto scan = SpecialScan(which, mods | (altPrefix_ ? kAlt : 0)); scan && !paste_) Key(0, scan);
  };

  switch (c) {
    case '[':
      return DecodeCsi(2, timedOut);
    case 'O': {
      if (size < 3) {
        if (!timedOut) return 0;
        altChar('O');
        return 2;
      }
      std::size_t i = 2;
      while (i < size && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
      if (i >= size) return timedOut ? size : 0;
      const Params params = ParseParams(in.substr(2, i - 2));
      const int mods = params.values.empty() ? 0 : ModifiersOf(params.values.back());
      const char f = in[i];
      switch (f) {
        case 'A': special(kUp, mods); break;
        case 'B': special(kDown, mods); break;
        case 'C': special(kRight, mods); break;
        case 'D': special(kLeft, mods); break;
        case 'H': special(kHome, mods); break;
        case 'F': special(kEnd, mods); break;
        case 'P': case 'Q': case 'R': case 'S': special(kF1 + (f - 'P'), mods); break;
        // rxvt's Ctrl+arrows
        case 'a': special(kUp, kCtrl); break;
        case 'b': special(kDown, kCtrl); break;
        case 'c': special(kRight, kCtrl); break;
        case 'd': special(kLeft, kCtrl); break;
        // The keypad in application mode.
        case 'M': Key(13); break;
        case 'j': Key('*'); break;
        case 'k': Key('+'); break;
        case 'l': Key(','); break;
        case 'm': Key('-'); break;
        case 'n': Key('.'); break;
        case 'o': Key('/'); break;
        case 'X': Key('='); break;
        default:
          if (f >= 'p' && f <= 'y') Key(static_cast<std::uint8_t>('0' + (f - 'p')));
          break;
      }
      return i + 1;
    }
    case ']': case 'P': case 'X': case '_': case '^': {
      // A string from the terminal (OSC, DCS, SOS, APC, PM), ended by BEL or
      // ST; swallowed. Two bytes alone are Alt with a letter.
      if (size < 3) {
        if (!timedOut) return 0;
        altChar(c);
        return 2;
      }
      for (std::size_t i = 2; i < size; ++i) {
        if (in[i] == '\a') return i + 1;
        if (in[i] == 0x1B) {
          if (i + 1 >= size) return timedOut ? size : 0;
          return in[i + 1] == '\\' ? i + 2 : i;
        }
      }
      return timedOut ? size : 0;
    }
    case 0x1B:
      // Esc before a key's whole sequence is that key with Alt (PuTTY, rxvt);
      // two Esc bytes alone are Esc twice.
      if (size == 2 && !timedOut) return 0;
      if (!altPrefix_ && size >= 3 && (in[2] == '[' || in[2] == 'O') && !(timedOut && size == 3)) {
        ++pos_;
        altPrefix_ = true;
        const std::size_t used = DecodeEscape(timedOut);
        altPrefix_ = false;
        --pos_;
        return used == 0 ? 0 : used + 1;
      }
      if (!paste_) Key(27);
      return 1;
    default:
      if (c >= 0x20 && c < 0x7F) {
        altChar(c);
        return 2;
      }
      // Alt with a control key or a non-ASCII character: the key without Alt.
      return 1;
  }
}

std::size_t InputDecoder::DecodeCsi(std::size_t at, bool timedOut) {
  const std::string_view in = std::string_view(pending_).substr(pos_);
  const std::size_t size = in.size();
  auto special = [&](int which, int mods) {
    if (auto scan = SpecialScan(which, mods | (altPrefix_ ? kAlt : 0)); scan && !paste_) Key(0, scan);
  };
  // A character key with modifiers, from xterm's modifyOtherKeys or kitty.
  auto otherKey = [&](int code, int mods, bool capsLock) {
    if (paste_ || code < 0) return;
    if (mods & kAlt) {
      if (code < 0x80) {
        if (auto scan = AltScanOf(static_cast<unsigned>(code))) Key(0, scan);
      }
      return;
    }
    if (code == 27 || code == 13 || code == 9 || code == 8) {
      if (code == 9 && (mods & kShift)) return special(kBackTab, 0);
      return Key(static_cast<std::uint8_t>(code));
    }
    if (code == 127) return Key(8);
    if (mods & kCtrl) {
      if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return Key(static_cast<std::uint8_t>(code & 0x1F));
      if (code == '@' || code == ' ' || code == '2') return Key(0, 3);
      // The control characters the PC gives for Ctrl with [ \ ] 6 and -.
      if (code == '[' || code == '\\' || code == ']' || code == '^' || code == '_')
        return Key(static_cast<std::uint8_t>(code & 0x1F));
      if (code == '6') return Key(30);
      if (code == '-') return Key(31);
    }
    if (code >= 'a' && code <= 'z' && (((mods & kShift) != 0) != capsLock)) code -= 'a' - 'A';
    if (code >= 0x20 && code < 0x7F) return Key(static_cast<std::uint8_t>(code));
    if (code >= 0x80) {
      if (auto byte = Cp437FromCodePoint(static_cast<char32_t>(code))) Key(*byte);
    }
  };

  if (at >= size) {
    if (!timedOut) return 0;
    return at;  // Alt+[ is no PC key
  }
  if (in[at] == '[') {
    // The Linux console's F1-F5.
    if (at + 1 >= size) return timedOut ? size : 0;
    const char f = in[at + 1];
    if (f >= 'A' && f <= 'E') special(kF1 + (f - 'A'), 0);
    return at + 2;
  }
  if (in[at] == 'M') {
    // An X10 mouse report: three bytes, each offset by 32.
    if (at + 4 > size) return timedOut ? size : 0;
    const int cb = static_cast<unsigned char>(in[at + 1]) - 32;
    const int cx = static_cast<unsigned char>(in[at + 2]) - 32;
    const int cy = static_cast<unsigned char>(in[at + 3]) - 32;
    if (!(cb & 64)) {
      const int button = cb & 3;
      if (!(cb & 32)) {
        if (button == 3) {
          buttons_ = 0;
        } else {
          buttons_ |= button == 0 ? 1u : button == 1 ? 4u : 2u;
        }
      }
      // Coordinates past 223 do not fit in a byte; they show as the far edge.
      Mouse(cy < 1 ? kRows : cy, cx < 1 ? kColumns : cx);
    }
    return at + 4;
  }
  std::size_t i = at;
  char prefix = 0;
  if (in[i] == '<' || in[i] == '=' || in[i] == '>' || in[i] == '?') prefix = in[i++];
  const std::size_t paramStart = i;
  while (i < size && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const std::size_t paramEnd = i;
  while (i < size && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  const bool intermediates = i > paramEnd;
  if (i >= size) return timedOut ? size : 0;
  const char final = in[i];
  if (final < 0x40 || final > 0x7E) return i;  // broken off; what follows is decoded afresh
  const Params p = ParseParams(in.substr(paramStart, paramEnd - paramStart));
  const std::size_t used = i + 1;

  if (prefix == '<' && (final == 'M' || final == 'm')) {
    const int b = p.At(0, 0);
    if (!(b & 64)) {  // the wheel does not touch the buttons
      const int button = b & 3;
      const unsigned bit = button == 0 ? 1u : button == 1 ? 4u : button == 2 ? 2u : 0u;
      if (final == 'M') {
        if (!(b & 32)) buttons_ |= bit;
      } else {
        buttons_ = bit ? buttons_ & ~bit : 0u;
      }
      Mouse(p.At(2, 1), p.At(1, 1));
    }
    return used;
  }
  if (prefix == '?' && final == 'u') {
    kittyAnswered_ = true;  // the answer to the keyboard protocol query
    return used;
  }
  if (prefix != 0 || intermediates) return used;  // a terminal reply
  if (paste_) {
    if (final == '~' && p.At(0) == 201) paste_ = false;
    return used;
  }
  const int mods2 = ModifiersOf(p.At(1, 1));
  // With kitty's protocol on, every key that comes as a sequence carries the
  // lock keys among its modifiers (none given: both off).
  const bool keyReport = std::string_view("~ABCDHFPQRSZu").find(final) != std::string_view::npos &&
                         !(final == '~' && (p.At(0) == 200 || p.At(0) == 201)) &&
                         !(final == 'R' && p.values.size() >= 2 && p.At(0) != 1) && p.SubAt(1) != 3;
  if (kittyKeys_ && keyReport) {
    const int bits = std::max(p.At(1, 1) - 1, 0);
    lockKeys_ = ((bits & 64) ? kCapsLockBit : 0u) | ((bits & 128) ? kNumLockBit : 0u);
  }
  switch (final) {
    case '~': case '^': case '$': case '@': {
      const int mods = final == '~' ? mods2 : final == '^' ? kCtrl : final == '$' ? kShift : kCtrl | kShift;
      const int n = p.At(0);
      switch (n) {
        case 1: case 7: special(kHome, mods); break;
        case 2: special(kInsert, mods); break;
        case 3: special(kDelete, mods); break;
        case 4: case 8: special(kEnd, mods); break;
        case 5: special(kPageUp, mods); break;
        case 6: special(kPageDown, mods); break;
        case 11: case 12: case 13: case 14: case 15: special(kF1 + (n - 11), mods); break;
        case 17: case 18: case 19: case 20: case 21: special(kF1 + 5 + (n - 17), mods); break;
        case 27: otherKey(p.At(2), mods2, false); break;
        case 200:
          paste_ = true;
          pasteCarriageReturn_ = false;
          break;
        default: break;
      }
      return used;
    }
    case 'A': special(kUp, mods2); break;
    case 'B': special(kDown, mods2); break;
    case 'C': special(kRight, mods2); break;
    case 'D': special(kLeft, mods2); break;
    case 'H': special(kHome, mods2); break;
    case 'F': special(kEnd, mods2); break;
    case 'P':
      // Bare, it is st's Delete (keypad in numeric mode); kitty's protocol
      // gives F1 so.
      if (p.values.empty() && !kittyKeys_) {
        special(kDelete, 0);
      } else {
        special(kF1, mods2);
      }
      break;
    case 'h':
      if (p.values.size() == 1 && p.At(0) == 4) special(kInsert, 0);  // st's Insert
      break;
    case 'Q': special(kF1 + 1, mods2); break;
    case 'S': special(kF1 + 3, mods2); break;
    case 'R':
      // F3 with modifiers and the cursor position report share this form;
      // the report is only asked for with the cursor off the first row.
      if (p.values.size() >= 2 && p.At(0) != 1) {
        DecodedInput report;
        report.kind = DecodedInput::Kind::CursorReport;
        events_.push_back(report);
      } else {
        special(kF1 + 2, mods2);
      }
      break;
    case 'Z': special(kBackTab, 0); break;
    case 'a': special(kUp, 0); break;  // rxvt's Shift+arrows
    case 'b': special(kDown, 0); break;
    case 'c': special(kRight, 0); break;
    case 'd': special(kLeft, 0); break;
    case 'u': {
      // kitty's keyboard protocol: code;modifiers:event. Releases are not keys.
      if (p.SubAt(1) == 3) break;
      const int bits = std::max(p.At(1, 1) - 1, 0);
      if (p.values.size() >= 2) lockKeys_ = ((bits & 64) ? kCapsLockBit : 0u) | ((bits & 128) ? kNumLockBit : 0u);
      const int code = p.At(0);
      const int mods = ModifiersOf(p.At(1, 1));
      if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) {
        KeypadKey(code, mods, (bits & 128) != 0);
      } else if (code == 13 && (mods & kCtrl) && !(mods & kAlt)) {
        Key(10);  // Ctrl+Enter, as the PC gives it
      } else {
        otherKey(code, mods, (bits & 64) != 0);
      }
      break;
    }
    default:
      break;  // focus reports and the like
  }
  return used;
}

}  // namespace platform
