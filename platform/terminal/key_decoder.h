// Terminal input bytes to PC keys and mouse events. Pure: bytes and the time
// they came in go in, events come out; nothing here touches the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/console.h"

namespace platform {

struct DecodedInput {
  enum class Kind { Key, Mouse, CursorReport };
  Kind kind = Kind::Key;
  KeyEvent key;
  bool paste = false;  // the key came in a bracketed paste
  MouseEvent mouse;
  bool operator==(const DecodedInput&) const = default;
};

class InputDecoder {
 public:
  // escDelayMs: how long an Esc byte waits for the rest of a sequence before
  // it counts as the Esc key. Bytes of the same millisecond always belong
  // together, so a delay of 0 waits out that millisecond: a sequence that the
  // terminal hands over in two reads at once still decodes whole.
  explicit InputDecoder(int escDelayMs = 25) : escDelayMs_(escDelayMs < 1 ? 1 : escDelayMs) {}

  // Takes bytes read at nowMs (a monotonic clock) and decodes what is whole.
  void Feed(std::string_view bytes, std::int64_t nowMs);
  // Resolves what has waited for the rest of a sequence longer than the delay.
  void Tick(std::int64_t nowMs);
  // When Tick() must run if no byte comes, or -1 when nothing waits.
  std::int64_t Deadline() const;

  bool HasEvents() const { return !events_.empty(); }
  const DecodedInput& Front() const { return events_.front(); }
  void Pop() { events_.pop_front(); }
  // Drops all decoded events and any half sequence.
  void Clear();

  // Caps Lock and Num Lock (kCapsLockBit | kNumLockBit) from the last key
  // report that carried them (kitty's keyboard protocol); none until then.
  std::optional<unsigned> LockKeys() const { return lockKeys_; }
  bool InPaste() const { return paste_; }

  // The terminal answered the query for kitty's keyboard protocol.
  bool KittyAnswered() const { return kittyAnswered_; }
  // The protocol is on: key reports tell the lock keys.
  void SetKittyKeys(bool on) { kittyKeys_ = on; }

 private:
  struct Csi;

  // Decodes one token from the front of pending_; false when it is not whole
  // yet. timedOut: no more bytes will come for it. The decoders below take the
  // token from its first byte and give the bytes it used, 0 for "not whole".
  bool DecodeOne(bool timedOut);
  std::size_t DecodeUtf8(std::string_view in, bool timedOut);
  std::size_t DecodeEscape(std::string_view in, bool timedOut);
  std::size_t DecodeSs3(std::string_view in, bool timedOut);
  std::size_t DecodeTerminalString(std::string_view in, bool timedOut);
  std::size_t DecodeEscEsc(std::string_view in, bool timedOut);
  std::size_t DecodeCsi(std::string_view in, bool timedOut);
  std::size_t DecodeLinuxFunctionKey(std::string_view in, bool timedOut);
  std::size_t DecodeX10Mouse(std::string_view in, bool timedOut);
  // What a whole CSI sequence means, by its family.
  void SgrMouse(const Csi& csi);
  void NumberedKey(const Csi& csi);
  void LetterKey(const Csi& csi);
  void KittyKey(const Csi& csi);

  // The events.
  void Key(std::uint8_t character, std::uint8_t scan = 0);
  void SpecialKey(int which, int mods);
  void AltKey(unsigned character);
  void CharacterKey(int code, int mods, bool capsLock);
  void KeypadKey(int code, int mods, bool numLock);
  void Mouse(int row, int column);
  void Run(bool timedOut);

  int escDelayMs_;
  std::string pending_;
  std::size_t pos_ = 0;  // where decoding stands in pending_
  std::int64_t lastByteMs_ = 0;
  std::deque<DecodedInput> events_;
  bool paste_ = false;
  bool altPrefix_ = false;  // decoding the sequence after an Esc that means Alt
  bool pasteCarriageReturn_ = false;
  unsigned buttons_ = 0;
  std::optional<unsigned> lockKeys_;
  bool kittyAnswered_ = false;
  bool kittyKeys_ = false;
};

}  // namespace platform
