#include "platform/host/escp_interpreter.h"

#include <algorithm>

namespace platform {

namespace {

using namespace escp;

constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kVerticalTab = 11;
constexpr std::uint8_t kDelete = 127;
constexpr int kTabStop = 8 * kCharacterWidth;
// The bottom of a band: its last pin's dot, 1/180 inch high.
constexpr int kBandHeight = kPins * kPinPitch;

// The parameter bytes of the codes "ESC code" that take a fixed number and
// are done with them; the codes with data after their parameters are
// handled on their own.
int FixedParameters(std::uint8_t code) {
  switch (code) {
    case ' ': case '!': case '%': case '+': case '-': case '/': case '3': case 'A': case 'I': case 'J':
    case 'N': case 'Q': case 'R': case 'S': case 'U': case 'W': case 'a': case 'i': case 'j': case 'k':
    case 'l': case 'm': case 'p': case 'q': case 'r': case 's': case 't': case 'w': case 'x': case 0x19:
      return 1;
    case '$': case '\\': case '?': case 'c': case 'e': case 'f':
      return 2;
    case ':': case 'X':
      return 3;
    default:
      return 0;
  }
}

int Word(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) + 256 * static_cast<std::uint8_t>(bytes[at + 1]);
}

int Byte(const std::string& bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

}  // namespace

EscpInterpreter::EscpInterpreter(bool keepMarks) : keepMarks_(keepMarks) {}

void EscpInterpreter::Read(std::string_view bytes, const std::function<void(std::size_t)>& pageEnded) {
  for (std::size_t i = 0; i < bytes.size(); ++i, ++read_) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (state_ == State::Text && byte == kEsc) codeBegan_ = read_;
    switch (state_) {
      case State::Text:
        TextByte(byte);
        break;
      case State::Escape:
        Escape(byte);
        break;
      case State::Parameters:
        parameters_ += static_cast<char>(byte);
        if (--wanted_ == 0) Execute();
        break;
      case State::Data:
        DataByte(byte);
        break;
      case State::UntilNul:
        if (byte == kNul || --untilNulLeft_ == 0) state_ = State::Text;
        break;
      case State::UserCharacters:
        // Each character: three header bytes, then its columns of three bytes.
        parameters_ += static_cast<char>(byte);
        if (parameters_.size() == 3) {
          --userCharactersLeft_;
          StartData(static_cast<std::size_t>(Byte(parameters_, 1)) * 3, DataUse::Skip);
        }
        break;
      case State::RunLength:
        if (repeatLeft_ < 0) {
          // A counter: 128 and up repeat the next byte 257 - n times, else n + 1 bytes follow as they are.
          const std::size_t run = byte >= 128 ? 257u - byte : byte + 1u;
          repeatByte_ = byte >= 128;
          repeatLeft_ = repeatByte_ ? 1 : static_cast<int>(run);
          runLengthLeft_ -= std::min(run, runLengthLeft_);
        } else if (--repeatLeft_ == 0) {
          repeatLeft_ = -1;
          if (runLengthLeft_ == 0) state_ = State::Text;
        }
        break;
    }
    if (pageDone_) {
      pageDone_ = false;
      Finish();
      if (pageEnded) pageEnded(i + 1);
      NewPage();
    }
  }
}

void EscpInterpreter::Finish() {
  // A carriage narrowed after something was printed still holds that.
  page_.width = std::max(rightMargin_ * kCharacterWidth, reach_ + 2 * kSideMargin);
  page_.length = std::max(page_.length, y_);
}

PrintedPage EscpInterpreter::EndPage() {
  Finish();
  PrintedPage ended = std::move(page_);
  NewPage();
  return ended;
}

void EscpInterpreter::NewPage() {
  page_ = PrintedPage{};
  reach_ = 0;
  x_ = leftMargin_ * kCharacterWidth;
  y_ = 0;
}

std::string EscpInterpreter::Settings() const {
  std::string codes;
  if (rightMargin_ != kDefaultRightMargin) codes += std::string{kEsc, 'Q', static_cast<char>(rightMargin_)};
  if (leftMargin_ != 0) codes += std::string{kEsc, 'l', static_cast<char>(leftMargin_)};
  if (lineSpacing_ != kDefaultLineSpacing) {
    if (lineSpacing_ % 2 == 0 && lineSpacing_ / 2 <= 255) {
      codes += std::string{kEsc, '3', static_cast<char>(lineSpacing_ / 2)};
    } else if (lineSpacing_ <= 255) {
      codes += std::string{kEsc, '+', static_cast<char>(lineSpacing_)};
    } else {
      codes += std::string{kEsc, 'A', static_cast<char>(lineSpacing_ / 6)};
    }
  }
  return codes;
}

