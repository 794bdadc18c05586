#include "stamp/tamsel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/drives/dos_names.h"
#include "platform/host/host_file.h"
#include "prompt/command_interpreter.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "tests/drives.h"
#include "tests/file_size_limit.h"
#include "ui/msgbox.h"

namespace {

// Display types 3, 6, 7 and 11 give the colour pair, 1, 2, 4 and 10 give 112 for both. With type
// 7, /b in either case and at either end of the command line turns the colours off, while "b /"
// shows that the slash has to come first.
TEST(TamselTest, ColourRuleWithTheMonochromeSwitch) {
  struct Case {
    int displayType;
    const char* commandLine;
    // Attributes hold the background in the high four bits and the foreground in the low four: 49
    // is 0x31, blue on cyan, and 112 is 0x70, black on white.
    int frame;
    int text;
  };
  const Case cases[] = {
      {7, "", 49, 48},     {3, "", 49, 48},      {6, "", 49, 48},    {11, "", 49, 48},
      {1, "", 112, 112},   {2, "", 112, 112},    {4, "", 112, 112},  {10, "", 112, 112},
      {7, "/B", 112, 112}, {7, "x /b", 112, 112}, {7, "/b y", 112, 112}, {7, "b /", 49, 48},
  };
  for (const auto& c : cases) {
    const ColourSet colours = StampColours(c.displayType, c.commandLine);
    EXPECT_EQ(colours.frameColour, c.frame) << c.displayType << " " << c.commandLine;
    EXPECT_EQ(colours.textColour, c.text) << c.displayType << " " << c.commandLine;
    EXPECT_EQ(colours.displayType, c.displayType);
  }
}

// Rounding carries into minutes and hours, so 10:59:59.51 becomes 11:00:00. The last second of the
// day is the exception: 23:59:59.7 stays 23:59:59, since rounding up would give an hour of 24 or a
// midnight without its new date.
TEST(TamselTest, TimeRoundsSecondsFromHalfUp) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {10 * 3600 + 31 * 60 + 7.0, "10:31:07"},   {10 * 3600 + 31 * 60 + 7.49, "10:31:07"},
      {10 * 3600 + 31 * 60 + 7.5, "10:31:08"},   {10 * 3600 + 31 * 60 + 59.5, "10:32:00"},
      {10 * 3600 + 59 * 60 + 59.51, "11:00:00"}, {0.0, "00:00:00"},
      {23 * 3600 + 59 * 60 + 59.7, "23:59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(StampTimeText(c.seconds), c.text) << c.seconds;
}

// The path is what follows the 15 characters of " Directory of  ", and a backslash joins it to the
// entry line.
TEST(TamselTest, FileDataFromTheDirectoryAndEntryLines) {
  EXPECT_EQ(StampFileData(" Directory of  C:\\DWG", "PART1    DWG    12345   1-15-91  10:30a"),
            "C:\\DWG\\PART1    DWG    12345   1-15-91  10:30a");
  // The root's directory line ends in a backslash already.
  EXPECT_EQ(StampFileData(" Directory of  C:\\", "PLAN     DWG"), "C:\\\\PLAN     DWG");
  // With nothing after the prefix, or a line shorter than the prefix, the path is empty and only
  // the joining backslash is left.
  EXPECT_EQ(StampFileData(" Directory of  ", "X"), "\\X");
  EXPECT_EQ(StampFileData("short", "X"), "\\X");
}

// The leading line end puts the stamp on a line of its own, and the closing form feed ends the
// printer page.
TEST(TamselTest, StampBytes) {
  EXPECT_EQ(StampBytes("01-15-1991", "10:31:07", "C:\\DWG\\PART1    DWG"),
            "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : C:\\DWG\\PART1    DWG\f");
}

TEST(TamselTest, ALongDataLineIsBrokenAfterItsHundredthCharacter) {
  // The label counts towards the hundred, so 88 characters of the data stay on the first line and
  // the remaining 12 go to the second.
  const std::string data(100, 'x');  // with "file data : " 112 characters
  const std::string bytes = StampBytes("01-15-1991", "10:31:07", data);
  const std::string expected =
      "\r\nprinted 01-15-1991 at 10:31:07\r\nfile data : " + std::string(88, 'x') + "\r\n" + std::string(12, 'x') + "\f";
  EXPECT_EQ(bytes, expected);
  // Exactly 100 characters: no break, the form feed follows.
  EXPECT_EQ(StampBytes("d", "t", std::string(88, 'y')),
            "\r\nprinted d at t\r\nfile data : " + std::string(88, 'y') + "\f");
}

}  // namespace

