#include "batch/batch_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/scripts.h"
#include "config/configuration.h"
#include "services/disk.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "platform/drives/alias_pins.h"
#include "platform/drives/picked_drawings.h"
#include "services/picked.h"
#include "tests/batch_example.h"
#include "tests/drives.h"
#include "tests/environment.h"
#include "ui/msgbox.h"

namespace {

// Ends each line with CR LF, the last one included, so the comparisons also cover the line ends of
// the batch and script files.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Stands in for the script files: records each call and hands back the names
// and switches a configuration of that name would give.
struct RecordingWriter {
  // Holds the configuration names these tests use. Any other name makes at() throw, so a name
  // passed on with stray blanks fails the test at once.
  std::map<std::string, std::pair<std::string, std::string>> switches = {
      {"WIDE", {"-w ", "-d2 "}}, {"NARROW", {" ", "-d2 "}}, {"A", {"-w ", "-d1 "}}, {"B", {" ", "-d6 "}}};
  std::vector<std::pair<int, std::string>> calls;

  // The returned function keeps a pointer to this object, so the recorder must outlive each use of
  // it.
  ScriptPairWriter Writer() {
    return [this](int counter, const std::string& configuration) {
      calls.emplace_back(counter, configuration);
      const auto& s = switches.at(configuration);
      return ConfigurationScripts{"TaB" + ScriptSequenceNumber(counter), "TaP" + ScriptSequenceNumber(counter),
                                  s.first, s.second};
    };
  }
};

// The ep text is the tail after "-p ": first switch, one blank, second switch. For WIDE, "-w " + "
// " + "-d2 " gives "-w  -d2 " with two blanks.
std::vector<std::string> DrawingLines(const std::string& drawing, const std::string& plot, const std::string& ep) {
  return {"ACAD " + drawing + " " + plot, "EP -f" + drawing + ".prp -p " + ep, "DEL " + drawing + ".prp",
          "DIR " + drawing + ".dwg  > File.dat", "Tamsel", "DEL File.dat"};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BatchFileTextTest, TheExampleListGivesTwentyFiveLines) {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");
  AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG");
  AppendDrawing(list, "D:\\X\\", "PLAN.DWG", "NARROW.CFG");
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());

