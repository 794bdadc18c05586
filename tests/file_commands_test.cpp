/*
 * Tests saving the current configuration under a typed name and loading one from the list of files
 * in C:\TAMLIN. A test queues keys and callbacks on the console first; Save or Select then runs
 * the dialog, which uses them up. Callbacks copy the screen into local variables while the dialog
 * is open, and the expectations follow once it has closed. Both commands work on the one object
 * that CurrentConfiguration() gives, so tests compare it, the host files and the restored screen.
 */
#include "config/file_commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "services/disk.h"
#include "services/keyboard.h"
#include "tests/drives.h"
#include "tests/file_size_limit.h"
#include "ui/colour_set.h"

namespace {

// The top left corner given to both dialogs; the expected screen positions are counted from it.
constexpr int kRow = 6;
constexpr int kColumn = 30;
// Negative, so it cannot be mistaken for a character code; here it serves as an answer that is not
// a yes.
constexpr int kF1 = -59;

const std::string kHelpLine2 = "  Use [Arrow] keys to navigate  -  [Enter] to select";
const std::string kHelpLine6 = " Press [Esc] to continue";
const std::string kInvalid = "Not a valid File name  -  Press <ESC> to continue";

std::string Padded(std::string text, std::size_t width) {
  // Also cuts a text that is longer than the width, so the result has exactly that many
  // characters.
  text.resize(width, ' ');
  return text;
}

// The 15 lines a configuration file holds for c.
std::string FileBytes(const PlotConfiguration& c) {
  // Slots count from 1 and slot 0 is not written: ten values, then five texts, each in quotes and
  // ended by CR LF.
  std::string bytes;
  for (int slot = 1; slot <= 10; ++slot) bytes += "\"" + c.values[slot] + "\"\r\n";
  for (int slot = 1; slot <= 5; ++slot) bytes += "\"" + c.texts[slot] + "\"\r\n";
  return bytes;
}

// The leading empty strings fill slot 0, which puts area in value 9 and units in text 5.
PlotConfiguration Configuration(const char* plotWidth, const char* area, const char* units) {
  PlotConfiguration c;
  c.values = {"", plotWidth, "-w ", "120.00", "180.00", "-d3 ", "1.000", "12.500", "25.4", area, ""};
  c.texts = {"", "", "14  in. wide", "120 * 180", "Window - 1.000 / 12.500", units};
  return c;
}

// Rows of the screen joined into one text, to find a message however it wraps.
std::string ScreenRows(int top, int bottom) {
  std::string text;
  for (int row = top; row <= bottom; ++row) text += ScreenLine(row) + "\n";
  return text;
}

// A text with every run of blanks made one blank, so that a message compares
// however the box broke its lines.
std::string Collapsed(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A blank is kept only after a character that is not blank, so leading ones vanish and runs
    // shrink; one may remain at the end and is dropped below. "  a   b " becomes "a b".
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The text of a message box shown within these rows, collapsed.
std::string BoxText(int top, int bottom) {
  std::string text;
  for (int row = top; row <= bottom; ++row) {
    const std::string line = ScreenLine(row);
    // Looks for the outermost side marks of the frame. Rows without two of them, such as the top
    // and bottom edges, are skipped.
    const auto left = line.find('\xBA');
    const auto right = line.rfind('\xBA');
    if (left == std::string::npos || right == left) continue;
    // The added blank keeps the last word of one row apart from the first word of the next.
    text += line.substr(left + 1, right - left - 1) + " ";
  }
  return Collapsed(text);
}

// What ScreenRows gives for rows of the marks each test starts with.
std::string ScreenRowsOfDots(int top, int bottom) {
  std::string text;
  for (int row = top; row <= bottom; ++row) text += std::string(kScreenColumns, '.') + "\n";
  return text;
}

// The regular files under a host folder, as paths relative to it.
std::set<std::string> HostFiles(const std::filesystem::path& root) {
  // A set, because the order in which a folder is walked is not fixed. Folders are left out, so a
  // tree of empty folders gives an empty set.
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), root).string());
  }
  return files;
}

