#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/dos_letters.h"
#include "platform/terminal/key_tables.h"

namespace platform {

using namespace keys;

namespace {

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

}  // namespace

// A whole control sequence after Esc [: a private prefix (< = > ?), the
// parameters, whether intermediate bytes came, and the final byte.
struct InputDecoder::Csi {
  char prefix = 0;
  Params params;
  bool intermediates = false;
  char final = 0;

  // F3 with modifiers and the cursor position report share one form; the
  // report is only asked for with the cursor off the first row.
  bool CursorReport() const { return final == 'R' && params.values.size() >= 2 && params.At(0) != 1; }
  // A key that came as a sequence, pressed (not released); with kitty's
  // protocol on, it carries the lock keys among its modifiers.
  bool KeyReport() const {
    return std::string_view("~ABCDHFPQRSZu").find(final) != std::string_view::npos &&
           !(final == '~' && (params.At(0) == 200 || params.At(0) == 201)) && !CursorReport() &&
           params.SubAt(1) != 3;
  }
};

void InputDecoder::Key(std::uint8_t character, std::uint8_t scan) {
  DecodedInput in;
  in.kind = DecodedInput::Kind::Key;
  in.key = {character, scan};
  in.paste = paste_;
  events_.push_back(in);
}

// Sequences inside a paste are not keys anyone pressed.
void InputDecoder::SpecialKey(int which, int mods) {
  if (paste_) return;
  if (const std::uint8_t scan = ScanOf(which, mods | (altPrefix_ ? kAlt : 0))) Key(0, scan);
}

void InputDecoder::AltKey(unsigned character) {
  if (paste_) return;
  if (const std::uint8_t scan = AltScanOf(character)) Key(0, scan);
}

// A character key with modifiers, from xterm's modifyOtherKeys or kitty.
void InputDecoder::CharacterKey(int code, int mods, bool capsLock) {
  if (paste_ || code < 0) return;
  if (mods & kAlt) return AltKey(static_cast<unsigned>(code));
  if (code == 27 || code == 13 || code == 9 || code == 8) {
    if (code == 9 && (mods & kShift)) return SpecialKey(kBackTab, 0);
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
  if (code < 0x80 && (((mods & kShift) != 0) != capsLock)) code = DosUpper(static_cast<char>(code));
  if (code >= 0x20 && code < 0x7F) return Key(static_cast<std::uint8_t>(code));
  if (code >= 0x80) {
    if (auto byte = Cp437FromCodePoint(static_cast<char32_t>(code))) Key(*byte);
  }
}

void InputDecoder::KeypadKey(int code, int mods, bool numLock) {
  if (paste_) return;
  const int k = code - kKittyKeypadFirst;
  if (k < 10) {
    if (numLock && !(mods & kShift)) return Key(static_cast<std::uint8_t>('0' + k));
    if (kUnderKeypadDigits[k] >= 0) SpecialKey(kUnderKeypadDigits[k], mods);
    return;
  }
  if (k < 18) {
    if (k == 10 && !numLock) return SpecialKey(kDelete, mods);
    return Key(static_cast<std::uint8_t>(kKeypadSymbols[k - 10]));
  }
  if (k < 28) SpecialKey(kKeypadNavigation[k - 18], mods);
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
    used = DecodeEscape(in, timedOut);
  } else if (b >= 0x80) {
    used = DecodeUtf8(in, timedOut);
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

// Read: a byte of 128 or more, the lead of a UTF-8 character.
std::size_t InputDecoder::DecodeUtf8(std::string_view in, bool timedOut) {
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

// Read: Esc. Alone past the delay it is the Esc key; else the next byte tells
// a key's sequence, a string from the terminal, or Alt with a key.
std::size_t InputDecoder::DecodeEscape(std::string_view in, bool timedOut) {
  if (in.size() == 1) {
    if (!timedOut) return 0;
    if (!paste_) Key(27);
    return 1;
  }
  const auto c = static_cast<unsigned char>(in[1]);
  switch (c) {
    case '[':
      return DecodeCsi(in, timedOut);
    case 'O':
      return DecodeSs3(in, timedOut);
    case ']': case 'P': case 'X': case '_': case '^':
      return DecodeTerminalString(in, timedOut);
    case 0x1B:
      return DecodeEscEsc(in, timedOut);
    default:
      if (c >= 0x20 && c < 0x7F) {
        AltKey(c);
        return 2;
      }
      // Alt with a control key or a non-ASCII character: the key without Alt.
      return 1;
  }
}

// Read: Esc O. Alone past the delay it is Alt+O; else optional parameters and
// a letter: xterm's cursor keys and F1-F4, rxvt's Ctrl+arrows, the keypad in
// application mode.
std::size_t InputDecoder::DecodeSs3(std::string_view in, bool timedOut) {
  const std::size_t size = in.size();
  if (size < 3) {
    if (!timedOut) return 0;
    AltKey('O');
    return 2;
  }
  std::size_t i = 2;
  while (i < size && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
  if (i >= size) return timedOut ? size : 0;
  const Params params = ParseParams(in.substr(2, i - 2));
  const int mods = params.values.empty() ? 0 : ModifiersOf(params.values.back());
  const char final = in[i];
  if (const auto* key = Find(kLetterKeys, final)) {
    SpecialKey(key->key, mods);
  } else if (const auto* arrow = Find(kRxvtArrows, final)) {
    SpecialKey(arrow->key, kCtrl);
  } else if (const auto* pad = Find(kKeypadLetters, final)) {
    Key(static_cast<std::uint8_t>(pad->character));
  }
  return i + 1;
}

// Read: Esc and one of ] P X _ ^: a string from the terminal (OSC, DCS, SOS,
// APC, PM) up to BEL or ST, swallowed. The two bytes alone are Alt with a
// letter.
std::size_t InputDecoder::DecodeTerminalString(std::string_view in, bool timedOut) {
  const std::size_t size = in.size();
  if (size < 3) {
    if (!timedOut) return 0;
    AltKey(static_cast<unsigned char>(in[1]));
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

// Read: Esc Esc. Before a key's whole sequence it is that key with Alt (PuTTY,
// rxvt); two Esc bytes alone are Esc twice.
std::size_t InputDecoder::DecodeEscEsc(std::string_view in, bool timedOut) {
  const std::size_t size = in.size();
  if (size == 2 && !timedOut) return 0;
  if (!altPrefix_ && size >= 3 && (in[2] == '[' || in[2] == 'O') && !(timedOut && size == 3)) {
    altPrefix_ = true;
    const std::size_t used = DecodeEscape(in.substr(1), timedOut);
    altPrefix_ = false;
    return used == 0 ? 0 : used + 1;
  }
  if (!paste_) Key(27);
  return 1;
}

// Read: Esc [. Then the Linux console's function keys, an X10 mouse report,
// or a control sequence: parameters and a final byte.
std::size_t InputDecoder::DecodeCsi(std::string_view in, bool timedOut) {
  const std::size_t size = in.size();
  std::size_t i = 2;
  if (i >= size) return timedOut ? i : 0;  // Alt+[ is no PC key
  if (in[i] == '[') return DecodeLinuxFunctionKey(in, timedOut);
  if (in[i] == 'M') return DecodeX10Mouse(in, timedOut);
  Csi csi;
  if (in[i] == '<' || in[i] == '=' || in[i] == '>' || in[i] == '?') csi.prefix = in[i++];
  const std::size_t paramStart = i;
  while (i < size && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const std::size_t paramEnd = i;
  auto finalByte = [&](std::size_t k) { return k < size && in[k] >= 0x40 && in[k] <= 0x7E; };
  if (csi.prefix == 0 && i > paramStart && i < size && in[i] == '$' && !finalByte(i + 1)) {
    // rxvt ends a numbered key with Shift in "$", elsewhere an intermediate
    // byte: it is the final unless a final byte follows.
    if (i + 1 >= size && !timedOut) return 0;
    csi.final = '$';
  } else {
    while (i < size && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
    csi.intermediates = i > paramEnd;
    if (i >= size) return timedOut ? size : 0;
    csi.final = in[i];
    if (csi.final < 0x40 || csi.final > 0x7E) return i;  // broken off; what follows is decoded afresh
  }
  csi.params = ParseParams(in.substr(paramStart, paramEnd - paramStart));
  const std::size_t used = i + 1;

  if (csi.prefix == '<' && (csi.final == 'M' || csi.final == 'm')) {
    SgrMouse(csi);
    return used;
  }
  if (csi.prefix == '?' && csi.final == 'u') {
    kittyAnswered_ = true;  // the answer to the keyboard protocol query
    return used;
  }
  if (csi.prefix != 0 || csi.intermediates) return used;  // a terminal reply
  if (paste_) {
    if (csi.final == '~' && csi.params.At(0) == 201) paste_ = false;
    return used;
  }
  // No modifiers given: both lock keys off.
  if (kittyKeys_ && csi.KeyReport()) lockKeys_ = LockKeysOf(csi.params.At(1, 1));
  if (csi.final == 'u') {
    KittyKey(csi);
  } else if (csi.final == '~' || Find(kRxvtFinals, csi.final)) {
    NumberedKey(csi);
  } else {
    LetterKey(csi);  // and whatever else there is: focus reports and the like
  }
  return used;
}

// Read: Esc [ [. The Linux console's F1-F5 follow as A-E.
std::size_t InputDecoder::DecodeLinuxFunctionKey(std::string_view in, bool timedOut) {
  if (in.size() < 4) return timedOut ? in.size() : 0;
  const char f = in[3];
  if (f >= 'A' && f <= 'E') SpecialKey(kF1 + (f - 'A'), 0);
  return 4;
}

// Read: Esc [ M. An X10 mouse report follows: the button, the column and the
// row, each a byte offset by 32.
std::size_t InputDecoder::DecodeX10Mouse(std::string_view in, bool timedOut) {
  if (in.size() < 6) return timedOut ? in.size() : 0;
  const int cb = static_cast<unsigned char>(in[3]) - 32;
  const int cx = static_cast<unsigned char>(in[4]) - 32;
  const int cy = static_cast<unsigned char>(in[5]) - 32;
  if (!(cb & kMouseWheelFlag)) {
    // A press adds its button; the release names none and ends them all.
    const unsigned bit = kReportedButtons[cb & 3];
    if (!(cb & kMouseMotionFlag)) buttons_ = bit ? buttons_ | bit : 0u;
    // Coordinates past 223 do not fit in a byte; they show as the far edge.
    Mouse(cy < 1 ? kRows : cy, cx < 1 ? kColumns : cx);
  }
  return 6;
}

// Read: Esc [ < button ; column ; row and M (a press or a motion) or m (a
// release): an SGR mouse report.
void InputDecoder::SgrMouse(const Csi& csi) {
  const int b = csi.params.At(0, 0);
  if (b & kMouseWheelFlag) return;  // the wheel does not touch the buttons
  const unsigned bit = kReportedButtons[b & 3];
  if (csi.final == 'M') {
    if (!(b & kMouseMotionFlag)) buttons_ |= bit;
  } else {
    buttons_ = bit ? buttons_ & ~bit : 0u;
  }
  Mouse(csi.params.At(2, 1), csi.params.At(1, 1));
}

// Read: Esc [ number ; modifiers ~, or rxvt's number with ^ $ @ for the
// modifiers: a key by its number, a character key with modifiers
// (modifyOtherKeys: 27 ; modifiers ; code), or the start of a paste.
void InputDecoder::NumberedKey(const Csi& csi) {
  const Params& p = csi.params;
  const auto* rxvt = Find(kRxvtFinals, csi.final);
  const int n = p.At(0);
  if (const auto* key = Find(kNumberedKeys, n)) {
    SpecialKey(key->key, rxvt ? rxvt->mods : ModifiersOf(p.At(1, 1)));
  } else if (n == 27) {
    CharacterKey(p.At(2), ModifiersOf(p.At(1, 1)), false);
  } else if (n == 200) {
    paste_ = true;
    pasteCarriageReturn_ = false;
  }
}

// Read: Esc [ parameters and a letter: xterm's cursor keys, Home, End and
// F1-F4 with the modifiers as the second parameter, Shift+Tab, st's Delete and
// Insert, rxvt's Shift+arrows, or the cursor position report.
void InputDecoder::LetterKey(const Csi& csi) {
  const Params& p = csi.params;
  switch (csi.final) {
    case 'P':
      // Bare, it is st's Delete (keypad in numeric mode); kitty's protocol
      // gives F1 so.
      if (p.values.empty() && !kittyKeys_) return SpecialKey(kDelete, 0);
      break;
    case 'R':
      if (csi.CursorReport()) {
        DecodedInput report;
        report.kind = DecodedInput::Kind::CursorReport;
        events_.push_back(report);
        return;
      }
      break;
    case 'h':
      if (p.values.size() == 1 && p.At(0) == 4) SpecialKey(kInsert, 0);  // st's Insert
      return;
    case 'Z':
      return SpecialKey(kBackTab, 0);
    default:
      break;
  }
  if (const auto* key = Find(kLetterKeys, csi.final)) {
    SpecialKey(key->key, ModifiersOf(p.At(1, 1)));
  } else if (const auto* arrow = Find(kRxvtArrows, csi.final)) {
    SpecialKey(arrow->key, kShift);
  }
}

// Read: Esc [ code ; modifiers : event u, a key of kitty's keyboard protocol.
// Releases are not keys.
void InputDecoder::KittyKey(const Csi& csi) {
  const Params& p = csi.params;
  if (p.SubAt(1) == 3) return;
  const unsigned locks = LockKeysOf(p.At(1, 1));
  if (p.values.size() >= 2) lockKeys_ = locks;
  const int code = p.At(0);
  const int mods = ModifiersOf(p.At(1, 1));
  if (code >= kKittyKeypadFirst && code <= kKittyKeypadLast) {
    KeypadKey(code, mods, (locks & kNumLockBit) != 0);
  } else if (code == 13 && (mods & kCtrl) && !(mods & kAlt)) {
    Key(10);  // Ctrl+Enter, as the PC gives it
  } else {
    CharacterKey(code, mods, (locks & kCapsLockBit) != 0);
  }
}

}  // namespace platform