  const auto expected = Join({
      {"ACAD Reconfig TaB001"},
      DrawingLines("C:\\DWG\\PART1", "TaP001", "-w  -d2 "),
      DrawingLines("C:\\DWG\\PART2", "TaP001", "-w  -d2 "),
      {"ACAD Reconfig TaB002"},
      // Narrow paper: three blanks between -p and -d2.
      DrawingLines("D:\\X\\PLAN", "TaP002", "  -d2 "),
      {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"},
  });
  ASSERT_EQ(expected.size(), 25u);
  EXPECT_EQ(text, Lines(expected));
  EXPECT_NE(text.find("EP -fC:\\DWG\\PART1.prp -p -w  -d2 \r\n"), std::string::npos);
  EXPECT_NE(text.find("EP -fD:\\X\\PLAN.prp -p   -d2 \r\n"), std::string::npos);
  // Three drawings but two calls: a pair is written when the configuration changes, not for each
  // drawing. The counter starts at 1, and the name arrives without .CFG.
  EXPECT_EQ(writer.calls, (std::vector<std::pair<int, std::string>>{{1, "WIDE"}, {2, "NARROW"}}));
}

// Only neighbouring drawings share a pair. The order A, B, A gives three runs and so the numbers
// 1, 2 and 3, although the third pair holds the same switches as the first.
TEST(BatchFileTextTest, AConfigurationThatComesBackGetsANewPair) {
  DrawingList list;
  AppendDrawing(list, "C:\\DWG\\", "P1.DWG", "A.CFG");
  AppendDrawing(list, "C:\\DWG\\", "P2.DWG", "B.CFG");
  AppendDrawing(list, "C:\\DWG\\", "P3.DWG", "A.CFG");
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());
  const auto expected = Join({
      {"ACAD Reconfig TaB001"},
      DrawingLines("C:\\DWG\\P1", "TaP001", "-w  -d1 "),
      {"ACAD Reconfig TaB002"},
      DrawingLines("C:\\DWG\\P2", "TaP002", "  -d6 "),
      {"ACAD Reconfig TaB003"},
      DrawingLines("C:\\DWG\\P3", "TaP003", "-w  -d1 "),
      {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"},
  });
  EXPECT_EQ(text, Lines(expected));
  EXPECT_EQ(writer.calls, (std::vector<std::pair<int, std::string>>{{1, "A"}, {2, "B"}, {3, "A"}}));
}

TEST(BatchFileTextTest, OneConfigurationOneReconfigurationAndTrimmedParts) {
  // Entries as the list keeps them, with extra blanks around the separator.
  DrawingList list{{"C:\\DWG\\PART1    \xB3 WIDE", "C:\\PART2   \xB3   WIDE  ", "C:\\DWG\\PART3    \xB3 WIDE"}, {}};
  RecordingWriter writer;
  const std::string text = BatchFileText(list, ExampleState(), writer.Writer());
  // The second entry has more blanks around WIDE than its neighbours. If names were compared
  // untrimmed, it would count as a change and cause further calls.
  EXPECT_EQ(writer.calls.size(), 1u);
  EXPECT_EQ(text.find("ACAD Reconfig TaB001\r\n"), 0u);
  // The search starts at 1 to pass over the match at 0, so a hit here would be a second
  // reconfiguration.
  EXPECT_EQ(text.find("ACAD Reconfig TaB", 1), std::string::npos);
  EXPECT_NE(text.find("\r\nACAD C:\\PART2 TaP001\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nDIR C:\\PART2.dwg  > File.dat\r\n"), std::string::npos);
  EXPECT_EQ(text.find("  \xB3"), std::string::npos);
}

TEST(BatchFileTextTest, ProgramInARootAndStartedInTheRoot) {
  DrawingList list;
  AppendDrawing(list, "E:\\", "PLAN.DWG", "WIDE.CFG");
  BatchPrintState state = ExampleState();
  state.startDrive = "E";
  state.programDirectory = "";
  state.programDriveStartDirectory = "\\";
  RecordingWriter writer;
  const std::string text = BatchFileText(list, state, writer.Writer());
  const std::string closing = Lines({"ACAD Reconfig TaUser", "DEL Ta*.scr", "E:", "CD D:\\", "DEL D:\\TaBatch.bat"});
  // Must hold before the next line: with a shorter text the unsigned subtraction would wrap and
  // substr would throw.
  ASSERT_GE(text.size(), closing.size());
  EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
}

}  // namespace

// The command itself, on real drive folders.
namespace {

class BatchPrintTest : public ::testing::Test {
 protected:
  BatchPrintTest() {
    t.MakeFolder('D', "PLOT");
    t.MakeFolder('D', "WORK");
    // The drawings of ExampleList(): a picked drawing must be there.
    t.Write('C', "DWG/PART1.DWG", "drawing");
    t.Write('C', "DWG/PART2.DWG", "drawing");
    t.Write('D', "X/PLAN.DWG", "drawing");
    ChangeDrive("D");
    // Set before the configurations are saved, because they belong in the program directory. A
    // later test deletes NARROW.cfg by its bare name from here.
    ChangeDirectory("D:\\PLOT");
    SaveConfiguration("WIDE", "13.59", "-w ", "-d2 ");
    SaveConfiguration("NARROW", "7.99", " ", "-d2 ");
    // Comes after the saves and clears the name, so a name found in the current configuration
    // later was loaded by the run under test.
    SetDefaultConfiguration();
    CurrentConfiguration().name() = "";
    state = ExampleState();
    state.startForeground = 7;
    state.startBackground = 0;
  }
  // The body of a destructor runs before the members go, so the drives and colours are still there
  // for this call.
  ~BatchPrintTest() override { MsgBox("", 0, colours); }

  void ExampleList() {
    AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");
    AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG");
    AppendDrawing(list, "D:\\X\\", "PLAN.DWG", "NARROW.CFG");
  }

  // Runs the command; true when it ended the program with status 0.
  bool RunEndsProgram() {
    // A successful batch print does not return: it leaves through ProgramExit. An ordinary return
    // means that the command showed a message and went back to the menu. A wrong status is
    // reported but still counts as an end.
    try {
      BatchPrint(colours, list, state);
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 0);
      return true;
    }
    return false;
  }