// The drives with the program directory current, as while Tamlin runs, and a
// screen of marks.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() {
    drives.machine.console.SetIdleLimit(5000);
    ChangeDirectory("C:\\TAMLIN");
    // The current configuration outlives a test, so it is reset before the defaults and a known
    // file name go in.
    CurrentConfiguration() = PlotConfiguration{};
    SetDefaultConfiguration();
    CurrentConfiguration().fileName() = "PLOT.CFG";
    // Dots in every cell let a test tell cells that were restored or never touched from cells that
    // were blanked.
    for (int row = 1; row <= kScreenRows; ++row) PrintAt(std::string(kScreenColumns, '.'), row, 1, 7);
  }

  platform::HeadlessConsole& Console() { return drives.machine.console; }
  void Keys(const std::vector<int>& codes) {
    // Keys are only queued here; they are read when Save or Select runs.
    for (int code : codes) Console().After(10).KeyCode(code);
  }
  void Type(const std::string& text) {
    // Through unsigned char, "\x82" becomes 130; as a plain char it could be negative, like the
    // codes of special keys.
    for (char c : text) Console().After(10).KeyCode(static_cast<unsigned char>(c));
  }
  void Save() {
    int row = kRow;
    int column = kColumn;
    SaveConfigurationAs(row, column);
    // Keys left over would mean the dialog closed sooner than the test expects.
    EXPECT_TRUE(Console().ScriptDone());
  }
  void Select() {
    int row = kRow;
    int column = kColumn;
    // Returns when the list closes; the choice is then found in CurrentConfiguration().
    SelectConfiguration(row, column, colours);
    EXPECT_TRUE(Console().ScriptDone());
  }
  void ExpectSaveDialogClosed() {
    // The dialog covers 4 rows and 44 columns, 30 to 73. Closing blanks that area instead of
    // bringing the dots back, and column 74 must still hold its dot.
    for (int row = kRow; row <= kRow + 3; ++row) {
      EXPECT_EQ(ScreenLine(row, kColumn, kColumn + 43), std::string(44, ' ')) << row;
      EXPECT_EQ(AttributeAt(row, kColumn), 17);
      EXPECT_EQ(AttributeAt(row, kColumn + 43), 17);
      EXPECT_EQ(ScreenLine(row, kColumn + 44, kColumn + 44), ".");
    }
    ExpectBottomLinesBack();
  }
  void ExpectBottomLinesBack() {
    EXPECT_EQ(ScreenLine(24), Padded(kHelpLine2, 80));
    // Columns 70 to 80 belong to the clock, so the comparison stops at 69.
    EXPECT_EQ(ScreenLine(25, 1, 69), Padded(" [F1] = Help/Info.", 69));
  }
  std::string Folder() const { return drives.Host('C', "TAMLIN").string(); }

  TestDrives drives;
  ColourSet colours = ColourColours(7);
};

TEST_F(FileCommandsTest, TypingTestWritesTestCfgFromTheDialog) {
  std::string bottomRows, field;
  std::vector<std::string> dialog;
  int fieldAttribute = 0, promptAttribute = 0, fillAttribute = 0, frameAttribute = 0;
  // This runs before the first key is read, so it sees the dialog with its name field still empty.
  Console().Then([&] {
    bottomRows = ScreenLine(24) + ScreenLine(25);
    for (int row = kRow; row <= kRow + 3; ++row) dialog.push_back(ScreenLine(row, kColumn, kColumn + 43));
    promptAttribute = AttributeAt(kRow + 1, kColumn + 2);
    // Column 42 lies beyond the eight columns of the field, 32 to 39, so this is the colour of the
    // box itself.
    fillAttribute = AttributeAt(kRow + 2, kColumn + 12);
    frameAttribute = AttributeAt(kRow, kColumn);
  });
  Type("test");
  Console().Then([&] {
    field = ScreenLine(kRow + 2, kColumn + 2, kColumn + 9);
    fieldAttribute = AttributeAt(kRow + 2, kColumn + 2);
  });
  Keys({kKeyEnter});
  Save();

  EXPECT_EQ(bottomRows, std::string(160, ' '));
  // One side mark, 42 columns and another side mark make up the 44 columns copied above.
  EXPECT_EQ(dialog, (std::vector<std::string>{
                        "\xC9" + std::string(42, '\xCD') + "\xBB",
                        "\xBA Enter the File Name (without extension): \xBA",
                        "\xBA" + std::string(42, ' ') + "\xBA",
                        "\xC8" + std::string(42, '\xCD') + "\xBC",
                    }));
  EXPECT_EQ(frameAttribute, 49);
  EXPECT_EQ(promptAttribute, 48);
  EXPECT_EQ(fillAttribute, 51);
  // Capitals as they are typed.
  EXPECT_EQ(field, "TEST    ");
  EXPECT_EQ(fieldAttribute, 52);

  // The typed name is in capitals, but the extension is added in small letters.
  EXPECT_EQ(HostFiles(Folder()), std::set<std::string>{"TEST.cfg"});
  EXPECT_EQ(drives.Read('C', "TAMLIN/TEST.cfg"), FileBytes(CurrentConfiguration()));
  // Saving does not select.
  EXPECT_EQ(CurrentConfiguration().fileName(), "PLOT.CFG");
  ExpectSaveDialogClosed();
}