int EscpInterpreter::LineEnd() const { return rightMargin_ * kCharacterWidth - 2 * kSideMargin; }

void EscpInterpreter::TextByte(std::uint8_t byte) {
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      return;
    case kCarriageReturn:
      x_ = leftMargin_ * kCharacterWidth;
      return;
    case kLineFeed:
    case kVerticalTab:  // with no vertical tabs set, a line feed
      LineFeed(lineSpacing_);
      return;
    case kFormFeed:
      pageDone_ = true;
      return;
    case kBackspace:
      x_ = std::max(leftMargin_ * kCharacterWidth, x_ - kCharacterWidth);
      return;
    case kTab: {
      const int left = leftMargin_ * kCharacterWidth;
      const int next = left + ((x_ - left) / kTabStop + 1) * kTabStop;
      if (next < LineEnd()) x_ = next;
      return;
    }
    case kDelete:
      return;
    default:
      // The other control codes change how text looks (widths, condensed
      // print, the bell, cancelling the line): the page's text keeps one form.
      if (byte >= 32) Character(byte);
  }
}

void EscpInterpreter::Character(std::uint8_t byte) {
  // A line that reaches the right margin goes on on the next, as the printer does it.
  if (x_ + kCharacterWidth > LineEnd()) LineFeed(lineSpacing_);
  if (PageOverrun()) return;
  if (byte != ' ') {
    page_.marked = true;
    page_.length = std::max(page_.length, y_ + kDefaultLineSpacing);
  }
  if (keepMarks_) {
    auto& texts = page_.texts;
    if (texts.empty() || texts.back().y != y_ ||
        texts.back().x + static_cast<int>(texts.back().text.size()) * kCharacterWidth != x_)
      texts.push_back(TextRun{x_, y_, {}});
    texts.back().text += static_cast<char>(byte);
  }
  x_ += kCharacterWidth;
  reach_ = std::max(reach_, x_);
}

void EscpInterpreter::LineFeed(int distance) {
  x_ = leftMargin_ * kCharacterWidth;
  Feed(distance);
}

void EscpInterpreter::Feed(int distance) {
  y_ = std::max(0, y_ + distance);
  if (PageOverrun()) {
    y_ = kLongestPage;
    pageDone_ = true;
  }
}

void EscpInterpreter::Reset() {
  rightMargin_ = kDefaultRightMargin;
  leftMargin_ = 0;
  lineSpacing_ = kDefaultLineSpacing;
  x_ = 0;
}

void EscpInterpreter::Escape(std::uint8_t code) {
  code_ = code;
  parameters_.clear();
  switch (code) {
    case '*': case '^': case '(': case ':': case '&':
      wanted_ = 3;
      break;
    case 'K': case 'L': case 'Y': case 'Z':
      wanted_ = 2;
      break;
    case '.':
      wanted_ = 6;
      break;
    case 'C': case 'b':
      wanted_ = 1;
      break;
    case 'B': case 'D':
      untilNulLeft_ = code == 'B' ? 17 : 33;
      state_ = State::UntilNul;
      return;
    default:
      wanted_ = static_cast<std::size_t>(FixedParameters(code));
  }
  if (wanted_ == 0) {
    Execute();
  } else {
    state_ = State::Parameters;
  }
}

void EscpInterpreter::Execute() {
  state_ = State::Text;
  if (StartData()) return;
  const std::string& p = parameters_;
  switch (code_) {
    case '@': Reset(); break;
    case '0': lineSpacing_ = kUnitsPerInch / 8; break;
    case '1': lineSpacing_ = kUnitsPerInch * 7 / 72; break;
    case '2': lineSpacing_ = kDefaultLineSpacing; break;
    case '3': lineSpacing_ = Byte(p, 0) * kPinPitch; break;
    case '+': lineSpacing_ = Byte(p, 0); break;
    case 'A': lineSpacing_ = Byte(p, 0) * 6; break;
    case 'J': Feed(Byte(p, 0) * kPinPitch); break;
    case 'j': Feed(-Byte(p, 0) * kPinPitch); break;
    case 'Q':
      // A margin left of the left one, or of less than an inch, is refused as the printer refuses it.
      if (Byte(p, 0) > leftMargin_ && Byte(p, 0) >= 10) rightMargin_ = Byte(p, 0);
      break;
    case 'l':
      if ((Byte(p, 0) + 1) * kCharacterWidth < LineEnd()) {
        leftMargin_ = Byte(p, 0);
        x_ = std::max(x_, leftMargin_ * kCharacterWidth);
      }
      break;
    case '$': {
      const int at = leftMargin_ * kCharacterWidth + Word(p, 0) * 6;  // 1/60 inch
      if (at < LineEnd()) x_ = at;
      break;
    }
    case '\\': {
      const int step = static_cast<std::int16_t>(Word(p, 0)) * kPinPitch;  // 1/180 inch
      const int at = x_ + step;
      if (at >= leftMargin_ * kCharacterWidth && at < LineEnd()) x_ = at;
      break;
    }
    case 'C':
      if (p.size() == 1 && Byte(p, 0) == 0) {  // ESC C NUL n: the length in inches
        wanted_ = 1;
        state_ = State::Parameters;
      }
      break;
    case 'b':
      untilNulLeft_ = 17;
      state_ = State::UntilNul;
      break;
    default:
      break;  // the codes that change nothing on our page
  }
}