  // The box's text row while the command waits for the key, then the key.
  void AnswerMessageWith(char key) {
    // Queue this before the run, since the command blocks until a key comes. The rows are copied
    // while the box is up, because the menu has replaced it by the time BatchPrint returns. Row 11
    // is the only message row kept, so this suits one-line messages.
    t.machine.console.Then([this] {
      messageRow = ScreenLine(11);
      titleRow = ScreenLine(2);
      titleAttribute = AttributeAt(2, 20);
      helpRow = ScreenLine(24);
      helpAttribute = AttributeAt(24, 1);
      keyRow = ScreenLine(25);
    }).After(100).Key(static_cast<std::uint8_t>(key));
  }

  // While a message waits: the title, " Press [Esc] to continue" and a blank key line.
  void ExpectTheWaitingScreen() {
    // Rows and columns on the screen count from 1, string positions from 0: the 41 characters from
    // position 19 are columns 20 to 60. The attribute was read at column 20, the first letter of
    // the title.
    EXPECT_EQ(titleRow.substr(19, 41), "B A T C H   P R I N T   F R O M   L I S T");
    EXPECT_EQ(titleAttribute, 30);
    const std::string help = " Press [Esc] to continue";
    EXPECT_EQ(helpRow, help + std::string(80 - help.size(), ' '));
    EXPECT_EQ(helpAttribute, 112);
    EXPECT_EQ(keyRow, std::string(80, ' '));
  }

  // Checks that no trace of the box is left: rows 1 to 23 must be blank and have the menu's
  // attribute at both edges. Of the two bottom rows only the beginning is compared.
  void ExpectBackAtTheMenu() {
    EXPECT_EQ(ScreenLine(24, 1, 24), "  Use [Arrow] keys to na");
    EXPECT_EQ(ScreenLine(25, 1, 18), " [F1] = Help/Info.");
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(ScreenLine(row), std::string(80, ' ')) << row;
      EXPECT_EQ(AttributeAt(row, 1), 31);
      EXPECT_EQ(AttributeAt(row, 80), 31);
    }
  }

  // Reads the host folder directly, so files from before the run are listed as well. The match on
  // .scr is exact in case and leaves out the batch, its record and the .cfg files.
  std::vector<std::string> ScriptFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.Host('D', "PLOT"))) {
      const std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".scr") names.push_back(name);
    }
    // A directory iterator gives no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first, so the drives exist before the other members are built and are removed after
  // them.
  TestDrives t;
  ColourSet colours = ColourColours(7);
  DrawingList list;
  BatchPrintState state;
  std::string messageRow;
  std::string titleRow;
  int titleAttribute = 0;
  std::string helpRow;
  int helpAttribute = 0;
  std::string keyRow;
};

TEST_F(BatchPrintTest, WritesTheBatchAndScriptsAndHandsOffToThePrompt) {
  ExampleList();
  ASSERT_TRUE(RunEndsProgram());

  const auto expected = Join({
      {"ACAD Reconfig TaB001"},
      DrawingLines("C:\\DWG\\PART1", "TaP001", "-w  -d2 "),
      DrawingLines("C:\\DWG\\PART2", "TaP001", "-w  -d2 "),
      {"ACAD Reconfig TaB002"},
      DrawingLines("D:\\X\\PLAN", "TaP002", "  -d2 "),
      {"ACAD Reconfig TaUser", "DEL Ta*.scr", "C:", "CD D:\\WORK", "DEL D:\\PLOT\\TaBatch.bat"},
  });
  EXPECT_EQ(t.Read('D', "PLOT/TaBatch.bat"), Lines(expected));
  EXPECT_EQ(ScriptFiles(), (std::vector<std::string>{"TaB001.scr", "TaB002.scr", "TaP001.scr", "TaP002.scr"}));
  // These values come from the saved configurations, not from the recorder used above: 13.59 is
  // the width saved for WIDE.
  EXPECT_EQ(t.Read('D', "PLOT/TaB001.scr"),
            Lines({"5", "", "6", "Y", "2", "N", "13.59", "90.00", "21.625", "180.00", "0", "N", "N", "I", "0,0", "MAX",
                   "Y", "N", "1=1", "0", "Y", "0"}));
  // The third answer is a single line with carriage returns inside it, and CR LF only at its end.
  // NARROW's width of 7.99 appears there with four decimals, as 7.9900.
  EXPECT_EQ(t.Read('D', "PLOT/TaP002.scr"),
            Lines({"4", "", "W\r0.3750,0.0\r21.6250,7.9900", "Y", "I", "0,0", "MAX", "Y", "N", "1=1", "", "", "0"}));

  // The hand-off: the batch name and Enter are all the type-ahead holds, the
  // screen is cleared in the start colours, the program directory is current.
  EXPECT_EQ(TypeAheadText(), "TaBatch\r");
  EXPECT_EQ(ScreenLine(2), std::string(80, ' '));
  EXPECT_EQ(AttributeAt(2, 20), 7);
  EXPECT_EQ(CurrentDrive(), 'D');
  EXPECT_EQ(CurrentDirectory("D"), "\\PLOT");
  // The last configuration loaded is the current one.
  EXPECT_EQ(CurrentConfiguration().name(), "NARROW");
  EXPECT_EQ(CurrentConfiguration().plotWidth(), "7.99");
  // The check that the printer is ready must not send it anything.
  EXPECT_EQ(t.Printed(), "");
}