TEST_F(FileCommandsTest, NamesThatAreNotPlainFileNamesAreRefusedUntilEsc) {
  // "\x82" is an e with an acute accent: DOS takes it, the host's names are ASCII.
  const std::string names[] = {"", "A.B", "C:X", "..\\X", "\\X", "A\\B", "A B", "A*", "PRN", "con", "\x82T"};
  // Among the names are an empty one, names with a dot, a drive, a folder, a blank or a wildcard,
  // and DOS device names in either case.
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    std::string shown, stillShown, afterEsc;
    int errorAttribute = 0;
    Type(name);
    Keys({kKeyEnter});
    Console().Then([&] {
      shown = ScreenLine(25);
      errorAttribute = AttributeAt(25, 14);
    });
    // Only Esc takes the error away.
    Keys({'x', kKeyEnter});
    Console().Then([&] { stillShown = ScreenLine(25); });
    Keys({kKeyEscape});
    Console().Then([&] { afterEsc = ScreenLine(25); });
    // The refused name is not deleted by hand; the file GOOD.cfg shows that the field starts empty
    // again after the error.
    Type("good");
    Keys({kKeyEnter});
    Save();

    EXPECT_EQ(shown, std::string(13, ' ') + Padded(kInvalid, 67));
    EXPECT_EQ(errorAttribute, 116);
    EXPECT_EQ(stillShown, shown);
    EXPECT_EQ(afterEsc, std::string(80, ' '));
    // Looks through both drives, so a file that a name such as "..\X" put outside C:\TAMLIN would
    // show up.
    EXPECT_EQ(HostFiles(drives.Root()), std::set<std::string>{"C/TAMLIN/GOOD.cfg"});
    // Without this the next round would be asked whether to overwrite GOOD.cfg, and its keys would
    // no longer fit.
    std::filesystem::remove(drives.Host('C', "TAMLIN/GOOD.cfg"));
  }
}