bool EscpInterpreter::StartData() {
  const std::string& p = parameters_;
  switch (code_) {
    case '*': {
      const int mode = Byte(p, 0);
      const int columns = Word(p, 1);
      if (ColumnWidth(mode) > 0) {
        StartBand(mode, columns);
      } else {
        StartData(static_cast<std::size_t>(columns) * BytesPerColumn(mode), DataUse::Skip);
      }
      break;
    }
    case 'K': case 'L': case 'Y': case 'Z':
      StartData(static_cast<std::size_t>(Word(p, 0)), DataUse::Skip);
      break;
    case '^':
      StartData(static_cast<std::size_t>(Word(p, 1)) * (Byte(p, 0) == 0 ? 1 : 2), DataUse::Skip);
      break;
    case '(':
      StartData(static_cast<std::size_t>(Word(p, 1)), DataUse::Skip);
      break;
    case '.': {
      // ESC . c v h m nL nH: m rows of nL + 256 nH dots, plain or run-length coded.
      const std::size_t bytes = static_cast<std::size_t>(Byte(p, 3)) * ((Word(p, 4) + 7) / 8);
      if (Byte(p, 0) == 1 && bytes > 0) {
        runLengthLeft_ = bytes;
        repeatLeft_ = -1;
        state_ = State::RunLength;
      } else {
        StartData(bytes, DataUse::Skip);
      }
      break;
    }
    case '&':
      // ESC & NUL n m: the characters n to m of our own.
      userCharactersLeft_ = std::max(0, Byte(p, 2) - Byte(p, 1) + 1);
      parameters_.clear();
      if (userCharactersLeft_ > 0) state_ = State::UserCharacters;
      break;
    default:
      return false;
  }
  return true;
}

void EscpInterpreter::StartData(std::size_t bytes, DataUse use) {
  data_ = bytes;
  use_ = use;
  if (data_ > 0) {
    state_ = State::Data;
  } else if (use == DataUse::Band) {
    EndBand();
  } else {
    state_ = userCharactersLeft_ > 0 ? State::UserCharacters : State::Text;
    if (state_ == State::UserCharacters) parameters_.clear();
  }
}

void EscpInterpreter::StartBand(int mode, int columns) {
  band_ = BitImageBand{};
  band_.x = x_;
  band_.y = y_;
  band_.columnWidth = ColumnWidth(mode);
  // What lies past the right margin is not printed.
  const int room = std::max(0, (LineEnd() - x_) / band_.columnWidth);
  bandColumns_ = columns;
  wanted_ = static_cast<std::size_t>(std::min(columns, room)) * 3;  // the bytes kept
  bandKept_ = wanted_;
  if (keepMarks_) band_.columns.reserve(wanted_);
  StartData(static_cast<std::size_t>(columns) * 3, DataUse::Band);
}

void EscpInterpreter::DataByte(std::uint8_t byte) {
  if (use_ == DataUse::Band && wanted_ > 0) {
    --wanted_;
    if (keepMarks_) band_.columns.push_back(byte);
    reach_ = std::max(reach_, band_.x + static_cast<int>((bandKept_ - wanted_ + 2) / 3) * band_.columnWidth);
    if (byte != 0) {
      page_.marked = true;
      page_.length = std::max(page_.length, band_.y + kBandHeight);
    }
  }
  if (--data_ > 0) return;
  if (use_ == DataUse::Band) {
    EndBand();
  } else if (userCharactersLeft_ > 0) {
    parameters_.clear();
    state_ = State::UserCharacters;
  } else {
    state_ = State::Text;
  }
}

void EscpInterpreter::EndBand() {
  state_ = State::Text;
  // The head moves on by the whole image, up to the margin.
  x_ = std::min(LineEnd(), x_ + band_.columnWidth * bandColumns_);
  if (keepMarks_ && std::any_of(band_.columns.begin(), band_.columns.end(), [](std::uint8_t b) { return b != 0; }))
    page_.bands.push_back(std::move(band_));
  band_ = BitImageBand{};
}

}  // namespace platform