TEST_F(BatchPrintTest, AnEmptyListIsRefusedBeforeThePrinterIsTested) {
  // The port lies in a folder that does not exist, so the printer cannot be ready. Both faults are
  // present at once, and the message shows that the list is checked first.
  t.printer = platform::PrinterPort((t.Root() / "missing" / "LPT1.PRN").string());
  AnswerMessageWith('q');
  ASSERT_FALSE(RunEndsProgram());
  // Width 28: the frame spans columns 24 to 55.
  EXPECT_EQ(messageRow.substr(23, 32), "\xBA FILES must first be SELECTED \xBA");
  ExpectTheWaitingScreen();
  // The key that closed the box is not used up. It stays in the type-ahead, where the menu will
  // read it.
  EXPECT_EQ(TypeAheadText(), "q");
  ExpectBackAtTheMenu();
  EXPECT_FALSE(t.Exists('D', "PLOT/TaBatch.bat"));
}

TEST_F(BatchPrintTest, APrinterNotReadyChangesNoFile) {
  // An old batch is in place to show that the printer is tested before the batch file is opened
  // for writing, which would have emptied it.
  t.Write('D', "PLOT/TaBatch.bat", "old batch");
  t.printer = platform::PrinterPort((t.Root() / "missing" / "LPT1.PRN").string());
  ExampleList();
  const PlotConfiguration before = CurrentConfiguration();
  AnswerMessageWith('\r');
  ASSERT_FALSE(RunEndsProgram());
  // The text is 22 characters long, so the framed row takes 26 columns from position 26.
  EXPECT_EQ(messageRow.substr(26, 26), "\xBA PRINTER is not on line \xBA");
  ExpectTheWaitingScreen();
  EXPECT_EQ(TypeAheadText(), "\r");
  ExpectBackAtTheMenu();
  EXPECT_EQ(t.Read('D', "PLOT/TaBatch.bat"), "old batch");
  EXPECT_TRUE(ScriptFiles().empty());
  EXPECT_EQ(CurrentConfiguration(), before);
}

TEST_F(BatchPrintTest, AMissingConfigurationTakesThePartialFilesAwayAndKeepsTheState) {
  // Stands for a script the batch did not make. The clean-up has to leave it, so it cannot simply
  // delete all files that match Ta*.scr.
  t.Write('D', "PLOT/TaUser.scr", "0\r\n");
  ASSERT_TRUE(DeleteFile("NARROW.cfg"));
  ExampleList();
  const DrawingList listBefore = list;
  // Makes the current configuration differ from the default, so the later comparison proves that
  // the old state came back. WIDE comes before NARROW in the list and could otherwise be left
  // loaded.
  CurrentConfiguration().fileName() = "WIDE.CFG";
  const PlotConfiguration before = CurrentConfiguration();
  AnswerMessageWith(' ');
  ASSERT_FALSE(RunEndsProgram());
  EXPECT_NE(messageRow.find("\xBA CONFIGURATION file NARROW.cfg cannot be read \xBA"), std::string::npos);
  ExpectTheWaitingScreen();
  EXPECT_FALSE(t.Exists('D', "PLOT/TaBatch.bat"));
  EXPECT_EQ(ScriptFiles(), std::vector<std::string>{"TaUser.scr"});
  EXPECT_EQ(CurrentConfiguration(), before);
  EXPECT_EQ(list.entries, listBefore.entries);
  EXPECT_EQ(TypeAheadText(), " ");
  ExpectBackAtTheMenu();
}

