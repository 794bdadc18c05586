#include "prompt/batch_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scratch_folder.h"

namespace {

using prompt::BatchFileReader;
using prompt::BatchLineScan;
using prompt::ScanBatchLine;

// Scans with the end-of-data flag set, so a last line without a line end still counts. The offset
// grows by what was consumed, not by the text's length, since line ends and cut characters are not
// in the text.
std::vector<std::string> AllLines(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t offset = 0;
  for (;;) {
    const BatchLineScan scan = ScanBatchLine(data.substr(offset), true);
    if (scan.status != BatchLineScan::Status::Line) break;
    lines.push_back(scan.text);
    offset += scan.consumed;
    if (scan.last) break;
  }
  return lines;
}

// In "A\n\rB" the LF ends A, the CR ends an empty line and B follows. The literal "\x1A" "B" is
// split because B is a hex digit and would otherwise join the escape.
TEST(BatchReader, LineEndsAndTheEndOfTheBatch) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"lone CR", "A\rB\r", {"A", "B"}},
      {"lone LF", "A\nB\n", {"A", "B"}},
      {"LF CR is two line ends", "A\n\rB", {"A", "", "B"}},
      {"no end after the last line", "A\r\nB", {"A", "B"}},
      {"^Z ends the batch", "A\r\nB\x1A\r\nC\r\n", {"A", "B"}},
      {"^Z at the start of a line", "A\r\n\x1A" "B\r\n", {"A"}},
      {"empty file", "", {}},
      {"empty lines are lines", "\r\n\r\nA\r\n", {"", "", "A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllLines(c.data), c.lines) << c.what;
}

TEST(BatchReader, LongLinesAreCutAt127) {
  const std::string longLine(300, 'x');
  // NEXT coming second proves that the scan consumes all 300 characters, not just the 127 it
  // keeps.
  const auto lines = AllLines(longLine + "\r\nNEXT\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(127, 'x'));
  EXPECT_EQ(lines[1], "NEXT");
}

TEST(BatchReader, AskForMoreUntilALineEndIsSure) {
  EXPECT_EQ(ScanBatchLine("ABC", false).status, BatchLineScan::Status::NeedMore);
  // The LF of a CR LF may be in the next chunk.
  EXPECT_EQ(ScanBatchLine("ABC\r", false).status, BatchLineScan::Status::NeedMore);
  const BatchLineScan scan = ScanBatchLine("ABC\r\nD", false);
  EXPECT_EQ(scan.status, BatchLineScan::Status::Line);
  EXPECT_EQ(scan.text, "ABC");
  // Three letters, CR and LF make 5; the D belongs to the next line.
  EXPECT_EQ(scan.consumed, 5u);
  EXPECT_FALSE(scan.last);
}

// Leading blanks are passed over before the colon is looked for; a colon further on, as in "A:",
// does not make a label.
TEST(BatchReader, SkippedLines) {
  struct Case {
    const char* line;
    bool skipped;
  } cases[] = {{"", true}, {"   ", true}, {":LABEL", true}, {"  :loop", true}, {"DIR", false}, {"@DIR", false},
               {"A:", false}};
  for (const Case& c : cases) EXPECT_EQ(prompt::SkippedBatchLine(c.line), c.skipped) << c.line;
}

class BatchFileReaderTest : public ScratchFolderTest {
 protected:
  std::filesystem::path file = dir / "TABATCH.BAT";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the reader looks.
  void Write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
};

TEST_F(BatchFileReaderTest, ReadsAcrossChunksAndCutsLongLines) {
  std::string data;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    std::string line = "LINE" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 150), 'y');
    // The lone CR is followed by the L of the next line, so it cannot turn into a CR LF.
    data += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    // At i = 120 the line is exactly 4 + 3 + 120 = 127 characters; from 121 to 149 it is cut.
    expected.push_back(line.substr(0, 127));
  }
  Write(data);
  BatchFileReader reader(file.string());
  std::vector<std::string> lines;
  while (auto line = reader.Next()) lines.push_back(*line);
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(reader.Next());
}

TEST_F(BatchFileReaderTest, AHugeLineIsCutAndPassedOver) {
  // Several megabytes without a line end: the line is cut at 127 and the
  // reader goes on after its end, a CR whose LF comes in the next read included.
  const std::string huge(3'000'000, 'h');
  // The CR is byte 512 * 3000 of this line, so for reads of 512 bytes from the line's start the LF
  // opens the next one.
  const std::string cr = std::string(512 * 3000 - 1, 'c') + "\r\n";
  Write("A" + huge + "\r\n" + cr + "NEXT\r\n" + huge + "\x1A" + "NEVER\r\n");
  BatchFileReader reader(file.string());
  EXPECT_EQ(reader.Next(), "A" + huge.substr(0, 126));
  // The A, 3,000,000 letters, CR and LF: the offset counts the cut part too.
  EXPECT_EQ(reader.Offset(), huge.size() + 3);
  EXPECT_EQ(reader.Next(), cr.substr(0, 127));
  EXPECT_EQ(reader.Next(), "NEXT");
  EXPECT_EQ(reader.Next(), huge.substr(0, 127));
  EXPECT_FALSE(reader.Next());
}

// What runs is the batch as it was when it started: the file is never read
// again, however it is written over (in place, or by a file renamed over it).
TEST_F(BatchFileReaderTest, ReadsTheFileAsItWasWhenTheBatchStarted) {
  Write("ONE\r\nTWO\r\nTHREE\r\n");
  BatchFileReader reader(file.string());
  EXPECT_EQ(reader.Next(), "ONE");
  Write("ONE\r\nDEUX\r\nTROIS\r\n");
  EXPECT_EQ(reader.Next(), "TWO");
  EXPECT_EQ(reader.Offset(), 10u);
  EXPECT_FALSE(reader.Removed()) << "written in place, the file is still the one read";
  const auto other = dir / "OTHER.BAT";
  std::ofstream(other, std::ios::binary) << "QUATRE\r\n";
  std::filesystem::rename(other, file);
  EXPECT_EQ(reader.Rest(), std::vector<std::string>{"THREE"});
  EXPECT_TRUE(reader.Removed()) << "the file read has no name any more";
  EXPECT_EQ(reader.Bytes(), "ONE\r\nTWO\r\nTHREE\r\n");
}

// The reader tells when the batch's own file has been deleted, as the batch's
// last line does, so that the prompt ends the batch there as DOS did.
TEST_F(BatchFileReaderTest, ABatchThatDeletesItselfIsToldSo) {
  Write("DEL TABATCH.BAT\r\nNEVER\r\n");
  BatchFileReader reader(file.string());
  EXPECT_TRUE(reader.Found());
  EXPECT_EQ(reader.Next(), "DEL TABATCH.BAT");
  EXPECT_FALSE(reader.Removed());
  std::filesystem::remove(file);
  EXPECT_TRUE(reader.Removed());
  BatchFileReader missing(file.string());
  EXPECT_FALSE(missing.Found());
  EXPECT_FALSE(missing.Next());
  EXPECT_FALSE(missing.Removed());
}

TEST_F(BatchFileReaderTest, ADirectoryIsNoBatch) {
  std::filesystem::create_directories(file);
  BatchFileReader reader(file.string());
  EXPECT_FALSE(reader.Next());
}

}  // namespace