TEST_F(FileCommandsTest, AnExistingFileIsReplacedOnlyOnYes) {
  struct Case {
    int answer;
    bool replaced;
  };
  // Only y and Y replace the file. Enter takes the N on display, and other keys count as no.
  const Case cases[] = {{'n', false}, {'N', false}, {'q', false}, {kKeyEnter, false},
                        {kF1, false}, {'y', true},  {'Y', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Written again for each answer, since a yes replaces its contents.
    drives.Write('C', "TAMLIN/TEST.cfg", "old");
    std::string question, afterAnswer;
    int questionAttribute = 0, answerAttribute = 0;
    Type("TEST");
    Keys({kKeyEnter});
    Console().Then([&] {
      question = ScreenLine(25);
      questionAttribute = AttributeAt(25, 10);
      answerAttribute = AttributeAt(25, 59);
    });
    Keys({c.answer});
    // After a no the dialog goes back to the name field, so the script needs a second name for
    // Save to return.
    if (!c.replaced) {
      // A new name is asked for, on a blanked bottom line.
      Console().Then([&] { afterAnswer = ScreenLine(25); });
      Type("OTHER");
      Keys({kKeyEnter});
    }
    Save();

    // Nine blanks and 50 characters put the N in column 59, the cell whose attribute was read
    // above.
    EXPECT_EQ(question, std::string(9, ' ') + Padded("File TEST.cfg exists.  Do you wish to Ovewrite ? N", 71));
    EXPECT_EQ(questionAttribute, 116);
    EXPECT_EQ(answerAttribute, 112);
    const std::string saved = FileBytes(CurrentConfiguration());
    if (c.replaced) {
      EXPECT_EQ(drives.Read('C', "TAMLIN/TEST.cfg"), saved);
      EXPECT_EQ(HostFiles(Folder()), std::set<std::string>{"TEST.cfg"});
    } else {
      EXPECT_EQ(afterAnswer, std::string(80, ' '));
      EXPECT_EQ(drives.Read('C', "TAMLIN/TEST.cfg"), "old");
      EXPECT_EQ(drives.Read('C', "TAMLIN/OTHER.cfg"), saved);
      std::filesystem::remove(drives.Host('C', "TAMLIN/OTHER.cfg"));
    }
    ExpectSaveDialogClosed();
  }
}

TEST_F(FileCommandsTest, EscInTheNameFieldSavesNothing) {
  // In the last case Enter on an empty field brings the error; the first Esc clears it and the
  // second leaves the dialog.
  const std::vector<int> cases[] = {{kKeyEscape}, {'A', 'B', kKeyEscape}, {kKeyEnter, kKeyEscape, kKeyEscape}};
  for (const auto& keys : cases) {
    Keys(keys);
    Save();
    EXPECT_TRUE(HostFiles(drives.Root()).empty());
    ExpectSaveDialogClosed();
  }
}

TEST_F(FileCommandsTest, AWriteThatFailsIsReportedAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    const char* file;  // typed name
    bool exists;
    bool readOnlyFile;
    bool readOnlyFolder;
    bool fullDisk;
  };
  const Case cases[] = {
      {"read-only file", "KEEP", true, true, false, false},
      {"write-protected folder", "NEW", false, false, true, false},
      {"full disk", "FULL", true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.file) + ".cfg";
    if (c.exists) drives.Write('C', "TAMLIN/" + file, "the old configuration");
    // The old file must be present before its rights are taken away, so this follows the write.
    if (c.readOnlyFile) chmod(drives.Host('C', "TAMLIN/" + file).c_str(), 0444);
    if (c.readOnlyFolder) chmod(Folder().c_str(), 0555);
    std::string message, help;
    Type(c.file);
    Keys({kKeyEnter});
    // The overwrite question comes only for a file that exists; for a new name the y would be
    // taken as the key that closes the message.
    if (c.exists) Keys({'y'});
    Console().Then([&] {
      message = BoxText(10, 14);
      help = ScreenLine(24);
    });
    Keys({'x'});
    {
      // The limit exists only in the full-disk case and ends with this block, so it covers the
      // save but not the files written or read around it.
      std::optional<FileSizeLimit> limit;
      if (c.fullDisk) limit.emplace(100);
      Save();
    }
    // The folder must be writable again before the next case writes its file there.
    chmod(Folder().c_str(), 0755);

    EXPECT_EQ(message, Collapsed("File " + file + " could not be written  -  the configuration was NOT saved"));
    EXPECT_EQ(help, Padded(kHelpLine6, 80));
    // The key that closed the message is used up.
    EXPECT_EQ(TypeAheadText(), "");
    if (c.exists) {
      EXPECT_EQ(drives.Read('C', "TAMLIN/" + file), "the old configuration");
      // A failed save must leave nothing beside the old file, not even a partly written one under
      // another name.
      EXPECT_EQ(HostFiles(Folder()), std::set<std::string>{file});
      chmod(drives.Host('C', "TAMLIN/" + file).c_str(), 0644);
      std::filesystem::remove(drives.Host('C', "TAMLIN/" + file));
    } else {
      EXPECT_TRUE(HostFiles(Folder()).empty());
    }
    EXPECT_EQ(CurrentConfiguration().fileName(), "PLOT.CFG");
    // The box is gone from under the dialog.
    EXPECT_EQ(ScreenRows(10, 15), ScreenRowsOfDots(10, 15));
    ExpectSaveDialogClosed();
  }
}