namespace {

// Position matters here: the third line gives the directory and the fifth the drawing. The empty
// first line and the blank fourth one therefore have to stay.
const std::string kListing =
    "\r\n"
    " Volume in drive C has no label\r\n"
    " Directory of  C:\\DWG\r\n"
    "\r\n"
    "PART1    DWG    12345   1-15-91  10:30a\r\n"
    "        1 File(s)   1234567 bytes free\r\n";

// The leading space is cut off with substr(1) where the reported text is compared.
const std::string kRunAlone =
    " This program is called by the batch program created by 'Tamlin' - It serves no purpose when run by itself.";

class TamselRunTest : public ::testing::Test {
 protected:
  TamselRunTest() {
    t.MakeFolder('C', "DWG");
    // File.dat is looked for in the current folder, so the tests write it under DWG.
    ChangeDirectory("C:\\DWG");
    // 15 January 1991, 10:31:07.50
    t.machine.clock.Set({1991, 1, 15, ((10 * 60 + 31) * 60 + 7) * 1000LL + 500});
    // Row 12 lies within the rows the box uses, so finding it blank after a run shows that the
    // screen was cleared and the old text not put back.
    PrintAt("under the box", 12, 30, 7);
  }
  ~TamselRunTest() override { MsgBox("", 0, ColourColours(7)); }

  // The page while the program waits for its key.
  void CaptureWhileWaiting(char key) {
    // Queues two steps: copy the screen once Tamsel asks for a key, then give it the key 100 ms
    // later. If Tamsel never waits, shown stays empty, which is why the tests check that before
    // they index into it.
    t.machine.console.Then([this] { shown = WholeScreen(); }).After(100).Key(static_cast<std::uint8_t>(key));
  }
  std::string ShownLine(int row, int left, int right) const {
    std::string line;
    // Rows and columns count from 1 on an 80-column page, so row 10, column 21 is cell 9 * 80 + 20
    // = 740. The low byte of a cell is the character, the high byte its attribute.
    for (int column = left; column <= right; ++column) line += static_cast<char>(shown[(row - 1) * 80 + column - 1] & 0xFF);
    return line;
  }
  int ShownAttribute(int row, int column) const { return shown[(row - 1) * 80 + column - 1] >> 8; }