TEST_F(BatchPrintTest, AScriptThatCannotBeWrittenTakesThePartialFilesAway) {
  t.Write('D', "PLOT/TaP002.scr", "kept");
  // Read-only, so opening it for writing fails at the second pair, after the first pair has had
  // its turn. The test needs a user bound by file permissions: root could write the file all the
  // same.
  std::filesystem::permissions(t.Host('D', "PLOT/TaP002.scr"), std::filesystem::perms::owner_read |
                                                                    std::filesystem::perms::group_read);
  ExampleList();
  AnswerMessageWith('x');
  ASSERT_FALSE(RunEndsProgram());
  EXPECT_NE(messageRow.find("\xBA SCRIPT file TaP002.scr cannot be written \xBA"), std::string::npos);
  EXPECT_FALSE(t.Exists('D', "PLOT/TaBatch.bat"));
  // Only the file that was there before, and is not ours to delete, is left.
  EXPECT_EQ(ScriptFiles(), std::vector<std::string>{"TaP002.scr"});
  EXPECT_EQ(t.Read('D', "PLOT/TaP002.scr"), "kept");
}

// Before anything is written, the batch's programs must be found where the
// batch will look for them: else the box says which, and nothing is written.
TEST_F(BatchPrintTest, AProgramOfTheBatchThatCannotBeFoundStopsItBeforeAnythingIsWritten) {
  t.Write('D', "PLOT/TaBatch.bat", "old batch");
  ExampleList();
  const std::filesystem::path bin = t.Root() / "bin";
  // Each case leaves out one of the three programs and expects the box to name it. The file names
  // differ in case between the cases, so the search must not depend on case.
  struct Case {
    std::vector<const char*> there;
    const char* message;
  } cases[] = {
      {{"ep", "tamsel"}, "ACAD cannot be found on the program search path"},
      {{"acad", "tamsel"}, "EP cannot be found on the program search path"},
      {{"ACAD", "Ep"}, "TAMSEL cannot be found on the program search path"},
  };
  for (const Case& c : cases) {
    // Empties the folder first, or a program from the previous case would still be found.
    std::filesystem::remove_all(bin);
    std::filesystem::create_directories(bin);
    for (const char* name : c.there) {
      // Any runnable file will do, since the command only looks for the programs here. The
      // permissions are set so that the copy counts as executable.
      std::filesystem::copy_file("/bin/true", bin / name);
      std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    }
    Environment environment;
    environment.Set("TAMLIN_PATH", bin.string());
    AnswerMessageWith('\r');
    ASSERT_FALSE(RunEndsProgram()) << c.message;
    EXPECT_NE(messageRow.find(std::string("\xBA ") + c.message + " \xBA"), std::string::npos) << messageRow;
    ExpectBackAtTheMenu();
    EXPECT_EQ(t.Read('D', "PLOT/TaBatch.bat"), "old batch");
    EXPECT_TRUE(ScriptFiles().empty());
    EXPECT_FALSE(t.Exists('D', "PLOT/.TaBatch.bat.picked"));
    EXPECT_EQ(TypeAheadText(), "\r") << "the key that closed the box stays for the menu";
    (void)InKeyNoWait();
  }
}

