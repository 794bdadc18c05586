/*
 * Turns the key events queued in the shared type-ahead into key texts and key codes. Each read
 * first pumps the console into the queue and then takes from its front, so keys typed ahead come
 * out in the order they were typed. A read that has to wait sleeps in WaitForInput, which also
 * presents the page, so whatever was drawn before the wait becomes visible without a separate
 * call.
 */
#include "services/keyboard.h"

#include "services/machine_state.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/timer.h"

namespace {

constexpr std::int64_t kMsPerDay = 24 * 3600 * 1000LL;
constexpr std::int64_t kHeldButtonWaitMs = 55;  // about one tick

std::string KeyText(platform::KeyEvent key) {
  if (key.character != 0) return std::string(1, static_cast<char>(key.character));
  return std::string{'\0', static_cast<char>(key.scan)};
}

int KeyCode(platform::KeyEvent key) { return key.character != 0 ? key.character : -key.scan; }

// The queue must hold a key: front() on an empty deque is undefined, so callers check or wait
// first.
platform::KeyEvent TakeKey() {
  auto& typeAhead = Machine().typeAhead;
  const platform::KeyEvent key = typeAhead.front();
  typeAhead.pop_front();
  return key;
}

// Waits for a key without discarding what is typed ahead.
platform::KeyEvent ReadKey() {
  WaitForKeyPress();
  return TakeKey();
}

}  // namespace

std::string InKey() {
  auto& m = Machine();
  PumpInput();
  if (m.typeAhead.empty()) {
    // Nothing can change on screen before the next whole second (the clock on
    // the bottom line) unless input comes, or a held button auto-repeats.
    const std::int64_t msOfDay = TheClock().Now().msOfDay;
    // At 678 ms past a second this gives 322; exactly on a second it gives 1000, not 0.
    std::int64_t timeout = 1000 - msOfDay % 1000;
    if (msOfDay + timeout > kMsPerDay) timeout = kMsPerDay - msOfDay;
    if (m.mousePresent && m.mouse.buttons != 0) timeout = std::min(timeout, kHeldButtonWaitMs);
    // This pumps again after the sleep, so a key that ends it is returned by this same call.
    WaitForInput(timeout);
  }
  if (m.typeAhead.empty()) return {};
  return KeyText(TakeKey());
}

std::string InKeyNoWait() {
  auto& m = Machine();
  PumpInput();
  if (m.typeAhead.empty()) return {};
  return KeyText(TakeKey());
}

int KeyCodeOf(std::string_view key) {
  if (key.empty()) return 0;
  // The unsigned cast keeps characters above 127 positive; as a signed char, 0x81 would give -127
  // and pass for a scan code.
  if (key[0] != '\0') return static_cast<unsigned char>(key[0]);
  return key.size() > 1 ? -static_cast<unsigned char>(key[1]) : 0;
}

std::string KeyTextOf(int code) {
  if (code == 0) return {};
  if (code > 0) return std::string(1, static_cast<char>(code));
  return std::string{'\0', static_cast<char>(-code)};
}

int WaitKey() {
  // Keys that reached the terminal before now were typed ahead too, though
  // the console may not have read them yet: take and drop them all.
  auto& typeAhead = Machine().typeAhead;
  // Clearing the queue in each round frees all its places, so the next pump can take more keys.
  do {
    PumpInput();
    typeAhead.clear();
  } while (TheConsole().Wait(0, kTypeAheadSize));
  return KeyCode(ReadKey());
}

void WaitForKeyPress() {
  // A mouse event or the one-minute limit also ends a sleep, hence the loop around it.
  PumpInput();
  while (Machine().typeAhead.empty()) WaitForInput(60 * 1000);
}

void AskYesNo(std::string& answer, std::string_view prompt, int& key, int promptAttribute, int answerAttribute,
              int row, int column) {
  if (answer.empty()) answer.assign(1, 'N');
  const int start = CursorStart();
  const int stop = CursorStop();
  const bool visible = CursorVisible();
  int at = column;
  for (char c : prompt) PrintAt(std::string_view(&c, 1), row, at++, promptAttribute);
  // The cell right after the prompt, wrapping as the screen does.
  const int index = (row - 1) * kScreenColumns + (at - 1);
  // A 10-character prompt at row 5, column 71 leaves at = 81 and index 400, so the answer lands at
  // row 6, column 1.
  const int answerRow = index / kScreenColumns + 1;
  const int answerColumn = index % kScreenColumns + 1;
  SetCursorShape(6, 7);
  SetCursorVisible(true);
  SetCursorPosition(answerRow, answerColumn);
  PrintAt(answer.substr(0, 1), answerRow, answerColumn, answerAttribute);
  const platform::KeyEvent pressed = ReadKey();
  int code = KeyCode(pressed);
  // Only characters are upper-cased: narrowed to a char, a code of -167 would become 89, a "Y".
  if (code > 0) code = static_cast<unsigned char>(DosUpper(static_cast<char>(code)));
  // Any other key leaves the answer as it was; the caller learns of it through key.
  if (code == 'Y' || code == 'N') answer[0] = static_cast<char>(code);
  key = code;
  PrintAt(answer.substr(0, 1), answerRow, answerColumn, promptAttribute);
  SetCursorShape(start, stop);
  SetCursorVisible(visible);
}

void StuffKeyboard(std::string_view keys) {
  if (keys.empty()) return;
  // Pumping first lets the clear below drop keys still held by the console too.
  PumpInput();
  auto& typeAhead = Machine().typeAhead;
  typeAhead.clear();
  for (std::size_t i = 0; i < keys.size() && static_cast<int>(typeAhead.size()) < kTypeAheadSize; ++i) {
    const auto c = static_cast<std::uint8_t>(keys[i]);
    // Character 0 followed by ";" (59) becomes one F1 key, so the limit counts keys, not bytes.
    if (c == 0 && i + 1 < keys.size()) {
      typeAhead.push_back({0, static_cast<std::uint8_t>(keys[++i])});
    } else {
      typeAhead.push_back({c, 0});
    }
  }
}

std::string TypeAheadText() {
  std::string text;
  for (const auto& key : Machine().typeAhead) text += KeyText(key);
  return text;
}

int PeekByte(int segment, int offset) {
  if (segment != 0) return 0;
  if (offset == kKeyboardFlagsOffset) return static_cast<int>(TheConsole().LockKeys() & 0xFF);
  if (offset == kVideoPortOffset) return DisplayType() == 6 ? kMonochromePort : 212;  // 3B4h or 3D4h
  return 0;
}