TEST_F(FileCommandsTest, WithoutFilesTheListOffersNoneAvailable) {
  // Enter and Esc both take the highlighted item, even when that item is just the notice.
  for (int key : {kKeyEnter, kKeyEscape}) {
    const PlotConfiguration before = CurrentConfiguration();
    std::string item, keyLine;
    Console().Then([&] {
      item = ScreenLine(kRow + 1, kColumn, kColumn + 17);
      keyLine = ScreenLine(25);
    });
    Keys({key});
    Select();
    // The frame fits the text: 14 characters, a blank on either side and two side marks make the
    // 18 columns read.
    EXPECT_EQ(item, "\xBA None Available \xBA");
    EXPECT_EQ(keyLine, std::string(80, ' '));
    PlotConfiguration expected = before;
    // The notice itself becomes the file name, while the other settings stay as they were.
    expected.fileName() = "None Available";
    EXPECT_EQ(CurrentConfiguration(), expected);
    ExpectBottomLinesBack();
  }
}

TEST_F(FileCommandsTest, TheHighlightedFileIsLoadedOnEnterOrEsc) {
  // Neither sorted nor in one case, so the order and capitals of the list cannot simply come from
  // the host.
  const char* hostNames[] = {"ZED.cfg", "b.cfg", "10.CFG", "2A.cfg", "A.cfg"};
  std::vector<PlotConfiguration> files;
  for (int i = 0; i < 5; ++i) {
    // The index goes in as the plot width, so comparing the whole configuration tells which file
    // was loaded.
    files.push_back(Configuration(std::to_string(i).c_str(), i % 2 ? "E" : "L", i % 2 ? "Metric  " : "Imperial"));
    drives.Write('C', std::string("TAMLIN/") + hostNames[i], FileBytes(files.back()));
  }
  // A file with another extension must stay out of the five rows checked below.
  drives.Write('C', "TAMLIN/OTHER.TXT", "not listed");
  struct Case {
    std::vector<int> keys;
    int file;  // index into hostNames
    const char* fileName;
  };
  // Sorted, the list is 10, 2A, A, B, ZED: two steps down reach A.CFG, the letter b jumps to
  // B.CFG, and End goes to ZED.CFG. Esc loads the highlighted file just as Enter does.
  const Case cases[] = {
      {{kKeyEnter}, 2, "10.CFG"},           {{kKeyEscape}, 2, "10.CFG"},
      {{kKeyDown, kKeyEnter}, 3, "2A.CFG"}, {{kKeyDown, kKeyDown, kKeyEscape}, 4, "A.CFG"},
      {{'b', kKeyEnter}, 1, "B.CFG"},       {{kKeyEnd, kKeyEscape}, 0, "ZED.CFG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    // Set again for each case because loading must leave this name alone, whatever the file holds.
    CurrentConfiguration().name() = "kept";
    std::vector<std::string> list;
    Console().Then([&] {
      for (int row = kRow + 1; row <= kRow + 5; ++row) list.push_back(ScreenLine(row, kColumn + 2, kColumn + 15));
    });
    Keys(c.keys);
    Select();
    // Digits before letters, in byte order, each name as the listing gives it.
    EXPECT_EQ(list, (std::vector<std::string>{"10.CFG        ", "2A.CFG        ", "A.CFG         ", "B.CFG         ",
                                              "ZED.CFG       "}));
    PlotConfiguration expected = files[static_cast<std::size_t>(c.file)];
    expected.name() = "kept";
    expected.fileName() = c.fileName;
    EXPECT_EQ(CurrentConfiguration(), expected);
    EXPECT_FALSE(CursorVisible());
    ExpectBottomLinesBack();
  }
}

TEST_F(FileCommandsTest, AFileThatNeedsUpdatingIsLoadedButNotSelected) {
  // The area value is empty, and the message accordingly asks for the DRAWING AREA option.
  PlotConfiguration old = Configuration("7.99", "", "Imperial");
  drives.Write('C', "TAMLIN/OLD.cfg", FileBytes(old));
  std::vector<std::string> box;
  std::string help, firstClock, laterClock;
  int clockAttribute = 0;
  Keys({kKeyEnter});
  // The delay gives the wait time to draw its clock before the screen is copied.
  Console().After(1500).Then([&] {
    // The box opens on the row of the highlighted name.
    box = ScreenText(kRow + 1, 13, kRow + 5, 66);
    help = ScreenLine(24);
    firstClock = ScreenLine(25, 70, 80);
    clockAttribute = AttributeAt(25, 70);
  });
  Console().After(3000).Then([&] { laterClock = ScreenLine(25, 70, 80); });
  Keys({'x'});
  Select();

  ASSERT_EQ(box.size(), 5u);
  EXPECT_EQ(box[0], "\xC9" + std::string(52, '\xCD') + "\xBB");
  EXPECT_EQ(box[1], "\xBA " + Padded("This Configuration file needs updating.  Choose", 50) + " \xBA");
  EXPECT_EQ(box[2], "\xBA " + Padded("the DRAWING AREA option then save the", 50) + " \xBA");
  EXPECT_EQ(box[3], "\xBA " + Padded("configuration", 50) + " \xBA");
  EXPECT_EQ(box[4], "\xC8" + std::string(52, '\xCD') + "\xBC");
  EXPECT_EQ(help, Padded(kHelpLine6, 80));
  // The wait keeps its own clock going on the blanked key line.
  EXPECT_EQ(firstClock.substr(0, 3), "09:");
  // The time takes 8 of the 11 columns copied; the last three stay blank.
  EXPECT_EQ(firstClock.substr(8), "   ");
  EXPECT_EQ(clockAttribute, 116);
  // A clock drawn once and left standing would pass the checks above but not this one.
  EXPECT_NE(laterClock, firstClock);
  EXPECT_EQ(TypeAheadText(), "");

  PlotConfiguration expected = old;
  // The values are taken over so that they can be corrected and saved, but no file counts as
  // selected.
  expected.fileName() = "None Selected";
  EXPECT_EQ(CurrentConfiguration(), expected);
  // List and box both give back what they covered, where the save dialog leaves blanks.
  EXPECT_EQ(ScreenRows(1, 15), ScreenRowsOfDots(1, 15));
  ExpectBottomLinesBack();
}

TEST_F(FileCommandsTest, AFileThatCannotBeReadIsReportedAndChangesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    bool removeWhileListed;
    const char* says;
  };
  const std::string full = FileBytes(Configuration("7.99", "W", "Metric  "));
  // For fourteen lines, the search starts just before the closing quote of the last line and finds
  // its opening quote; cutting there removes the fifteenth line whole.
  const Case cases[] = {
      {"three lines", "\"1\"\r\n\"2\"\r\n\"3\"\r\n", false, "is not a complete configuration"},
      {"fourteen lines", full.substr(0, full.rfind('"', full.size() - 4)), false, "is not a complete configuration"},
      {"empty", "", false, "is not a complete configuration"},
      {"gone once listed", full, true, "could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drives.Write('C', "TAMLIN/BAD.cfg", c.bytes);
    const PlotConfiguration before = CurrentConfiguration();
    std::string message, help;
    if (c.removeWhileListed) {
      // Queued ahead of Enter, so the file goes after the list has been read but before it is
      // opened.
      Console().Then([&] { std::filesystem::remove(drives.Host('C', "TAMLIN/BAD.cfg")); });
    }
    Keys({kKeyEnter});
    Console().Then([&] {
      message = BoxText(kRow + 1, kRow + 5);
      help = ScreenLine(24);
    });
    Keys({'x'});
    Select();

    EXPECT_EQ(message, Collapsed(std::string("File BAD.CFG ") + c.says + "  -  no configuration is selected"));
    EXPECT_EQ(help, Padded(kHelpLine6, 80));
    // Even the three lines that could be read must not reach the current configuration: apart from
    // the file name, it stays as it was.
    PlotConfiguration expected = before;
    expected.fileName() = "None Selected";
    EXPECT_EQ(CurrentConfiguration(), expected);
    EXPECT_EQ(TypeAheadText(), "");
    EXPECT_EQ(ScreenRows(1, 15), ScreenRowsOfDots(1, 15));
    ExpectBottomLinesBack();
    std::filesystem::remove(drives.Host('C', "TAMLIN/BAD.cfg"));
    // Puts a real name back, so that "None Selected" in the next case is a change and not a
    // leftover.
    CurrentConfiguration().fileName() = "PLOT.CFG";
  }
}

}  // namespace
