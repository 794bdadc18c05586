/*
 * Feeds terminal bytes to InputDecoder and compares the keys, mouse events and reports that come
 * out. Bytes go in through Feed with a time in milliseconds, Tick lets time pass without bytes,
 * and events are taken off a queue with HasEvents, Front and Pop. The decoder keeps unfinished
 * sequences, held mouse buttons, paste mode and lock keys between calls, so many tests cut the
 * same bytes at different places and expect the same result. Time matters because a lone Esc looks
 * like the start of a longer sequence until its delay has run out.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "services/machine.h"
#include "services/mouse.h"

namespace {

using platform::DecodedInput;
using platform::InputDecoder;
using platform::KeyEvent;

// A decoded key as the services' key code: a character, or minus the scan code.
std::vector<int> Codes(InputDecoder& d) {
  std::vector<int> codes;
  while (d.HasEvents()) {
    const auto& e = d.Front();
    // A key without a character has 0 there and is told by its scan code: Up becomes -72, and
    // Ctrl+@ becomes -3.
    if (e.kind == DecodedInput::Kind::Key) codes.push_back(e.key.character ? e.key.character : -e.key.scan);
    // 1000 and 9999 lie outside the key codes in the table, so a mouse or cursor report taken for
    // a key, or the reverse, fails the comparison.
    if (e.kind == DecodedInput::Kind::Mouse) codes.push_back(1000 + e.mouse.buttons);
    if (e.kind == DecodedInput::Kind::CursorReport) codes.push_back(9999);
    d.Pop();
  }
  return codes;
}

// Feeds the bytes in pieces cut at the given points, all at time 0, then lets
// the Esc delay run out.
std::vector<int> Decode(const std::string& bytes, std::vector<std::size_t> cuts = {}) {
  InputDecoder d(25);
  std::size_t from = 0;
  // The end of the bytes is the last cut, so the loop also feeds the final piece, or the whole
  // text when no cuts are given.
  cuts.push_back(bytes.size());
  for (std::size_t cut : cuts) {
    d.Feed(bytes.substr(from, cut - from), 0);
    from = cut;
  }
  // 1000 is far past the delay of 25, so whatever still waits is settled: Esc P, which could have
  // opened a device string, becomes Alt+P.
  d.Tick(1000);
  return Codes(d);
}

// The bytes are a std::string because one case is a single NUL, which a C string could not hold.
// Empty codes mean that the input must be swallowed without giving a key.
struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

// Different terminals send different bytes for one key, and all of them must give the same code:
// Ctrl+End comes as Esc [1;5F, Esc [4;5~ and Esc [8^, and is -117 each time.
const std::vector<KeyCase>& KeyCases() {
  // The modifier number in a sequence is 1 plus the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5
  // is Ctrl, and 13 is 1 + 4 + 8, Ctrl with Meta; as Meta counts as Alt and goes before Ctrl on a
  // function key, Esc [1;13Q gives Alt+F2, -105.
  static const std::vector<KeyCase> cases = {
      {"Enter", "\r", {13}},
      {"Ctrl+Enter", "\n", {10}},
      {"Tab", "\t", {9}},
      {"Backspace as DEL", "\x7f", {8}},
      {"Backspace as BS", "\b", {8}},
      {"letters and digits", "aZ5", {'a', 'Z', '5'}},
      {"Ctrl+C is a key", "\x03", {3}},
      {"Ctrl+@", std::string(1, '\0'), {-3}},
      {"Esc alone", "\x1b", {27}},
      {"Esc twice", "\x1b\x1b", {27, 27}},
      {"Alt+X", "\x1bx", {-45}},
      {"Alt+C", "\x1b" "c", {-46}},
      {"Alt+Shift+C", "\x1b" "C", {-46}},
      {"Alt+R", "\x1br", {-19}},
      {"Alt+P alone is no device string", "\x1bP", {-25}},
      {"Alt+O alone is no SS3", "\x1bO", {-24}},
      {"Alt+1", "\x1b" "1", {-120}},
      {"Shift+Tab", "\x1b[Z", {-15}},
      {"F1 xterm", "\x1bOP", {-59}},
      {"F1 VT220", "\x1b[11~", {-59}},
      {"F1 Linux console", "\x1b[[A", {-59}},
      {"F2 xterm", "\x1bOQ", {-60}},
      {"F2 Linux console", "\x1b[[B", {-60}},
      {"F3 xterm", "\x1bOR", {-61}},
      {"F3 VT220", "\x1b[13~", {-61}},
      {"F4 xterm", "\x1bOS", {-62}},
      {"F5", "\x1b[15~", {-63}},
      {"F5 Linux console", "\x1b[[E", {-63}},
      {"F6", "\x1b[17~", {-64}},
      {"F7", "\x1b[18~", {-65}},
      {"F8", "\x1b[19~", {-66}},
      {"F9", "\x1b[20~", {-67}},
      {"F10", "\x1b[21~", {-68}},
      {"F12 is not returned", "\x1b[24~", {}},
      {"Shift+F1", "\x1b[1;2P", {-84}},
      {"Shift+F3 (not a cursor report)", "\x1b[1;2R", {-86}},
      {"Ctrl+F5", "\x1b[15;5~", {-98}},
      {"Alt+F10", "\x1b[21;3~", {-113}},
      {"Up", "\x1b[A", {-72}},
      {"Up SS3", "\x1bOA", {-72}},
      {"Down", "\x1b[B", {-80}},
      {"Right SS3", "\x1bOC", {-77}},
      {"Left", "\x1b[D", {-75}},
      {"Home", "\x1b[H", {-71}},
      {"Home SS3", "\x1bOH", {-71}},
      {"Home VT220", "\x1b[1~", {-71}},
      {"Home rxvt", "\x1b[7~", {-71}},
      {"End", "\x1b[F", {-79}},
      {"End SS3", "\x1bOF", {-79}},
      {"End VT220", "\x1b[4~", {-79}},
      {"End rxvt", "\x1b[8~", {-79}},
      {"PgUp", "\x1b[5~", {-73}},
      {"PgDn", "\x1b[6~", {-81}},
      {"Ins", "\x1b[2~", {-82}},
      {"Del", "\x1b[3~", {-83}},
      {"Ctrl+Left", "\x1b[1;5D", {-115}},
      {"Ctrl+Right", "\x1b[1;5C", {-116}},
      {"Ctrl+End", "\x1b[1;5F", {-117}},
      {"Ctrl+End VT220", "\x1b[4;5~", {-117}},
      {"Ctrl+End rxvt", "\x1b[8^", {-117}},
      {"Ctrl+Left rxvt", "\x1bOd", {-115}},
      {"Ctrl+PgDn", "\x1b[6;5~", {-118}},
      {"Shift+Up is Up", "\x1b[1;2A", {-72}},
      {"Ctrl+Up is Up", "\x1b[1;5A", {-72}},
      {"keypad Enter", "\x1bOM", {13}},
      {"e acute as UTF-8", "\xc3\xa9", {130}},
      {"box line as UTF-8", "\xe2\x94\x80", {0xC4}},
      {"no code page place: euro", "\xe2\x82\xac", {}},
      {"smiley is not Ctrl+A", "\xe2\x98\xba", {}},
      {"a stray continuation byte", "\x80" "a", {'a'}},
      {"keys in a row", "ab\x1b[Ac", {'a', 'b', -72, 'c'}},
      {"device attributes reply", "a\x1b[?64;1c" "b", {'a', 'b'}},
      {"mode report reply", "\x1b[?2004;1$y", {}},
      {"colour reply (OSC, BEL)", "\x1b]11;rgb:0000/0000/0000\a" "x", {'x'}},
      {"DCS reply (ST)", "\x1bP1$r0m\x1b\\" "x", {'x'}},
      {"focus report", "\x1b[I", {}},
      {"cursor position report", "\x1b[25;80R", {9999}},
      {"kitty Esc", "\x1b[27u", {27}},
      {"kitty Alt+A", "\x1b[97;3u", {-30}},
      {"kitty Ctrl+C", "\x1b[99;5u", {3}},
      {"kitty release is not a key", "\x1b[97;1:3u", {}},
      {"modifyOtherKeys Alt+C", "\x1b[27;3;99~", {-46}},
      {"kitty Ctrl+[ is Esc", "\x1b[91;5u", {27}},
      {"kitty Ctrl+\\", "\x1b[92;5u", {28}},
      {"kitty Ctrl+]", "\x1b[93;5u", {29}},
      {"kitty Ctrl+6", "\x1b[54;5u", {30}},
      {"kitty Ctrl+-", "\x1b[45;5u", {31}},
      {"kitty Ctrl+2 is Ctrl+@", "\x1b[50;5u", {-3}},
      {"modifyOtherKeys Ctrl+]", "\x1b[27;5;93~", {29}},
      // st sends Delete and Insert this way while the keypad is in numeric mode.
      {"Del st", "\x1b[P", {-83}},
      {"Ins st", "\x1b[4h", {-82}},
      // PuTTY and rxvt send Alt with a key as Esc before the key's sequence.
      {"Alt+F1 as Esc and F1", "\x1b\x1b[11~", {-104}},
      {"Alt+F4 as Esc and SS3", "\x1b\x1bOS", {-107}},
      {"Alt+F10 as Esc and F10", "\x1b\x1b[21~", {-113}},
      {"Alt+Up as Esc and Up is Up", "\x1b\x1b[A", {-72}},
      {"Alt+Ctrl+Left rxvt is Ctrl+Left", "\x1b\x1bOd", {-115}},
      {"Esc then Alt+X", "\x1b\x1bx", {27, -45}},
      {"Esc then a lone Esc [", "\x1b\x1b[", {27}},
      // xterm's Meta is the PC's Alt; with Alt too it is still Alt.
      {"Meta+F5", "\x1b[15;9~", {-108}},
      {"Meta+Shift+F1", "\x1b[1;10P", {-104}},
      {"Meta+Ctrl+F2 is Alt+F2", "\x1b[1;13Q", {-105}},
      {"Meta+Alt+F3", "\x1b[13;11~", {-106}},
      {"Meta+Ctrl+Left is Ctrl+Left", "\x1b[1;13D", {-115}},
      {"Meta+C modifyOtherKeys", "\x1b[27;9;99~", {-46}},
      {"Meta+Up is Up", "\x1b[1;9A", {-72}},
      {"Shift+F10", "\x1b[21;2~", {-93}},
      {"Ctrl+F1", "\x1b[1;5P", {-94}},
      {"Ctrl+Home", "\x1b[1;5H", {-119}},
      {"Ctrl+PgUp", "\x1b[5;5~", {-132}},
      {"Ctrl+Left SS3 with modifiers", "\x1bO5D", {-115}},
      // rxvt puts the modifiers of a numbered key into its final byte.
      {"Ctrl+PgUp rxvt", "\x1b[5^", {-132}},
      {"Shift+Ins rxvt is Ins", "\x1b[2$", {-82}},
      {"Shift+End rxvt then Up", "\x1b[8$\x1b[A", {-79, -72}},
      {"ANSI mode report reply", "\x1b[4;2$y" "a", {'a'}},
      {"Ctrl+Shift+Home rxvt", "\x1b[7@", {-119}},
      {"Shift+Up rxvt is Up", "\x1b[a", {-72}},
      {"Shift+Left rxvt is Left", "\x1b[d", {-75}},
      {"keypad digits in application mode", "\x1bOp\x1bOy", {'0', '9'}},
      {"keypad symbols in application mode", "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX", {'*', '+', ',', '-', '.', '/', '='}},
      {"F11 is not returned", "\x1b[23~", {}},
      {"an unknown number is no key", "\x1b[16~", {}},
  };
  return cases;
}

// A read from a terminal can end inside a sequence or a UTF-8 character, so each case is decoded
// whole, in two pieces for every possible cut, and byte by byte. A new case in the table gets all
// three without further code.
TEST(KeyDecoder, TableWholeAndCutAtEveryByte) {
  for (const auto& c : KeyCases()) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << c.name;
    // Cuts run from 1 to the size less 1, so both pieces hold something; a case of one byte has no
    // such cut and skips the loop.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(Decode(c.bytes, {cut}), c.codes) << c.name << " cut at " << cut;
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Decode(c.bytes, everyByte), c.codes) << c.name << " byte by byte";
  }
}

TEST(KeyDecoder, EscWaitsForTheDelayThenCounts) {
  InputDecoder d(25);
  d.Feed("\x1b", 100);
  // The deadline is the arrival time plus the delay, 100 + 25. At 124 the Esc still waits; at 125
  // it counts.
  EXPECT_EQ(d.Deadline(), 125);
  d.Tick(124);
  EXPECT_FALSE(d.HasEvents());
  d.Tick(125);
  EXPECT_EQ(Codes(d), std::vector<int>{27});
  // -1 says that nothing is waiting, so there is no time to wake up for.
  EXPECT_EQ(d.Deadline(), -1);
}

TEST(KeyDecoder, ALetterAfterTheDelayIsEscThenTheLetter) {
  InputDecoder d(25);
  d.Feed("\x1b", 0);
  // No Tick came in between, so Feed itself has to see that 30 is past the deadline of 25 and
  // settle the Esc before it takes the letter.
  d.Feed("x", 30);  // too late to be Alt+X
  d.Tick(1000);
  EXPECT_EQ(Codes(d), (std::vector<int>{27, 'x'}));

  InputDecoder quick(25);
  quick.Feed("\x1b", 0);
  quick.Feed("x", 20);
  // The letter completes Alt+X at once, without a Tick.
  EXPECT_EQ(Codes(quick), std::vector<int>{-45});
}

TEST(KeyDecoder, DelayIsASetting) {
  InputDecoder d(200);
  d.Feed("\x1b", 0);
  d.Feed("[A", 150);  // a slow link still gives the arrow
  EXPECT_EQ(Codes(d), std::vector<int>{-72});
  // The delay runs from this Esc, so its deadline is 1000 + 200 = 1200.
  d.Feed("\x1b", 1000);
  d.Tick(1199);
  EXPECT_FALSE(d.HasEvents());
  d.Tick(1200);
  EXPECT_EQ(Codes(d), std::vector<int>{27});
}

// A delay of 0: bytes read in the same millisecond still belong together, and
// a lone Esc counts from the next one on.
TEST(KeyDecoder, ZeroDelayKeepsASequenceOfOneMoment) {
  InputDecoder d(0);
  d.Feed("\x1b", 500);
  d.Tick(500);
  d.Feed("[A", 500);
  EXPECT_EQ(Codes(d), std::vector<int>{-72});
  d.Feed("\x1b", 600);
  // With a delay of 0 the deadline is still one millisecond after the Esc. A deadline of 600 would
  // let the Tick at 600 break up a sequence whose rest is read in that same millisecond.
  EXPECT_EQ(d.Deadline(), 601);
  d.Tick(600);
  EXPECT_FALSE(d.HasEvents());
  d.Tick(601);
  EXPECT_EQ(Codes(d), std::vector<int>{27});
  d.Feed("\x1b", 700);
  // 701 is the deadline of the Esc from 700, so the two bytes are separate keys and not Alt+X.
  d.Feed("x", 701);
  d.Tick(702);
  EXPECT_EQ(Codes(d), (std::vector<int>{27, 'x'}));
}

TEST(KeyDecoder, UnfinishedSequenceIsNotGuessedEarly) {
  InputDecoder d(25);
  // The final byte decides the key: after 1;5 a D means Ctrl+Left, a C Ctrl+Right and an F
  // Ctrl+End. Until it comes there is nothing to report.
  d.Feed("\x1b[1;5", 0);
  EXPECT_FALSE(d.HasEvents());
  d.Feed("D", 10);
  EXPECT_EQ(Codes(d), std::vector<int>{-115});
}

TEST(KeyDecoder, BracketedPasteMarksItsKeys) {
  // The cuts reach into the opening marker (1 to 5), between the two bytes of the accented letter
  // (8), between CR and LF (10), into the arrow (14 and 15) and into the closing marker (17 to
  // 20). A cut of 0 feeds an empty piece first.
  for (std::size_t cut = 0; cut <= 20; ++cut) {
    const std::string bytes = "\x1b[200~a\xc3\xa9\r\nb\n\x1b[A\x1b[201~z";
    InputDecoder d(25);
    const std::size_t at = std::min(cut, bytes.size());
    d.Feed(bytes.substr(0, at), 0);
    d.Feed(bytes.substr(at), 0);
    d.Tick(100);
    std::vector<std::pair<int, bool>> got;
    while (d.HasEvents()) {
      got.emplace_back(d.Front().key.character, d.Front().paste);
      d.Pop();
    }
    // CR LF is one Enter, a lone LF another; sequences inside a paste are no keys.
    const std::vector<std::pair<int, bool>> want = {{'a', true}, {130, true}, {13, true}, {'b', true}, {13, true},
                                                    {'z', false}};
    EXPECT_EQ(got, want) << "cut at " << cut;
  }
}

TEST(KeyDecoder, LongPasteInReadSizedPieces) {
  std::string text;
  // The alphabet repeats every 26 letters, which does not divide 4096, so pieces that were swapped
  // or lost would show in the text.
  for (int i = 0; i < 50000; ++i) text += static_cast<char>('a' + i % 26);
  const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
  InputDecoder d(25);
  std::string got;
  // The 50,012 bytes make 13 pieces. Only the first holds the opening marker, so the decoder has
  // to remember the paste from one Feed to the next, even though the queue is emptied in between.
  for (std::size_t at = 0; at < bytes.size(); at += 4096) {
    d.Feed(bytes.substr(at, 4096), 0);
    while (d.HasEvents()) {
      EXPECT_TRUE(d.Front().paste);
      got += static_cast<char>(d.Front().key.character);
      d.Pop();
    }
  }
  EXPECT_EQ(got, text);
  // The closing marker has to end the paste, or keys typed later would be marked as pasted.
  EXPECT_FALSE(d.InPaste());
}

// Events are row, column, buttons, while the reports name the column first: 0;11;6 gives {6, 11,
// 1}. Buttons are bits, 1 left, 2 right and 4 middle, unlike the reports, which number them 0
// left, 1 middle and 2 right.
struct MouseCase {
  const char* name;
  std::string bytes;
  std::vector<platform::MouseEvent> events;
};

TEST(KeyDecoder, MouseReports) {
  // The older report sends three bytes, each 32 above its value: x10(0, 11, 6) ends in the bytes
  // 32, 43 and 38. A coordinate of -32 makes a byte of 0, which the last case expects at the far
  // edge.
  auto x10 = [](int cb, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(32 + cb) + static_cast<char>(32 + x) + static_cast<char>(32 + y);
  };
  // An SGR release names its button, so with left and right held the buttons go 1, 3, 2. An X10
  // release, code 3, names none and clears them all: 1, 3, 0. Code 35 is 3 plus the motion bit 32,
  // so it reports a move and not a release. Wheel codes start at 64 and give no event.
  const std::vector<MouseCase> cases = {
      {"SGR left press and release", "\x1b[<0;11;6M\x1b[<0;11;6m", {{6, 11, 1}, {6, 11, 0}}},
      {"SGR right", "\x1b[<2;1;1M\x1b[<2;1;1m", {{1, 1, 2}, {1, 1, 0}}},
      {"SGR middle", "\x1b[<1;80;25M", {{25, 80, 4}}},
      {"SGR two buttons", "\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m", {{5, 5, 1}, {5, 5, 3}, {5, 5, 2}}},
      {"SGR drag keeps the button", "\x1b[<0;3;3M\x1b[<32;4;3M", {{3, 3, 1}, {3, 4, 1}}},
      {"SGR motion without buttons", "\x1b[<35;7;9M", {{9, 7, 0}}},
      {"SGR wheel is ignored", "\x1b[<64;5;5M\x1b[<65;5;5M", {}},
      {"SGR modifiers do not matter", "\x1b[<16;2;2M", {{2, 2, 1}}},
      {"SGR beyond the page is clamped", "\x1b[<0;200;60M", {{25, 80, 1}}},
      {"X10 press and release", x10(0, 11, 6) + x10(3, 11, 6), {{6, 11, 1}, {6, 11, 0}}},
      {"X10 right and motion", x10(2, 4, 4) + x10(34, 5, 4), {{4, 4, 2}, {4, 5, 2}}},
      {"X10 wheel", x10(64, 4, 4), {}},
      // The motion bit: the pointer moved, no button went down or up.
      {"X10 motion without a button", x10(0, 3, 3) + x10(3, 3, 3) + x10(35, 4, 3), {{3, 3, 1}, {3, 3, 0}, {3, 4, 0}}},
      {"X10 drag keeps the left button", x10(0, 3, 3) + x10(32, 4, 3) + x10(3, 4, 3),
       {{3, 3, 1}, {3, 4, 1}, {3, 4, 0}}},
      {"X10 motion with a middle button", x10(1, 2, 2) + x10(33, 2, 3), {{2, 2, 4}, {3, 2, 4}}},
      {"X10 release ends every button", x10(0, 5, 5) + x10(2, 5, 5) + x10(3, 5, 5), {{5, 5, 1}, {5, 5, 3}, {5, 5, 0}}},
      {"X10 beyond a byte shows at the far edge", x10(0, -32, -32), {{25, 80, 1}}},
  };
  for (const auto& c : cases) {
    // A cut just after Esc [M matters most for X10: the three bytes that follow look like ordinary
    // characters, but must still be read as the report and not as keys.
    for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
      InputDecoder d(25);
      d.Feed(c.bytes.substr(0, cut), 0);
      d.Feed(c.bytes.substr(cut), 0);
      std::vector<platform::MouseEvent> got;
      while (d.HasEvents()) {
        EXPECT_EQ(d.Front().kind, DecodedInput::Kind::Mouse) << c.name;
        got.push_back(d.Front().mouse);
        d.Pop();
      }
      EXPECT_EQ(got, c.events) << c.name << " cut at " << cut;
    }
  }
}

// A quick click (press and release in one read) between two polls of the
// program still counts as a press and a release at the cell times 8.
TEST(KeyDecoder, QuickClickReachesTheDriverCounts) {
  platform::FakeClock clock;
  platform::HeadlessConsole console(clock);
  // The platform is attached before InitMouse, so that the mouse service finds the headless
  // console.
  AttachPlatform(platform::Platform{&console, &clock, nullptr, nullptr});
  int present = 0;
  InitMouse(present);
  ASSERT_NE(present, 0);

  InputDecoder d(25);
  d.Feed("\x1b[<0;11;6M\x1b[<0;11;6m\x1b[<2;3;2M", 0);
  while (d.HasEvents()) {
    const auto& m = d.Front().mouse;
    // All three reports reach the console before the program asks for the first time, so the press
    // must be remembered although the left button is already up again.
    console.Mouse(m.row, m.column, m.buttons);
    d.Pop();
  }
  int buttons = 0, presses = 0, x = 0, y = 0;
  MouseButtonPresses(1, buttons, presses, x, y);
  EXPECT_EQ(presses, 1);
  // Column 11 gives (11 - 1) * 8 = 80 and row 6 gives (6 - 1) * 8 = 40: the place of the left
  // press, not of the later right one.
  EXPECT_EQ(x, 80);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(buttons, 2);  // the right button is still down
  MouseButtonPresses(2, buttons, presses, x, y);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 8);
}

TEST(KeyDecoder, KittyProtocolAnswerKeypadAndLockKeys) {
  InputDecoder d(25);
  d.Feed("\x1b[1;65D", 0);  // before the protocol is on, the lock bits mean nothing
  EXPECT_EQ(Codes(d), std::vector<int>{-75});
  EXPECT_FALSE(d.LockKeys().has_value());
  EXPECT_FALSE(d.KittyAnswered());
  // This is the terminal's answer to a query about the protocol. It is noted in KittyAnswered and
  // must not come out as a key.
  d.Feed("\x1b[?0u", 0);
  EXPECT_TRUE(d.KittyAnswered());
  EXPECT_FALSE(d.HasEvents());
  d.SetKittyKeys(true);

  // Lock keys add 64 for Caps Lock and 128 for Num Lock to the modifier number: 133 is 1 + 4 +
  // 128, Ctrl with Num Lock, and 193 is 1 + 64 + 128. The cases share one decoder, so their order
  // counts: "Left alone" has to clear the Caps Lock that the case before it set. On the keypad the
  // lock in the same report picks the key, a digit with Num Lock and an arrow without.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
    unsigned locks;
  } cases[] = {
      {"Left with Caps Lock", "\x1b[1;65D", {-75}, platform::kCapsLockBit},
      {"Left alone: locks off", "\x1b[D", {-75}, 0},
      {"Ctrl+Left with Num Lock", "\x1b[1;133D", {-115}, platform::kNumLockBit},
      {"F5 with both", "\x1b[15;193~", {-63}, platform::kCapsLockBit | platform::kNumLockBit},
      {"keypad 5 with Num Lock", "\x1b[57404;129u", {'5'}, platform::kNumLockBit},
      {"keypad 2 without", "\x1b[57401u", {-80}, 0},
      {"keypad point without", "\x1b[57409u", {-83}, 0},
      {"keypad point with", "\x1b[57409;129u", {'.'}, platform::kNumLockBit},
      {"keypad Enter", "\x1b[57414u", {13}, 0},
      {"keypad Left", "\x1b[57417u", {-75}, 0},
      {"keypad Del", "\x1b[57426u", {-83}, 0},
      {"Ctrl+Enter", "\x1b[13;5u", {10}, 0},
      {"Shift+Tab", "\x1b[9;2u", {-15}, 0},
      {"Esc", "\x1b[27u", {27}, 0},
      {"F1 without modifiers", "\x1b[P", {-59}, 0},
      {"Alt+R with Caps Lock", "\x1b[114;67u", {-19}, platform::kCapsLockBit},
  };
  for (const auto& c : cases) {
    d.Feed(c.bytes, 0);
    EXPECT_EQ(Codes(d), c.codes) << c.name;
    // LockKeys gives an optional, and an empty one is unequal to any number, so a case with 0
    // demands locks known to be off and not just unknown.
    EXPECT_EQ(d.LockKeys(), c.locks) << c.name;
  }
  // Text keys carry no lock bits: the last state stays.
  d.Feed("\x1b[1;65D" "a", 0);
  EXPECT_EQ(Codes(d), (std::vector<int>{-75, 'a'}));
  // A plain letter says nothing about the locks, whereas an arrow without modifiers says that they
  // are off.
  EXPECT_EQ(d.LockKeys(), platform::kCapsLockBit);
}

TEST(KeyDecoder, KittyReportsCarryTheLockKeys) {
  InputDecoder d(25);
  EXPECT_FALSE(d.LockKeys().has_value());
  // SetKittyKeys is not called here: a report ending in u carries its lock bits in any case,
  // unlike the arrow with 65 in the test above.
  d.Feed("\x1b[97;65u", 0);  // caps lock on (64) + no modifiers
  EXPECT_EQ(d.LockKeys(), platform::kCapsLockBit);
  // The report names the key as 97, a small a; Caps Lock turns it into a capital.
  EXPECT_EQ(Codes(d), std::vector<int>{'A'});
  d.Feed("\x1b[13;129u", 0);  // num lock only
  EXPECT_EQ(d.LockKeys(), platform::kNumLockBit);
  EXPECT_EQ(Codes(d), std::vector<int>{13});
}

}  // namespace
