/*
 * Drives the BASIC-like file services by DOS name and checks the result on the host side. Each
 * test sets up TestDrives first, opens a DosFile for input, output or append, and then compares
 * lines read through the service, or bytes and names read through the drives object. Failures are
 * plain false results, so the tests look at IsOpen and at the return values of Write and Close.
 * Two tests send output to devices instead of files.
 */
#include "services/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "services/disk.h"
#include "tests/drives.h"

namespace {

std::vector<std::string> AllLines(const char* dosName) {
  DosFile file = OpenFile(dosName, FileMode::Input);
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  // The ReadLine that fails at the end also has to empty the string, so the last line does not
  // linger in it.
  EXPECT_TRUE(line.empty());
  return lines;
}

TEST(FileStatements, WrittenBytesReadBackAsLines) {
  TestDrives t;
  DosFile out = OpenFile("C:\\TAMLIN\\Notes.txt", FileMode::Output);
  ASSERT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.Write("one\r\ntwo\r\n"));
  std::string unread;
  EXPECT_FALSE(out.ReadLine(unread));  // not open for input
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(t.Read('C', "TAMLIN/Notes.txt"), "one\r\ntwo\r\n");
  DosFile more = OpenFile("c:\\tamlin\\NOTES.TXT", FileMode::Append);
  ASSERT_TRUE(more.IsOpen());
  EXPECT_TRUE(more.Write("three"));
  EXPECT_TRUE(more.Close());
  EXPECT_EQ(AllLines("C:\\TAMLIN\\NOTES.TXT"), (std::vector<std::string>{"one", "two", "three"}));
  // Opening for output empties an existing file even when nothing is written before the close.
  DosFile again = OpenFile("C:\\TAMLIN\\NOTES.TXT", FileMode::Output);
  EXPECT_TRUE(again.Close());
  EXPECT_EQ(t.Read('C', "TAMLIN/Notes.txt"), "");
}

TEST(FileStatements, LinesEndAtCrLfCrOrLfAndAControlZEndsTheFile) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // CR LF counts as one line end, and a line end that closes the file adds no empty line: two
  // bytes CR LF give one empty line, an empty file gives none. Control-Z hides all that follows
  // it. The literals are split after \x1A because the letters a and b would be read as more hex
  // digits.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"last without end", {"last without end"}},
      {"a\r\n\x1A" "after", {"a"}},
      {"a\x1A" "b\r\n", {"a"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    TestDrives t;
    t.Write('C', "IN.TXT", c.bytes);
    EXPECT_EQ(AllLines("C:\\IN.TXT"), c.lines) << c.bytes;
  }
}

// A line of 40000 characters keeps its first 32767; the other 7233 are dropped up to the line end
// and do not turn up as a line of their own, so the file still gives three lines.
TEST(FileStatements, LongLinesAreCutAtTheLongestText) {
  TestDrives t;
  const std::string wide(40000, 'w');
  t.Write('C', "WIDE.TXT", wide + "\r\n" + std::string(20000, 'n') + "\r\nend\r\n");
  const auto lines = AllLines("C:\\WIDE.TXT");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(32767, 'w'));
  EXPECT_EQ(lines[1], std::string(20000, 'n'));
  EXPECT_EQ(lines[2], "end");
}

// The file comes to 228890 bytes, with lines of 8 to 12 bytes including CR LF, so that line ends
// fall at shifting places against any block size. Numbering starts at 0, so index and number
// agree.
TEST(FileStatements, LargeFilesCrossTheBuffer) {
  TestDrives t;
  DosFile out = OpenFile("BIG.TXT", FileMode::Output);
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(out.Write("line " + std::to_string(i) + "\r\n"));
  ASSERT_TRUE(out.Close());
  const auto lines = AllLines("BIG.TXT");
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines[12345], "line 12345");
  EXPECT_EQ(lines.back(), "line 19999");
}