// A picked drawing that is gone is named, and nothing is written: the list
// stays for the user to edit.
TEST_F(BatchPrintTest, APickedDrawingThatIsGoneIsNamedBeforeAnythingIsWritten) {
  t.drives.FixAliases();
  t.Write('C', "P/A-101 Floor Plan.dwg", "picked");
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG", HostFileOf("C:\\DWG\\PART1.DWG"));
  AppendDrawing(list, "C:\\P\\", "A-101~ZA.DWG", "WIDE.CFG", HostFileOf("C:\\P\\A-101~ZA.DWG"));
  AppendDrawing(list, "C:\\DWG\\", "PART2.DWG", "WIDE.CFG", HostFileOf("C:\\DWG\\PART2.DWG"));
  // Makes sure the setup worked: an entry without a host file would not test what happens when a
  // known file goes away.
  ASSERT_FALSE(list.HostFile(2).empty());
  const DrawingList before = list;
  // The changes add up: PART2 is still gone when the second case renames the floor plan. The box
  // then names the floor plan, which stands earlier in the list, so the first missing drawing is
  // the one reported.
  struct Case {
    std::function<void()> change;
    std::string shown;
  } cases[] = {
      {[&] { std::filesystem::remove(t.Host('C', "DWG/PART2.DWG")); }, "C:\\DWG\\PART2.dwg no longer exists"},
      // Renamed on the host: its alias stays with it, so it names nothing now.
      {[&] { std::filesystem::rename(t.Host('C', "P/A-101 Floor Plan.dwg"), t.Host('C', "P/A-101 Floor Plan (copy 223).dwg")); },
       "C:\\P\\A-101~ZA.dwg no longer exists (it was A-101 Floor Plan.dwg)"},
  };
  for (const Case& c : cases) {
    c.change();
    std::string box;
    // A long message can wrap, so three rows are read here where AnswerMessageWith keeps one. The
    // function refers to the local box, which is filled while the command waits.
    t.machine.console.Then([&] { box = ScreenLine(11) + ScreenLine(12) + ScreenLine(13); }).After(100).Key('\r');
    ASSERT_FALSE(RunEndsProgram()) << c.shown;
    std::string text;
    // Drops the frame characters, which would otherwise stand between words split over two rows.
    for (const char ch : box)
      if (ch != '\xBA') text += ch;
    std::string words;
    // Keeps a blank only after a character that is not one, and none at the start. The margins
    // between two rows shrink to one blank, so "no longer" is found even when it is split across
    // them.
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] != ' ' || (!words.empty() && words.back() != ' ')) words += text[i];
    EXPECT_NE(words.find(c.shown), std::string::npos) << box;
    ExpectBackAtTheMenu();
    EXPECT_FALSE(t.Exists('D', "PLOT/TaBatch.bat"));
    EXPECT_TRUE(ScriptFiles().empty());
    EXPECT_EQ(list.entries, before.entries);
    EXPECT_EQ(TypeAheadText(), "\r") << "the key that closed the box stays for the menu";
    (void)InKeyNoWait();
  }
}

// Beside the batch, the record of which host file each drawing is, which
// belongs to the batch's bytes; the aliases fixed so far go with it.
TEST_F(BatchPrintTest, TheRecordOfThePickedFilesLiesBesideTheBatch) {
  t.drives.FixAliases();
  t.Write('C', "P/A-101 Floor Plan.dwg", "picked");
  AppendDrawing(list, "C:\\P\\", "A-101~ZA.DWG", "WIDE.CFG", HostFileOf("C:\\P\\A-101~ZA.DWG"));
  AppendDrawing(list, "C:\\DWG\\", "PART1.DWG", "WIDE.CFG");  // not known: the file it names now
  ASSERT_TRUE(RunEndsProgram());
  const auto record = platform::ParsePickedDrawings(t.Read('D', "PLOT/.TaBatch.bat.picked"));
  ASSERT_TRUE(record);
  // Hashes the batch as it lies on the disk, line ends included, so a record can be told apart
  // from one made for other bytes.
  EXPECT_EQ(record->batchHash, platform::BatchHash(t.Read('D', "PLOT/TaBatch.bat")));
  ASSERT_EQ(record->drawings.size(), 2u);
  EXPECT_EQ(record->drawings[0].drawing, "C:\\P\\A-101~ZA");
  // Host paths are compared in the form PinKey gives them, because the record stores that form and
  // not the plain path.
  EXPECT_EQ(record->drawings[0].hostPath, platform::PinKey(t.Host('C', "P/A-101 Floor Plan.dwg").string()));
  // This drawing was added without a host file, so the path had to be looked up during the run. It
  // appears like one known from the start.
  EXPECT_EQ(record->drawings[1].hostPath, platform::PinKey(t.Host('C', "DWG/PART1.DWG").string()));
  // A pin keeps the alias with its extension, while the drawing name above has none. Blanks in the
  // host name are written as %20, since a blank separates the fields.
  EXPECT_NE(record->pins.find(" A-101~ZA.DWG A-101%20Floor%20Plan.dwg\n"), std::string::npos) << record->pins;
}

}  // namespace