  TestDrives t;
  TamselHost host;
  std::vector<ScreenCell> shown;
};

// The clock stands at 10:31:07.50, so the stamp reads 10:31:08.
TEST_F(TamselRunTest, PrintsTheStampOfTheListedDrawing) {
  t.Write('C', "DWG/File.dat", kListing);
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_EQ(t.Printed(),
            "\r\nprinted 01-15-1991 at 10:31:08\r\nfile data : C:\\DWG\\PART1    DWG    12345   1-15-91  10:30a\f");
  // The screen was cleared and no key was asked for.
  EXPECT_EQ(ScreenLine(12), std::string(80, ' '));
  EXPECT_TRUE(t.machine.console.ScriptDone());
}

// The listing the prompt's DIR makes of an aliased drawing: the stamp names the
// drawing as the user knows it, after the columns; a long one goes on to the
// next printer line after its hundredth character.
TEST_F(TamselRunTest, TheStampOfAnAliasedDrawingHoldsItsLongName) {
  const char* const kLong = "A-101 Floor Plan, level 3, north wing, issued for construction.dwg";
  t.Write('C', "Projects 2026/A-101 Floor Plan.dwg", "1234567");
  t.Write('C', std::string("Projects 2026/") + kLong, "12");
  t.SetTime('C', "Projects 2026/A-101 Floor Plan.dwg", 2026, 3, 2, 16, 45);
  t.SetTime('C', std::string("Projects 2026/") + kLong, 2026, 3, 2, 9, 5);
  const std::string longAlias = platform::AliasOf(kLong);
  ASSERT_EQ(longAlias.find('.'), 8u);
  platform::HostFile discard = platform::HostFile::Discard();
  prompt::CommandInterpreter::Options quiet;
  quiet.outputFd = discard.Descriptor();
  prompt::CommandInterpreter prompt(t.drives, quiet);

  prompt.RunLine("DIR C:\\PROJ2026\\A-101~ZA.dwg  > File.dat");
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_EQ(t.Printed(),
            "\r\nprinted 01-15-1991 at 10:31:08\r\n"
            "file data : C:\\PROJ2026\\A-101~ZA DWG        7   3-02-26   4:45p A-101 Floor Plan.dwg\f");

  prompt.RunLine("DIR C:\\PROJ2026\\" + longAlias + "  > File.dat");
  EXPECT_EQ(Tamsel("", host), 0);
  const std::string printed = t.Printed();
  const std::string stamp =
      "file data : C:\\PROJ2026\\" + longAlias.substr(0, 8) + " DWG        2   3-02-26   9:05a " + kLong;
  ASSERT_GT(stamp.size(), 100u);
  EXPECT_EQ(printed.substr(printed.rfind("file data : ")), stamp.substr(0, 100) + "\r\n" + stamp.substr(100) + "\f")
      << printed;
}

TEST_F(TamselRunTest, ADrawingInARootGivesTwoBackslashes) {
  t.Write('C', "DWG/FILE.DAT",
          "\r\n Volume in drive C has no label\r\n Directory of  C:\\\r\n\r\nPLAN     DWG      100   1-15-91  10:30a\r\n");
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_NE(t.Printed().find("file data : C:\\\\PLAN     DWG      100"), std::string::npos);
}

// Without File.dat the run counts as a success, and the key that ends the box is only seen, not
// taken. The box spans rows 10 to 15 and columns 21 to 59.
TEST_F(TamselRunTest, RunAloneShowsTheFourLineBoxAndLeavesTheKey) {
  struct Case {
    const char* commandLine;
    int frame;
    int text;
  };
  for (const Case& c : {Case{"", 49, 48}, Case{"/b", 112, 112}}) {
    CaptureWhileWaiting('k');
    EXPECT_EQ(Tamsel(c.commandLine, host), 0);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(ShownLine(10, 21, 21), "\xC9");
    EXPECT_EQ(ShownLine(15, 59, 59), "\xBC");
    EXPECT_EQ(ShownLine(11, 23, 57), "This program is called by the batch");
    EXPECT_EQ(ShownLine(14, 23, 29), "itself.");
    EXPECT_EQ(ShownAttribute(10, 30), c.frame);
    EXPECT_EQ(ShownAttribute(12, 25), c.text);
    // The box is gone, the key is still there for the shell, nothing printed.
    EXPECT_EQ(ScreenLine(12), std::string(80, ' '));
    EXPECT_EQ(TypeAheadText(), "k");
    EXPECT_EQ(t.Printed(), "");
    // Takes the left-over key out, or the next round would start with it already waiting.
    InKey();
    shown.clear();
  }
}

// With no screen the text goes to host.report instead of a box, once and without waiting for a
// key.
TEST_F(TamselRunTest, WithoutAScreenTheMessageIsReported) {
  std::vector<std::string> reported;
  host.screen = false;
  host.report = [&](std::string_view text) { reported.emplace_back(text); };
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_EQ(reported, std::vector<std::string>{kRunAlone.substr(1)});
  // With a listing the stamp is printed all the same.
  t.Write('C', "DWG/FILE.DAT", kListing);
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_NE(t.Printed().find("printed 01-15-1991 at 10:31:08"), std::string::npos);
  EXPECT_EQ(reported.size(), 1u);
}

// The first listing is empty and the second stops before its fifth line, the drawing's. Unlike the
// box of a run alone, this note takes the key that ends it.
TEST_F(TamselRunTest, AnIncompleteListingPrintsNothingAndFails) {
  for (const std::string& listing :
       {std::string(""), std::string("\r\n Volume\r\n Directory of  C:\\DWG\r\n\r\n")}) {
    t.Write('C', "DWG/FILE.DAT", listing);
    CaptureWhileWaiting(' ');
    EXPECT_EQ(Tamsel("", host), 1);
    ASSERT_FALSE(shown.empty());
    std::string box;
    // Joins the rows so that the check does not depend on the line the word lands on.
    for (int row = 10; row <= 14; ++row) box += ShownLine(row, 1, 80);
    EXPECT_NE(box.find("incomplete"), std::string::npos);
    EXPECT_EQ(t.Printed(), "");
    EXPECT_EQ(TypeAheadText(), "");
    shown.clear();
  }
  // Five lines, the last without its line end, are enough.
  t.Write('C', "DWG/FILE.DAT", "\r\n\r\n Directory of  D:\\X\r\n\r\nPLAN");
  EXPECT_EQ(Tamsel("", host), 0);
  EXPECT_NE(t.Printed().find("file data : D:\\X\\PLAN\f"), std::string::npos);
}

// The wait is measured on the fixture's clock and has to end by itself after 15 to 16 seconds.
TEST_F(TamselRunTest, AFailureNoteNeverHoldsUpTheBatch) {
  // Nobody at the machine: the note goes after a while and the batch goes on.
  t.Write('C', "DWG/FILE.DAT", "");
  const auto before = t.machine.clock.MonotonicMs();
  EXPECT_EQ(Tamsel("", host), 1);
  const auto waited = t.machine.clock.MonotonicMs() - before;
  EXPECT_GE(waited, 15000);
  EXPECT_LE(waited, 16000);
  EXPECT_EQ(ScreenLine(11), std::string(80, ' '));
  // A key typed before the note does not count; one typed while it shows ends it.
  t.machine.console.Type("q").After(2000).Type("x");
  const auto again = t.machine.clock.MonotonicMs();
  // The empty File.dat of the first run is still there, so the same failure comes again. The early
  // "q" is dropped and "x" ends the note at 2000 ms.
  EXPECT_EQ(Tamsel("", host), 1);
  EXPECT_EQ(t.machine.clock.MonotonicMs() - again, 2000);
  EXPECT_EQ(TypeAheadText(), "");
}

TEST_F(TamselRunTest, APrinterThatDoesNotTakeTheStampFails) {
  const auto fifo = t.Root() / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  t.Write('C', "DWG/FILE.DAT", kListing);
  // Three ways to refuse: a fifo that nobody reads, a command that stops after 10 bytes and one
  // that reads nothing. A stamp taken only in part counts as a failure too.
  for (const std::string& printer : {fifo.string(), std::string("|head -c 10"), std::string("|true")}) {
    t.printer = platform::PrinterPort(printer);
    CaptureWhileWaiting(' ');
    EXPECT_EQ(Tamsel("", host), 1) << printer;
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(ShownLine(11, 1, 80).find("PRINTER is not on line"), std::string::npos) << printer;
    shown.clear();
  }
}

// The folder "missing" is never made, so the printer's file cannot be created in it.
TEST_F(TamselRunTest, APrinterThatIsNotThereFails) {
  t.printer = platform::PrinterPort((t.Root() / "missing" / "LPT1.PRN").string());
  t.Write('C', "DWG/FILE.DAT", kListing);
  CaptureWhileWaiting(' ');
  EXPECT_EQ(Tamsel("", host), 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(ShownLine(11, 1, 80).find("PRINTER is not on line"), std::string::npos);
}

// A batch is often left alone overnight: started by one, Tamsel waits for no
// key. Each of its messages is one line and the run fails; the console's
// script holds no key, so any wait would hang the test's clock.
TEST_F(TamselRunTest, InABatchNothingWaitsForAKey) {
  std::vector<std::string> reported;
  host.inBatch = true;
  host.report = [&](std::string_view text) { reported.emplace_back(text); };
  // No FILE.DAT: DIR could not make it (a read-only directory).
  EXPECT_EQ(Tamsel("", host), 1);
  // An incomplete listing.
  t.Write('C', "DWG/FILE.DAT", "\r\n Volume\r\n");
  EXPECT_EQ(Tamsel("", host), 1);
  // A printer that is not there.
  t.Write('C', "DWG/FILE.DAT", kListing);
  t.printer = platform::PrinterPort((t.Root() / "missing" / "LPT1.PRN").string());
  EXPECT_EQ(Tamsel("", host), 1);
  EXPECT_EQ(reported, (std::vector<std::string>{
                          "FILE.DAT, the directory listing of the drawing, is missing - no stamp was printed.",
                          "The directory listing in FILE.DAT is incomplete - no stamp was printed.",
                          "PRINTER is not on line - no stamp was printed. (cannot write to " +
                              (t.Root() / "missing" / "LPT1.PRN").string() + ")",
                      }));
  EXPECT_EQ(TypeAheadText(), "");
  EXPECT_TRUE(t.machine.console.ScriptDone());
}

// How much of the stamp went out is told: its two lines are the "printed"
// line and the "file data" line, then the form feed.
TEST(TamselStamp, ACutStampIsToldAsCut) {
  const std::string bytes = StampBytes("01-15-1991", "10:31:08", "C:\\DWG\\PART1    DWG");
  const std::size_t firstLine = std::string("\r\nprinted 01-15-1991 at 10:31:08\r\n").size();
  struct Case {
    std::uint64_t taken;
    bool timedOut;
    std::string text;
  };
  const Case cases[] = {
      {0, false, "PRINTER is not on line - no stamp was printed."},
      {0, true, "PRINTER time-out - no stamp was printed."},
      {2, false, "PRINTER is not on line - the stamp was cut off after 0 of 2 lines."},
      {firstLine - 1, false, "PRINTER is not on line - the stamp was cut off after 0 of 2 lines."},
      {firstLine, true, "PRINTER time-out - the stamp was cut off after 1 of 2 lines."},
      {bytes.size() - 2, false, "PRINTER is not on line - the stamp was cut off after 1 of 2 lines."},
      {bytes.size() - 1, false, "PRINTER is not on line - the stamp was cut off before its form feed."},
  };
  for (const Case& c : cases) EXPECT_EQ(StampFailureText(bytes, c.taken, c.timedOut), c.text) << c.taken;
}

// A printer file that takes only part of the stamp (here a file-size limit
// cuts it after the "printed" line): the note says so, and the run fails.
TEST_F(TamselRunTest, APrinterThatTakesPartOfTheStampCutsIt) {
  std::vector<std::string> reported;
  host.inBatch = true;
  host.report = [&](std::string_view text) { reported.emplace_back(text); };
  t.Write('C', "DWG/FILE.DAT", kListing);
  t.printer = platform::PrinterPort((t.Root() / "CUT.PRN").string());
  const std::string firstLine = "\r\nprinted 01-15-1991 at 10:31:08\r\n";
  {
    const FileSizeLimit limit(firstLine.size() + 5);
    EXPECT_EQ(Tamsel("", host), 1);
  }
  EXPECT_EQ(TestDrives::ReadHost(t.Root() / "CUT.PRN"), firstLine + "file ");
  EXPECT_EQ(reported, std::vector<std::string>{"PRINTER is not on line - the stamp was cut off after 1 of 2 lines. "
                                               "(cannot write to " + (t.Root() / "CUT.PRN").string() + ")"});
}

}  // namespace
