// Reads the bytes a 24-pin ESC/P printer is sent and lays out what it would
// print: the bit images at their densities, the text at 10 characters and 6
// lines an inch, and where each page ends (a form feed). The codes it does not
// print with are passed over by their documented lengths, so that their
// parameters are never taken for text. Bytes may come in pieces of any size,
// split anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/escp.h"

namespace platform {

// Positions are 1/360 inch: x from the left end of the printing line, y down
// from the top of the page.
struct BitImageBand {
  int x = 0;
  int y = 0;            // of the top pin
  int columnWidth = 1;  // 1/360 inch from one column to the next
  std::vector<std::uint8_t> columns;  // three bytes a column, the top pin the high bit of the first
  int ColumnCount() const { return static_cast<int>(columns.size() / 3); }
};

struct TextRun {
  int x = 0;
  int y = 0;         // of the top of the character cells
  std::string text;  // code page 437, one cell of 1/10 inch a byte
};

struct PrintedPage {
  // Across: the carriage's width as the right margin (ESC Q) sets it, in
  // 1/360 inch; down: how far the paper went or what was printed reaches,
  // whichever is further.
  int width = 0;
  int length = 0;
  bool marked = false;  // anything printed on it
  std::vector<BitImageBand> bands;
  std::vector<TextRun> texts;
};

class EscpInterpreter {
 public:
  // The printing line lies this far inside the carriage on either side.
  static constexpr int kSideMargin = escp::kUnitsPerInch / 5;
  // Without ESC Q the carriage is the 8.5-inch one.
  static constexpr int kDefaultRightMargin = 85;
  // A page that runs on past this is ended there, as by a form feed.
  static constexpr int kLongestPage = 200 * escp::kUnitsPerInch;

  // keepMarks false: only where pages end and whether they hold anything is
  // followed (a cheap pass over bytes already spooled).
  explicit EscpInterpreter(bool keepMarks = true);

  // Reads the next bytes. pageEnded is called at each end of a page, with
  // the offset in bytes just after it; Page() then holds the ended page, and
  // the next page begins when it returns.
  void Read(std::string_view bytes, const std::function<void(std::size_t)>& pageEnded = {});
  // The page being printed (or the one just ended, inside pageEnded).
  const PrintedPage& Page() const { return page_; }
  PrintedPage& Page() { return page_; }
  // Ends the page here without a form feed (the end of a batch): the page,
  // and a new empty one begins.
  PrintedPage EndPage();

  // Whether the bytes read so far end inside a code (a program that stopped
  // half way through one), and the count of bytes before that code began.
  bool InCode() const { return state_ != State::Text; }
  std::uint64_t CodeBegan() const { return codeBegan_; }

  // The codes that set a fresh printer as this one stands (right and left
  // margin, line spacing): a new page's bytes begin with them, so that what a
  // program set holds for the pages after.
  std::string Settings() const;

 private:
  enum class State { Text, Escape, Parameters, Data, UntilNul, UserCharacters, RunLength };
  enum class DataUse { Skip, Band };

  void TextByte(std::uint8_t byte);
  void Escape(std::uint8_t code);
  void Execute();
  // The codes with data after their parameters: their data begins; false
  // for the others.
  bool StartData();
  void StartData(std::size_t bytes, DataUse use);
  void DataByte(std::uint8_t byte);
  void StartBand(int mode, int columns);
  void EndBand();
  void Character(std::uint8_t byte);
  void LineFeed(int distance);
  void Feed(int distance);
  void Reset();
  int LineEnd() const;
  void NewPage();
  // The page's width and length as it ends.
  void Finish();
  bool PageOverrun() const { return y_ >= kLongestPage; }

  bool keepMarks_;
  PrintedPage page_;
  bool pageDone_ = false;  // the page ended inside the byte just read

  // The printer's settings.
  int rightMargin_ = kDefaultRightMargin;  // in columns at 10 an inch
  int leftMargin_ = 0;                     // in columns at 10 an inch
  int lineSpacing_ = escp::kDefaultLineSpacing;
  // The head.
  int x_ = 0;
  int y_ = 0;

  // The code being read.
  State state_ = State::Text;
  std::uint64_t read_ = 0;  // bytes read in all
  std::uint64_t codeBegan_ = 0;
  std::uint8_t code_ = 0;
  std::string parameters_;
  std::size_t wanted_ = 0;  // parameter bytes still to come
  std::size_t data_ = 0;    // data bytes still to come
  DataUse use_ = DataUse::Skip;
  int untilNulLeft_ = 0;
  // ESC & (characters of our own): characters left, and the header of the one read.
  int userCharactersLeft_ = 0;
  // ESC . with run-length compression: decoded bytes still to come.
  std::size_t runLengthLeft_ = 0;
  int repeatLeft_ = -1;  // bytes of a copied run still to come; -1 between runs
  bool repeatByte_ = false;
  BitImageBand band_;
  int bandColumns_ = 0;  // of the image being read, kept or not
  std::size_t bandKept_ = 0;  // its bytes that lie inside the margin
  int reach_ = 0;             // the right end of what the page holds
};

}  // namespace platform