TEST(FileStatements, FailuresAreResults) {
  TestDrives t;
  t.Write('C', "RO.TXT", "keep");
  chmod(t.Host('C', "RO.TXT").c_str(), 0444);
  EXPECT_FALSE(OpenFile("C:\\MISSING.TXT", FileMode::Input).IsOpen());
  EXPECT_FALSE(OpenFile("C:\\RO.TXT", FileMode::Output).IsOpen());
  EXPECT_FALSE(OpenFile("C:\\RO.TXT", FileMode::Append).IsOpen());
  EXPECT_FALSE(OpenFile("C:\\NOSUCH\\NEW.TXT", FileMode::Output).IsOpen());
  EXPECT_FALSE(OpenFile("C:\\TAMLIN", FileMode::Input).IsOpen());
  EXPECT_FALSE(OpenFile("C:\\A+B.TXT", FileMode::Output).IsOpen());
  EXPECT_FALSE(OpenFile("", FileMode::Output).IsOpen());
  EXPECT_FALSE(OpenFile("Q:\\X.TXT", FileMode::Output).IsOpen());
  EXPECT_FALSE(OpenFile("CON", FileMode::Output).IsOpen());
  // On the host, removing a file depends on the rights of its folder, not on those of the file, so
  // the service itself has to refuse a read-only one.
  EXPECT_FALSE(DeleteFile("C:\\RO.TXT"));
  EXPECT_FALSE(DeleteFile("C:\\MISSING.TXT"));
  EXPECT_EQ(t.Read('C', "RO.TXT"), "keep");
  DosFile closed;
  EXPECT_FALSE(closed.Write("x"));
  // A file that is not open counts as at its end, so a loop that reads until then stops at once.
  EXPECT_TRUE(closed.AtEnd());
  EXPECT_TRUE(closed.Close());
}

TEST(FileStatements, DeleteRenameAndReplaceByDosName) {
  TestDrives t;
  t.Write('C', "TAMLIN/old.cfg", "old");
  t.Write('C', "TAMLIN/NEW.$$$", "new");
  ChangeDirectory("C:\\TAMLIN");
  // A rename does not overwrite: OLD.CFG matches the existing old.cfg whatever the case. The
  // replace does overwrite, and the host name keeps its lower case.
  EXPECT_FALSE(RenameFile("NEW.$$$", "OLD.CFG"));
  EXPECT_TRUE(ReplaceFile("NEW.$$$", "OLD.CFG"));
  EXPECT_EQ(t.Read('C', "TAMLIN/old.cfg"), "new");
  EXPECT_TRUE(RenameFile("OLD.CFG", "Kept.cfg"));
  EXPECT_EQ(t.Read('C', "TAMLIN/Kept.cfg"), "new");
  EXPECT_TRUE(DeleteFile("KEPT.CFG"));
  EXPECT_FALSE(t.Exists('C', "TAMLIN/Kept.cfg"));
}

TEST(FileStatements, TheDeviceLpt1GoesToThePrinterAndNulTakesEverything) {
  for (const char* device : {"lpt1:", "LPT1", "prn", "PRN:"}) {
    TestDrives t;
    DosFile printer = OpenFile(device, FileMode::Output);
    ASSERT_TRUE(printer.IsOpen()) << device;
    EXPECT_TRUE(printer.Write("12-21-26  10:30a C:\\DWG\\PART1.DWG\r\n\x0C"));
    EXPECT_TRUE(printer.Close());
    EXPECT_EQ(t.Printed(), "12-21-26  10:30a C:\\DWG\\PART1.DWG\r\n\x0C") << device;
    EXPECT_FALSE(OpenFile(device, FileMode::Input).IsOpen());
    // The device name must not leave a file of that name on the drive.
    EXPECT_FALSE(t.Exists('C', "LPT1"));
  }
  TestDrives t;
  DosFile nul = OpenFile("NUL", FileMode::Output);
  ASSERT_TRUE(nul.IsOpen());
  EXPECT_TRUE(nul.Write("gone"));
  EXPECT_TRUE(nul.Close());
  // As in DOS, the name NUL means the device even with a folder before it and an extension after
  // it.
  DosFile empty = OpenFile("C:\\TAMLIN\\NUL.DAT", FileMode::Input);
  std::string line = "x";
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_FALSE(empty.ReadLine(line));
  EXPECT_EQ(line, "");
}

TEST(FileStatements, APrinterThatWentAwayFailsTheClose) {
  TestDrives t;
  t.printer = platform::PrinterPort("|true");
  DosFile printer = OpenFile("LPT1:", FileMode::Output);
  ASSERT_TRUE(printer.IsOpen());
  bool wrote = true;
  // Up to 1 MiB is offered to a command that exits without reading. Which write notices is a
  // matter of timing, so the loop stops at the first failure and only the close is sure to report
  // it.
  for (int i = 0; i < 8 && wrote; ++i) wrote = printer.Write(std::string(1 << 17, 'x'));
  EXPECT_FALSE(printer.Close());
}

}  // namespace
